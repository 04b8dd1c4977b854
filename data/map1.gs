 GROUND FLOOR AND GROUNDS
Exits     [2]UpLift---[15]V.N.Wing  -- | exit both ways  ^ one way north
not drawn: |           |            X:n key X leads to n  X>n one way
2 U:3     [23]Library-[14]N.Wing--[21]Janitor
10 S:33    |           |                              Up the LARCH:
33 N:10   [24]W.Wing--[13]N.Hall--[20]E.Wing--[19]Pantry  [42]Trunk U>43
11 E>19    |           |           |           |          [43]Leaves U>44
35 S>34   [25]Ladies   |          [16]Kitchen-[17]Freezer [44]Top D>1
48 D:49                |           |           |          [1]Falling D>41
88 D>50   [26]Gents---[12]C.Hall--[51]Cafe----[18]Bar     [36]Phone---[35]Neon
8 D>33     |           |           |                       ^
[28]Files [27]TV------[11]S.Hall  [50]Trash   [33]Porch---[34]Parking-[37]Road
 |                     |                       |                       |
[30]Mgr---[29]Secr----[10]Lobby---[5]Lift U:6 [39]Garden              [38]Hole
 |         |                                   |
 |        [22]Supply  [48]Cage----[47]Kennel--[40]Maze----[41]Larch U>42
 |                                             |           |
[31]Court-[32]UnderPorch [49]Hidden U:48      [46]Wabash--[45]Shed

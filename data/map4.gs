 FOURTH FLOOR AND THE ROOF
[97]Fireplace             [9]Roof D:83                            [8]Slide D>33
 |                                                                 |
[94]FireplaceRm---------------------------[90]SPAM                [88]Pipe D>50
 |                                         |                       |
[95]Hexagon               [91]SpidersDen--[89]ChemDump-[86]Smurf--[87]Balcony
 |                         |                            |
[96]Prism                 [92]DeepDen-----[93]Sanctuary |
 |                                                      |
[83]Gallery---[84]Torture2-----------------------------[85]MagicFoam
               |
              [98]Window D>99     Stairs: 83 U:9 D:76

 -- | exit both ways   X:n key X leads to room n   X>n one way

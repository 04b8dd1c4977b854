 THIRD FLOOR
        [4]UpLift D:3
         |
        [81]Vinigar-------------[82]HillOfBeans
         |                       |
        [70]Avacado-------------[71]Banana--------[72]Cabbage
         |                                         |
        [75]BoogerDiner         [74]Squash--------[73]Radish
         |                                         |
        [76]SpiralStair U:83    [80]CrudeCafe      |
         |                       |                 |
        [77]Torture1------------[79]LostSanity----[78]Alter
                                                   |
                                                  [7]Lift D:6

 -- | exit both ways   X:n key X leads to room n   X>n one way

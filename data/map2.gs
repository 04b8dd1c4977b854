 SECOND FLOOR
             [69]Shooting               [3]UpLift U:4 D:2
              |                          |
             [68]PoolHall---------------[52]VorgsNest--[53]OvalOffice
              |                          |
[67]Pigeons--[66]BrownHall--------------[54]SmallHall--[55]Zebulov
              |                          |              |
             [65]Laundry                [61]Pellbrook  [56]Orlanda
              |                          |              |
              |                          |             [57]Kudzu
              |                          |              |
              |                          |             [58]TouristTrap
              |                          |              |
             [64]Tomb------[62]Bedroom--[60]IceCastle--[59]Boiler
              |             |            |
             [63]Cannibal--[99]Roof     [6]Lift U:7 D:5
 98 D>99 the window drops you here
 -- | exit both ways   X:n key X leads to room n   X>n one way

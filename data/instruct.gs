                         GRIMSTAY - HOW TO PLAY
You are a hired killer at the Nightrest hotel, and so is every other player.
You hunt one target, another player. Kill him and you score a kill and are
given a new target. The most kills top the ranking and are named on the title.
Menu: 1 this text, 2 maps, 3 register, 4 ranking, 5 squeals, 6 your status,
7 enter the hotel, 8 back to the BBS. Register first: you start in the Lobby
(room 10) with 50 moves and a target. Each new day starts with 50 moves.
A step through an exit costs 1 move; a way with no exit, taking, leaving,
looking and attacking cost none. With no moves left the hotel stays shut.
In the hotel: N S E W U D walk, T take an object (type its #number), L leave
objects, I shows what you carry and your target, K kill, Q back to the menu.
You carry at most two weapons and two defences. Each defence stops one weapon:
  1 pistol - flak jacket      2 flamethrower - asbestos suit
  3 gas sprayer - gas mask    4 knife - shield
To kill, meet your target in a room, press K, choose the weapon by its number
(you must carry one of that kind) and give the target's player number (L lists
the players). If he carries the defence against it, you lose: your moves drop
to 0 for the day. If not, he dies and lands in a random room with all he had;
the next time he enters the hotel he comes back to life for 2 moves.
Squeals say which room a player is in. Reading them costs 2 moves. Writing a
true one pays 2 moves (at most two a day, none already in the file); a false
one costs 1 move. Idle for 100 seconds at most prompts, and you are sent back
to the BBS with your game saved.

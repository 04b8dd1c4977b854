#include "common/names.h"
#include "screens/screens.h"
#include "session/transaction.h"
#include "session/prompts.h"

namespace grimstay {
namespace {

// The moves setting reads at most this many characters of its answer.
inline constexpr std::size_t kmoveslinecapacity = 7;

void invalidchoice(Session& s) {
  // "chose" is the game's own spelling, kept letter for letter on purpose.
  say(s, "You must chose a number\nbetween 1 and 8\nPress Enter to continue>");
  waitforkey(s);
}

// Where every player in the hotel stands, for the operator.
void playerlist(Session& s) {
  for (const PLAYER& p : s.tables.player) {
    if (p.location != 0) {
      sayf(s, " %20s....%20s...%d\n", nameof(p.playername).c_str(), s.roomname(p.location), p.location);
    }
  }
  waitforkey(s);
}

// Sets the operator's own moves for today.
void movessetting(Session& s) {
  say(s, "\n How many moves do you want?");
  const std::int16_t moves = toint16(waitforline(s, kmoveslinecapacity));
  commit(s, [&](Tables& t) { t.player[s.me].moves = moves; });
  waitforkey(s);
}

}  // namespace

MenuChoice mainmenu(Session& s) {
  const Colours& c = s.colour;
  say(s, c.cls + c.lightred + "\n\n             Main Menu\n");
  const std::string indent = cursorforward(8);
  const std::pair<const std::string*, const char*> items[] = {
      {&c.lightgreen, "[1] Instructions\n"},     {&c.yellow, "[2] View hotel maps\n"},
      {&c.lightcyan, "[3] Register at the Hotel\n"}, {&c.lightmagenta, "[4] Player Ranking\n"},
      {&c.lightblue, "[5] Squealers\n"},         {&c.lightgreen, "[6] Check your Status\n"},
      {&c.blinkred, "[7] Enter GRIMSTAY\n"},
  };
  for (const auto& [colour, text] : items) say(s, indent + *colour + text);
  say(s, indent + c.normal + c.bold + "[8] Return to BBS\n");
  say(s, "Your Choice>>>" + c.normal);
  const bool sysop = s.door.sl >= s.sysoplevel;
  switch (waitforkey(s)) {
    case '1': return MenuChoice::instructions;
    case '2': return MenuChoice::maps;
    case '3': return MenuChoice::registration;
    case '4': return MenuChoice::ranking;
    case '5': return MenuChoice::squeals;
    case '6': return MenuChoice::status;
    case '7': return MenuChoice::hotel;
    case '8': return MenuChoice::leave;
    case ']':
      if (!sysop) break;
      playerlist(s);
      return MenuChoice::again;
    case '[':
      if (!sysop) break;
      movessetting(s);
      return MenuChoice::again;
  }
  invalidchoice(s);
  return MenuChoice::again;
}

}  // namespace grimstay

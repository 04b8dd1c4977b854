/*
 * Draws the main menu, reads one key and turns it into the screen to show next. The operator keys
 * and wrong keys are handled here, and their helpers return Screen::mainmenu, so the menu comes up
 * again afterwards. The operator keys work only when the drop file's security level reaches
 * SYSOPLEVEL.
 */
#include "door/prompts.h"
#include "door/screens.h"

namespace grimstay {
namespace {

Screen invalidchoice(Session& s) {
  say(s, "You must chose a number\nbetween 1 and 8\nPress Enter to continue>");
  waitforkey(s);
  return Screen::mainmenu;
}

// Where every player in the hotel stands, for the operator.
Screen playerlist(Session& s) {
  for (const PLAYER& p : s.tables.player) {
    if (p.location != 0) {
      sayf(s, " %20s....%20s...%d\n", textof(p.playername).c_str(), s.roomname(p.location), p.location);
    }
  }
  waitforkey(s);
  return Screen::mainmenu;
}

// Sets the operator's own moves for today.
Screen movessetting(Session& s) {
  say(s, "\n How many moves do you want?");
  // toint16 reads the leading digits and keeps the low 16 bits: an entry without digits sets the
  // moves to 0, and 70000 becomes 4464.
  s.self().moves = toint16(waitforline(s, 7));
  waitforkey(s);
  return Screen::mainmenu;
}

}  // namespace

Screen mainmenu(Session& s) {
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
  const bool sysop = s.door.sl >= SYSOPLEVEL;
  switch (waitforkey(s)) {
    case '1': return Screen::instructions;
    case '2': return Screen::maps;
    case '3': return Screen::registration;
    case '4': return Screen::ranking;
    case '5': return Screen::squealmenu;
    case '6': return Screen::checkstatus;
    case '7': return Screen::enterhotel;
    case '8': return Screen::farewell;
    // Below the operator level this key gets the same answer as a wrong key.
    case ']': return sysop ? playerlist(s) : invalidchoice(s);
    case '[': return sysop ? movessetting(s) : invalidchoice(s);
    default: return invalidchoice(s);
  }
}

}  // namespace grimstay

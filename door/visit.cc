/*
 * Runs a visit as a loop over screens: show calls one screen and names the next, and runvisit
 * repeats this until Screen::farewell. Start-up comes first and may end the visit by itself. A
 * dropped line, idle time or a failed store leaves the loop as an exception; each handler notes
 * the reason and calls farewell, so that the log's end line can give both reason and status.
 */
#include "door/visit.h"

#include "door/farewell.h"
#include "screens/screens.h"
#include "door/startup.h"
#include "hotel/hotel.h"
#include "session/transaction.h"
#include "session/prompts.h"

namespace grimstay {
namespace {

Screen aftermenu(MenuChoice choice) {
  switch (choice) {
    case MenuChoice::instructions: return Screen::instructions;
    case MenuChoice::maps: return Screen::maps;
    case MenuChoice::registration: return Screen::registration;
    case MenuChoice::ranking: return Screen::ranking;
    case MenuChoice::squeals: return Screen::squealmenu;
    case MenuChoice::status: return Screen::checkstatus;
    case MenuChoice::hotel: return Screen::enterhotel;
    case MenuChoice::leave: return Screen::farewell;
    case MenuChoice::again: break;
  }
  // MenuChoice::again comes here, so the menu is shown once more.
  return Screen::mainmenu;
}

}  // namespace

Screen show(Session& s, Screen screen) {
  switch (screen) {
    case Screen::title:
      title(s);
      return Screen::topkillers;
    case Screen::topkillers:
      topkillers(s);
      return Screen::mainmenu;
    case Screen::mainmenu: return aftermenu(mainmenu(s));
    case Screen::instructions: instructions(s); break;
    case Screen::maps: maps(s); break;
    case Screen::ranking: ranking(s); break;
    case Screen::checkstatus: checkstatus(s); break;
    case Screen::registration:
      return registration(s) == RegistrationEnd::full ? Screen::farewell : Screen::mainmenu;
    case Screen::squealmenu: return squealmenu(s) ? Screen::squealmenu : Screen::mainmenu;
    // Entering and the hotel itself are separate screens, so the loop refreshes the tables between
    // them.
    case Screen::enterhotel: return enterhotel(s) ? Screen::hotel : Screen::mainmenu;
    case Screen::hotel: hotel(s); break;
    case Screen::farewell: return Screen::farewell;
  }
  return Screen::mainmenu;
}

int runvisit(Session& s, const Result<DropFile>& drop, DropFormat format) {
  const StartupEnd started = startup(s, drop, format);
  if (!started.playing) {
    // startup has already given its message, and the farewell where one was due, so only the log
    // line is left.
    s.log.write("end by=failure status=" + std::to_string(started.exitstatus) + " cause=" +
                quoted(started.cause.message()));
    return started.exitstatus;
  }
  // A hang-up during start-up ends the visit before anything was played.
  if (s.console.hungup()) {
    s.log.write(std::string("end by=") + (s.console.terminated() ? "signal" : "hangup") + " status=0");
    return 0;
  }
  Screen screen = Screen::title;
  Screen last = Screen::title;
  const char* by = "menu";
  int status = 0;
  try {
    while (screen != Screen::farewell) {
      // Every screen shows the game as it is now, other nodes' moves included.
      refresh(s);
      // Set before show, so that after the loop it names the screen that led to the farewell.
      last = screen;
      screen = show(s, screen);
    }
    // Registration leads to the farewell only when no slot is free; leaving by the menu keeps
    // "menu".
    if (last == Screen::registration) by = "full";
    status = farewell(s, true);
  } catch (const LineDropped&) {
    by = s.console.terminated() ? "signal" : "hangup";
    status = farewell(s, true);
  } catch (const IdleTimeout&) {
    by = "idle";
    status = farewell(s, true);
  } catch (const StoreFailed& failed) {
    by = "failure";
    // This farewell reports the failure it is given instead of trying the save again.
    status = farewell(s, failed.status, failed.doing);
  }
  s.log.write(std::string("end by=") + by + " status=" + std::to_string(status));
  return status;
}

}  // namespace grimstay

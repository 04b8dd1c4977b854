/*
 * Drives a visit as a chain of screens: runvisit refreshes the tables, show runs one screen and
 * names the next, and the loop ends when that is the farewell. The main menu is the hub, with
 * aftermenu turning its choice into a screen. A dropped line or an idle timeout is thrown out of
 * the screen that was waiting and still reaches the farewell.
 */
#include "game/visit.h"

#include "door/farewell.h"
#include "door/screens.h"
#include "door/startup.h"
#include "hotel/hotel.h"
#include "visit/commit.h"
#include "visit/prompts.h"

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
    // The squeal menu comes back through the loop in runvisit, so the tables are refreshed before
    // it is shown again.
    case Screen::squealmenu: return squealmenu(s) ? Screen::squealmenu : Screen::mainmenu;
    case Screen::enterhotel: return enterhotel(s) ? Screen::hotel : Screen::mainmenu;
    // The hotel runs its own loop and refreshes at each cycle. Quitting, losing an attack or
    // running out of moves all lead back to the main menu.
    case Screen::hotel: hotel(s); break;
    case Screen::farewell: return Screen::farewell;
  }
  return Screen::mainmenu;
}

int runvisit(Session& s, const Result<DropFile>& drop) {
  const StartupEnd started = startup(s, drop);
  // A start-up that does not lead to play returns its own status, without a farewell.
  if (!started.playing) return started.exitstatus;
  // A hang-up during start-up ends the visit before anything was played, and
  // without a save that could race the tables it has only just read.
  if (s.console.hungup()) return 0;
  Screen screen = Screen::title;
  // The refresh stands inside the try too, so a StoreFailed thrown there also ends in the
  // farewell.
  try {
    while (screen != Screen::farewell) {
      // Every screen shows the game as it is now, other nodes' moves included.
      refresh(s);
      screen = show(s, screen);
    }
  } catch (const LineDropped&) {
  } catch (const IdleTimeout&) {
  } catch (const StoreFailed& failed) {
    // This farewell is told what failed and during which action.
    return farewell(s, failed.status, failed.doing);
  }
  return farewell(s, true);
}

}  // namespace grimstay

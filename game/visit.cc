#include "game/visit.h"

#include "door/farewell.h"
#include "door/prompts.h"
#include "door/screens.h"
#include "door/startup.h"
#include "hotel/hotel.h"
#include "platform/signals.h"

namespace grimstay {

Screen show(Session& s, Screen screen) {
  switch (screen) {
    case Screen::title: return title(s);
    case Screen::topkillers: return topkillers(s);
    case Screen::mainmenu: return mainmenu(s);
    case Screen::instructions: return instructions(s);
    case Screen::maps: return maps(s);
    case Screen::ranking: return ranking(s);
    case Screen::checkstatus: return checkstatus(s);
    case Screen::registration: return registration(s);
    case Screen::squealmenu: return squealmenu(s);
    case Screen::enterhotel: return enterhotel(s);
    case Screen::hotel: return hotel(s);
    case Screen::farewell: break;
  }
  return Screen::farewell;
}

int runvisit(Session& s, const std::optional<DropFile>& drop) {
  if (auto status = startup(s, drop)) return *status;
  // A hang-up during start-up ends the visit before anything was played, and
  // without a save that could race the tables it has only just read.
  if (hangupsignalled()) return 0;
  Screen screen = Screen::title;
  try {
    while (screen != Screen::farewell) screen = show(s, screen);
  } catch (const LineDropped&) {
  } catch (const IdleTimeout&) {
  }
  return farewell(s, true);
}

int runvisit(Session& s, const char* doorpath) {
  return runvisit(s, readdropfile(s.files, doorpath, DropFormat::chain));
}

}  // namespace grimstay

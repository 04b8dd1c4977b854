#pragma once

namespace grimstay {

// The screens of a visit, as the screen loop knows them. Each screen
// function does its work and tells the loop what happened; the loop alone
// decides the screen that follows, so no screen calls the next one and
// memory stays the same however long a caller plays.
enum class Screen {
  title,
  topkillers,
  mainmenu,
  instructions,
  maps,
  registration,
  ranking,
  squealmenu,
  checkstatus,
  enterhotel,
  hotel,
  farewell,
};

}  // namespace grimstay

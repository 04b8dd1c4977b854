/*
 * Builds a fresh game on disk by running initgs, keeps its players.gs and objects.gs in memory,
 * and plays the scripted visit. makegame comes first, since restore and placecaller write from the
 * copies it took. Neither changes those copies, so they can be called in any order and number
 * between runs.
 */
#include "bench/game.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/filenames.h"
#include "common/records.h"
#include "tests/support/dropfiles.h"
#include "tests/support/images.h"

namespace grimstay::bench {

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writefile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing here brings a failed write to light while it can still be thrown; the destructor
  // would drop it.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void Game::restore() const {
  writefile(datadir + "/" + kplayersfile, players);
  writefile(datadir + "/" + kobjectsfile, objects);
}

void Game::placecaller(int room) const {
  // Big Bomber holds slot 0: the first record of players.gs.
  PLAYER bomber = playerat(players, 0);
  // Starts from the kept image, not the file on disk, so earlier visits and placements leave no
  // trace in it.
  bomber.location = static_cast<std::int16_t>(room);
  std::string moved = players;
  putplayer(moved, 0, bomber);
  writefile(datadir + "/" + kplayersfile, moved);
}

VisitRun playvisit(Process& grimstay) {
  VisitRun run;
  const std::size_t title = grimstay.waitfor(ktitleprompt);
  grimstay.send("\r");
  const std::size_t menu = grimstay.waitfor(kmenuprompt);
  grimstay.send("8");
  run.ended = grimstay.finish();
  // The counts run from the start of the output, so neighbours are subtracted: a title prompt
  // ending at 500, a menu at 1300 and 1800 in all give 500, 800 and 500. The total is complete
  // only after finish.
  run.pieces = {title, menu - title, grimstay.received() - menu};
  return run;
}

Game makegame(const Programs& programs, const std::string& dir) {
  namespace fs = std::filesystem;
  fs::remove_all(dir);
  fs::create_directories(dir);
  Game game;
  // An absolute path keeps every name built from it valid when the benchmark changes its working
  // directory.
  game.dir = fs::canonical(dir).string();
  for (const char* name : {kinstructfile, kmapfiles[0], kmapfiles[1], kmapfiles[2], kmapfiles[3]}) {
    const fs::path text = fs::path(programs.texts) / name;
    if (fs::exists(text)) fs::copy_file(text, fs::path(game.dir) / name);
  }
  {
    Process initgs(programs.launcher, {programs.initgs}, game.dir);
    initgs.waitfor("would you like to initialize?");
    initgs.send("y");
    initgs.waitfor("Hit return>>>");
    initgs.send("\r");
    if (initgs.finish().status != 0) throw std::runtime_error("initgs failed in " + game.dir);
  }
  game.datadir = game.dir + "/" + kdatadirname;
  // Both images must be read before the first visit below, which may change the files.
  game.players = readfile(game.datadir + "/" + kplayersfile);
  game.objects = readfile(game.datadir + "/" + kobjectsfile);
  game.visitor = game.dir + "/visitor.txt";
  game.operatorfile = game.dir + "/operator.txt";
  writefile(game.visitor, chaindropfile("Big Bomber", 10, 1));
  writefile(game.operatorfile, chaindropfile("Big Bomber", 254, 1));
  Process first(programs.launcher, {programs.grimstay, game.visitor}, game.dir);
  if (playvisit(first).ended.status != 0) throw std::runtime_error("the first visit failed in " + game.dir);
  if (!fs::exists(fs::path(game.datadir) / ksquelfile)) throw std::runtime_error("the first visit made no squel.gs");
  game.restore();
  return game;
}

}  // namespace grimstay::bench

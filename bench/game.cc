#include "bench/game.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/filenames.h"
#include "common/records.h"

namespace grimstay::bench {
namespace {

// A CHAIN.TXT-style door information file: line 2 the name, line 11 the
// security level, line 14 the ANSI flag, the other lines 0.
std::string doorfile(int level) {
  std::string bytes;
  for (int line = 1; line <= 21; ++line) {
    if (line == 2) {
      bytes += "Big Bomber";
    } else if (line == 11) {
      bytes += std::to_string(level);
    } else if (line == 14) {
      bytes += "1";
    } else {
      bytes += "0";
    }
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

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
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void Game::restore() const {
  writefile(datadir + "/" + kplayersfile, players);
  writefile(datadir + "/" + kobjectsfile, objects);
}

void Game::placecaller(int room) const {
  // Big Bomber holds slot 0: the first record of players.gs.
  PLAYER bomber{};
  decode(bomber, reinterpret_cast<const unsigned char*>(players.data()), kplayersize);
  bomber.location = static_cast<std::int16_t>(room);
  std::string moved = players;
  encode(bomber, reinterpret_cast<unsigned char*>(moved.data()));
  writefile(datadir + "/" + kplayersfile, moved);
}

VisitRun playvisit(Process& grimstay) {
  VisitRun run;
  const std::size_t title = grimstay.waitfor(ktitleprompt);
  grimstay.send("\r");
  const std::size_t menu = grimstay.waitfor(kmenuprompt);
  grimstay.send("8");
  run.ended = grimstay.finish();
  run.pieces = {title, menu - title, grimstay.received() - menu};
  return run;
}

Game makegame(const Programs& programs, const std::string& dir) {
  namespace fs = std::filesystem;
  fs::remove_all(dir);
  fs::create_directories(dir);
  Game game;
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
  game.players = readfile(game.datadir + "/" + kplayersfile);
  game.objects = readfile(game.datadir + "/" + kobjectsfile);
  game.visitor = game.dir + "/visitor.txt";
  game.operatorfile = game.dir + "/operator.txt";
  writefile(game.visitor, doorfile(10));
  writefile(game.operatorfile, doorfile(254));
  Process first(programs.launcher, {programs.grimstay, game.visitor}, game.dir);
  if (playvisit(first).ended.status != 0) throw std::runtime_error("the first visit failed in " + game.dir);
  if (!fs::exists(fs::path(game.datadir) / ksquelfile)) throw std::runtime_error("the first visit made no squel.gs");
  game.restore();
  return game;
}

}  // namespace grimstay::bench

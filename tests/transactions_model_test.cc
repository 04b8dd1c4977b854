// Several BBS nodes playing one game on one data directory, their commands
// interleaved at random. Every node runs the door's real screens with a
// caller of its own; while one caller takes his time at a prompt, callers at
// other nodes may play whole commands, so every kind of commit meets views
// that other nodes have made stale. A plain model of the game, written here
// from the game's rules, books what each command did in the order the
// commits happened. At every wait of every node the data files must be
// whole and consistent, hold every kill, take, leave, squeal and
// registration a screen reported, and equal the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/map.h"
#include "common/log.h"
#include "common/store.h"
#include "common/visits.h"
#include "door/farewell.h"
#include "screens/screens.h"
#include "door/startup.h"
#include "hotel/hotel.h"
#include "tests/support/game.h"
#include "tests/support/images.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_console.h"
#include "session/transaction.h"

namespace grimstay {
namespace {

constexpr const char* kbbs = "/bbs";
constexpr const char* kdata = "/bbs/grimdir";
constexpr int knodes = 5;
// The players of the game the nodes start from; the rest of the register
// fills during the run.
constexpr int kresidents = 25;

// ---------------------------------------------------------------------------
// The model: the records of the three data files as plain values, and the
// game's rules over them.

struct Player {
  int location = 0, target = 0, kills = 0, weop = 0, defs = 0, status = 0, moves = 0, day = 0, stop = 0, used = 0;
  std::string name;
};
struct Thing {
  int location = 0, select = 0, type = 0, id = 0;
  std::string name;
};
struct Squeal {
  int decision = 0, player = 0, location = 0;
};

// Moves and the squeal counter are 16-bit fields; the squeals stop them at
// the limits.
int clamped(int value) { return std::clamp(value, -32768, 32767); }

// The weapons of weapon key k (1 to 4) are objects (k-1)*25 to k*25-1, and
// the defences that stop them 200-25k to 224-25k. Number 0 is no object.
int weaponsfirst(int key) { return std::max(1, (key - 1) * 25); }
int weaponslast(int key) { return key * 25 - 1; }
int defencesfirst(int key) { return 200 - 25 * key; }
int defenceslast(int key) { return 224 - 25 * key; }

struct Game {
  Player player[kslotcount];
  Thing thing[kobjectcount];   // 1 to 199
  Squeal squeal[knarkcount];   // 1 to 10

  bool carriedby(int i, int slot) const { return thing[i].select == 1 && thing[i].location == slot; }
  bool liesin(int i, int room) const { return thing[i].select == 0 && thing[i].location == room; }
  bool carriesany(int slot, int first, int last) const {
    for (int i = first; i <= last; ++i) {
      if (carriedby(i, slot)) return true;
    }
    return false;
  }
  // The last slot holding the name, or -1.
  int slotof(const std::string& name) const {
    int found = -1;
    for (int slot = 0; slot < kslotcount; ++slot) {
      if (player[slot].name == name) found = slot;
    }
    return found;
  }
  // The lowest slot a new player can take, or -1.
  int lowestfree() const {
    for (int slot = 0; slot < ktakeableslots; ++slot) {
      if (player[slot].used == 0) return slot;
    }
    return -1;
  }
};

// The start of a hotel cycle: no moves, or a dead caller revived for two
// moves; his target is alive whenever he is in the hotel.
enum class Start { nomoves, revived, alive };
Start cyclestart(Game& g, int me) {
  Player& p = g.player[me];
  if (p.moves <= 0) return Start::nomoves;
  const bool dead = p.status == 0;
  if (dead) {
    p.status = 1;
    p.moves -= 2;
  }
  if (p.target >= 0 && p.target < kslotcount) g.player[p.target].status = 1;
  return dead ? Start::revived : Start::alive;
}

// A step from the room the caller was shown; not made when he stands
// elsewhere by now.
void walk(Game& g, int me, int from, int to) {
  Player& p = g.player[me];
  if (p.location != from) return;
  p.location = to;
  p.moves -= 1;
}

enum class Take { taken, nothere, weaponsfull, defencesfull };
Take take(Game& g, int me, int n) {
  if (n < 1 || n >= kobjectcount) return Take::nothere;
  Thing& o = g.thing[n];
  Player& p = g.player[me];
  if (!g.liesin(n, p.location)) return Take::nothere;
  int& carried = o.type == 0 ? p.weop : p.defs;
  if (carried >= 2) return o.type == 0 ? Take::weaponsfull : Take::defencesfull;
  o.location = me;
  o.select = 1;
  ++carried;
  return Take::taken;
}

void leaveobject(Game& g, int me, int i) {
  if (!g.carriedby(i, me)) return;
  Player& p = g.player[me];
  g.thing[i].location = p.location;
  g.thing[i].select = 0;
  (g.thing[i].type == 0 ? p.weop : p.defs) -= 1;
}

// The attack of slot me on slot v with weapon key w: only on his target, in
// his room; the victim's defence decides first, then the attacker's weapon.
// A killed victim goes to room R/340+1 of the attacker's generator.
enum class Strike { notyours, nothere, notweapon, lost, unarmed, killed };
Strike strike(Game& g, int me, int v, char w, Random& random) {
  Player& a = g.player[me];
  if (v != a.target || v < 0 || v >= kslotcount || v == me) return Strike::notyours;
  Player& victim = g.player[v];
  if (victim.location != a.location) return Strike::nothere;
  if (w < '1' || w > '4') return Strike::notweapon;
  const int key = w - '0';
  if (g.carriesany(v, defencesfirst(key), defenceslast(key))) {
    a.moves = 0;
    return Strike::lost;
  }
  if (!g.carriesany(me, weaponsfirst(key), weaponslast(key))) return Strike::unarmed;
  ++a.kills;
  victim.status = 0;
  victim.location = random.next() / 340 + 1;
  return Strike::killed;
}

// A new target after a kill: the generator seeded from the clock's low 16
// bits, R mod n over the slots in play up to the first one that is not; a
// draw of the hunter himself gives the slot two below him (1 for slot 0, 0
// for slot 1). With nobody else to draw the old target stays.
int newtarget(Game& g, int me, std::int64_t seconds, Random& random) {
  int n = 0;
  while (n < ktakeableslots && g.player[n].location != 0) ++n;
  random.seed(static_cast<std::uint32_t>(seconds & 0xffff));
  const int draw = random.next();
  int r = g.player[me].target;
  if (n - (me < n ? 1 : 0) > 0) {
    r = draw % n;
    if (r == me) r = me >= 2 ? me - 2 : (me == 0 ? 1 : 0);
  }
  if (r < 0 || r >= kslotcount) return r;
  g.player[me].target = r;
  g.player[r].status = 1;
  return r;
}

// Registration: the lowest free slot, in the Lobby with 50 moves, hunting
// R mod n of the generator seeded from the clock.
struct Signing {
  enum { signedup, already, full, nobodytohunt } outcome = signedup;
  int slot = -1, target = -1;
};
Signing signup(Game& g, const std::string& alias, int today, std::int64_t seconds, Random& random) {
  if (const int slot = g.slotof(alias); slot >= 0) return {Signing::already, slot};
  const int n = g.lowestfree();
  if (n < 0) return {Signing::full};
  if (n == 0) return {Signing::nobodytohunt};
  random.seed(static_cast<std::uint32_t>(seconds & 0xffff));
  const int target = random.next() % n;
  Player& p = g.player[n];
  p.location = 10;
  p.target = target;
  g.player[target].status = 1;
  p.kills = p.weop = p.defs = 0;
  p.status = 1;
  p.moves = 50;
  p.day = today;
  p.used = 1;
  p.name = alias;
  return {Signing::signedup, n, target};
}

// A squeal on player p in room r: a false one costs a move and is stored; a
// true one counts toward the day's two and, unless already entered, pays two
// moves and is stored. The newest squeal is entry 1.
enum class Verdict { paid, toomany, repeated, charged };
Verdict judge(Game& g, int me, int p, int r) {
  Player& caller = g.player[me];
  auto store = [&](int decision) {
    for (int entry = knarkcount - 1; entry > 1; --entry) g.squeal[entry] = g.squeal[entry - 1];
    g.squeal[1] = Squeal{decision, p, r};
  };
  if (g.player[p].location != r) {
    caller.moves = clamped(caller.moves - 1);
    store(0);
    return Verdict::charged;
  }
  caller.stop = clamped(caller.stop + 1);
  if (caller.stop >= 3) return Verdict::toomany;
  for (int entry = 1; entry < knarkcount; ++entry) {
    const Squeal& q = g.squeal[entry];
    if (q.decision == 1 && q.player == p && q.location == r) return Verdict::repeated;
  }
  caller.moves = clamped(caller.moves + 2);
  store(1);
  return Verdict::paid;
}

// Start-up's grant: 50 moves and no true squeals yet, once a day.
void grant(Game& g, int me, int today) {
  Player& p = g.player[me];
  if (p.day == today) return;
  p.moves = 50;
  p.stop = 0;
  p.day = today;
}

// The tables of the model, for writing the game the nodes start from.
std::unique_ptr<Tables> tablesof(const Game& g) {
  auto t = std::make_unique<Tables>();
  for (int slot = 0; slot < kslotcount; ++slot) {
    const Player& m = g.player[slot];
    PLAYER& p = t->player[slot];
    p = PLAYER{};
    p.location = static_cast<std::int16_t>(m.location);
    p.target = static_cast<std::int16_t>(m.target);
    p.kills = static_cast<std::int16_t>(m.kills);
    p.weop = static_cast<std::int16_t>(m.weop);
    p.defs = static_cast<std::int16_t>(m.defs);
    p.status = static_cast<std::int16_t>(m.status);
    p.moves = static_cast<std::int16_t>(m.moves);
    p.day = static_cast<std::int16_t>(m.day);
    p.stop = static_cast<std::int16_t>(m.stop);
    p.used = static_cast<std::int16_t>(m.used);
    m.name.copy(p.playername, sizeof p.playername - 1);
  }
  for (int i = 1; i < kobjectcount; ++i) {
    const Thing& m = g.thing[i];
    OBJECT& o = t->object[i];
    o = OBJECT{};
    o.location = static_cast<std::int16_t>(m.location);
    o.select = static_cast<std::int16_t>(m.select);
    o.type = static_cast<std::int16_t>(m.type);
    o.ID = static_cast<std::int16_t>(m.id);
    m.name.copy(o.objname, sizeof o.objname - 1);
  }
  for (int i = 1; i < knarkcount; ++i) {
    const Squeal& m = g.squeal[i];
    t->nark[i] = SQUEL{static_cast<std::int16_t>(m.decision), static_cast<std::int16_t>(m.player),
                       static_cast<std::int16_t>(m.location)};
  }
  return t;
}

// ---------------------------------------------------------------------------
// The data files as they stand on the shared disk, decoded.

// The records are decoded once, and only from whole images.
struct OnDisk {
  OnDisk(std::string playersfile, std::string objectsfile, std::string squelfile, std::set<std::string> files)
      : players(std::move(playersfile)), objects(std::move(objectsfile)), squels(std::move(squelfile)), names(std::move(files)) {
    if (!whole()) return;
    for (int slot = 0; slot < kslotcount; ++slot) player_[slot] = playerat(players, slot);
    for (int i = 1; i < kobjectcount; ++i) object_[i] = objectat(objects, i);
    for (int i = 1; i < knarkcount; ++i) {
      const auto* b = reinterpret_cast<const unsigned char*>(squels.data()) + (i - 1) * ksquelsize;
      auto field = [&](int at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); };
      squeal_[i] = SQUEL{field(0), field(2), field(4)};
    }
  }
  bool whole() const {
    return players.size() == kslotcount * kplayersize && objects.size() == (kobjectcount - 1) * kobjectsize &&
           squels.size() == (knarkcount - 1) * ksquelsize;
  }
  const PLAYER& player(int slot) const { return player_[slot]; }
  const OBJECT& object(int i) const { return object_[i]; }
  const SQUEL& squeal(int i) const { return squeal_[i]; }

  std::string players, objects, squels;
  std::set<std::string> names;  // every file of the data directory

 private:
  PLAYER player_[kslotcount]{};
  OBJECT object_[kobjectcount]{};
  SQUEL squeal_[knarkcount]{};
};

// What is wrong with the files whatever the game: a file that is not a whole
// image, litter beside them, an object nowhere or with a carrier not in
// play, counts of carried weapons and defences that disagree with the
// objects or pass two, two players of one name.
std::string brokeninvariants(const OnDisk& d) {
  std::ostringstream out;
  const std::string dir = std::string(kdata) + "/";
  // Beside the data files and the lock only the log and the visits' marks
  // belong in the data directory: no temporary, no journal.
  std::set<std::string> kept;
  for (const std::string& name : d.names) {
    if (name != dir + klogfile && !visitmarkpid(name.substr(dir.size()))) kept.insert(name);
  }
  const std::set<std::string> expected = {dir + "players.gs", dir + "objects.gs", dir + "squel.gs", dir + klockfile};
  if (kept != expected) {
    out << "the data directory holds";
    for (const std::string& name : d.names) out << " " << name.substr(dir.size());
    out << "; ";
  }
  if (d.players.size() != kslotcount * kplayersize) out << "players.gs has " << d.players.size() << " bytes; ";
  if (d.objects.size() != (kobjectcount - 1) * kobjectsize) out << "objects.gs has " << d.objects.size() << " bytes; ";
  if (d.squels.size() != (knarkcount - 1) * ksquelsize) out << "squel.gs has " << d.squels.size() << " bytes; ";
  if (!out.str().empty()) return out.str();
  int weapons[kslotcount] = {}, defences[kslotcount] = {};
  for (int i = 1; i < kobjectcount; ++i) {
    const OBJECT& o = d.object(i);
    if (o.select == 0) {
      if (!isroom(o.location)) out << "object " << i << " lies in room " << o.location << "; ";
    } else if (o.select == 1 && o.location >= 0 && o.location < ktakeableslots) {
      const PLAYER& carrier = d.player(o.location);
      if (carrier.used != 1 || carrier.location == 0) out << "object " << i << " carried by slot " << o.location << " not in play; ";
      (o.type == 0 ? weapons : defences)[o.location] += 1;
    } else {
      out << "object " << i << " has select " << o.select << " and location " << o.location << "; ";
    }
  }
  std::set<std::string> names;
  for (int slot = 0; slot < kslotcount; ++slot) {
    const PLAYER& p = d.player(slot);
    if (p.weop != weapons[slot] || p.defs != defences[slot] || p.weop > 2 || p.defs > 2) {
      out << "slot " << slot << " counts " << p.weop << " weapons and " << p.defs << " defences but carries "
          << weapons[slot] << " and " << defences[slot] << "; ";
    }
    if (p.used == 1 && !names.insert(textof(p.playername)).second) out << "two players are named " << textof(p.playername) << "; ";
  }
  return out.str();
}

// Where the files and the model differ, record by record.
std::string differences(const Game& g, const OnDisk& d) {
  std::ostringstream out;
  for (int slot = 0; slot < kslotcount; ++slot) {
    const PLAYER& p = d.player(slot);
    const Player& m = g.player[slot];
    const int file[] = {p.location, p.target, p.kills, p.weop, p.defs, p.status, p.moves, p.day, p.stop, p.used};
    const int want[] = {m.location, m.target, m.kills, m.weop, m.defs, m.status, m.moves, m.day, m.stop, m.used};
    if (!std::equal(std::begin(file), std::end(file), std::begin(want)) || textof(p.playername) != m.name) {
      out << "slot " << slot << " file {";
      for (int v : file) out << v << ",";
      out << textof(p.playername) << "} model {";
      for (int v : want) out << v << ",";
      out << m.name << "}; ";
    }
  }
  for (int i = 1; i < kobjectcount; ++i) {
    const OBJECT& o = d.object(i);
    const Thing& m = g.thing[i];
    if (o.location != m.location || o.select != m.select || o.type != m.type || o.ID != m.id || textof(o.objname) != m.name) {
      out << "object " << i << " file " << o.location << "/" << o.select << " model " << m.location << "/" << m.select << "; ";
    }
  }
  for (int i = 1; i < knarkcount; ++i) {
    const SQUEL& q = d.squeal(i);
    const Squeal& m = g.squeal[i];
    if (q.decision != m.decision || q.player != m.player || q.location != m.location) {
      out << "squeal " << i << " file " << q.decision << "/" << q.player << "/" << q.location << " model " << m.decision
          << "/" << m.player << "/" << m.location << "; ";
    }
  }
  return out.str();
}

// ---------------------------------------------------------------------------
// The callers.

// The caller hangs up at the prompt on his screen.
struct HangUp {};

// A caller's side of one command, written as he lives it: resumed at each
// wait of the door for his keys, it books in the model what the door did
// since the last wait, checks what the door showed, and yields what he types
// now, or hangs up. It ends where he expects the screen to return.
class Script {
 public:
  struct promise_type {
    std::optional<std::string> keys;  // nothing: he hangs up
    std::exception_ptr failure;
    Script get_return_object() { return Script(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(std::string typed) {
      keys = std::move(typed);
      return {};
    }
    std::suspend_always yield_value(HangUp) {
      keys.reset();
      return {};
    }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };

  explicit Script(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  Script(Script&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Script& operator=(Script&&) = delete;
  ~Script() {
    if (handle_) handle_.destroy();
  }

  enum class Next { keys, hangup, end };
  // Lets the caller see what the door did since his last keys; returns what
  // he does now.
  Next resume(std::string& keys) {
    if (handle_.done()) return Next::end;
    handle_.resume();
    if (handle_.promise().failure) std::rethrow_exception(std::exchange(handle_.promise().failure, nullptr));
    if (handle_.done()) return Next::end;
    if (!handle_.promise().keys) return Next::hangup;
    keys = *handle_.promise().keys;
    return Next::keys;
  }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// A caller's terminal: what the door sends is kept; each time the door waits
// for input, onwait says what the caller types (nothing: he hangs up). No
// key is ever typed ahead.
class CallerConsole : public Console {
 public:
  std::function<std::optional<std::string>()> onwait;

  std::string takeoutput() { return std::exchange(output_, {}); }
  void flush() override {}

 protected:
  void send(std::string_view bytes) override { output_.append(bytes); }
  bool receive(std::string& into, int timeout_ms) override {
    if (timeout_ms == 0) return true;
    std::optional<std::string> keys = onwait();
    if (!keys) return false;
    into += *keys;
    return true;
  }

 private:
  std::string output_;
};

// One BBS node: the services its door runs on, the visit of its caller, and
// what the model knows of that visit.
struct Node {
  explicit Node(int number) : number(number) {}
  int number;
  FakeClock clock;
  CallerConsole console;
  Random random;
  StringOut errors;
  std::unique_ptr<Session> session;  // none between two callers

  Random replica;  // the model's copy of `random`, drawn from as the door draws
  std::string alias;
  bool sysop = false;
  int me = knoslot;
  int today = 0;
  int viewstatus = 0;  // the caller's status in the visit's view, as last read or committed
  bool killedmeanwhile = false;
  bool leaving = false;  // the register was full: the visit ends
  bool busy = false;     // a command of this node is under way
  int wants = 0;         // the object whose number the caller is typing
  std::optional<Script> script;
  std::string shown;  // what the door showed since the caller's last keys
};

// What the runs did, so that a change of the driver that stops some kind of
// commit from happening is noticed.
struct Seen {
  int nested = 0, kills = 0, lost = 0, revivals = 0, toldkilled = 0, takes = 0, takenbyanother = 0, refusedtakes = 0,
      leaves = 0, registrations = 0, registeredmeanwhile = 0, full = 0, truesqueals = 0, falsesqueals = 0, reads = 0,
      movesset = 0, arrivals = 0, farewells = 0, walks = 0, stalewalks = 0, newtargets = 0;
};

struct Diverged {};

class World {
 public:
  World(unsigned seed, Seen& seen) : seed_(seed), dice_(seed), seen_(seen) {
    buildmap(rooms_);
    startgame();
    for (int i = 0; i < knodes; ++i) {
      nodes_.push_back(std::make_unique<Node>(i));
      Node& n = *nodes_.back();
      n.console.onwait = [this, &n] { return waitof(n); };
    }
  }

  // Plays `steps` commands at nodes picked at random; stops at the first
  // divergence, which has been reported.
  void run(int steps) {
    try {
      for (step_ = 0; step_ < steps; ++step_) play(*nodes_[pick(knodes)]);
      for (auto& n : nodes_) {
        if (n->session) leave(*n);
      }
    } catch (const Diverged&) {
    }
    EXPECT_EQ(disk_.nestedlocks(), 0) << "a lock was held while a caller was waited for";
    EXPECT_EQ(disk_.locksheld(), 0);
  }

 private:
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(dice_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(dice_); }

  // A game in progress: the two built-in players and residents filling
  // most of the register, most of them and most objects in and around the
  // Lobby, two residents wearing a defence.
  void startgame() {
    const int busyrooms[] = {10, 11, 12, 33, 5, 29, 27, 19};
    for (int slot = 0; slot < kresidents; ++slot) {
      Player& p = game_.player[slot];
      p.location = chance(0.6) ? 10 : busyrooms[pick(8)];
      p.target = slot == 0 ? 1 : pick(slot);
      p.kills = pick(4);
      p.status = 1;
      p.moves = 50;
      p.day = 15;
      p.used = 1;
      p.name = slot == 0 ? "Big Bomber" : slot == 1 ? "Red Ryder" : "Resident " + std::to_string(slot);
    }
    const char* kinds[] = {"pistol", "flamethrower", "gas sprayer", "knife", "shield", "gas mask", "asbestos suit", "flak jacket"};
    for (int i = 1; i < kobjectcount; ++i) {
      Thing& o = game_.thing[i];
      o.name = kinds[i / 25];
      o.type = i < 100 ? 0 : 1;
      o.id = i < 100 ? i / 25 + 1 : 8 - i / 25;
      o.location = chance(0.7) ? busyrooms[pick(8)] : 1 + pick(97);
    }
    for (auto [slot, i] : {std::pair{2, 180}, std::pair{3, 101}}) {
      game_.thing[i].location = slot;
      game_.thing[i].select = 1;
      game_.player[slot].defs = 1;
    }
    for (int i = 1; i < knarkcount; ++i) game_.squeal[i] = Squeal{i % 2, pick(kresidents), 1 + pick(99)};
    for (const Player& p : game_.player) initialkills_ += p.kills;

    const auto t = tablesof(game_);
    disk_.put(std::string(kbbs) + "/path.gs", kdata);
    disk_.put(std::string(kdata) + "/players.gs", playersimage(*t));
    disk_.put(std::string(kdata) + "/objects.gs", objectsimage(*t));
    disk_.put(std::string(kdata) + "/squel.gs", squelsimage(*t));
    disk_.put(std::string(kdata) + "/" + klockfile, "");
  }

  // ---- Driving the nodes.

  // One command of the node's caller, or his arrival or farewell.
  void play(Node& n) {
    n.clock.now += 1 + pick(600);
    if (chance(0.01)) {
      // Midnight at every node: the next callers get their day's grant.
      for (auto& node : nodes_) node->clock.day = node->clock.day % 28 + 1;
    }
    if (!n.session) return arrive(n);
    if (n.leaving) return leave(n);
    if (n.me == knoslot) {
      if (game_.lowestfree() < 0 && chance(0.5)) return leave(n);
      if (chance(0.05)) return command(n, "hotel", hotelcommand(n), [](Session& s) { enterhotel(s); });
      return command(n, "registration", registering(n, chance(0.9)), [](Session& s) { registration(s); });
    }
    const Player& me = game_.player[n.me];
    const int roll = pick(100);
    // A caller who sees his target in his room goes for him in the hotel.
    const bool targethere = game_.player[me.target].location == me.location;
    if (me.moves <= 0) {
      if (n.sysop && roll < 50) return command(n, "moves", settingmoves(n, 10 + pick(50)), [](Session& s) { mainmenu(s); });
      if (roll < 70) return leave(n);
      if (roll < 85) return command(n, "squeal", squealing(n), [](Session& s) { writesqueal(s); });
    } else if (roll >= 62 && !targethere) {
      if (roll < 72) return command(n, "squeal", squealing(n), [](Session& s) { writesqueal(s); });
      if (roll < 78) return command(n, "read squeals", readingsqueals(n), [](Session& s) { readsqueals(s); });
      if (roll < 81 && n.sysop) return command(n, "moves", settingmoves(n, 10 + pick(50)), [](Session& s) { mainmenu(s); });
      if (roll < 86) return leave(n);
    }
    command(n, "hotel", hotelcommand(n), [](Session& s) {
      if (!enterhotel(s)) return;
      refresh(s);
      hotel(s);
    });
  }

  // A new caller at the node: someone who never played, or a registered
  // player who is at no other node. Start-up loads the game and grants the
  // day's moves.
  void arrive(Node& n) {
    // A returning player is mostly one who hunts, or is hunted by, a caller
    // at another node.
    std::vector<std::string> returning, rivals;
    for (int slot = 0; slot < ktakeableslots; ++slot) {
      const Player& p = game_.player[slot];
      auto online = [&](int s) { return std::any_of(nodes_.begin(), nodes_.end(), [&](auto& o) { return o->session && o->me == s; }); };
      if (p.used != 1 || std::any_of(nodes_.begin(), nodes_.end(), [&](auto& o) { return o->session && o->alias == p.name; })) continue;
      returning.push_back(p.name);
      bool rival = online(p.target);
      for (int other = 0; other < ktakeableslots; ++other) rival = rival || (game_.player[other].target == slot && online(other));
      if (rival) rivals.push_back(p.name);
    }
    if (!rivals.empty() && chance(0.7)) returning = rivals;
    n.alias = returning.empty() || chance(0.5) ? "Caller " + std::to_string(++callers_) : returning[pick(static_cast<int>(returning.size()))];
    n.sysop = chance(0.3);
    note(n, "arrives");
    n.session = std::make_unique<Session>(n.console, n.clock, n.random, disk_, n.errors);
    DropFile drop;
    setalias(drop.info, n.alias);
    drop.info.sl = n.sysop ? SYSOPLEVEL : 30;
    if (!disk_.changedirectory(kbbs).ok()) diverged(n, "the BBS directory is gone");
    // The door seeds its generator from the clock as each visit starts.
    n.replica.seed(static_cast<std::uint32_t>(n.clock.now));
    n.busy = true;
    const StartupEnd started = startup(*n.session, Result<DropFile>(drop));
    n.busy = false;
    n.console.takeoutput();
    if (!started.playing) diverged(n, "start-up failed: " + started.cause.message());
    n.me = game_.slotof(n.alias) >= 0 ? game_.slotof(n.alias) : knoslot;
    n.today = n.clock.day;
    n.viewstatus = game_.player[n.me].status;
    n.killedmeanwhile = false;
    n.leaving = false;
    book(n, [&] { grant(game_, n.me, n.today); });
    ++seen_.arrivals;
    check(n, "after start-up");
  }

  // The caller leaves: the farewell saves the files as they stand.
  void leave(Node& n) {
    note(n, "leaves");
    n.busy = true;
    const int status = farewell(*n.session, true);
    n.busy = false;
    n.console.takeoutput();
    if (status != 0) diverged(n, "the farewell could not save: " + n.errors.str());
    n.session.reset();
    n.alias.clear();
    n.me = knoslot;
    ++seen_.farewells;
    check(n, "after the farewell");
  }

  // Runs one screen of the node with the caller's script, as the screen
  // loop shows it: the files read again first when another node committed.
  void command(Node& n, const char* what, Script script, void (*screen)(Session&)) {
    note(n, what);
    n.busy = true;
    n.script.emplace(std::move(script));
    n.console.takeoutput();
    bool returned = true;
    try {
      refresh(*n.session);
      screen(*n.session);
    } catch (const LineDropped&) {
      returned = false;
    }
    n.shown = n.console.takeoutput();
    std::string keys;
    if (n.script->resume(keys) != Script::Next::end) {
      diverged(n, returned ? "the screen returned where the caller waited for it to ask" : "the caller hung up but goes on");
    }
    n.script.reset();
    n.busy = false;
    if (n.session->me != n.me) diverged(n, "the visit plays slot " + std::to_string(n.session->me));
    check(n, std::string("after ") + what);
    if (n.leaving) leave(n);
  }

  // The node's door waits for its caller: the script books what the door
  // did, the files are checked, callers at other nodes may play meanwhile,
  // and then the caller types.
  std::optional<std::string> waitof(Node& n) {
    if (!n.script) diverged(n, "the door waits where no prompt was expected");
    n.shown = n.console.takeoutput();
    std::string keys;
    const Script::Next next = n.script->resume(keys);
    if (next == Script::Next::end) diverged(n, "the screen asks where the caller expected it to return");
    check(n, "at a prompt");
    if (next == Script::Next::hangup) return std::nullopt;
    if (depth_ < 2) {
      // Callers whose command can race this caller's are let in more
      // often: another caller who has not registered yet, one in the same
      // room, best of all one hunting this caller.
      std::vector<Node*> idle, racing, hunting;
      for (auto& other : nodes_) {
        if (other->busy) continue;
        idle.push_back(other.get());
        if (!races(n, *other)) continue;
        racing.push_back(other.get());
        if (n.me != knoslot && game_.player[other->me].target == n.me) hunting.push_back(other.get());
      }
      const std::vector<Node*>& chosen = !hunting.empty() ? hunting : !racing.empty() ? racing : idle;
      if (!chosen.empty() && chance(&chosen == &idle ? 0.2 : 0.6)) {
        ++depth_;
        ++seen_.nested;
        play(*chosen[pick(static_cast<int>(chosen.size()))]);
        --depth_;
      }
    }
    return keys;
  }

  // Whether a command at the other node can race the waiting caller's.
  bool races(const Node& waiting, const Node& other) const {
    if (!other.session) return false;
    if (waiting.me == knoslot) return other.me == knoslot;
    return other.me != knoslot && game_.player[other.me].location == game_.player[waiting.me].location;
  }

  // ---- The model's account of a visit.

  // The visit's view catches up with the files (a refresh, or a commit that
  // reads them again under the lock): a caller alive in the view and dead in
  // the files was killed meanwhile.
  void sync(Node& n) {
    const int now = game_.player[n.me].status;
    if (n.viewstatus != 0 && now == 0) n.killedmeanwhile = true;
    n.viewstatus = now;
  }

  // One commit of the node: on the files as they are then.
  template <typename Action>
  std::invoke_result_t<Action> book(Node& n, Action action) {
    ++booked_;
    sync(n);
    auto done = [&] { n.viewstatus = game_.player[n.me].status; };
    if constexpr (std::is_void_v<decltype(action())>) {
      action();
      done();
    } else {
      auto result = action();
      done();
      return result;
    }
  }

  // A hotel cycle's start: the files read again and the revival and the
  // target's life committed. Returns how it went and whether the caller is
  // told that he was killed meanwhile.
  std::pair<Start, bool> startofcycle(Node& n) {
    sync(n);
    const Start start = book(n, [&] { return cyclestart(game_, n.me); });
    return {start, std::exchange(n.killedmeanwhile, false)};
  }

  void expect(const Node& n, bool holds, const std::string& what) {
    if (!holds) diverged(n, "expected that " + what);
  }

  void expectshown(const Node& n, const std::string& text, bool present = true) {
    if ((n.shown.find(text) != std::string::npos) != present) {
      diverged(n, "\"" + text + "\" was " + (present ? "not " : "") + "shown in:\n" + n.shown);
    }
  }

  // The Info screen: what the caller carries, and his target.
  void expectinfo(const Node& n) {
    const Colours& c = n.session->colour;
    std::string text = c.bold + "You have-->\n" + c.normal;
    for (int i = 1; i < kobjectcount; ++i) {
      if (game_.carriedby(i, n.me)) text += game_.thing[i].name + " #" + std::to_string(i) + " \n";
    }
    text += c.blinkred + "An Urge to Kill " + game_.player[game_.player[n.me].target].name + "\n";
    expectshown(n, crlf(text));
  }

  // ---- The callers' scripts.

  // The way from one room to another through the exits; 0 when there is none.
  char towards(int from, int to) const {
    std::vector<char> first(kroomcount, 0);
    std::deque<int> rooms{from};
    std::vector<bool> seen(kroomcount, false);
    seen[from] = true;
    while (!rooms.empty()) {
      const int room = rooms.front();
      rooms.pop_front();
      if (room == to) return first[room];
      for (char key : std::string("NSEWUD")) {
        const int next = exitof(room, key);
        if (next == 0 || !isroom(next) || seen[next]) continue;
        seen[next] = true;
        first[next] = room == from ? key : first[room];
        rooms.push_back(next);
      }
    }
    return 0;
  }

  int exitof(int room, char key) const {
    const ROOM& r = rooms_[isroom(room) ? room : 0];
    switch (key) {
      case 'N': return r.north;
      case 'S': return r.south;
      case 'E': return r.east;
      case 'W': return r.west;
      case 'U': return r.up;
      default: return r.down;
    }
  }

  std::vector<int> objectswhere(auto&& keep) const {
    std::vector<int> found;
    for (int i = 1; i < kobjectcount; ++i) {
      if (keep(i)) found.push_back(i);
    }
    return found;
  }

  int oneof(const std::vector<int>& numbers) { return numbers[pick(static_cast<int>(numbers.size()))]; }

  // The hotel: the gate, then one command, and the caller hangs up at the
  // next command prompt.
  Script hotelcommand(Node& n) {
    sync(n);
    if (game_.player[n.me].location == 0 || game_.player[n.me].moves <= 0) {
      expectshown(n, game_.player[n.me].location == 0 ? "You need to register" : "no more moves left today");
      co_yield std::string("\r");
      co_return;
    }
    sync(n);
    for (bool commanded = false;; commanded = true) {
      const auto [start, told] = startofcycle(n);
      expectshown(n, "Somebody got to you while you roamed the Nightrest", told);
      seen_.toldkilled += told;
      if (start == Start::nomoves) {
        expectshown(n, "Sorry You have no more moves left today");
        co_yield std::string("\r");
        co_return;
      }
      // The room and the moves the screen shows are those of the view now.
      const int from = game_.player[n.me].location;
      const int moves = game_.player[n.me].moves;
      if (start == Start::revived) {
        expectshown(n, "I am reviving you now....it is costing you 2 moves");
        ++seen_.revivals;
        co_yield std::string("\r");
      }
      expectshown(n, "You are in  " + textof(rooms_[from].roomname));
      expectshown(n, "You have " + std::to_string(moves) + " moves left");
      if (commanded) {
        co_yield HangUp{};
        co_return;
      }
      const Player& me = game_.player[n.me];
      const std::vector<int> lying = objectswhere([&](int i) { return game_.liesin(i, from); });
      const std::vector<int> carried = objectswhere([&](int i) { return game_.carriedby(i, n.me); });
      const std::vector<int> coveted = objectswhere([&](int i) {
        return game_.liesin(i, from) && std::any_of(nodes_.begin(), nodes_.end(), [&](auto& o) { return o->wants == i; });
      });
      const bool targethere = game_.player[me.target].location == from;
      const int roll = pick(100), other = pick(100);
      if (targethere && roll < 75) {
        // The attack.
        co_yield std::string("K");
        const std::vector<int> weapons = objectswhere([&](int i) { return game_.carriedby(i, n.me) && i < 100; });
        const char weapon = !weapons.empty() && chance(0.8) ? static_cast<char>('1' + oneof(weapons) / 25)
                                                            : static_cast<char>('1' + pick(chance(0.1) ? 5 : 4));
        co_yield std::string(1, weapon);
        const int victim = chance(0.85) ? game_.player[n.me].target : pick(kslotcount);
        co_yield std::to_string(victim) + "\r";
        const Strike struck = book(n, [&] { return strike(game_, n.me, victim, weapon, n.replica); });
        const std::string name = game_.player[victim].name;
        switch (struck) {
          case Strike::notyours: expectshown(n, "They are not your target so you can't kill them!!"); break;
          case Strike::nothere: expectshown(n, "They are not Here!!!"); break;
          case Strike::notweapon: expectshown(n, "That is not a weapon"); break;
          case Strike::lost: expectshown(n, "you lose!!!"); break;
          case Strike::unarmed: expectshown(n, "You don't have that we"); break;
          case Strike::killed: expectshown(n, "You killed them!!!!"); break;
        }
        if (struck != Strike::notyours && struck != Strike::nothere) {
          expectshown(n, "You are attacking " + name + " with " + weapon);
        }
        // The kills the screens report, counted apart from the model.
        reportedkills_ += n.shown.find("You killed them!!!!") != std::string::npos;
        if (struck == Strike::killed) {
          ++seen_.kills;
          expect(n, files().player(victim).status == 0, "the kill of slot " + std::to_string(victim) + " is in the files");
        }
        co_yield std::string("\r");
        if (struck == Strike::lost) {
          ++seen_.lost;
          co_return;  // the hotel sends him back to the menu
        }
        if (struck == Strike::killed) {
          const int target = book(n, [&] { return newtarget(game_, n.me, n.clock.now, n.replica); });
          expectshown(n, "Your new target is " + game_.player[target].name);
          ++seen_.newtargets;
          co_yield std::string("\r");
        }
      } else if (!lying.empty() && (other < 25 || (!coveted.empty() && other < 70))) {
        // A take, mostly of something the caller sees lying here, at times
        // of what a caller at another node is typing the number of just now.
        co_yield std::string("T");
        const int number = !coveted.empty() && chance(0.7) ? oneof(coveted)
                           : chance(0.85)                  ? oneof(lying)
                                                           : pick(kobjectcount + 5);
        const bool layhere = number > 0 && number < kobjectcount && game_.liesin(number, game_.player[n.me].location);
        n.wants = number;
        co_yield std::to_string(number) + "\r";
        n.wants = 0;
        const Take taken = book(n, [&] { return take(game_, n.me, number); });
        if (taken == Take::taken) {
          ++seen_.takes;
          const OBJECT o = files().object(number);
          expect(n, o.select == 1 && o.location == n.me, "the take of object " + std::to_string(number) + " is in the files");
          continue;
        }
        ++seen_.refusedtakes;
        if (layhere && taken == Take::nothere) ++seen_.takenbyanother;
        expectshown(n, taken == Take::nothere       ? "That object is not here!!!"
                       : taken == Take::weaponsfull ? "You can only have two weapons"
                                                    : "You can only have two defenses");
        co_yield std::string("\r");
      } else if (!carried.empty() && other < 33) {
        // Leave: every carried object is offered in turn.
        co_yield std::string("L");
        for (int i = 1; i < kobjectcount; ++i) {
          if (!game_.carriedby(i, n.me)) continue;
          expectshown(n, "would you like to leave " + game_.thing[i].name + " #" + std::to_string(i) + " ");
          const bool yes = chance(0.6);
          co_yield std::string(yes ? (chance(0.5) ? "y" : "Y") : "n");
          if (!yes) continue;
          book(n, [&] { leaveobject(game_, n.me, i); });
          ++seen_.leaves;
          const OBJECT o = files().object(i);
          expect(n, o.select == 0 && o.location == game_.player[n.me].location,
                 "the leave of object " + std::to_string(i) + " is in the files");
        }
        expectinfo(n);
        co_yield std::string("\r");
      } else if (other < 37) {
        const char key = "IXQ"[pick(3)];
        co_yield std::string(1, key);
        if (key == 'Q') {
          book(n, [&] { game_.player[n.me].status = 1; });
          co_return;
        }
        if (key == 'I') expectinfo(n);
        if (key == 'X') expectshown(n, "That is not a command");
        co_yield std::string("\r");
      } else {
        // A step: mostly on the way to the target, else through any side.
        const char toward = towards(from, game_.player[me.target].location);
        const char key = toward != 0 && chance(0.7) ? toward : "NSEWUD"[pick(6)];
        co_yield std::string(1, chance(0.5) ? key : static_cast<char>(key - 'A' + 'a'));
        const int to = exitof(from, key);
        if (to == 0) {
          expectshown(n, "You can't go that way");
          co_yield std::string("\r");
          continue;
        }
        seen_.stalewalks += game_.player[n.me].location != from;
        ++seen_.walks;
        book(n, [&] { walk(game_, n.me, from, to); });
      }
    }
  }

  Script registering(Node& n, bool yes) {
    sync(n);
    if (game_.slotof(n.alias) >= 0) {
      expectshown(n, "You are already registered");
      co_yield std::string("\r");
      co_return;
    }
    expectshown(n, "Would You like to Register???");
    const int free = game_.lowestfree();
    co_yield std::string(yes ? "y" : "n");
    if (!yes) co_return;
    const Signing signing = book(n, [&] { return signup(game_, n.alias, n.today, n.clock.now, n.replica); });
    switch (signing.outcome) {
      case Signing::signedup: {
        n.me = signing.slot;
        n.viewstatus = game_.player[n.me].status;
        ++seen_.registrations;
        seen_.registeredmeanwhile += signing.slot != free;
        expectshown(n, "Found an open slot, Your number is " + std::to_string(signing.slot) + "\r\n");
        expectshown(n, "Your target is " + game_.player[signing.target].name + "\r\n");
        const PLAYER p = files().player(signing.slot);
        expect(n, p.used == 1 && textof(p.playername) == n.alias,
               "the registration in slot " + std::to_string(signing.slot) + " is in the files");
        co_yield std::string("\r");
        break;
      }
      case Signing::full:
        expectshown(n, "Too Many Players");
        ++seen_.full;
        n.leaving = true;
        co_yield HangUp{};
        break;
      case Signing::already:
      case Signing::nobodytohunt: expect(n, false, "a registration in a game with slot 0 in play signs up"); break;
    }
  }

  Script squealing(Node& n) {
    sync(n);
    expectshown(n, "Would You like to Squeal on someone?");
    co_yield std::string("y");
    // The player asked for: mostly one in play.
    std::vector<int> inplay;
    for (int slot = 1; slot < ktakeableslots; ++slot) {
      if (game_.player[slot].used == 1 && slot != n.me) inplay.push_back(slot);
    }
    const int p = !inplay.empty() && chance(0.9) ? oneof(inplay) : 1 + pick(kslotcount - 1);
    co_yield std::to_string(p) + "\r";
    // The room, true more often than not when he answers at once.
    const int r = chance(0.6) && isroom(game_.player[p].location) && game_.player[p].location > 0
                      ? game_.player[p].location
                      : 1 + pick(99);
    co_yield std::to_string(r) + "\r";
    const Verdict verdict = book(n, [&] { return judge(game_, n.me, p, r); });
    switch (verdict) {
      case Verdict::paid: expectshown(n, "That was worth 2 moves!!!"); break;
      case Verdict::toomany: expectshown(n, "You have squealed too many times"); break;
      case Verdict::repeated: expectshown(n, "That has already been entered....sorry"); break;
      case Verdict::charged: expectshown(n, "This information is false!! You sneaky Devil!!"); break;
    }
    if (verdict == Verdict::paid || verdict == Verdict::charged) {
      (verdict == Verdict::paid ? seen_.truesqueals : seen_.falsesqueals) += 1;
      const SQUEL q = files().squeal(1);
      expect(n, q.decision == (verdict == Verdict::paid) && q.player == p && q.location == r,
             "the squeal on slot " + std::to_string(p) + " in room " + std::to_string(r) + " is in the files");
    }
    co_yield std::string("\r");
  }

  Script readingsqueals(Node& n) {
    sync(n);
    book(n, [&] { game_.player[n.me].moves = clamped(game_.player[n.me].moves - 2); });
    std::string listing;
    int truecount = 0;
    for (int entry = 1; entry < knarkcount; ++entry) {
      const Squeal& q = game_.squeal[entry];
      if (q.location != 0) {
        const std::string name = q.player >= 0 && q.player < kslotcount ? game_.player[q.player].name : "";
        listing += name + " is in " + textof(rooms_[isroom(q.location) ? q.location : 0].roomname) + "\n";
      }
      truecount += q.decision == 1;
    }
    expectshown(n, crlf("\nThis is the Squeal File\n\n\n" + listing + "\n\n" + std::to_string(truecount) +
                        " of these were true when they were written\n"));
    ++seen_.reads;
    co_yield std::string("\r");
  }

  Script settingmoves(Node& n, int moves) {
    sync(n);
    co_yield std::string("[");
    expectshown(n, "How many moves do you want?");
    co_yield std::to_string(moves) + "\r";
    book(n, [&] { game_.player[n.me].moves = moves; });
    ++seen_.movesset;
    co_yield std::string("\r");
  }

  // ---- Checks.

  OnDisk files() const {
    const std::string dir = std::string(kdata) + "/";
    return OnDisk{disk_.get(dir + "players.gs").value_or(""), disk_.get(dir + "objects.gs").value_or(""),
                  disk_.get(dir + "squel.gs").value_or(""), disk_.filesin(kdata)};
  }

  // The files are whole, consistent and equal to the model; every kill a
  // screen reported is counted in them once; no two callers play one slot.
  void check(const Node& n, const std::string& when) {
    // With no commit counted in the lock file and nothing booked in the
    // model since the last check, there is nothing new to compare.
    const std::string count = disk_.get(std::string(kdata) + "/" + klockfile).value_or("");
    if (count == checkedcount_ && booked_ == checkedbooked_) return;
    checkedcount_ = count;
    checkedbooked_ = booked_;
    const OnDisk d = files();
    if (const std::string broken = brokeninvariants(d); !broken.empty()) diverged(n, when + ": " + broken);
    if (const std::string differ = differences(game_, d); !differ.empty()) diverged(n, when + ": the files differ from the model: " + differ);
    int kills = 0;
    for (int slot = 0; slot < kslotcount; ++slot) kills += d.player(slot).kills;
    if (kills != initialkills_ + reportedkills_) {
      diverged(n, when + ": the files count " + std::to_string(kills - initialkills_) + " kills, the screens reported " +
                      std::to_string(reportedkills_));
    }
    std::set<int> slots;
    for (const auto& node : nodes_) {
      if (!node->session || node->me == knoslot) continue;
      if (!slots.insert(node->me).second) diverged(n, when + ": two callers play slot " + std::to_string(node->me));
      if (textof(d.player(node->me).playername) != node->alias) diverged(n, when + ": " + node->alias + " plays another's slot");
    }
  }

  std::string where(const Node& n) const {
    return "seed " + std::to_string(seed_) + ", step " + std::to_string(step_) + ", node " + std::to_string(n.number) +
           " (" + n.alias + " in slot " + std::to_string(n.me) + ")";
  }

  void note(const Node& n, const std::string& what) {
    recent_.push_back(std::string(depth_ * 2, ' ') + where(n) + ": " + what);
    if (recent_.size() > 12) recent_.pop_front();
  }

  [[noreturn]] void diverged(const Node& n, const std::string& what) {
    std::string log;
    for (const std::string& line : recent_) log += "  " + line + "\n";
    ADD_FAILURE() << where(n) << ": " << what << "\nthe last commands:\n" << log;
    throw Diverged{};
  }

  const unsigned seed_;
  std::mt19937 dice_;
  Seen& seen_;
  MemoryFileSystem disk_;
  Game game_;
  ROOM rooms_[kroomcount];
  std::vector<std::unique_ptr<Node>> nodes_;
  int step_ = 0;
  int depth_ = 0;
  int callers_ = 0;
  int initialkills_ = 0;
  int reportedkills_ = 0;
  int booked_ = 0;  // commits booked in the model
  int checkedbooked_ = -1;
  std::string checkedcount_;
  std::deque<std::string> recent_;
};

TEST(TransactionsModel, FiveNodesPlayingInterleavedCommandsKeepTheFilesEqualToASerialReplay) {
  Seen seen;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    World world(seed, seen);
    world.run(400);
  }
  // Each kind of commit, and each race between two nodes, came up.
  const std::pair<const char*, int> kinds[] = {
      {"commands played while another caller waited", seen.nested},
      {"kills", seen.kills},
      {"attacks lost to a defence", seen.lost},
      {"revivals", seen.revivals},
      {"callers told they were killed meanwhile", seen.toldkilled},
      {"takes", seen.takes},
      {"takes of an object another node took first", seen.takenbyanother},
      {"refused takes", seen.refusedtakes},
      {"leaves", seen.leaves},
      {"registrations", seen.registrations},
      {"registrations that found their slot taken meanwhile", seen.registeredmeanwhile},
      {"registrations refused for a full register", seen.full},
      {"true squeals", seen.truesqueals},
      {"false squeals", seen.falsesqueals},
      {"squeal readings", seen.reads},
      {"moves set by the operator", seen.movesset},
      {"arrivals", seen.arrivals},
      {"farewells", seen.farewells},
      {"walks", seen.walks},
      {"walks after another node moved the caller", seen.stalewalks},
      {"new targets", seen.newtargets},
  };
  for (const auto& [what, count] : kinds) EXPECT_GT(count, 0) << what;
}

}  // namespace
}  // namespace grimstay

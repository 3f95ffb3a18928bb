// orvgen: writes source reports of one made-up game for measuring the
// converter.
//
//   orvgen [--seed N] [--planets N] [--races N] [--turn N] [--stress-mb M]
//          [--groups N] [--small-groups N] [--game NAME] [-o FILE]
//
// The game (field size, planet positions and names, races, ship types) follows
// from the seed, the number of planets and the number of races alone, so a
// turn-0 report and a later-turn report made with the same three values belong
// to the same game: the later report shows the same positions, written the
// same way, under planet names, where the turn-0 report numbers the planets.
// --stress-mb grows the message and group tables of a later-turn report until
// the report is about that many megabytes. --groups gives a later-turn report
// of the realistic layout about that many group rows in all, shared out
// evenly between the own table and every other race's table (a heavy later
// turn). --small-groups gives it an own group table of that many small
// groups instead: few ships, small values, the words one blank apart, so that
// the report is made of many short rows. Lines end in CR LF. Without -o the
// report goes to standard output.
//
// The layout of each section is the one the converter reads; the generator
// keeps every line clear of the texts the converter searches for, except in
// the lines meant to be found.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// splitmix64: the same numbers on every platform and standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1 (n > 0).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

struct Options {
  std::uint64_t seed = 1;
  int planets = 1000;
  int races = 25;
  int turn = 12;
  double stress_mb = 0;
  int groups = 0;        // group rows of a realistic later turn; 0: a few
  int small_groups = 0;  // own rows of small groups; 0: none
  std::string game = "Bench";
  std::string out;
};

// A fixed-point number with two decimals from hundredths: 12345 -> "123.45".
std::string Cents(long long v) {
  std::string sign = v < 0 ? "-" : "";
  if (v < 0) v = -v;
  std::string frac = std::to_string(v % 100);
  if (frac.size() < 2) frac.insert(0, "0");
  return sign + std::to_string(v / 100) + "." + frac;
}

std::string PadRight(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Words are joined into a table row, each padded to its column's width and
// at least one blank apart.
std::string Row(const std::vector<std::string>& words, const std::vector<std::size_t>& widths) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::size_t w = i < widths.size() ? widths[i] : 8;
    if (i + 1 == words.size()) {
      line += words[i];
    } else {
      line += PadRight(words[i], std::max(w, words[i].size() + 1));
    }
  }
  return line;
}

// Texts the converter searches for by the start of a line's blank-free form;
// no generated name may begin with one of them.
constexpr std::string_view kSearched[] = {"Orvane",
                                          "GLOBALMessages",
                                          "ORDERSRECEIVED",
                                          "StatusofPlayers",
                                          "NDWSCPI#R",
                                          "NDAWSC",
                                          "Battleat",
                                          "Bombings",
                                          "WONPIP$MC",
                                          "IncomingGroups",
                                          "ODRSM",
                                          "NXY",
                                          "YourRoutes",
                                          "N$MCE",
                                          "ShipsInProduction",
                                          "NPNU",
                                          "G#TDWS",
                                          "#TDWS",
                                          "Your",
                                          "Uninhabited",
                                          "Unidentified",
                                          "Planets",
                                          "Groups",
                                          "Types",
                                          "Battle"};

class Names {
 public:
  explicit Names(Random& rng) : rng_(rng) {}
  // A new capitalised name of two to four syllables, unlike any before.
  std::string Make(int min_syllables, int max_syllables) {
    static constexpr std::string_view kSyllables[] = {
        "ka",  "ron", "te",  "li", "ma", "zor", "vel", "qua", "dri", "no",  "sa",  "thu",
        "bel", "gar", "xi",  "um", "pe", "lo",  "vin", "ar",  "ek",  "sol", "ta",  "rix",
        "mon", "de",  "ori", "fa", "ny", "cel", "hu",  "jo",  "wen", "gi",  "sto", "pla"};
    for (;;) {
      std::string name;
      const int n = rng_.Between(min_syllables, max_syllables);
      for (int i = 0; i < n; ++i) {
        name += kSyllables[static_cast<std::size_t>(
            rng_.Below(static_cast<int>(std::size(kSyllables))))];
      }
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      bool clash = false;
      for (std::string_view s : kSearched) {
        if (name.starts_with(s)) clash = true;
      }
      if (!clash && used_.insert(name).second) return name;
    }
  }

 private:
  Random& rng_;
  std::set<std::string> used_;
};

enum class Owner { kUninhabited, kUnidentified, kRace };

struct Planet {
  int number = 0;          // its number in turn 0
  long long x = 0, y = 0;  // hundredths
  std::string name;
  Owner owner = Owner::kUnidentified;
  int race = -1;
  long long size = 0, resources = 0;
  bool listed = true;  // shown in the later-turn report
};

struct Race {
  std::string name;
  std::vector<std::string> ship_types;
  int home = -1;  // index of its home planet
  bool war = false;
};

struct Game {
  int size = 0;  // the field is size by size
  std::vector<Planet> planets;
  std::vector<Race> races;  // races[0] is the race the report is for
};

Game MakeGame(const Options& o) {
  Random rng(o.seed * 7919 + static_cast<std::uint64_t>(o.planets) * 31 +
             static_cast<std::uint64_t>(o.races));
  Names names(rng);
  Game g;
  int side = 10;
  while (side * side < o.planets * 160) side += 10;
  g.size = std::max(side, 100);
  std::set<std::pair<long long, long long>> taken;
  for (int i = 0; i < o.planets; ++i) {
    Planet p;
    p.number = i + 1;
    do {
      p.x = rng.Below(g.size * 100);
      p.y = rng.Below(g.size * 100);
    } while (!taken.insert({p.x, p.y}).second);
    p.name = names.Make(2, 3);
    p.size = rng.Between(500, 250000);
    p.resources = rng.Between(1, 1500);
    g.planets.push_back(p);
  }
  for (int r = 0; r < o.races; ++r) {
    Race race;
    race.name = names.Make(2, 3);
    const int types = r == 0 ? rng.Between(8, 14) : rng.Between(3, 7);
    for (int t = 0; t < types; ++t) race.ship_types.push_back(names.Make(2, 3));
    race.war = rng.Chance(40);
    g.races.push_back(race);
  }
  // Homes are the first planets of a shuffled order; each race then takes a
  // share of the rest, and what remains is uninhabited or unidentified.
  std::vector<int> order(static_cast<std::size_t>(o.planets));
  for (int i = 0; i < o.planets; ++i) order[static_cast<std::size_t>(i)] = i;
  for (int i = o.planets - 1; i > 0; --i)
    std::swap(order[static_cast<std::size_t>(i)],
              order[static_cast<std::size_t>(rng.Below(i + 1))]);
  for (int r = 0; r < o.races && r < o.planets; ++r) {
    Planet& home = g.planets[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])];
    home.owner = Owner::kRace;
    home.race = r;
    home.size = 100000;
    home.resources = 1000;
    g.races[static_cast<std::size_t>(r)].home = order[static_cast<std::size_t>(r)];
  }
  for (int i = o.races; i < o.planets; ++i) {
    Planet& p = g.planets[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
    const int roll = rng.Below(100);
    if (roll < 45) {
      p.owner = Owner::kRace;
      p.race = rng.Below(o.races);
    } else if (roll < 75) {
      p.owner = Owner::kUninhabited;
    } else {
      p.owner = Owner::kUnidentified;
    }
    p.listed = !rng.Chance(1);
  }
  return g;
}

class Report {
 public:
  void Line(std::string_view s) {
    text_.append(s);
    text_.append("\r\n");
  }
  void Empty() { text_.append("\r\n"); }
  std::size_t size() const { return text_.size(); }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// The column-letter lines, spaced as the game spaces them.
constexpr std::string_view kStatusLetters =
    "N            D      W      S      C      P          I          #    R";
constexpr std::string_view kShipLetters = "N            D       A   W      S      C";
constexpr std::string_view kBattleLetters =
    "#   T            D      W      S      C      T      Q      L";
constexpr std::string_view kBombLetters =
    "W            O            N            P        I        P            $       M      C";
constexpr std::string_view kIncomingLetters = "O            D            R       S      M";
constexpr std::string_view kRouteLetters = "N            $            M            C            E";
constexpr std::string_view kProductionLetters = "N            P            N      U";
constexpr std::string_view kRaceListLetters =
    "N            X        Y        S          P          I          R        P            $      "
    "M      C";
constexpr std::string_view kUninhabitedLetters = "N            X        Y        S          R";
constexpr std::string_view kUnidentifiedLetters = "N            X        Y";
constexpr std::string_view kRaceGroupLetters =
    "#    T            D      W      S      C      T      Q      D";

const std::vector<std::size_t> kWide = {13, 9, 9, 11, 11, 11, 9, 13, 7, 7, 7};

class Writer {
 public:
  Writer(const Options& o, const Game& g)
      : o_(o), g_(g), rng_(o.seed * 104729 + static_cast<std::uint64_t>(o.turn)) {}

  std::string Write() {
    const bool later = o_.turn != 0;
    Header();
    // The stress form spends about a third of its growth on messages and the
    // rest on group tables.
    const double extra = o_.stress_mb > 0 ? o_.stress_mb * 1024 * 1024 : 0;
    Messages(later, static_cast<std::size_t>(extra * 0.3));
    Status(later);
    ShipTypes(later);
    if (later) {
      Battles();
      Bombings();
      Incoming();
      Routes();
    }
    Production(later);
    PlanetLists(later);
    const std::size_t groups_target =
        extra > 0 && r_.size() < static_cast<std::size_t>(extra) - 4000
            ? static_cast<std::size_t>(extra) - 4000 - r_.size()
            : 0;
    Groups(later, groups_target);
    TextMap();
    return std::move(r_.text());
  }

 private:
  const Race& Own() const { return g_.races[0]; }
  std::string_view PlanetName(const Planet& p) const {
    return o_.turn == 0 ? std::string_view(numbers_[static_cast<std::size_t>(p.number)])
                        : std::string_view(p.name);
  }
  std::string Name(const Planet& p) const { return std::string(PlanetName(p)); }
  // A planet of the later-turn report that carries a name: listed, and not
  // unidentified.
  const Planet& NamedPlanet() {
    for (;;) {
      const Planet& p =
          g_.planets[static_cast<std::size_t>(rng_.Below(static_cast<int>(g_.planets.size())))];
      if (p.listed && p.owner != Owner::kUnidentified) return p;
    }
  }
  std::vector<const Planet*> OwnPlanets() const {
    std::vector<const Planet*> v;
    for (const Planet& p : g_.planets) {
      if (p.owner == Owner::kRace && p.race == 0 &&
          (o_.turn == 0 ? &p == &g_.planets[static_cast<std::size_t>(Own().home)] : p.listed)) {
        v.push_back(&p);
      }
    }
    return v;
  }
  const std::string& AnyType(int race) {
    const auto& t = g_.races[static_cast<std::size_t>(race)].ship_types;
    return t[static_cast<std::size_t>(rng_.Below(static_cast<int>(t.size())))];
  }
  std::string Value(int lo, int hi) { return Cents(rng_.Between(lo, hi)); }

  void Header() {
    numbers_.assign(g_.planets.size() + 1, "");
    for (std::size_t i = 0; i < numbers_.size(); ++i) numbers_[i] = std::to_string(i);
    r_.Line("Orvane game " + o_.game + " turn " + std::to_string(o_.turn) + " Report for " +
            Own().name);
    r_.Empty();
  }

  std::string Sentence(int words) {
    static constexpr std::string_view kWords[] = {
        "we",       "will",   "not",   "give",   "up",      "the",     "fleet",  "is",
        "coming",   "peace",  "offer", "stands", "until",   "next",    "turn",   "your",
        "border",   "ships",  "trade", "cargo",  "drive",   "shields", "are",    "ready",
        "alliance", "war",    "ends",  "now",    "keep",    "away",    "from",   "our",
        "colonies", "send",   "terms", "agreed", "never",   "again",   "watch",  "and",
        "wait",     "sector", "north", "south",  "traders", "welcome", "escort", "needed"};
    std::string s;
    for (int i = 0; i < words; ++i) {
      if (i > 0) s += ' ';
      s += kWords[static_cast<std::size_t>(rng_.Below(static_cast<int>(std::size(kWords))))];
    }
    return s;
  }

  void Messages(bool later, std::size_t grow) {
    r_.Line("\t\tGLOBAL Messages");
    r_.Empty();
    const std::size_t start = r_.size();
    const int base = later ? 40 : 4;
    for (int i = 0; i < base || r_.size() - start < grow; ++i) {
      const Race& from =
          g_.races[static_cast<std::size_t>(rng_.Below(static_cast<int>(g_.races.size())))];
      r_.Line(from.name + ": " + Sentence(rng_.Between(4, 16)));
      if (rng_.Chance(15)) r_.Empty();
    }
    r_.Empty();
    if (later) {
      r_.Line("\t\tORDERS RECEIVED");
      r_.Empty();
      static constexpr std::string_view kOrders[] = {"p", "s", "g", "l", "u", "v"};
      for (int i = 0; i < 12; ++i) {
        const Planet& p = NamedPlanet();
        r_.Line(std::string(kOrders[static_cast<std::size_t>(rng_.Below(6))]) + " " + Name(p) +
                " " + AnyType(0));
      }
      r_.Empty();
    }
  }

  void Status(bool later) {
    r_.Line("\t\tStatus of Players");
    r_.Empty();
    r_.Line(kStatusLetters);
    for (std::size_t i = 0; i < g_.races.size(); ++i) {
      const Race& race = g_.races[i];
      std::vector<std::string> w = {race.name};
      for (int k = 0; k < 4; ++k) w.push_back(later ? Value(100, 900) : "1.00");
      w.push_back(later ? Value(100000, 9000000) : "1000.00");
      w.push_back(later ? Value(100000, 9000000) : "1000.00");
      w.push_back(std::to_string(later ? rng_.Between(1, 60) : 1));
      w.push_back(i == 0 ? "-" : (later && race.war ? "War" : "Peace"));
      r_.Line(Row(w, {13, 7, 7, 7, 7, 11, 11, 5}));
    }
    r_.Empty();
  }

  void ShipTable(int race) {
    const Race& owner = g_.races[static_cast<std::size_t>(race)];
    r_.Line("\t\t" + (race == 0 ? std::string("Your") : owner.name) + " Ship Types");
    r_.Empty();
    r_.Line(kShipLetters);
    for (const std::string& t : owner.ship_types) {
      r_.Line(Row({t, Value(0, 9000), std::to_string(rng_.Between(0, 6)), Value(0, 4000),
                   Value(0, 4000), Value(0, 2000)},
                  {13, 8, 4, 7, 7}));
    }
    r_.Empty();
  }

  void ShipTypes(bool later) {
    ShipTable(0);
    if (!later) return;
    for (std::size_t r = 1; r < g_.races.size(); ++r) {
      if (rng_.Chance(40)) ShipTable(static_cast<int>(r));
    }
  }

  void BattleSide(int race) {
    r_.Line("\t\t" +
            (race == 0 ? std::string("Your") : g_.races[static_cast<std::size_t>(race)].name) +
            " Groups");
    r_.Empty();
    r_.Line(kBattleLetters);
    const int rows = rng_.Between(1, 5);
    for (int i = 0; i < rows; ++i) {
      const int ships = rng_.Between(1, 40);
      const int left = rng_.Chance(40) ? 0 : rng_.Between(0, ships);
      r_.Line(Row({std::to_string(ships), AnyType(race), Value(100, 2500),
                   rng_.Chance(20) ? "0.00" : Value(0, 1500), Value(0, 1500), Value(0, 500), "-",
                   Value(0, 900), std::to_string(left)},
                  {4, 13, 7, 7, 7, 7, 7, 7}));
    }
    r_.Empty();
  }

  void Battles() {
    const int battles = rng_.Between(6, 14);
    for (int b = 0; b < battles; ++b) {
      r_.Line("Battle at " + Name(NamedPlanet()));
      r_.Empty();
      const int sides = rng_.Between(2, 4);
      std::set<int> seen;
      BattleSide(0);
      seen.insert(0);
      for (int s = 1; s < sides; ++s) {
        int race = rng_.Below(static_cast<int>(g_.races.size()));
        if (!seen.insert(race).second) continue;
        BattleSide(race);
      }
    }
  }

  void Bombings() {
    r_.Line("\t\tBombings");
    r_.Empty();
    r_.Line(kBombLetters);
    const int rows = rng_.Between(4, 14);
    for (int i = 0; i < rows; ++i) {
      const int by = rng_.Below(static_cast<int>(g_.races.size()));
      const int of = rng_.Below(static_cast<int>(g_.races.size()));
      r_.Line(
          Row({g_.races[static_cast<std::size_t>(by)].name,
               g_.races[static_cast<std::size_t>(of)].name, Name(NamedPlanet()), Value(100, 200000),
               Value(100, 200000), AnyType(of), Value(0, 5000), Value(0, 500), Value(0, 500)},
              {13, 13, 13, 9, 9, 13, 8, 7}));
    }
    r_.Empty();
  }

  void Incoming() {
    r_.Line("\t\tIncoming Groups");
    r_.Empty();
    r_.Line(kIncomingLetters);
    const int rows = rng_.Between(5, 25);
    for (int i = 0; i < rows; ++i) {
      r_.Line(Row(
          {g_.races[static_cast<std::size_t>(rng_.Below(static_cast<int>(g_.races.size())))].name,
           Name(NamedPlanet()), Value(0, 20000), Value(100, 2000), Value(100, 50000)},
          {13, 13, 8, 7}));
    }
    r_.Empty();
  }

  void Routes() {
    r_.Line("\t\tYour Routes");
    r_.Empty();
    r_.Line(kRouteLetters);
    // Every table gets a row: the converter takes the line under the column
    // letters as a row whatever it holds.
    const std::vector<const Planet*> own = OwnPlanets();
    bool any = false;
    for (const Planet* p : own) {
      if (any && !rng_.Chance(50)) continue;
      auto to = [&] { return rng_.Chance(60) ? std::string("-") : Name(NamedPlanet()); };
      r_.Line(Row({Name(*p), to(), to(), to(), to()}, {13, 13, 13, 13}));
      any = true;
    }
    r_.Empty();
  }

  void Production(bool later) {
    r_.Line("\t\tShips In Production");
    r_.Empty();
    r_.Line(kProductionLetters);
    bool any = false;
    for (const Planet* p : OwnPlanets()) {
      if (later && any && !rng_.Chance(70)) continue;
      r_.Line(Row({Name(*p), AnyType(0), Value(100, 90000), Value(1, 100)}, {13, 13, 7}));
      any = true;
    }
    r_.Empty();
  }

  void RaceList(int race, const std::vector<const Planet*>& planets) {
    r_.Line("\t\t" + g_.races[static_cast<std::size_t>(race)].name + " Planets");
    r_.Empty();
    r_.Line(kRaceListLetters);
    for (const Planet* p : planets) {
      const long long pop = rng_.Between(100, static_cast<int>(std::max<long long>(p->size, 101)));
      r_.Line(
          Row({Name(*p), Cents(p->x), Cents(p->y), Cents(p->size), Cents(pop), Cents(pop * 9 / 10),
               Cents(p->resources), rng_.Chance(30) ? "Capital" : AnyType(race), Value(0, 100000),
               Value(0, 5000), Value(0, 5000)},
              kWide));
    }
    r_.Empty();
  }

  void PlanetLists(bool later) {
    std::vector<std::vector<const Planet*>> by_race(g_.races.size());
    std::vector<const Planet*> uninhabited, unidentified;
    for (const Planet& p : g_.planets) {
      if (!later) {
        // Turn 0 shows the own home planet; every other planet is unidentified
        // or, near the home, uninhabited.
        if (&p == &g_.planets[static_cast<std::size_t>(Own().home)]) {
          by_race[0].push_back(&p);
        } else if (p.owner == Owner::kUninhabited && rng_.Chance(20)) {
          uninhabited.push_back(&p);
        } else {
          unidentified.push_back(&p);
        }
        continue;
      }
      if (!p.listed) continue;
      switch (p.owner) {
        case Owner::kRace:
          by_race[static_cast<std::size_t>(p.race)].push_back(&p);
          break;
        case Owner::kUninhabited:
          uninhabited.push_back(&p);
          break;
        case Owner::kUnidentified:
          unidentified.push_back(&p);
          break;
      }
    }
    for (std::size_t r = 0; r < by_race.size(); ++r) {
      if (!by_race[r].empty()) RaceList(static_cast<int>(r), by_race[r]);
    }
    if (!uninhabited.empty()) {
      r_.Line("\t\tUninhabited Planets");
      r_.Empty();
      r_.Line(kUninhabitedLetters);
      for (const Planet* p : uninhabited) {
        r_.Line(
            Row({Name(*p), Cents(p->x), Cents(p->y), Cents(p->size), Cents(p->resources)}, kWide));
      }
      r_.Empty();
    }
    if (!unidentified.empty()) {
      r_.Line("\t\tUnidentified Planets");
      r_.Empty();
      r_.Line(kUnidentifiedLetters);
      for (const Planet* p : unidentified) {
        // An unidentified planet shows no name of its own: its number.
        r_.Line(
            Row({numbers_[static_cast<std::size_t>(p->number)], Cents(p->x), Cents(p->y)}, kWide));
      }
      r_.Empty();
    }
  }

  // The four layouts of the own group table: with or without the F column
  // (word 11) and the O column (word 12).
  struct Layout {
    bool f, o;
  };

  void OwnGroups(Layout layout, std::size_t until, int min_rows) {
    r_.Line("\t\tYour Groups");
    r_.Empty();
    std::string letters = "G    #    T            D      W      S      C      T      Q      D";
    if (layout.f) letters += "            F";
    if (layout.o) letters += layout.f ? "    O" : "            R       O";
    r_.Line(letters);
    const std::vector<const Planet*> own = OwnPlanets();
    for (int g = 1; g <= min_rows || r_.size() < until; ++g) {
      std::vector<std::string> w = {
          std::to_string(g), std::to_string(rng_.Between(1, 200)),
          AnyType(0),        Value(0, 9000),
          Value(0, 4000),    Value(0, 4000),
          Value(0, 2000),    "-",
          Value(0, 900),     rng_.Chance(50) || own.empty() ? Name(NamedPlanet()) : Name(*own[0])};
      const bool in_space = rng_.Chance(45);
      if (layout.f) w.push_back(std::to_string(rng_.Between(0, 30)));
      if (in_space) {
        if (layout.o && layout.f) {
          w.push_back(Name(NamedPlanet()));
        } else {
          w.push_back(Value(1, 30000));
          if (layout.o) w.push_back(Name(NamedPlanet()));
        }
      }
      r_.Line(Row(w, {5, 5, 13, 7, 7, 7, 7, 7, 7, 13, 5}));
    }
    r_.Empty();
  }

  // Own groups of one to three ships with low values, in orbit or in space,
  // the words one blank apart: about 50 bytes a row.
  void SmallGroups(int rows) {
    r_.Line("\t\tYour Groups");
    r_.Empty();
    r_.Line("G    #    T            D      W      S      C      T      Q      D            F    O");
    const std::vector<std::size_t> tight(12, 1);
    for (int g = 1; g <= rows; ++g) {
      std::vector<std::string> w = {std::to_string(g),
                                    std::to_string(rng_.Between(1, 3)),
                                    AnyType(0),
                                    Value(0, 999),
                                    Value(0, 300),
                                    Value(0, 300),
                                    Value(0, 100),
                                    "-",
                                    Value(0, 99),
                                    Name(NamedPlanet()),
                                    std::to_string(rng_.Between(0, 9))};
      if (rng_.Chance(15)) w.push_back(Name(NamedPlanet()));
      r_.Line(Row(w, tight));
    }
    r_.Empty();
  }

  void RaceGroups(int race, std::size_t until, int min_rows) {
    r_.Line("\t\t" + g_.races[static_cast<std::size_t>(race)].name + " Groups");
    r_.Empty();
    r_.Line(kRaceGroupLetters);
    for (int i = 0; i < min_rows || r_.size() < until; ++i) {
      r_.Line(Row({std::to_string(rng_.Between(1, 200)), AnyType(race), Value(0, 9000),
                   Value(0, 4000), Value(0, 4000), Value(0, 2000), "-", Value(0, 900),
                   rng_.Chance(50) ? Name(NamedPlanet()) : Cents(rng_.Below(g_.size * 100))},
                  {5, 13, 7, 7, 7, 7, 7, 7}));
    }
    r_.Empty();
  }

  void Groups(bool later, std::size_t grow) {
    if (!later) {
      OwnGroups({false, false}, 0, 3);
      return;
    }
    // A realistic report has one own table, with the F and O columns; the
    // stress form shows all four layouts, then the other races' tables.
    const std::size_t start = r_.size();
    if (grow == 0 && o_.small_groups > 0) {
      SmallGroups(o_.small_groups);
      for (std::size_t r = 1; r < g_.races.size(); ++r) {
        if (rng_.Chance(40)) RaceGroups(static_cast<int>(r), 0, rng_.Between(3, 30));
      }
      return;
    }
    if (grow == 0 && o_.groups > 0) {
      const int tables = static_cast<int>(g_.races.size());
      const int rows = std::max(1, o_.groups / tables);
      OwnGroups({true, true}, 0, rows);
      for (int r = 1; r < tables; ++r) RaceGroups(r, 0, rows);
      return;
    }
    if (grow == 0) {
      OwnGroups({true, true}, 0, 150);
      for (std::size_t r = 1; r < g_.races.size(); ++r) {
        if (rng_.Chance(40)) RaceGroups(static_cast<int>(r), 0, rng_.Between(3, 30));
      }
      return;
    }
    const Layout layouts[] = {{true, true}, {false, false}, {true, false}, {false, true}};
    for (int i = 0; i < 4; ++i) {
      OwnGroups(layouts[i], start + grow * static_cast<std::size_t>(i + 1) / 8, 10);
    }
    const std::size_t races = g_.races.size() - 1;
    for (std::size_t r = 1; r <= races; ++r) {
      RaceGroups(static_cast<int>(r), start + grow / 2 + grow * r / (2 * races), 3);
    }
  }

  void TextMap() {
    const std::string dashes(80, '-');
    std::vector<std::string> rows(40, std::string(80, ' '));
    for (const Planet& p : g_.planets) {
      const auto col = static_cast<std::size_t>(p.x * 80 / (g_.size * 100LL));
      const auto row = static_cast<std::size_t>(p.y * 40 / (g_.size * 100LL));
      char c = '?';
      if (o_.turn != 0 || &p == &g_.planets[static_cast<std::size_t>(Own().home)]) {
        if (p.owner == Owner::kRace) c = p.race == 0 ? '*' : 'o';
        if (p.owner == Owner::kUninhabited) c = '+';
      }
      rows[row][col] = c;
    }
    // Unidentified groups, one dash each, on free cells.
    const int groups = o_.turn == 0 ? 3 : rng_.Between(20, 80);
    for (int i = 0; i < groups; ++i) {
      std::string& row = rows[static_cast<std::size_t>(rng_.Below(40))];
      const auto col = static_cast<std::size_t>(rng_.Below(80));
      if (row[col] == ' ') row[col] = '-';
    }
    r_.Line(dashes);
    for (std::string& row : rows) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      // Some rows hold TABs for runs of blanks that end at a TAB stop.
      if (rng_.Chance(30)) {
        std::string packed;
        std::size_t i = 0;
        while (i < row.size()) {
          if (i % 8 == 0 && i + 8 <= row.size() && i < 72 && row.compare(i, 8, "        ") == 0) {
            packed += '\t';
            i += 8;
          } else {
            packed += row[i++];
          }
        }
        row = packed;
      }
      r_.Line(row);
    }
    r_.Line(dashes);
    r_.Line("Size:  " + std::to_string(g_.size) + ".00    Planets: " +
            std::to_string(g_.planets.size()) + "    Players: " + std::to_string(g_.races.size()));
    r_.Empty();
  }

  const Options& o_;
  const Game& g_;
  Random rng_;
  Report r_;
  std::vector<std::string> numbers_;
};

bool ParseNumber(const char* s, double& out) {
  char* end = nullptr;
  out = std::strtod(s, &end);
  return end != s && *end == '\0';
}

int Usage() {
  std::fputs(
      "usage: orvgen [--seed N] [--planets N] [--races N] [--turn N] [--stress-mb M]\n"
      "              [--groups N] [--small-groups N] [--game NAME] [-o FILE]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    double n = 0;
    if (a == "-o") {
      o.out = v;
    } else if (a == "--game") {
      o.game = v;
    } else if (!ParseNumber(v, n) || n < 0) {
      return Usage();
    } else if (a == "--seed") {
      o.seed = static_cast<std::uint64_t>(n);
    } else if (a == "--planets") {
      o.planets = static_cast<int>(n);
    } else if (a == "--races") {
      o.races = static_cast<int>(n);
    } else if (a == "--turn") {
      o.turn = static_cast<int>(n);
    } else if (a == "--stress-mb") {
      o.stress_mb = n;
    } else if (a == "--groups") {
      o.groups = static_cast<int>(n);
    } else if (a == "--small-groups") {
      o.small_groups = static_cast<int>(n);
    } else {
      return Usage();
    }
  }
  if (o.planets < 1 || o.planets > 1000 || o.races < 1 || o.races > o.planets || o.turn > 32767) {
    std::fputs("orvgen: 1 to 1000 planets, 1 race or more, no more races than planets\n", stderr);
    return 2;
  }
  const Game game = MakeGame(o);
  const std::string text = Writer(o, game).Write();
  std::FILE* f = o.out.empty() ? stdout : std::fopen(o.out.c_str(), "wb");
  if (f == nullptr) {
    std::perror(o.out.c_str());
    return 1;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if ((f != stdout ? std::fclose(f) : std::fflush(f)) != 0 || !ok) {
    std::fputs("orvgen: write failed\n", stderr);
    return 1;
  }
  return 0;
}

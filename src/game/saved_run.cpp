// saved_run.cpp -- a run in progress as text and back: the map as the random state it was made
// from, the party, every fighter's dice, the battle as it stands, closed by a check line.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "map/random.h"

namespace {

constexpr const char* FIRST_LINE = "pipwold save";
constexpr int DIE_FIELDS = 7;

// FNV-1a, 32 bits: the check line and the fingerprints.
struct Fnv {
  uint32_t value = 2166136261u;
  Fnv& add(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 16777619u;
    return *this;
  }
  Fnv& add(const std::string& text) { return add(text.data(), text.size() + 1); }
  Fnv& add(int number) { return add(&number, sizeof number); }
};

std::string hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08" PRIx32, value);
  return text;
}

std::string hex64(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// A text on one line: backslashes, line feeds and carriage returns escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

bool unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    if (text[i] == '\\') out += '\\';
    else if (text[i] == 'n') out += '\n';
    else if (text[i] == 'r') out += '\r';
    else return false;
  }
  return true;
}

int index_in(const Roster& roster, const Fighter* fighter) {
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster[i] == fighter) return static_cast<int>(i);
  return -1;
}

int site_slot(const MapSite* site) {
  if (!site) return -1;
  const std::ptrdiff_t slot = site - world_map.sites;
  return slot >= 0 && slot < MAX_SITES ? static_cast<int>(slot) : -1;
}

SavedFighter saved_dice(const Fighter& fighter) {
  SavedFighter dice;
  for (const DieSpec& die : fighter.dice)
    dice.push_back({die.size, die.value, die.captured ? 1 : 0, die.selected, die.targeted, die.screen_x, die.screen_y});
  return dice;
}

void put_dice(Fighter& fighter, const SavedFighter& dice) {
  for (int i = 0; i < DICE_PER_FIGHTER; ++i) {
    DieSpec& die = fighter.dice[i];
    die.size = dice[i].size;
    die.value = dice[i].value;
    die.captured = dice[i].captured != 0;
    die.selected = dice[i].selected;
    die.targeted = dice[i].targeted;
    die.screen_x = dice[i].screen_x;
    die.screen_y = dice[i].screen_y;
    die.rolled_at = -1000000;  // no tumble: the dice show as they were left
  }
}

unsigned sites_fingerprint(const WorldMap& map) {
  Fnv fnv;
  fnv.add(map.site_count);
  for (int i = 0; i < map.site_count && i < MAX_SITES; ++i) {
    const MapSite& site = map.sites[i];
    fnv.add(site.name).add(site.x).add(site.y).add(static_cast<int>(site.kind));
    for (int j = 0; j < map.site_count && j < MAX_SITES; ++j) fnv.add(static_cast<int>(map.roads[i][j].road));
  }
  return fnv.value;
}

SavedBattle capture_battle(const Battle& b) {
  SavedBattle saved;
  saved.hero = index_in(hero_roster, b.hero);
  saved.enemy = index_in(enemy_roster, b.enemy);
  saved.player_turn = b.player_turn;
  saved.pass_pending = b.pass_pending;
  saved.message = b.message;
  saved.prompt = b.prompt;
  saved.plan_message = b.plan_message;
  saved.message_ticks = b.message_ticks;
  saved.trial_marks.assign(b.trial_marks, b.trial_marks + DICE_PER_FIGHTER);
  saved.plan_marks.assign(b.plan_marks, b.plan_marks + DICE_PER_FIGHTER);
  saved.best_worth = b.best_worth;
  saved.best_headroom = b.best_headroom;
  saved.has_plan = b.has_plan;
  saved.plan_target = b.plan_target;
  saved.aiming = b.aiming;
  saved.step_ticks = b.step_ticks;
  saved.ending = b.ending;
  saved.end_ticks = b.end_ticks;
  saved.refusal = b.refusal;
  saved.focus = b.focus;
  return saved;
}

template <size_t N>
void put_text(char (&out)[N], const std::string& text) {
  std::snprintf(out, N, "%s", text.c_str());
}

void restore_battle(Battle& b, const SavedBattle& saved) {
  b.hero = saved.hero >= 0 ? hero_roster[saved.hero] : nullptr;
  b.enemy = saved.enemy >= 0 ? enemy_roster[saved.enemy] : nullptr;
  b.player_turn = saved.player_turn != 0;
  b.pass_pending = saved.pass_pending != 0;
  put_text(b.message, saved.message);
  put_text(b.prompt, saved.prompt);
  put_text(b.plan_message, saved.plan_message);
  b.message_ticks = saved.message_ticks;
  for (int i = 0; i < DICE_PER_FIGHTER; ++i) {
    b.trial_marks[i] = saved.trial_marks[i];
    b.plan_marks[i] = saved.plan_marks[i];
  }
  b.best_worth = saved.best_worth;
  b.best_headroom = saved.best_headroom;
  b.has_plan = saved.has_plan != 0;
  b.plan_target = saved.plan_target;
  b.aiming = saved.aiming != 0;
  b.step_ticks = saved.step_ticks;
  b.ending = static_cast<BattleResult>(saved.ending);
  b.end_ticks = saved.end_ticks;
  put_text(b.refusal, saved.refusal);
  b.focus = saved.focus;
  b.events.clear();
  b.timers_running = false;  // the timers go on from the first update, not from the time saved
}

// ---- Text ------------------------------------------------------------------------------------

struct Writer {
  std::string text;
  Writer& line(const std::string& key, const std::string& value) {
    text += key + ' ' + value + '\n';
    return *this;
  }
  Writer& ints(const std::string& key, const std::vector<long long>& values) {
    std::string value;
    for (long long v : values) value += (value.empty() ? "" : " ") + std::to_string(v);
    return line(key, value);
  }
};

std::vector<long long> die_numbers(const SavedFighter& dice) {
  std::vector<long long> numbers;
  for (const SavedDie& d : dice)
    numbers.insert(numbers.end(), {d.size, d.value, d.captured, d.selected, d.targeted, d.screen_x, d.screen_y});
  return numbers;
}

std::vector<long long> as_numbers(const std::vector<int>& values) { return {values.begin(), values.end()}; }

// Reading: every line "key value", each key once (a fighter's key carries its index).
struct Fields {
  std::map<std::string, std::string> values;
  std::string why;

  bool text(const std::string& key, std::string& out) {
    auto found = values.find(key);
    if (found == values.end()) return fail("has no " + key + " line");
    return unescape(found->second, out) || fail("its " + key + " line holds a broken escape");
  }
  bool ints(const std::string& key, std::vector<long long>& out, size_t count, long long low, long long high) {
    auto found = values.find(key);
    if (found == values.end()) return fail("has no " + key + " line");
    out.clear();
    std::istringstream words(found->second);
    std::string word;
    while (words >> word) {
      char* end = nullptr;
      errno = 0;
      long long number = std::strtoll(word.c_str(), &end, 10);
      if (*end != '\0' || errno != 0 || number < low || number > high)
        return fail("its " + key + " line holds " + word.substr(0, 24) + ", out of range");
      out.push_back(number);
    }
    if (count != 0 && out.size() != count) return fail("its " + key + " line holds the wrong number of values");
    return true;
  }
  bool one(const std::string& key, int& out, long long low, long long high) {
    std::vector<long long> got;
    if (!ints(key, got, 1, low, high)) return false;
    out = static_cast<int>(got[0]);
    return true;
  }
  bool ints_into(const std::string& key, std::vector<int>& out, size_t count, long long low, long long high) {
    std::vector<long long> got;
    if (!ints(key, got, count, low, high)) return false;
    out.assign(got.begin(), got.end());
    return true;
  }
  bool hex(const std::string& key, uint64_t& out) {
    auto found = values.find(key);
    if (found == values.end()) return fail("has no " + key + " line");
    char* end = nullptr;
    out = std::strtoull(found->second.c_str(), &end, 16);
    return (!found->second.empty() && *end == '\0') || fail("its " + key + " line is not a number");
  }
  bool fail(const std::string& reason) {
    if (why.empty()) why = reason;
    return false;
  }
};

constexpr long long BIG = 1000000000LL;  // bounds a count or a tick number read from a save

bool read_fighters(Fields& f, const char* key, size_t count, std::vector<SavedFighter>& out) {
  out.clear();
  for (size_t i = 0; i < count; ++i) {
    std::vector<long long> n;
    if (!f.ints(std::string(key) + ' ' + std::to_string(i), n, DICE_PER_FIGHTER * DIE_FIELDS, -BIG, BIG)) return false;
    SavedFighter dice;
    for (int d = 0; d < DICE_PER_FIGHTER; ++d) {
      const long long* v = &n[d * DIE_FIELDS];
      if (v[0] < 1 || v[0] > 1000) return f.fail(std::string("a die of its ") + key + " lines has no sensible size");
      dice.push_back({int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]), int(v[6])});
    }
    out.push_back(dice);
  }
  return true;
}

bool read_battle(Fields& f, SavedBattle& b) {
  std::vector<long long> n;
  if (!f.ints("battle", n, 14, -BIG, BIG)) return false;
  b.hero = int(n[0]), b.enemy = int(n[1]), b.player_turn = int(n[2]), b.pass_pending = int(n[3]);
  b.message_ticks = int(n[4]), b.best_worth = int(n[5]), b.best_headroom = int(n[6]), b.has_plan = int(n[7]);
  b.plan_target = int(n[8]), b.aiming = int(n[9]), b.step_ticks = int(n[10]), b.ending = int(n[11]);
  b.end_ticks = int(n[12]), b.focus = int(n[13]);
  if (b.ending < InProgress || b.ending > Draw) return f.fail("its battle has an ending the game does not know");
  if (b.plan_target < 0 || b.plan_target >= DICE_PER_FIGHTER) return f.fail("its battle aims at no die");
  if (b.focus < -1 || b.focus >= 2 * DICE_PER_FIGHTER) return f.fail("its battle's focus is on no die");
  return f.ints_into("trial_marks", b.trial_marks, DICE_PER_FIGHTER, -BIG, BIG) &&
         f.ints_into("plan_marks", b.plan_marks, DICE_PER_FIGHTER, -BIG, BIG) && f.text("message", b.message) &&
         f.text("prompt", b.prompt) && f.text("plan_message", b.plan_message) && f.text("refusal", b.refusal);
}

bool read_run(Fields& f, SavedRun& run) {
  std::vector<long long> n;
  if (!f.text("version", run.version) || !f.hex("random", run.random_now) || !f.hex("map_random", run.map_random))
    return false;
  uint64_t fingerprint = 0, sites = 0;
  if (!f.hex("data", fingerprint) || !f.hex("map_sites", sites)) return false;
  run.data_fingerprint = static_cast<unsigned>(fingerprint);
  run.sites_fingerprint = static_cast<unsigned>(sites);
  std::string distance;
  if (!f.text("map_min_distance", distance)) return false;
  char* end = nullptr;
  run.map_min_distance = std::strtof(distance.c_str(), &end);
  if (distance.empty() || *end != '\0' || !(run.map_min_distance >= 0.0f && run.map_min_distance < 10000.0f))
    return f.fail("its map_min_distance line is not a distance");
  if (!f.one("screen", run.screen, MapScreen, OutcomeScreen) || !f.one("hero_mode", run.hero_screen_mode, Choose, Equip) ||
      !f.one("map_count", run.map_count, 1, MAX_SITES) || !f.ints_into("explored", run.explored, run.map_count, 0, 1) ||
      !f.ints_into("party", run.party, 0, 0, BIG) || !f.one("party_index", run.party_index, 0, BIG) ||
      !f.one("token", run.token_hero, -1, BIG) || !f.one("site", run.current_site, 0, run.map_count - 1) ||
      !f.one("target", run.target_site, -1, run.map_count - 1) || !f.one("result", run.battle_result, InProgress, Draw) ||
      !f.one("recruit", run.recruit, -1, BIG) || !f.one("map_explored", run.map_explored, 0, 1) ||
      !f.one("gentle", run.gentle, 0, 1) || !f.text("outcome", run.outcome_message) ||
      !f.ints("figures", n, 6, 0, 1LL << 50))
    return false;
  run.figures = {int(n[0]), int(n[1]), int(n[2]), int(n[3]), int(n[4]), n[5]};
  int heroes = 0, enemies = 0;
  if (!f.one("heroes", heroes, 0, 100000) || !f.one("enemies", enemies, 0, 100000)) return false;
  return read_fighters(f, "hero", heroes, run.heroes) && read_fighters(f, "enemy", enemies, run.enemies) &&
         read_battle(f, run.battle);
}

// The lines of text before the check line, and whether the check holds.
bool check_holds(const std::string& text, std::string& body, std::string& why) {
  if (text.empty() || text.back() != '\n') {
    why = "it is cut short (its last line is unfinished)";
    return false;
  }
  const size_t last = text.rfind('\n', text.size() - 2);
  const std::string check_line = text.substr(last == std::string::npos ? 0 : last + 1);
  body = last == std::string::npos ? "" : text.substr(0, last + 1);
  if (check_line.compare(0, 6, "check ") != 0) {
    why = "it is cut short (no check line at its end)";
    return false;
  }
  if (check_line != "check " + hex32(Fnv().add(body.data(), body.size()).value) + "\n") {
    why = "it is damaged (its check line does not match its text)";
    return false;
  }
  return true;
}

}  // namespace

bool run_finished() { return shell.party.empty() || shell.map_explored; }

unsigned game_data_fingerprint() {
  Fnv fnv;
  for (const Roster* roster : {&hero_roster, &enemy_roster}) {
    fnv.add(static_cast<int>(roster->size()));
    for (const Fighter* fighter : *roster) {
      fnv.add(fighter->name);
      for (const DieSpec& die : fighter->dice) fnv.add(die.sides).add(die.alt_sides).add(die.shadow ? 1 : 0);
    }
  }
  fnv.add(static_cast<int>(location_catalogue.size()));
  for (const Location& place : location_catalogue) fnv.add(place.name).add(static_cast<int>(place.kind));
  return fnv.value;
}

SavedRun capture_run(const std::string& version) {
  SavedRun run;
  run.version = version;
  run.data_fingerprint = game_data_fingerprint();
  // The title is reached from the map's Quit: continuing goes back there.
  run.screen = shell.current_screen == TitleScreen ? MapScreen : shell.current_screen;
  run.hero_screen_mode = shell.hero_screen_mode;
  run.random_now = random_state();
  run.map_count = world_map.site_count;
  run.map_min_distance = world_map.asked_min_distance;
  run.map_random = world_map.made_from_random;
  run.sites_fingerprint = sites_fingerprint(world_map);
  for (int i = 0; i < world_map.site_count && i < MAX_SITES; ++i) run.explored.push_back(world_map.sites[i].explored ? 1 : 0);
  for (const Fighter* member : shell.party) run.party.push_back(index_in(hero_roster, member));
  run.party_index = shell.party_index;
  run.token_hero = index_in(hero_roster, shell.token_hero);
  run.current_site = std::max(0, site_slot(shell.current_site));
  run.target_site = site_slot(shell.target_site);
  run.battle_result = shell.battle_result;
  run.outcome_message = shell.outcome_message;
  run.recruit = index_in(hero_roster, shell.recruit);
  run.map_explored = shell.map_explored;
  run.gentle = shell.gentle_run;
  run.figures = shell.figures;
  for (const Fighter* fighter : hero_roster) run.heroes.push_back(saved_dice(*fighter));
  for (const Fighter* fighter : enemy_roster) run.enemies.push_back(saved_dice(*fighter));
  run.battle = capture_battle(battle);
  return run;
}

std::string format_saved_run(const SavedRun& run) {
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.9g", run.map_min_distance);
  const RunFigures& f = run.figures;
  const SavedBattle& b = run.battle;
  Writer w;
  w.text = std::string(FIRST_LINE) + '\n';
  w.line("format", std::to_string(run.format)).line("version", escaped(run.version));
  w.line("data", hex32(run.data_fingerprint)).line("random", hex64(run.random_now));
  w.ints("screen", {run.screen}).ints("hero_mode", {run.hero_screen_mode});
  w.ints("map_count", {run.map_count}).line("map_min_distance", distance).line("map_random", hex64(run.map_random));
  w.line("map_sites", hex32(run.sites_fingerprint)).ints("explored", as_numbers(run.explored));
  w.ints("party", as_numbers(run.party)).ints("party_index", {run.party_index}).ints("token", {run.token_hero});
  w.ints("site", {run.current_site}).ints("target", {run.target_site}).ints("result", {run.battle_result});
  w.ints("recruit", {run.recruit}).ints("map_explored", {run.map_explored}).ints("gentle", {run.gentle});
  w.line("outcome", escaped(run.outcome_message));
  w.ints("figures", {f.battles_won, f.battles_lost, f.battles_drawn, f.sites_explored, f.dice_captured, f.ticks_played});
  w.ints("heroes", {static_cast<long long>(run.heroes.size())});
  w.ints("enemies", {static_cast<long long>(run.enemies.size())});
  for (size_t i = 0; i < run.heroes.size(); ++i) w.ints("hero " + std::to_string(i), die_numbers(run.heroes[i]));
  for (size_t i = 0; i < run.enemies.size(); ++i) w.ints("enemy " + std::to_string(i), die_numbers(run.enemies[i]));
  w.ints("battle", {b.hero, b.enemy, b.player_turn, b.pass_pending, b.message_ticks, b.best_worth, b.best_headroom,
                    b.has_plan, b.plan_target, b.aiming, b.step_ticks, b.ending, b.end_ticks, b.focus});
  w.ints("trial_marks", as_numbers(b.trial_marks)).ints("plan_marks", as_numbers(b.plan_marks));
  w.line("message", escaped(b.message)).line("prompt", escaped(b.prompt));
  w.line("plan_message", escaped(b.plan_message)).line("refusal", escaped(b.refusal));
  w.text += "check " + hex32(Fnv().add(w.text.data(), w.text.size()).value) + "\n";
  return w.text;
}

bool parse_saved_run(const std::string& text, SavedRun& run, std::string& why) {
  if (text.compare(0, std::strlen(FIRST_LINE) + 1, std::string(FIRST_LINE) + '\n') != 0) {
    why = "it is not a saved run of this game";
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    why = "it is damaged (it holds a NUL byte)";
    return false;
  }
  Fields fields;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // A fighter's key is its kind and index: "hero 3".
    size_t space = line.find(' ');
    if (space != std::string::npos && (line.compare(0, space, "hero") == 0 || line.compare(0, space, "enemy") == 0))
      space = line.find(' ', space + 1);
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (!fields.values.emplace(key, value).second) fields.fail("it holds two " + key + " lines");
  }
  // The format first: a newer game's save may be checked in a way this one does not know.
  int format = 0;
  std::string version;
  fields.text("version", version);
  if (!fields.one("format", format, 1, BIG)) {
    why = "it is damaged (" + fields.why + ")";
    return false;
  }
  if (format > SAVE_FORMAT) {
    why = "it was saved by Pipwold " + version.substr(0, 40) + " in save format " + std::to_string(format) +
          ", which this version cannot read";
    return false;
  }
  std::string body;
  if (!check_holds(text, body, why)) return false;
  fields.values.erase("check");
  SavedRun read;
  read.format = format;
  if (!fields.why.empty() || !read_run(fields, read)) {
    why = "it is damaged (it " + fields.why + ")";
    return false;
  }
  run = read;
  return true;
}

bool restore_run(const SavedRun& run, std::string& why) {
  const int heroes = static_cast<int>(hero_roster.size()), enemies = static_cast<int>(enemy_roster.size());
  auto hero_index_ok = [heroes](int i, bool none_allowed) { return (none_allowed && i == -1) || (i >= 0 && i < heroes); };
  bool fits = run.data_fingerprint == game_data_fingerprint() && static_cast<int>(run.heroes.size()) == heroes &&
              static_cast<int>(run.enemies.size()) == enemies && !run.party.empty() &&
              run.party_index < static_cast<int>(run.party.size()) && hero_index_ok(run.token_hero, true) &&
              hero_index_ok(run.recruit, true) && hero_index_ok(run.battle.hero, true) &&
              (run.battle.enemy == -1 || (run.battle.enemy >= 0 && run.battle.enemy < enemies));
  for (int member : run.party) fits = fits && hero_index_ok(member, false);
  if (!fits) {
    why = "it was played with other game data (the rosters or the places differ)";
    return false;
  }
  const uint64_t before = random_state();
  set_random_state(run.map_random);
  if (!world_map.generate(run.map_count, run.map_min_distance) || sites_fingerprint(world_map) != run.sites_fingerprint) {
    set_random_state(before);
    why = "its map comes out otherwise when made again";
    return false;
  }
  for (int i = 0; i < run.map_count; ++i) world_map.sites[i].explored = run.explored[i];
  for (int i = 0; i < heroes; ++i) put_dice(*hero_roster[i], run.heroes[i]);
  for (int i = 0; i < enemies; ++i) put_dice(*enemy_roster[i], run.enemies[i]);
  shell.party.clear();
  for (int member : run.party) shell.party.push_back(hero_roster[member]);
  shell.party_index = run.party_index;
  shell.token_hero = run.token_hero >= 0 ? hero_roster[run.token_hero] : shell.party[0];
  shell.current_site = &world_map.sites[run.current_site];
  shell.target_site = run.target_site >= 0 ? &world_map.sites[run.target_site] : nullptr;
  shell.hovered_site = nullptr;
  shell.battle_result = static_cast<BattleResult>(run.battle_result);
  shell.outcome_message = run.outcome_message;
  shell.recruit = run.recruit >= 0 ? hero_roster[run.recruit] : nullptr;
  shell.map_explored = run.map_explored != 0;
  shell.gentle_run = run.gentle != 0;
  shell.figures = run.figures;
  shell.hero_screen_mode = static_cast<HeroScreenMode>(run.hero_screen_mode);
  restore_battle(battle, run.battle);
  set_random_state(run.random_now);
  shell.run_active = true;
  return true;
}

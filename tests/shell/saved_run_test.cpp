// saved_run_test.cpp -- the run kept between starts: every screen saved and continued exactly, a
// damaged, cut or foreign save set aside with one line, a save that is always whole under kill -9,
// the gentle start's choice of enemies, and the run's figures.
#include <allegro.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "map/random.h"
#include "replay/replay.h"
#include "shell/shell_fixture.h"

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_whole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// Unsigned, so the sum wraps instead of overflowing.
unsigned long long map_picture_sum(const WorldMap& map) {
  unsigned long long sum = 0;
  if (!map.bitmap) return 0;
  for (int y = 0; y < map.bitmap->h; y += 3)
    for (int x = 0; x < map.bitmap->w; x += 3) sum = sum * 31 + static_cast<unsigned>(getpixel(map.bitmap, x, y));
  return sum;
}

class SavedRunTest : public ShellTest {
 protected:
  std::string folder;
  std::string path;

  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(4, 3);
    char name[] = "/tmp/pipwold-save-test-XXXXXX";
    folder = mkdtemp(name);
    path = folder + "/pipwold/run.save";
    save_keeping = SaveKeeping{true, path, "9.9.9"};
    settings.gentle_start = false;
  }
  void TearDown() override {
    save_keeping = SaveKeeping{};
    settings = Settings{};
    std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
    ShellTest::TearDown();
  }

  void start_small_map() {
    title.menu_index = 0;
    queue_key(KEY_ENTER);
    frame(790, 590, 0);
    ASSERT_EQ(shell.current_screen, MapScreen);
  }

  int neighbour_of_party() {
    for (int j = 0; j < world_map.site_count; ++j)
      if (world_map.roads[shell.current_site->index][j].road) return j;
    return -1;
  }

  void enter_hero_screen() {
    const MapSite& site = world_map.sites[neighbour_of_party()];
    advance_retrace(DOUBLE_CLICK_TICKS);
    frame(site.x, site.y, 0);
    frame(site.x, site.y, 1);
    frame(site.x, site.y, 0);
    ASSERT_EQ(shell.current_screen, HeroScreen);
  }

  void enter_battle() {
    enter_hero_screen();
    queue_key(KEY_SPACE);
    frame(790, 590, 0);
    ASSERT_EQ(shell.current_screen, BattleScreen);
  }

  void win_battle() {
    for (DieSpec& die : battle.enemy->dice) die.captured = true;
    for (int ticks = 0; ticks <= END_HOLD_TICKS + 10 && shell.current_screen == BattleScreen; ticks += 10) {
      frame(790, 590, 0);
      retrace_count += 10;
    }
    ASSERT_EQ(shell.current_screen, OutcomeScreen);
  }

  // Another game in between: a new map from another seed, other dice, another screen.
  void play_something_else() {
    seed_random(999);
    shell = ShellState{};
    shell.cursor_image = cursor_arrow;
    world_map.generate(20, 75.0f);
    for (Fighter* f : hero_roster) f->roll_all();
    for (Fighter* f : enemy_roster) f->roll_all();
    battle.hero = battle.enemy = nullptr;
    enter_screen(TitleScreen);
  }
};

// ---- Every screen saved and continued ---------------------------------------------------------

enum class Reach { Map, HeroChoose, HeroEquip, BattlePlayer, BattleOpponent, OutcomeWon, MapAfterQuit, NewMap };

struct ScreenRow {
  const char* what;
  Reach reach;
  GameScreen screen;
};

class EveryScreen : public SavedRunTest, public testing::WithParamInterface<ScreenRow> {};

TEST_P(EveryScreen, ContinuesExactlyWhereTheRunWasLeft) {
  const ScreenRow row = GetParam();
  seed_random(77);
  start_small_map();
  switch (row.reach) {
    case Reach::Map: break;
    case Reach::NewMap:
      queue_key(KEY_N);
      frame(790, 590, 0);
      break;
    case Reach::HeroChoose: enter_hero_screen(); break;
    case Reach::HeroEquip:
      enter_hero_screen();
      shell.hero_screen_mode = Equip;
      keep_run_now();
      break;
    case Reach::BattlePlayer:
    case Reach::BattleOpponent:
      enter_battle();
      // A few frames of the battle: the saved turn is the one being played, not its start.
      for (int i = 0; i < 5; ++i) {
        advance_retrace(30);
        frame(790, 590, 0);
      }
      if (row.reach == Reach::BattleOpponent && battle.player_turn) {
        end_player_turn(battle);
        frame(790, 590, 0);
      }
      keep_run_now();  // as at exit
      break;
    case Reach::OutcomeWon:
      enter_battle();
      win_battle();
      break;
    case Reach::MapAfterQuit:
      advance_retrace(DOUBLE_CLICK_TICKS);
      frame(quit_button->left + 5, quit_button->top + 5, 0);
      frame(quit_button->left + 5, quit_button->top + 5, 1);
      ASSERT_EQ(shell.current_screen, TitleScreen);
      break;
  }
  if (row.reach == Reach::BattleOpponent) {
    ASSERT_FALSE(battle.player_turn) << "the opponent is to move";
  }
  const std::string saved = read_whole(path);
  ASSERT_FALSE(saved.empty()) << row.what << ": a save was written";
  // What a continued run holds is what the save holds (the outcome's clock moved on after it).
  const std::string as_left = saved;
  const unsigned long long picture = map_picture_sum(world_map);
  const int next_r = [] {
    const uint64_t state = random_state();
    const int r = random_r();
    set_random_state(state);
    return r;
  }();

  play_something_else();
  offer_saved_run();
  ASSERT_TRUE(continue_offered()) << row.what;
  EXPECT_EQ(title.menu_index, CONTINUE_ROW) << "the title opens on Continue";
  queue_key(KEY_ENTER);
  frame(790, 590, 0);

  EXPECT_EQ(shell.current_screen, row.screen) << row.what;
  EXPECT_EQ(format_saved_run(capture_run("9.9.9")), as_left) << row.what << ": map, party, dice, battle, random";
  EXPECT_EQ(map_picture_sum(world_map), picture) << row.what << ": the map's picture is painted alike";
  if (row.reach == Reach::HeroEquip) {
    EXPECT_EQ(shell.hero_screen_mode, Equip);
  }
  EXPECT_EQ(random_r(), next_r) << row.what << ": the run draws the numbers it would have drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EveryScreen,
    testing::Values(ScreenRow{"map", Reach::Map, MapScreen}, ScreenRow{"a new map (N)", Reach::NewMap, MapScreen},
                    ScreenRow{"hero screen, choosing", Reach::HeroChoose, HeroScreen},
                    ScreenRow{"hero screen, equipping", Reach::HeroEquip, HeroScreen},
                    ScreenRow{"battle, the player to move", Reach::BattlePlayer, BattleScreen},
                    ScreenRow{"battle, the opponent moving", Reach::BattleOpponent, BattleScreen},
                    ScreenRow{"outcome of a won battle", Reach::OutcomeWon, OutcomeScreen},
                    ScreenRow{"the title after the map's Quit", Reach::MapAfterQuit, MapScreen}));

TEST_F(SavedRunTest, ABattleContinuedKeepsItsDiceAndTurn) {
  seed_random(31);
  start_small_map();
  enter_battle();
  keep_run_now();
  std::vector<int> hero_values, enemy_values;
  for (const DieSpec& die : battle.hero->dice) hero_values.push_back(die.value);
  for (const DieSpec& die : battle.enemy->dice) enemy_values.push_back(die.value);
  const bool turn = battle.player_turn;
  Fighter* const hero = battle.hero;
  Fighter* const enemy = battle.enemy;

  play_something_else();
  offer_saved_run();
  queue_key(KEY_ENTER);
  frame(790, 590, 0);
  ASSERT_EQ(shell.current_screen, BattleScreen);
  EXPECT_EQ(battle.hero, hero);
  EXPECT_EQ(battle.enemy, enemy);
  EXPECT_EQ(battle.player_turn, turn);
  for (int i = 0; i < DICE_PER_FIGHTER; ++i) {
    EXPECT_EQ(battle.hero->dice[i].value, hero_values[i]) << "no re-roll of the hero's die " << i;
    EXPECT_EQ(battle.enemy->dice[i].value, enemy_values[i]) << "no re-roll of the enemy's die " << i;
  }
}

TEST_F(SavedRunTest, WithNoSaveTheTitleOffersNoContinue) {
  offer_saved_run();
  EXPECT_FALSE(continue_offered());
  EXPECT_EQ(menu_row_at(SCREEN_CENTRE_X, menu_row_box(CONTINUE_ROW).top + 5), -1);
  queue_key(KEY_UP);
  frame(790, 590, 0);
  EXPECT_EQ(title.menu_index, MENU_ROWS - 1) << "Up from the first row wraps to Quit, as before";
}

TEST_F(SavedRunTest, TheMenuKeysWalkThroughContinue) {
  seed_random(5);
  start_small_map();
  keep_run_now();
  play_something_else();
  offer_saved_run();
  ASSERT_EQ(title.menu_index, CONTINUE_ROW);
  const int walk[] = {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP, KEY_UP};
  const int rows[] = {0, 1, 2, 3, CONTINUE_ROW, 3, 2};
  for (int i = 0; i < 7; ++i) {
    queue_key(walk[i]);
    frame(790, 590, 0);
    EXPECT_EQ(title.menu_index, rows[i]) << "step " << i;
  }
  const MenuRowBox box = menu_row_box(CONTINUE_ROW);
  EXPECT_EQ(box.bottom + 1, menu_row_box(0).top) << "Continue stands one row above Small Map";
  EXPECT_EQ(menu_row_at(SCREEN_CENTRE_X, box.top + 5), CONTINUE_ROW);
}

TEST_F(SavedRunTest, AFinishedRunLeavesNothingToContinue) {
  seed_random(12);
  start_small_map();
  ASSERT_TRUE(exists(path));
  enter_battle();
  for (DieSpec& die : battle.hero->dice) die.captured = true;  // the only hero falls
  for (int ticks = 0; ticks <= END_HOLD_TICKS + 10 && shell.current_screen == BattleScreen; ticks += 10) {
    frame(790, 590, 0);
    retrace_count += 10;
  }
  ASSERT_EQ(shell.current_screen, OutcomeScreen);
  ASSERT_TRUE(shell.party.empty());
  EXPECT_FALSE(exists(path)) << "the lost run's save is gone";
  keep_run_now();  // as at exit
  EXPECT_FALSE(exists(path));
  queue_key(KEY_SPACE);
  frame(790, 590, 0);
  EXPECT_EQ(shell.current_screen, TitleScreen);
  EXPECT_FALSE(continue_offered());
}

TEST_F(SavedRunTest, NothingIsKeptWhenKeepingIsOff) {
  save_keeping.on = false;  // a replay, a recording run, a test of another part
  seed_random(12);
  start_small_map();
  keep_run_now();
  EXPECT_FALSE(exists(path));
  EXPECT_FALSE(continue_offered());
}

// ---- Saves that cannot be continued ---------------------------------------------------------

struct DamageRow {
  const char* what;
  std::string (*damage)(const std::string& good);
  const char* reason;  // a piece of the console line
};

std::string cut_in_half(const std::string& good) { return good.substr(0, good.size() / 2); }
std::string cut_last_byte(const std::string& good) { return good.substr(0, good.size() - 1); }
std::string cut_check_line(const std::string& good) { return good.substr(0, good.rfind("check ")); }
std::string one_byte_changed(const std::string& good) {
  std::string bad = good;
  bad[bad.find("party ") + 6] ^= 1;
  return bad;
}
std::string newer_format(const std::string& good) {
  std::string bad = good;
  bad.replace(bad.find("format 1"), 8, "format 2");
  return bad;
}
std::string not_a_save(const std::string&) { return "scale = 2\nsound = on\n"; }
std::string empty_file(const std::string&) { return ""; }
std::string nul_byte(const std::string& good) {
  std::string bad = good;
  bad[bad.size() / 3] = '\0';
  return bad;
}
std::string out_of_range(const std::string& good) {
  // A whole save with a check line that matches, but a site slot past the map.
  std::string body = good.substr(0, good.rfind("check "));
  const size_t at = body.find("\nsite ");
  body.replace(at, body.find('\n', at + 1) - at, "\nsite 29");
  // The check line is FNV-1a over the text before it.
  uint32_t value = 2166136261u;
  for (unsigned char c : body) value = (value ^ c) * 16777619u;
  char check[32];
  std::snprintf(check, sizeof check, "check %08x\n", value);
  return body + check;
}

class DamagedSave : public SavedRunTest, public testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedSave, IsReportedInOneLineAndSetAsideNeverDeleted) {
  const DamageRow row = GetParam();
  seed_random(8);
  start_small_map();
  const std::string good = read_whole(path);
  ASSERT_FALSE(good.empty());
  const std::string bad = row.damage(good);
  write_whole(path, bad);
  play_something_else();

  testing::internal::CaptureStderr();
  offer_saved_run();
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(continue_offered()) << row.what << ": the title offers a new game";
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << row.what << ": " << said;
  EXPECT_NE(said.find(path), std::string::npos) << row.what << ": the line names the file: " << said;
  EXPECT_NE(said.find(row.reason), std::string::npos) << row.what << ": " << said;
  EXPECT_FALSE(exists(path));
  const std::vector<std::string> names = names_in(folder + "/pipwold");
  bool kept = false;
  for (const std::string& name : names)
    if (name.rfind("run.save.bad-", 0) == 0) kept = read_whole(folder + "/pipwold/" + name) == bad;
  EXPECT_TRUE(kept) << row.what << ": the damaged save is kept beside, renamed";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedSave,
    testing::Values(DamageRow{"cut in half", cut_in_half, "cut short"},
                    DamageRow{"its last byte missing", cut_last_byte, "cut short"},
                    DamageRow{"its check line missing", cut_check_line, "cut short"},
                    DamageRow{"one byte changed", one_byte_changed, "damaged"},
                    DamageRow{"a newer save format", newer_format, "cannot read"},
                    DamageRow{"not a save", not_a_save, "not a saved run"},
                    DamageRow{"empty", empty_file, "not a saved run"},
                    DamageRow{"a NUL byte", nul_byte, "NUL"},
                    DamageRow{"a value out of range", out_of_range, "out of range"}));

TEST_F(SavedRunTest, ASaveFromOtherGameDataIsSetAside) {
  seed_random(8);
  start_small_map();
  play_something_else();
  hero_roster[1]->name = "Renamed";
  testing::internal::CaptureStderr();
  offer_saved_run();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(continue_offered());
  EXPECT_NE(said.find("other game data"), std::string::npos) << said;
  EXPECT_FALSE(exists(path));
}

TEST_F(SavedRunTest, TwoDamagedSavesInOneSecondKeepBothAside) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "/pipwold'").c_str()), 0);
    write_whole(path, "not a save " + std::to_string(i));
    testing::internal::CaptureStderr();
    offer_saved_run();
    testing::internal::GetCapturedStderr();
  }
  int aside = 0;
  for (const std::string& name : names_in(folder + "/pipwold")) aside += name.rfind("run.save.bad-", 0) == 0;
  EXPECT_EQ(aside, 2);
}

// A real process writes the save over and over, two runs in turn, and is killed at a random
// moment: what is left is always one of the two whole saves.
TEST_F(SavedRunTest, AKillNineMidWriteLeavesTheOldSaveOrTheNew) {
  seed_random(40);
  start_small_map();
  const SavedRun first = capture_run("9.9.9");
  enter_hero_screen();
  const SavedRun second = capture_run("9.9.9");
  const std::string texts[2] = {format_saved_run(first), format_saved_run(second)};
  ASSERT_NE(texts[0], texts[1]);
  ASSERT_TRUE(write_saved_run(path, first));
  for (int round = 0; round < 40; ++round) {
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (int i = 0;; ++i) write_saved_run(path, i % 2 ? first : second);
    }
    usleep(1000 + (round * 7919) % 20000);
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string left = read_whole(path);
    ASSERT_TRUE(left == texts[0] || left == texts[1]) << "round " << round << ": " << left.size() << " bytes";
    SavedRun read;
    std::string why;
    EXPECT_TRUE(parse_saved_run(left, read, why)) << why;
  }
  SavedRun read;
  EXPECT_EQ(load_saved_run(path, read), SaveLoad::Loaded);
}

// ---- The gentle start -----------------------------------------------------------------------

void set_sizes(Fighter* fighter, std::vector<int> sizes) {
  for (int i = 0; i < DICE_PER_FIGHTER; ++i) fighter->dice[i].size = sizes[i];
}

TEST_F(SavedRunTest, GentleEnemiesAreNoStrongerThanTheStrongestHeroAndWidenWithEachSite) {
  set_sizes(heroes[0], {4, 4, 4, 4, 4});      // 20
  set_sizes(heroes[1], {6, 6, 6, 6, 6});      // 30
  set_sizes(enemies[0], {4, 4, 4, 4, 6});     // 22
  set_sizes(enemies[1], {6, 6, 6, 6, 8});     // 32
  set_sizes(enemies[2], {20, 20, 12, 12, 8}); // 72
  struct Row {
    std::vector<Fighter*> party;
    int sites_explored;
    int limit;
    std::vector<Fighter*> pool;
  } rows[] = {
      {{heroes[0]}, 0, 20, {enemies[0]}},  // none is weak enough: the weakest
      {{heroes[0], heroes[1]}, 0, 30, {enemies[0]}},
      {{heroes[1], heroes[0]}, 1, 34, {enemies[0], enemies[1]}},  // 4 more a site explored
      {{heroes[1]}, 10, 70, {enemies[0], enemies[1]}},
      {{heroes[1]}, 11, 74, {enemies[0], enemies[1], enemies[2]}},  // the whole roster
  };
  for (const Row& row : rows) {
    const int limit = gentle_enemy_limit(row.party, row.sites_explored);
    EXPECT_EQ(limit, row.limit);
    EXPECT_EQ(gentle_enemies(enemy_roster, limit), row.pool) << "limit " << limit;
  }
}

TEST_F(SavedRunTest, AGentleRunStartsWithThreeHeroesAndMeetsOnlyEnemiesInReach) {
  for (Fighter* hero : heroes) set_sizes(hero, {6, 6, 6, 6, 6});
  set_sizes(enemies[0], {6, 6, 6, 6, 6});
  set_sizes(enemies[1], {6, 6, 6, 6, 6});
  set_sizes(enemies[2], {20, 20, 12, 12, 12});
  settings.gentle_start = true;
  seed_random(3);
  start_small_map();
  EXPECT_EQ(shell.party.size(), 3u);
  EXPECT_TRUE(shell.gentle_run);
  for (int i = 0; i < 200; ++i) EXPECT_NE(draw_encounter_enemy(), enemies[2]);
}

TEST_F(SavedRunTest, TheDesignsStartStaysTheDefault) {
  EXPECT_FALSE(Settings{}.gentle_start);
  seed_random(3);
  start_small_map();
  EXPECT_EQ(shell.party.size(), 1u);
  bool strong_met = false;
  set_sizes(enemies[2], {20, 20, 12, 12, 12});
  for (int i = 0; i < 200; ++i) strong_met = strong_met || draw_encounter_enemy() == enemies[2];
  EXPECT_TRUE(strong_met) << "the whole roster";
}

TEST_F(SavedRunTest, GIsTheGentleStartsKeyOnTheTitle) {
  queue_key(KEY_G);
  frame(790, 590, 0);
  EXPECT_TRUE(settings.gentle_start);
  queue_key(KEY_G);
  frame(790, 590, 0);
  EXPECT_FALSE(settings.gentle_start);
  EXPECT_EQ(shell.current_screen, TitleScreen);
}

TEST(GentleSetting, IsOneMoreKeyOfTheSettingsFile) {
  Settings values;
  values.gentle_start = true;
  Settings read;
  std::string why;
  ASSERT_TRUE(parse_settings(format_settings(values), read, &why)) << why;
  EXPECT_TRUE(read.gentle_start);
  EXPECT_NE(format_settings(values).find("gentle_start = on\n"), std::string::npos);
  ASSERT_TRUE(parse_settings("gentle_start = off\n", read, &why));
  EXPECT_FALSE(read.gentle_start);
  EXPECT_FALSE(parse_settings("gentle_start = maybe\n", read, &why));
}

// ---- The run's figures ----------------------------------------------------------------------

TEST_F(SavedRunTest, FiguresCountEachBattleAndAreKeptInTheSave) {
  seed_random(21);
  start_small_map();
  enter_battle();
  battle.enemy->dice[0].captured = true;
  battle.enemy->dice[3].captured = true;
  win_battle();  // takes the rest: five in all
  EXPECT_EQ(shell.figures.battles_won, 1);
  EXPECT_EQ(shell.figures.sites_explored, 1);
  EXPECT_EQ(shell.figures.dice_captured, 5);
  EXPECT_GT(shell.figures.ticks_played, 0);
  const RunFigures figures = shell.figures;
  play_something_else();
  offer_saved_run();
  queue_key(KEY_ENTER);
  frame(790, 590, 0);
  EXPECT_EQ(shell.figures.battles_won, figures.battles_won);
  EXPECT_EQ(shell.figures.dice_captured, figures.dice_captured);
  EXPECT_GT(shell.figures.ticks_played, 0) << "the time played goes on from the save";
}

TEST(RunFigures, CountBattleTable) {
  Fighter enemy;
  for (DieSpec& die : enemy.dice) die.captured = false;
  enemy.dice[1].captured = enemy.dice[2].captured = true;
  Battle ended;
  ended.enemy = &enemy;
  MapSite fresh, explored;
  explored.explored = 1;
  struct Row {
    BattleResult result;
    const MapSite* target;
    RunFigures after;
  } rows[] = {
      {Won, &fresh, {1, 0, 0, 1, 2, 0}},
      {Won, &explored, {1, 0, 0, 0, 2, 0}},  // an explored site won again is no new site
      {Lost, &fresh, {0, 1, 0, 0, 2, 0}},
      {Draw, &fresh, {0, 0, 1, 0, 2, 0}},
  };
  for (const Row& row : rows) {
    RunFigures figures;
    count_battle(figures, row.result, ended, row.target);
    EXPECT_TRUE(figures == row.after) << "result " << row.result;
  }
}

TEST(RunFigures, LinesTellTheTimeInMinutesOrHours) {
  RunFigures figures{3, 1, 2, 4, 17, 65 * RUN_TICKS_PER_SECOND};
  std::vector<std::string> lines = run_figure_lines(figures);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Battles won 3, lost 1, drawn 2.  Sites explored 4.");
  EXPECT_EQ(lines[1], "Dice captured 17.  Time played 1:05.");
  figures.ticks_played = (3600 + 2 * 60 + 9) * RUN_TICKS_PER_SECOND;
  EXPECT_EQ(run_figure_lines(figures)[1], "Dice captured 17.  Time played 1:02:09.");
}

}  // namespace

namespace {

// A recording says whether its game began with the gentle start, so its replay begins alike; a
// recording of the design's start reads and writes exactly as before.
TEST(GentleRecording, TheHeaderCarriesTheGentleStartOnlyWhenItIsOn) {
  RecordingHeader header{RECORDING_FORMAT, "1.0.0", 7, 0.0, false};
  const std::string plain = format_recording_header(header);
  EXPECT_EQ(plain, "Pipwold recording 2\ngame 1.0.0\nseed 7\nscale 0\npace normal\nframes\n");
  header.gentle_start = true;
  const std::string gentle = format_recording_header(header);
  EXPECT_NE(gentle.find("pace normal\nstart gentle\nframes\n"), std::string::npos);
  for (const auto& [text, on] : {std::pair{plain, false}, std::pair{gentle, true}}) {
    FrameWriter writer;
    std::string recording = text;
    FrameInput frame;
    frame.ticks = 1;
    write_recorded_frame(writer, frame, recording);
    write_recording_end(writer, "0123456789abcdef", recording);
    Recording read;
    std::string why;
    ASSERT_TRUE(parse_recording(recording, "1.0.0", read, why)) << why;
    EXPECT_EQ(read.header.gentle_start, on);
    EXPECT_EQ(read.frame_count, 1);
  }
}

}  // namespace

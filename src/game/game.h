// game.h -- the game's state: which screen shows, the party and its place on the map, the battle
// being fought, what the player chose (settings), and the party's progress from encounter to
// encounter. Plain rules and records: nothing here draws, plays a sound or reads the devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "characters/characters.h"
#include "game/settings.h"
#include "map/world_map.h"

struct BITMAP;

enum GameScreen { TitleScreen = 0, MapScreen = 1, BattleScreen = 2, HeroScreen = 3, OutcomeScreen = 4 };
enum HeroScreenMode { Choose = 0, Equip = 1 };

// What a run has done so far, shown when it ends and kept in its save.
struct RunFigures {
  int battles_won = 0;
  int battles_lost = 0;
  int battles_drawn = 0;
  int sites_explored = 0;  // sites won for the first time; the start site is not counted
  int dice_captured = 0;   // the enemies' dice the player's heroes took
  long long ticks_played = 0;  // retrace ticks spent on the map, hero, battle and outcome screens
  bool operator==(const RunFigures& o) const {
    return battles_won == o.battles_won && battles_lost == o.battles_lost && battles_drawn == o.battles_drawn &&
           sites_explored == o.sites_explored && dice_captured == o.dice_captured && ticks_played == o.ticks_played;
  }
};

// What a battle just ended adds to the run's figures (apply_battle_result calls it first, while the
// target site still shows whether it was explored before).
void count_battle(RunFigures& figures, BattleResult result, const Battle& ended, const MapSite* target);
constexpr int RUN_TICKS_PER_SECOND = 70;  // the retrace clock the time played is counted in
// The figures as the run's last outcome screen tells them, two lines.
std::vector<std::string> run_figure_lines(const RunFigures& figures);

struct ShellState {
  GameScreen current_screen = TitleScreen;
  HeroScreenMode hero_screen_mode = Choose;
  std::vector<Fighter*> party;
  int party_index = 0;
  MapSite* current_site = nullptr;
  MapSite* hovered_site = nullptr;
  MapSite* target_site = nullptr;
  int map_focus = -1;   // the joined site's slot the keys moved the map's focus to, or -1
  int hero_focus = -1;  // the hero screen's focused button or size choice (hero_focus_item), or -1
  BattleResult battle_result = InProgress;
  std::string outcome_message;
  Fighter* recruit = nullptr;
  bool map_explored = false;
  float float_sin = 0.0f;
  float float_cos = 0.0f;
  int clock = 0;  // ticks since the game's first frame, from the frames' input; 0 before it
  int prev_mouse_x = 0, prev_mouse_y = 0;  // where the pointer was in the previous frame
  BITMAP* cursor_image = nullptr;
  // The run being played: begun by a new game or a continued save, over once it is won or lost.
  bool run_active = false;
  bool gentle_run = false;          // begun with the gentle start: its enemies stay in reach
  Fighter* token_hero = nullptr;    // whose portrait is the party's token
  RunFigures figures;
};

extern ShellState shell;
// shell.current_screen as a number (a recording notes each change of screen).
inline int current_screen_number() { return shell.current_screen; }

// The world the screens show, made at start-up and kept until the process ends.
extern WorldMap world_map;
extern Battle battle;

// ---- The party's progress ---------------------------------------------------------------------

// The party's progress (party_progress.cpp, plain rules): a win moves the party and recruits,
// a loss costs the hero who fought, a draw changes nothing; each composes outcome_message.
void apply_battle_result(BattleResult result);
// Whether the run has ended, won (every site explored) or lost (no hero left).
bool run_finished();

// ---- The gentle start ------------------------------------------------------------------------

// A fighter's strength: the sum of its dice's sizes.
int fighter_strength(const Fighter& fighter);
// The strongest enemy a gentle run may meet: the party's strongest hero, and 4 more for every site
// explored besides the start, so the whole roster comes into reach as the map is won.
int gentle_enemy_limit(const std::vector<Fighter*>& party, int sites_explored);
// The enemies a gentle run draws from, in roster order: those no stronger than the limit, or the
// weakest ones when none is.
std::vector<Fighter*> gentle_enemies(const Roster& enemies, int limit);
// The next encounter's enemy, one random draw: from the whole roster, or in a gentle run from
// gentle_enemies.
Fighter* draw_encounter_enemy();
// The number of heroes a new run starts with.
constexpr int GENTLE_START_HEROES = 3;
int starting_heroes(bool gentle);

// ---- Saved runs ------------------------------------------------------------------------------
// A run in progress is kept as text in $XDG_DATA_HOME/pipwold/run.save (else
// ~/.local/share/pipwold/run.save): the map as the random source's state it was made from (made
// again on loading), the explored sites, the party, every fighter's dice, the battle as it stands
// and the random source's state now, so continuing draws the very numbers the run would have.

constexpr int SAVE_FORMAT = 1;           // the newest save this game reads
constexpr size_t MAX_SAVE_BYTES = 256 * 1024;

struct SavedDie {
  int size = 0, value = 0, captured = 0, selected = 0, targeted = 0, screen_x = 0, screen_y = 0;
  bool operator==(const SavedDie& o) const {
    return size == o.size && value == o.value && captured == o.captured && selected == o.selected &&
           targeted == o.targeted && screen_x == o.screen_x && screen_y == o.screen_y;
  }
};
using SavedFighter = std::vector<SavedDie>;  // DICE_PER_FIGHTER dice

struct SavedBattle {
  int hero = -1, enemy = -1;  // roster indices, -1 for none
  int player_turn = 0, pass_pending = 0;
  std::string message, prompt, plan_message, refusal;
  int message_ticks = 0;
  std::vector<int> trial_marks, plan_marks;  // DICE_PER_FIGHTER each
  int best_worth = 0, best_headroom = 0, has_plan = 0, plan_target = 0, aiming = 0, step_ticks = 0;
  int ending = 0, end_ticks = 0, focus = -1;
};

struct SavedRun {
  int format = SAVE_FORMAT;
  std::string version;          // the game that wrote it
  unsigned data_fingerprint = 0;  // the rosters and the catalogue it was played with
  int screen = MapScreen;
  int hero_screen_mode = Choose;
  uint64_t random_now = 0;
  int map_count = 0;
  float map_min_distance = 0.0f;
  uint64_t map_random = 0;
  unsigned sites_fingerprint = 0;  // the made map's names and places, checked when it is made again
  std::vector<int> explored;       // per site slot
  std::vector<int> party;          // hero roster indices
  int party_index = 0;
  int token_hero = -1;
  int current_site = 0, target_site = -1;
  int battle_result = 0;
  std::string outcome_message;
  int recruit = -1;
  int map_explored = 0;
  int gentle = 0;
  RunFigures figures;
  std::vector<SavedFighter> heroes, enemies;  // every roster fighter's dice
  SavedBattle battle;
};

// The run as it stands (shell, world_map, battle, the rosters), and the save's text and back.
SavedRun capture_run(const std::string& version);
std::string format_saved_run(const SavedRun& run);
// False with the reason in why: not a save, cut short or damaged (its check line), a format this
// game cannot read, a value out of range.
bool parse_saved_run(const std::string& text, SavedRun& run, std::string& why);
// The rosters and catalogue as a number: a save played with other data cannot be continued.
unsigned game_data_fingerprint();
// Puts the run back: makes its map again from the saved state, then the party, the dice, the battle
// and the random source. False with the reason (other data, a map that comes out otherwise), the
// game's state then unusable until a new game starts.
bool restore_run(const SavedRun& run, std::string& why);

// The save's path, or empty when neither XDG_DATA_HOME nor HOME is set.
std::string saved_run_path();
enum class SaveLoad { Loaded, Missing, SetAside };
// Reads and checks the save at path. A save that cannot be continued is reported in one console
// line naming the file and the reason and renamed beside it (never deleted): SetAside.
SaveLoad load_saved_run(const std::string& path, SavedRun& run);
// Renames a save that cannot be continued to "PATH.bad-YYYYMMDD-HHMMSS" (a free name); the new
// path, or empty when it could not be renamed.
std::string set_aside_saved_run(const std::string& path);
// Writes the run through keep_file; false with one console line.
bool write_saved_run(const std::string& path, const SavedRun& run);
// A finished run leaves nothing to continue: the save goes.
void forget_saved_run(const std::string& path);
// Reports a save that turned out unusable on continuing (its map came out otherwise) and sets it aside.
void report_unusable_save(const std::string& path, const std::string& why);

// Whether runs are kept, where, and the version written into them: on in a game the player plays,
// off in replays, recordings and tests, which neither read nor write the player's save.
struct SaveKeeping {
  bool on = false;
  std::string path;
  std::string version;
};
extern SaveKeeping save_keeping;
// Writes the run in progress to the save (a finished run removes the save instead); nothing when
// keeping is off or no run is in progress. Called at each screen change, on a new map and at exit.
void keep_run_now();


// soak.cpp -- a monkey plays the real frame loop headless with the real gamedata: seeded random
// pointer moves, presses, taps and keys (never Escape, never the title's "Quit") through every
// screen and whole battles, and checks the game's state after every frame. Resident memory is
// sampled at intervals and must stop growing once the game has warmed up.
// Usage: pipwold_soak [FRAMES] [SEED]   (default 50000 frames, seed 1)
// A long run in a normal build:  build/pipwold_soak 10000000 7
// The run is recorded as it goes; a run that fails its checks keeps its recording, to replay with
// `pipwold --replay FILE --headless`. PIPWOLD_SOAK_RECORDING=FILE keeps it there whatever the end.
#include <allegro.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "map/random.h"
#include "media/media.h"
#include "replay/replay.h"
#include "screens/screens.h"
#include "support/allegro_signals.h"
#include "support/display_check.h"

// Under AddressSanitizer freed memory waits in a quarantine (256 MB by default) before it can be
// used again, so the resident size climbs that far without any leak.
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_QUARANTINE_KB (320L * 1024)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_QUARANTINE_KB (320L * 1024)
#endif
#endif
#ifndef SOAK_QUARANTINE_KB
#define SOAK_QUARANTINE_KB 0L
#endif

namespace {

KEYBOARD_DRIVER silent_keyboard;  // zeroed: lets readkey() return the keys the monkey queues
std::mt19937 monkey;              // the monkey's own dice, apart from the game's random source
long long soak_frame = 0;
std::string recording_path;
bool keep_recording = false;      // PIPWOLD_SOAK_RECORDING names where it goes

int chance(int percent) { return static_cast<int>(monkey() % 100) < percent; }
int pick(int n) { return static_cast<int>(monkey() % static_cast<unsigned>(n)); }

// ---- What happened ---------------------------------------------------------------------------

struct Tally {
  long long games = 0, battles = 0, battles_ended = 0, won = 0, lost = 0, draws = 0;
  long long games_won = 0, games_lost = 0, new_maps = 0;
  long long faults = 0;
  long long frames_on[OutcomeScreen + 1] = {};
  std::string first_fault;
} tally;

void fault(const std::string& what) {
  if (tally.faults++ < 10) fprintf(stderr, "soak: frame %lld: %s\n", soak_frame, what.c_str());
  if (tally.first_fault.empty()) tally.first_fault = what;
}

// Keeps the run's recording of a failed run (or when asked to) and says how to replay it.
void close_recording(bool failed) {
  finish_recording();
  if (failed || keep_recording)
    printf("soak: the run's recording is %s; replay it with: pipwold --replay %s --headless\n",
           recording_path.c_str(), recording_path.c_str());
  else
    unlink(recording_path.c_str());
}

// The game ended the process: never by the monkey's input, so it is a fault.
void ended_by_game() {
  fprintf(stderr, "soak: the game ended the process at frame %lld\n", soak_frame);
  close_recording(true);
  fflush(stdout);
  _exit(3);
}

// ---- The monkey's input ----------------------------------------------------------------------

struct Spot {
  int x, y;
};

Spot centre(const DieSpec& die) { return {die.screen_x + 40, die.screen_y + 40}; }

// ---- A player that plays whole games to win ----------------------------------------------------

// Some games are played to be won: no new maps, no Quit, and every battle fought with the
// opponent's own search turned round for the hero's side.
bool focused_game = false;

bool next_game_focused = false;

// The first site on a shortest road from the party's site to a site not yet explored, or -1.
int next_site_to_explore() {
  const int n = world_map.site_count, from = shell.current_site ? shell.current_site->index : -1;
  if (from < 0 || from >= n || n > MAX_SITES) return -1;
  std::vector<int> first_step(n, -1), queue = {from};
  first_step[from] = from;
  for (size_t q = 0; q < queue.size(); ++q) {
    const int at = queue[q];
    if (at != from && !world_map.sites[at].explored) return first_step[at];
    for (int j = 0; j < n; ++j)
      if (world_map.roads[at][j].road && first_step[j] < 0) {
        first_step[j] = at == from ? j : first_step[at];
        queue.push_back(j);
      }
  }
  return -1;
}

// The hero's best move by the opponent's search, run on copies with the sides swapped (the
// search marks and clears dice): the hero dice to attack with, and the enemy die to capture.
struct HeroPlan {
  bool found = false;
  int attackers[DICE_PER_FIGHTER] = {};
  int target = 0;
};

HeroPlan plan_for_hero() {
  HeroPlan plan;
  if (!battle.hero || !battle.enemy) return plan;
  Fighter hero = *battle.hero, enemy = *battle.enemy;
  Battle mirror;
  mirror.hero = &enemy;
  mirror.enemy = &hero;
  plan_opponent_move(mirror);
  plan.found = mirror.has_plan;
  plan.target = mirror.plan_target;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) plan.attackers[k] = mirror.plan_marks[k];
  return plan;
}

// The next click of the planned move: a die to pick or put back, then the target; none (a pass
// with the space bar) when no attack captures anything.
bool next_planned_click(Spot& spot) {
  const HeroPlan plan = plan_for_hero();
  if (!plan.found) return false;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    const DieSpec& die = battle.hero->dice[k];
    if (!die.captured && (die.selected != 0) != (plan.attackers[k] != 0)) {
      spot = centre(die);
      return true;
    }
  }
  spot = centre(battle.enemy->dice[plan.target]);
  return true;
}

// Now and then the monkey plays well, so battles are won too: a marked enemy die to capture, or
// else the strongest free hero die to pick for a strength attack.
std::vector<Spot> good_moves() {
  std::vector<Spot> spots;
  if (!battle.hero || !battle.enemy) return spots;
  for (const DieSpec& die : battle.enemy->dice)
    if (die.targeted && !die.captured) spots.push_back(centre(die));
  if (!spots.empty()) return spots;
  const DieSpec* strongest = nullptr;
  for (const DieSpec& die : battle.hero->dice) {
    if (die.selected) return spots;  // a pick with nothing to capture: leave it to chance
    if (!die.captured && (!strongest || die.value > strongest->value)) strongest = &die;
  }
  if (strongest) spots.push_back(centre(*strongest));
  return spots;
}

// Places worth pointing at on the current screen: sites, buttons, the equip grid, the dice.
std::vector<Spot> hot_spots() {
  std::vector<Spot> spots;
  switch (shell.current_screen) {
    case TitleScreen:
      if (next_game_focused) {  // a small map, to be won
        MenuRowBox box = menu_row_box(0);
        spots.push_back({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        break;
      }
      for (int row = 0; row < MENU_ROWS - 1; ++row) {  // not "Quit"
        MenuRowBox box = menu_row_box(row);
        spots.push_back({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
      }
      break;
    case MapScreen:
      if (focused_game && next_site_to_explore() >= 0) {
        const MapSite& site = world_map.sites[next_site_to_explore()];
        spots.push_back({site.x, site.y});
        break;
      }
      for (int i = 0; i < world_map.site_count && i < MAX_SITES; ++i)
        spots.push_back({world_map.sites[i].x, world_map.sites[i].y});
      if (chance(3) && !focused_game) spots.push_back({200, 33});  // the Quit button, now and then
      break;
    case HeroScreen:
      spots.insert(spots.end(), {{650, 562}, {390, 562}, {520, 587}});
      for (int row = 0; row < DICE_PER_FIGHTER; ++row)
        for (int column = 0; column < 6; ++column) spots.push_back({340 + 60 * column, 375 + 50 * row});
      break;
    case BattleScreen:
      for (Fighter* side : {battle.hero, battle.enemy})
        if (side)
          for (const DieSpec& die : side->dice) spots.push_back({die.screen_x + 40, die.screen_y + 40});
      break;
    default:
      break;
  }
  return spots;
}

void move_pointer() {
  if (chance(50)) return;
  std::vector<Spot> spots = hot_spots();
  if (!spots.empty() && chance(70)) {
    Spot s = spots[pick(static_cast<int>(spots.size()))];
    mouse_x = s.x + pick(21) - 10;
    mouse_y = s.y + pick(21) - 10;
  } else {
    mouse_x = pick(SCREEN_WIDTH);
    mouse_y = pick(SCREEN_HEIGHT);
  }
}

// As Allegro's input thread does it: the state changes, then the callback hears of it.
void set_button(bool down) {
  mouse_b = down ? 1 : 0;
  if (mouse_callback) mouse_callback(down ? MOUSE_FLAG_LEFT_DOWN : MOUSE_FLAG_LEFT_UP);
}

void tap_at(Spot s) {
  mouse_x = s.x;
  mouse_y = s.y;
  set_button(true);
  set_button(false);
}

// In a focused game, the planned move on most of the player's frames (or a pass); otherwise a
// well-aimed tap on a good move on a fifth of them.
bool play_well() {
  if (shell.current_screen != BattleScreen || !battle.player_turn || mouse_b) return false;
  if (focused_game) {
    Spot s;
    if (next_planned_click(s))
      tap_at(s);
    else if (!keypressed())
      simulate_keypress(KEY_SPACE << 8);
    return true;
  }
  if (!chance(20)) return false;
  std::vector<Spot> spots = good_moves();
  if (spots.empty()) return false;
  Spot s = spots[pick(static_cast<int>(spots.size()))];
  mouse_x = s.x;
  mouse_y = s.y;
  set_button(true);
  set_button(false);
  return true;
}

// A focused game's pointer keeps off the map's Quit button.
void keep_off_map_quit() {
  if (!focused_game || shell.current_screen != MapScreen || !quit_button) return;
  if (mouse_x > quit_button->left && mouse_x < quit_button->right && mouse_y > quit_button->top &&
      mouse_y < quit_button->bottom)
    mouse_y = quit_button->bottom + 5;
}

void press_buttons() {
  keep_off_map_quit();
  if (play_well()) return;
  bool down = mouse_b & 1;
  if (down) {
    if (chance(40)) set_button(false);
  } else if (chance(8)) {
    set_button(true);
  } else if (chance(8)) {
    set_button(true);  // a tap that comes and goes between two frames
    set_button(false);
  }
}

// "Quit" on the title would end the soak: the pointer never rests on its row there.
void keep_off_quit() {
  if (shell.current_screen != TitleScreen) return;
  while (menu_row_at(mouse_x, mouse_y) == MENU_ROWS - 1) mouse_y = (mouse_y + 37) % SCREEN_HEIGHT;
}

constexpr int monkey_keys[] = {KEY_UP, KEY_DOWN, KEY_ENTER, KEY_SPACE, KEY_SPACE, KEY_A, KEY_Z, KEY_1, KEY_N};

bool chooses_quit(int scancode) {
  return shell.current_screen == TitleScreen && title.menu_index == MENU_ROWS - 1 &&
         (scancode == KEY_ENTER || scancode == KEY_SPACE);
}

void type_keys() {
  if (!chance(shell.current_screen == TitleScreen ? 20 : 4)) return;
  int scancode = monkey_keys[pick(sizeof monkey_keys / sizeof monkey_keys[0])];
  if (scancode == KEY_N && (focused_game || !chance(30))) scancode = KEY_SPACE;  // a new map now and then only
  if (chooses_quit(scancode)) scancode = KEY_DOWN;             // "Quit" would end the soak
  if (scancode == KEY_N && shell.current_screen == MapScreen) ++tally.new_maps;  // the map reads it
  simulate_keypress(scancode << 8);
}

void advance_time() { retrace_count += chance(1) ? 200 + pick(400) : 1 + pick(6); }

// ---- The checks ------------------------------------------------------------------------------

// The screen before this frame's input step.
GameScreen screen_before = TitleScreen;

int site_slot(const MapSite* site) {
  int slot = static_cast<int>(site - world_map.sites);
  return site && slot >= 0 && slot < world_map.site_count ? slot : -1;
}

void check_roads_form_a_tree() {
  const int n = world_map.site_count;
  if (n < 1) return;
  if (n > MAX_SITES) return fault("site_count " + std::to_string(n) + " beyond the tables");
  int roads = 0;
  for (int i = 0; i < n; ++i) {
    if (world_map.roads[i][i].road) fault("a road from site " + std::to_string(i) + " to itself");
    for (int j = 0; j < i; ++j) {
      if (world_map.roads[i][j].road != world_map.roads[j][i].road) fault("a road one way only");
      roads += world_map.roads[i][j].road ? 1 : 0;
    }
  }
  std::vector<int> seen(n, 0), queue = {0};
  seen[0] = 1;
  for (size_t q = 0; q < queue.size(); ++q)
    for (int j = 0; j < n; ++j)
      if (world_map.roads[queue[q]][j].road && !seen[j]) seen[j] = 1, queue.push_back(j);
  if (roads != n - 1 || static_cast<int>(queue.size()) != n)
    fault(std::to_string(roads) + " roads joining " + std::to_string(queue.size()) + " of " +
          std::to_string(n) + " sites: not a tree");
}

void check_party_and_sites() {
  GameScreen screen = shell.current_screen;
  if (screen < TitleScreen || screen > OutcomeScreen) return fault("current_screen " + std::to_string(screen));
  bool playing = screen == MapScreen || screen == HeroScreen || screen == BattleScreen;
  int members = static_cast<int>(shell.party.size());
  if (playing && (shell.party_index < 0 || shell.party_index >= members))
    fault("party_index " + std::to_string(shell.party_index) + " of " + std::to_string(members));
  if (playing || screen == OutcomeScreen) {
    int slot = site_slot(shell.current_site);
    if (slot < 0) fault("current_site outside the map");
    else if (shell.current_site->index != slot) fault("current_site's index is not its slot");
  }
  if (shell.hovered_site && site_slot(shell.hovered_site) < 0)
    fault("hovered_site outside the map on screen " + std::to_string(screen) + " after " +
          std::to_string(screen_before));
  if ((screen == HeroScreen || screen == BattleScreen) && site_slot(shell.target_site) < 0)
    fault("target_site outside the map");
}

// In battle every die shows a face it has: a click on the equip view that started the battle
// once resized a die after its roll.
void check_dice() {
  if (shell.current_screen != BattleScreen || !battle.hero || !battle.enemy) return;
  for (bool hero : {true, false})
    for (const DieSpec& die : (hero ? battle.hero : battle.enemy)->dice)
      if (die.value < 1 || die.value > die.size)
        fault(std::string(hero ? "hero" : "enemy") + " die showing " + std::to_string(die.value) + " of size " +
              std::to_string(die.size));
}

void check_plan() {
  if (!battle.has_plan) return;
  if (battle.plan_target < 0 || battle.plan_target >= DICE_PER_FIGHTER)
    fault("opponent's plan_target " + std::to_string(battle.plan_target));
  for (int k = 0; k < DICE_PER_FIGHTER; ++k)
    if (battle.plan_marks[k] != 0 && battle.plan_marks[k] != 1)
      fault("opponent's plan mark " + std::to_string(battle.plan_marks[k]));
}

long long kept_frames_compared = 0;

// After the frame: what reached the memory display must be what a full redraw of the screen (the
// rules page, the note and the cursor with it) shows, a kept frame or a whole one.
DisplayCheck display_check;
void check_displayed_frame() {
  const int screen = shell.current_screen;
  if (screen < TitleScreen || screen > OutcomeScreen) return;
  kept_frames_compared += !frame_changed_whole();
  const std::string problem = check_displayed_frame(display_check);
  if (!problem.empty()) fault(problem);
}

void count_transition(GameScreen from, GameScreen to) {
  if (from == to) return;
  if (from == TitleScreen && to == MapScreen) {
    ++tally.games;
    focused_game = next_game_focused;
  }
  if (to == TitleScreen) {
    focused_game = false;
    next_game_focused = chance(80);
  }
  if (to == BattleScreen) ++tally.battles;
  if (from == BattleScreen && to == OutcomeScreen) {
    ++tally.battles_ended;
    if (shell.battle_result == Won) ++tally.won;
    if (shell.battle_result == Lost) ++tally.lost;
    if (shell.battle_result == Draw) ++tally.draws;
  }
  if (from == OutcomeScreen && to == TitleScreen) {
    if (shell.party.empty()) ++tally.games_lost;
    else ++tally.games_won;
  }
}

// ---- Memory ----------------------------------------------------------------------------------

long resident_kb() {
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// ---- The run ---------------------------------------------------------------------------------

bool start_headless(unsigned seed) {
  change_to_executable_directory();
  install_allegro_keeping_signals();  // a sanitizer's report of a crash must reach the console
  set_color_depth(COLOUR_DEPTH);
  _rgb_r_shift_32 = 16;  // the window's channel order, as the game has it
  _rgb_b_shift_32 = 0;
  memset(&silent_keyboard, 0, sizeof silent_keyboard);
  keyboard_driver = &silent_keyboard;
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!back_buffer || !load_game_resources(&seed)) return false;
  install_input_latches();
  monkey.seed(seed);
  const char* asked = getenv("PIPWOLD_SOAK_RECORDING");
  keep_recording = asked && *asked;
  recording_path = keep_recording ? asked : "pipwold_soak-" + std::to_string(seed) + ".recording";
  std::string why;
  if (!start_recording(recording_path, {RECORDING_FORMAT, game_version(), seed, 0.0, false}, current_screen_number, why))
    fprintf(stderr, "soak: %s: %s; the run goes unrecorded\n", recording_path.c_str(), why.c_str());
  retrace_count = 1;
  start_display_check(display_check);
  atexit(ended_by_game);
  return true;
}

void play_one_frame() {
  move_pointer();
  press_buttons();
  type_keys();
  keep_off_quit();
  screen_before = shell.current_screen;
  run_frame();
  check_displayed_frame();
  advance_time();
  count_transition(screen_before, shell.current_screen);
  if (shell.current_screen >= TitleScreen && shell.current_screen <= OutcomeScreen)
    ++tally.frames_on[shell.current_screen];
  check_party_and_sites();
  check_roads_form_a_tree();
  check_dice();
  check_plan();
}

}  // namespace

int main(int argc, char** argv) {
  const long long frames = argc > 1 ? atoll(argv[1]) : 50000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(atoi(argv[2])) : 1;
  if (!start_headless(seed)) {
    fprintf(stderr, "soak: the game could not start from its gamedata\n");
    return 2;
  }
  // Resident memory at ten points; after the first tenth it must stop growing.
  const long long step = frames >= 10 ? frames / 10 : 1;
  std::vector<long> samples;
  for (soak_frame = 1; soak_frame <= frames; ++soak_frame) {
    play_one_frame();
    if (soak_frame % step == 0) samples.push_back(resident_kb());
  }
  printf("soak: %lld frames, seed %u: %lld games (%lld won, %lld lost), %lld battles started, %lld fought "
         "to the end (%lld won, %lld lost, %lld drawn), %lld new maps on N\n",
         frames, seed, tally.games, tally.games_won, tally.games_lost, tally.battles, tally.battles_ended,
         tally.won, tally.lost, tally.draws, tally.new_maps);
  printf("soak: frames on title %lld, map %lld, battle %lld, hero %lld, outcome %lld\n", tally.frames_on[0],
         tally.frames_on[1], tally.frames_on[2], tally.frames_on[3], tally.frames_on[4]);
  printf("soak: %lld frames on the display compared with a full redraw, %lld of them kept\n",
         display_check.frames_compared, kept_frames_compared);
  printf("soak: resident memory (KB) at each tenth:");
  for (long kb : samples) printf(" %ld", kb);
  printf("\nsoak: peak resident memory %ld KB\n", peak_kb());

  bool failed = tally.faults > 0;
  if (tally.faults > 0) printf("soak: %lld failed checks; the first: %s\n", tally.faults, tally.first_fault.c_str());
  // Growth after warm-up: the last sample against the one after the first tenth, beyond 16 MB.
  if (samples.size() >= 3 && samples.back() - samples[1] > 16 * 1024 + SOAK_QUARANTINE_KB) {
    printf("soak: memory grew from %ld KB to %ld KB after warm-up\n", samples[1], samples.back());
    failed = true;
  }
  if (tally.games < 2 || tally.battles_ended < 2) {
    printf("soak: too few whole games or battles to count\n");
    failed = failed || frames >= 50000;
  }
  if (tally.games_won == 0 && frames >= 50000) {
    printf("soak: no game was won, so the won game's road back to the title never ran\n");
    failed = true;
  }
  close_recording(failed);
  printf("soak: %s\n", failed ? "FAILED" : "passed");
  fflush(stdout);
  _exit(failed ? 1 : 0);  // not exit(): ended_by_game stands guard over every other exit
}
END_OF_MAIN()

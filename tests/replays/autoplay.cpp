// autoplay.cpp -- a scripted player that plays one whole game headless and records it, to make the
// committed test recordings: it looks at the game's state, then points, clicks and types as a
// player would (one frame's input at a time, through the same seam as a replay).
// Usage: pipwold_autoplay won|won_keys|lost|draw SEED FILE [fast]   (fast: the battle at its fast pace)
//   won:  wins every battle of a Small map, then leaves the title with Escape;
//   won_keys: the same by the keyboard alone (the pointer never moves, no button is pressed);
//   lost: passes every turn until the party is gone, then Escape on the title;
//   draw: passes until a battle ends in a draw, then Escape on the outcome screen.
// Exits 0 with FILE written when the game went that way, 1 (FILE removed) when it did not.
#include <allegro.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "map/random.h"
#include "replay/replay.h"
#include "screens/screens.h"

namespace {

enum class Goal { Won, WonByKeys, Lost, Draw };

constexpr int REST_X = 790, REST_Y = 590;  // a pointer place over nothing that reacts
constexpr int SETTLE_FRAMES = 12;          // frames to wait on a new screen (and past a double click)
constexpr long long MAX_FRAMES = 60000;
constexpr int KEY_VALUE_ENTER = (KEY_ENTER << 8) | '\r';
constexpr int KEY_VALUE_SPACE = (KEY_SPACE << 8) | ' ';
constexpr int KEY_VALUE_ESC = (KEY_ESC << 8) | 27;
constexpr int KEY_VALUE_TAB = (KEY_TAB << 8) | '\t';

struct Player {
  Goal goal = Goal::Won;
  std::string file;
  long long frame = 0;
  GameScreen screen = TitleScreen;
  int frames_on_screen = 0;
  int wait = 0;             // frames to let pass before the next move
  bool games_started = false;
  bool done = false;        // the wanted ending was reached: Escape next
  int x = REST_X, y = REST_Y;
  int button = 0;
} player;

void give_up(const char* why) {
  fprintf(stderr, "autoplay: %s after %lld frames\n", why, player.frame);
  unlink(player.file.c_str());
  _exit(1);
}

// The centre of a die as the battle last drew it.
void point_at(const DieSpec& die) {
  player.x = die.screen_x + 40;
  player.y = die.screen_y + 40;
}

// A click: the press in this frame, the release in the next.
void click(FrameInput& input) {
  input.mouse_b = 1;
  input.presses = 1;
  player.button = 1;
}

struct Attack {
  int dice = 0;       // bit k: the hero's die k takes part
  int target = -1;    // the enemy die it captures
};

// The best capture open to the hero: the enemy's highest die, with as few dice as will do.
Attack best_attack() {
  Attack best;
  int best_value = 0, best_count = 0;
  for (int dice = 1; dice < (1 << DICE_PER_FIGHTER); ++dice) {
    int count = 0, total = 0;
    bool any_shadow = false, free = true;
    for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
      if (!(dice & (1 << k))) continue;
      const DieSpec& die = battle.hero->dice[k];
      free = free && !die.captured;
      ++count;
      total += die.value;
      any_shadow = any_shadow || die.shadow;
    }
    if (!free) continue;
    for (int j = 0; j < DICE_PER_FIGHTER; ++j) {
      const DieSpec& target = battle.enemy->dice[j];
      if (target.captured || !capture_allowed(count, total, any_shadow, target.value)) continue;
      if (target.value > best_value || (target.value == best_value && count < best_count)) {
        best = {dice, j};
        best_value = target.value;
        best_count = count;
      }
    }
  }
  return best;
}

// The strongest player: picks the dice of the best capture one click at a time, then captures;
// with no capture open it passes.
void play_battle_well(FrameInput& input) {
  const Attack attack = best_attack();
  if (attack.target < 0) {
    for (const DieSpec& die : battle.hero->dice)
      if (die.selected) return point_at(die), click(input);  // nothing picked is re-rolled in vain
    return input.keys.push_back(KEY_VALUE_SPACE);
  }
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    const DieSpec& die = battle.hero->dice[k];
    if (die.selected != ((attack.dice >> k) & 1)) return point_at(die), click(input);
  }
  point_at(battle.enemy->dice[attack.target]);
  click(input);
}

// The same player by the keyboard: Tab moves the focus on to the die wanted, Enter picks it or
// captures with it.
void play_battle_by_keys(FrameInput& input) {
  const Attack attack = best_attack();
  int wanted = -1;
  if (attack.target < 0) {
    for (int k = 0; k < DICE_PER_FIGHTER && wanted < 0; ++k)
      if (battle.hero->dice[k].selected) wanted = k;  // nothing picked is re-rolled in vain
    if (wanted < 0) return input.keys.push_back(KEY_VALUE_SPACE);
  }
  for (int k = 0; k < DICE_PER_FIGHTER && wanted < 0; ++k)
    if (battle.hero->dice[k].selected != ((attack.dice >> k) & 1)) wanted = k;
  if (wanted < 0) wanted = DICE_PER_FIGHTER + attack.target;
  input.keys.push_back(battle.focus == wanted ? KEY_VALUE_ENTER : KEY_VALUE_TAB);
}

// The first site joined by a road to the party's, unexplored ones first.
const MapSite* next_site() {
  const int here = shell.current_site->index;
  const MapSite* found = nullptr;
  for (int i = 0; i < world_map.site_count; ++i) {
    if (i == here || !world_map.roads[here][i].road) continue;
    if (!world_map.sites[i].explored) return &world_map.sites[i];
    if (!found) found = &world_map.sites[i];
  }
  return found;
}

// A game over (the outcome led to the title) or a battle's end: is this the ending wanted?
void on_screen_change(GameScreen from, GameScreen to) {
  if (from == OutcomeScreen && to == TitleScreen) {
    const bool won = !shell.party.empty();
    const bool wins = player.goal == Goal::Won || player.goal == Goal::WonByKeys;
    if ((wins && won) || (player.goal == Goal::Lost && !won)) player.done = true;
    else give_up(won ? "the game was won" : "the game was lost");
  }
  if (from == BattleScreen && to == OutcomeScreen && player.goal == Goal::Draw && shell.battle_result == Draw)
    player.done = true;
}

void play_screen(FrameInput& input) {
  player.wait = 4;
  if (player.done) {
    input.keys.push_back(KEY_VALUE_ESC);
    input.escape = true;
    return;
  }
  switch (shell.current_screen) {
    case TitleScreen:
      if (player.games_started) give_up("back on the title before the game ended");
      player.games_started = true;
      input.keys.push_back(KEY_VALUE_ENTER);  // the first row: a Small map
      return;
    case MapScreen: {
      const MapSite* site = next_site();
      if (!site) give_up("no road leads on");
      if (player.goal == Goal::WonByKeys) {
        input.keys.push_back(shell.map_focus == site->index ? KEY_VALUE_ENTER : KEY_VALUE_TAB);
        return;
      }
      if (player.x != site->x || player.y != site->y) {
        player.x = site->x;
        player.y = site->y;
        player.wait = 2;
      } else {
        click(input);
      }
      return;
    }
    case HeroScreen:
    case OutcomeScreen:
      input.keys.push_back(KEY_VALUE_SPACE);
      return;
    case BattleScreen:
      if (!battle.player_turn) return;
      if (player.goal == Goal::Won) play_battle_well(input);
      else if (player.goal == Goal::WonByKeys) play_battle_by_keys(input);
      else input.keys.push_back(KEY_VALUE_SPACE);  // a pass
      return;
  }
}

bool autoplay_frame(FrameInput& input) {
  if (++player.frame > MAX_FRAMES) give_up("no ending in time");
  input = FrameInput{};
  input.ticks = player.frame % 50 == 0 ? 3 : 1;  // now and then a slow frame
  if (shell.current_screen != player.screen) {
    on_screen_change(player.screen, shell.current_screen);
    player.screen = shell.current_screen;
    player.frames_on_screen = 0;
  }
  ++player.frames_on_screen;
  if (player.button) {
    player.button = 0;  // the release of the last frame's press
    player.wait = 6;
  } else if (player.wait > 0) {
    --player.wait;
  } else if (player.frames_on_screen > SETTLE_FRAMES) {
    play_screen(input);
  }
  input.mouse_x = player.x;
  input.mouse_y = player.y;
  input.mouse_b |= player.button;
  return true;
}

bool read_goal(const char* text, Goal& goal) {
  const struct {
    const char* name;
    Goal goal;
  } goals[] = {{"won", Goal::Won}, {"won_keys", Goal::WonByKeys}, {"lost", Goal::Lost}, {"draw", Goal::Draw}};
  for (const auto& row : goals)
    if (std::strcmp(text, row.name) == 0) return goal = row.goal, true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool fast = argc == 5 && std::strcmp(argv[4], "fast") == 0;
  if ((argc != 4 && !fast) || !read_goal(argv[1], player.goal)) {
    fprintf(stderr, "usage: %s won|won_keys|lost|draw SEED FILE [fast]\n", argv[0]);
    return 2;
  }
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  player.file = argv[3];
  const RecordingHeader header{RECORDING_FORMAT, game_version(), seed, 0.0, fast};
  std::string why;
  if (!start_recording(player.file, header, current_screen_number, why)) {
    fprintf(stderr, "%s: %s\n", player.file.c_str(), why.c_str());
    return 2;
  }
  if (!change_to_executable_directory() || !start_up_headless(&seed)) return 2;
  settings.fast_pace = battle.fast_pace = fast;  // the battle's pace, as the header says
  retrace_count = 0;
  reset_frame_input();
  set_input_source(autoplay_frame);
  atexit(report_run_at_exit);
  run_main_loop();
}
END_OF_MAIN()

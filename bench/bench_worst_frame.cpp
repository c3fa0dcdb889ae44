// bench_worst_frame.cpp -- the costliest frame of a scripted run through every screen, from the
// first frames after start-up: title, a new Huge map, a site's hover and click, the hero screen in
// both modes, a battle passed to its end, the outcome, the map again and Quit back to the title.
// Run it in a process of its own (tools/bench.sh does), so that its new game is the first one.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/app.h"
#include "screens/screens.h"

namespace {

struct Script {
  GameScreen screen = TitleScreen;
  int frame_on_screen = 0;
  int titles_seen = 0, maps_seen = 0;
  int pointer_x = 700, pointer_y = 580;
  bool finished = false;
};
Script script;

constexpr int SETTLE_FRAMES = 30;  // past the 18 ticks a newly entered screen ignores presses for
constexpr int BATTLE_FRAME_LIMIT = 20000;
constexpr int KEY_DOWN_VALUE = KEY_DOWN << 8;
constexpr int KEY_ENTER_VALUE = KEY_ENTER << 8 | '\r';
constexpr int KEY_SPACE_VALUE = KEY_SPACE << 8 | ' ';
constexpr int KEY_A_VALUE = KEY_A << 8 | 'a';

// A site joined by a road to the party's, or -1.
int joined_site() {
  const int party = shell.current_site ? shell.current_site->index : 0;
  for (int j = 0; j < world_map.site_count; ++j)
    if (j != party && world_map.roads[party][j].road) return j;
  return -1;
}

void point_at(int x, int y) {
  script.pointer_x = x;
  script.pointer_y = y;
}

void click(FrameInput& input) {
  input.mouse_b = 1;
  input.presses = 1;
}

// The first visit to the title chooses the Huge map with the keys; the second ends the run.
void title_step(FrameInput& input, int n) {
  if (script.titles_seen > 1) {
    script.finished = n >= SETTLE_FRAMES;
    return;
  }
  if (n == SETTLE_FRAMES || n == SETTLE_FRAMES + 2) input.keys.push_back(KEY_DOWN_VALUE);
  if (n == SETTLE_FRAMES + 4) input.keys.push_back(KEY_ENTER_VALUE);
}

// The first map: hover a joined site, then click it. The second: click Quit.
void map_step(FrameInput& input, int n) {
  if (n == SETTLE_FRAMES) {
    const int site = script.maps_seen == 1 ? joined_site() : -1;
    if (site >= 0)
      point_at(world_map.sites[site].x, world_map.sites[site].y);
    else
      point_at((quit_button->left + quit_button->right) / 2, (quit_button->top + quit_button->bottom) / 2);
  }
  if (n == 2 * SETTLE_FRAMES) click(input);
}

// Choose, then Done for the equip view, then any key for the battle.
void hero_step(FrameInput& input, int n) {
  if (n == SETTLE_FRAMES) point_at((done_button->left + done_button->right) / 2, (done_button->top + done_button->bottom) / 2);
  if (n == 2 * SETTLE_FRAMES) click(input);
  if (n == 3 * SETTLE_FRAMES) input.keys.push_back(KEY_A_VALUE);
}

// The player passes whenever it is their turn; the battle ends in a draw or a loss.
void battle_step(FrameInput& input, int n) {
  if (n == 1) point_at(700, 300);
  if (battle.player_turn && n % 10 == 0) input.keys.push_back(KEY_SPACE_VALUE);
  if (n > BATTLE_FRAME_LIMIT) script.finished = true;
}

bool scripted_input(FrameInput& input) {
  if (shell.current_screen != script.screen || script.frame_on_screen == 0) {
    script.screen = shell.current_screen;
    script.frame_on_screen = 0;
    if (script.screen == TitleScreen) ++script.titles_seen;
    if (script.screen == MapScreen) ++script.maps_seen;
  }
  const int n = ++script.frame_on_screen;
  input = FrameInput{};
  input.ticks = 1;
  switch (script.screen) {
    case TitleScreen: title_step(input, n); break;
    case MapScreen: map_step(input, n); break;
    case HeroScreen: hero_step(input, n); break;
    case BattleScreen: battle_step(input, n); break;
    case OutcomeScreen:
      if (n == SETTLE_FRAMES) input.keys.push_back(KEY_A_VALUE);
      break;
  }
  input.mouse_x = script.pointer_x;
  input.mouse_y = script.pointer_y;
  return true;
}

const char* screen_name(GameScreen screen) {
  static const char* const names[] = {"title", "map", "battle", "hero", "outcome"};
  return screen >= 0 && screen <= OutcomeScreen ? names[screen] : "none";
}

void BM_WorstFrame(benchmark::State& state) {
  if (!back_buffer) back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!body_font && !load_game_resources()) {
    state.SkipWithError("the game data could not be loaded");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double worst_ms = 0.0;
  int frames = 0, over_budget = 0;
  std::string worst_at;
  for (auto _ : state) {
    script = Script{};
    set_input_source(scripted_input);
    while (!script.finished) {
      const GameScreen before = shell.current_screen;
      const int frame_on_screen = script.frame_on_screen + 1;
      const Clock::time_point start = Clock::now();
      run_frame();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      ++frames;
      if (ms > 3.0) ++over_budget;
      if (ms > worst_ms) {
        worst_ms = ms;
        worst_at = std::string(screen_name(before)) + " frame " + std::to_string(frame_on_screen) + " -> " +
                   screen_name(shell.current_screen);
      }
    }
    set_input_source(nullptr);
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["frames"] = frames;
  state.counters["over_3ms"] = over_budget;
  state.counters["maps"] = script.maps_seen;
  state.SetLabel(worst_at);
}

}  // namespace

BENCHMARK(BM_WorstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// bench_frames.cpp -- the work of one frame of each screen (draw, present into memory, input,
// clock) with the real game data, the retrace moving one tick a frame as in the game, beside one
// full-frame memory blit: the ratio of the two is the figure tools/bench.sh reports.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/app.h"
#include "map/random.h"
#include "screens/screens.h"

namespace {

// Loads the game once and starts a seeded game.
bool prepare_game() {
  static bool ready = false;
  static bool loaded = false;
  if (ready) return loaded;
  ready = true;
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!load_game_resources()) return false;
  seed_random(1);
  if (!start_new_game(20, 75.0f)) return false;
  loaded = true;
  return true;
}

void set_up_battle() {
  set_battle_enemy(battle, enemy_roster[0]);
  set_battle_hero(battle, shell.party[0]);
  start_battle(battle);
  battle.player_turn = true;
  battle.hero->dice[0].selected = 1;
  retrace_count = 1000;
  BattleInput settled;
  settled.ticks = TUMBLE_TICKS;  // the first roll has stopped tumbling
  update_battle(battle, settled);
}

void set_up_outcome() {
  set_up_battle();
  shell.target_site = &world_map.sites[1];
  shell.battle_result = Won;
  apply_battle_result(Won);  // a victory sentence and the recruit's panel
}

struct FrameCase {
  GameScreen screen;
  HeroScreenMode mode;
  bool hover_site;  // the mouse on site 1 of the map (else in a corner with nothing under it)
};

// Loads the game and puts it on the case's screen; false (the benchmark skipped) without data.
bool set_up_screen(benchmark::State& state, FrameCase frame) {
  if (!prepare_game()) {
    state.SkipWithError("the game data could not be loaded");
    return false;
  }
  if (frame.screen == BattleScreen) set_up_battle();
  if (frame.screen == OutcomeScreen) set_up_outcome();
  shell.current_screen = frame.screen;
  shell.hero_screen_mode = frame.mode;
  return true;
}

// One frame of the game loop as the player sees it idle on a screen: the retrace moves on.
void frame_work(benchmark::State& state, FrameCase frame) {
  if (!set_up_screen(state, frame)) return;
  mouse_b = 0;
  mouse_x = frame.hover_site ? world_map.sites[1].x : 790;
  mouse_y = frame.hover_site ? world_map.sites[1].y : 590;
  if (frame.screen == BattleScreen || frame.screen == OutcomeScreen) mouse_x = 700, mouse_y = 300;
  set_frame_pointer(mouse_x, mouse_y, mouse_b);
  for (TextButton* button : button_registry) button->update_hover(frame_input());
  for (auto _ : state) {
    ++retrace_count;
    run_frame();
    if (shell.current_screen != frame.screen) {
      state.SkipWithError("the screen changed during the benchmark");
      break;
    }
    benchmark::DoNotOptimize(back_buffer->line[0][0]);
  }
}

void BM_FrameTitle(benchmark::State& state) { frame_work(state, {TitleScreen, Choose, false}); }
void BM_FrameMap(benchmark::State& state) { frame_work(state, {MapScreen, Choose, false}); }
void BM_FrameMapHovered(benchmark::State& state) { frame_work(state, {MapScreen, Choose, true}); }
void BM_FrameHeroChoose(benchmark::State& state) { frame_work(state, {HeroScreen, Choose, false}); }
void BM_FrameHeroEquip(benchmark::State& state) { frame_work(state, {HeroScreen, Equip, false}); }
void BM_FrameBattle(benchmark::State& state) { frame_work(state, {BattleScreen, Choose, false}); }
void BM_FrameOutcome(benchmark::State& state) { frame_work(state, {OutcomeScreen, Choose, false}); }

// The same screens drawn whole into another bitmap, as in a frame where what they show changes
// (a click, a new hover, the battle's fading message): what a frame costs at most.
void battle_whole(BITMAP* buffer) { draw_battle(battle, buffer); }

void whole_frame(benchmark::State& state, FrameCase frame, void (*draw)(BITMAP*)) {
  if (!set_up_screen(state, frame)) return;
  shell.hovered_site = frame.hover_site ? &world_map.sites[1] : nullptr;
  BITMAP* scratch = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  for (auto _ : state) {
    draw(scratch);
    benchmark::DoNotOptimize(scratch->line[0][0]);
  }
  destroy_bitmap(scratch);
}

void BM_WholeTitle(benchmark::State& state) { whole_frame(state, {TitleScreen, Choose, false}, draw_title_screen); }
void BM_WholeMap(benchmark::State& state) { whole_frame(state, {MapScreen, Choose, false}, draw_map_screen); }
void BM_WholeMapHovered(benchmark::State& state) { whole_frame(state, {MapScreen, Choose, true}, draw_map_screen); }
void BM_WholeHeroChoose(benchmark::State& state) { whole_frame(state, {HeroScreen, Choose, false}, draw_hero_screen); }
void BM_WholeHeroEquip(benchmark::State& state) { whole_frame(state, {HeroScreen, Equip, false}, draw_hero_screen); }
void BM_WholeBattle(benchmark::State& state) { whole_frame(state, {BattleScreen, Choose, false}, battle_whole); }
void BM_WholeOutcome(benchmark::State& state) { whole_frame(state, {OutcomeScreen, Choose, false}, draw_outcome_screen); }

// The yardstick: one 800×600 memory-to-memory blit, what the least a redrawn frame can cost.
void BM_FullFrameBlit(benchmark::State& state) {
  BITMAP* source = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  BITMAP* target = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  clear_to_color(source, makecol(40, 60, 90));
  clear_bitmap(target);
  for (auto _ : state) {
    blit(source, target, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    benchmark::DoNotOptimize(target->line[0][0]);
  }
  destroy_bitmap(source);
  destroy_bitmap(target);
}

}  // namespace

BENCHMARK(BM_FullFrameBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMapHovered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHeroChoose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameHeroEquip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBattle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOutcome)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeMapHovered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeHeroChoose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeHeroEquip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeBattle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeOutcome)->Unit(benchmark::kMicrosecond);

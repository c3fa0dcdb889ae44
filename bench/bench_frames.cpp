// bench_frames.cpp -- how long drawing one whole frame of each screen takes with the real game
// data; the game has one 70 Hz retrace (about 14 ms) for drawing, input and the copy to the window.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "map/random.h"
#include "shell/shell.h"

namespace {

// Loads the game once and starts a seeded game with a battle ready to draw.
bool prepare_game() {
  static bool ready = false;
  if (ready) return true;
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!load_game_resources()) return false;
  seed_random(1);
  if (!start_new_game(20, 75.0f)) return false;
  set_battle_enemy(battle, enemy_roster[0]);
  set_battle_hero(battle, shell.party[0]);
  start_battle(battle);
  battle.player_turn = true;
  battle.hero->dice[0].selected = 1;
  update_battle(battle);
  shell.hovered_site = &world_map.sites[1];
  shell.target_site = &world_map.sites[1];
  shell.battle_result = Won;
  apply_battle_result(Won);  // a victory sentence and the recruit's panel
  ready = true;
  return true;
}

void draw_frames_of(benchmark::State& state, GameScreen screen_value) {
  if (!prepare_game()) {
    state.SkipWithError("the game data could not be loaded");
    return;
  }
  shell.current_screen = screen_value;
  for (auto _ : state) {
    draw_screen();
    benchmark::DoNotOptimize(back_buffer->line[0][0]);
  }
}

void BM_DrawTitleScreen(benchmark::State& state) { draw_frames_of(state, TitleScreen); }
void BM_DrawMapScreen(benchmark::State& state) { draw_frames_of(state, MapScreen); }
void BM_DrawHeroScreen(benchmark::State& state) { draw_frames_of(state, HeroScreen); }
void BM_DrawBattleScreen(benchmark::State& state) { draw_frames_of(state, BattleScreen); }
void BM_DrawOutcomeScreen(benchmark::State& state) { draw_frames_of(state, OutcomeScreen); }

}  // namespace

BENCHMARK(BM_DrawTitleScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMapScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawHeroScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBattleScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOutcomeScreen)->Unit(benchmark::kMillisecond);

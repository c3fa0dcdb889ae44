// render_screens.cpp -- draws every screen of a seeded game into BMP files, headless, with the real
// drawing code: a quick way to judge how the art, fonts and layout look together.
// Usage: pipwold_screens OUTPUT_DIR [SEED]
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "map/random.h"
#include "media/media.h"
#include "shell/shell.h"

namespace {

std::string output_dir;

void save(const char* name) {
  std::string path = output_dir + "/" + name + ".bmp";
  if (save_bitmap(path.c_str(), back_buffer, nullptr) != 0) fprintf(stderr, "can't write %s\n", path.c_str());
}

void frame_into(const char* name) {
  draw_screen();
  present_frame();
  save(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUTPUT_DIR [SEED]\n", argv[0]);
    return 2;
  }
  output_dir = argv[1];
  unsigned seed = argc > 2 ? static_cast<unsigned>(atoi(argv[2])) : 1;
  change_to_executable_directory();
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(COLOUR_DEPTH);
  _rgb_r_shift_32 = 16;
  _rgb_b_shift_32 = 0;
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  // The seed orders the title parade too, so every picture can be drawn again the same.
  if (!load_game_resources(&seed)) return 1;
  seed_random(seed);
  mouse_x = 700;
  mouse_y = 500;

  title.strip_offset = 120.0f;
  frame_into("title");

  if (!start_new_game(15, 100.0f)) return 1;
  const MapSite& neighbour = world_map.sites[1];
  mouse_x = neighbour.x;
  mouse_y = neighbour.y;
  handle_map_input();
  frame_into("map");

  set_battle_enemy(battle, enemy_roster[random_index(static_cast<int>(enemy_roster.size()))]);
  set_battle_hero(battle, shell.party[0]);
  shell.current_screen = HeroScreen;
  shell.hero_screen_mode = Choose;
  mouse_x = 650;
  mouse_y = 562;
  frame_into("hero");
  shell.hero_screen_mode = Equip;
  frame_into("equip");

  start_battle(battle);
  battle.player_turn = true;
  battle.hero->dice[1].selected = 1;
  shell.current_screen = BattleScreen;
  retrace_count = 1000;
  update_battle(battle);
  frame_into("battle");

  shell.target_site = &world_map.sites[1];
  shell.battle_result = Won;
  apply_battle_result(Won);
  shell.current_screen = OutcomeScreen;
  frame_into("outcome");
  return 0;
}
END_OF_MAIN()

// frame_hashes.cpp -- whole-frame hashes of every screen for fixed seeds, drawn headless with the
// game's real gamedata. They guard every drawn pixel: a change that keeps the pictures keeps the
// hashes; a change meant to alter a screen records new hashes in a commit of its own.
// Usage: pipwold_frame_hashes GOLDEN_FILE [--write]
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "map/random.h"
#include "media/media.h"
#include "replay/replay.h"
#include "screens/screens.h"

namespace {

// The name is the key that ties a frame to its line in the golden file, so each snap needs a name
// of its own: two equal names would share one entry in the map, and the size check in main would
// then fail.
struct Frame {
  std::string name;
  uint64_t hash;
};
std::vector<Frame> frames;
std::vector<std::string> unstable;  // frames that came out differently when drawn again

uint64_t hash_frame(BITMAP* bitmap) { return frame_hash(bitmap); }

// Draws the frame as the loop would show it, twice: a screen that caches any part of itself must
// draw the same picture again from its caches.
void snap(const std::string& name, int mouse_at_x, int mouse_at_y) {
  mouse_x = mouse_at_x;
  mouse_y = mouse_at_y;
  set_frame_pointer(mouse_x, mouse_y, mouse_b);
  draw_screen();
  present_frame();
  uint64_t first = hash_frame(back_buffer);
  draw_screen();
  present_frame();
  uint64_t second = hash_frame(back_buffer);
  // The first drawing is the one recorded; the second only decides whether the name also goes into
  // unstable.
  frames.push_back({name, first});
  // PIPWOLD_FRAME_DIR=folder also saves each frame as a picture, to see what a hash stands for.
  if (const char* dir = getenv("PIPWOLD_FRAME_DIR")) {
    // The frame is already in the list, so numbering starts at 1.bmp. The buffer holds the second
    // drawing by now, which matters when the two differ.
    std::string file = std::string(dir) + "/" + std::to_string(frames.size()) + ".bmp";
    save_bitmap(file.c_str(), back_buffer, nullptr);
  }
  if (second != first) unstable.push_back(name);
}

void hover_map_at(int x, int y) {
  mouse_x = x;
  mouse_y = y;
  set_frame_pointer(mouse_x, mouse_y, mouse_b);
  mouse_b = 0;
  handle_map_input(frame_input());
}

void set_clock(int ticks) {
  retrace_count = ticks;
  shell.clock = ticks - 1;
  advance_clock(1);
}

void title_frames() {
  shell.current_screen = TitleScreen;
  title.menu_index = 0;
  title.strip_first = 0;
  title.strip_offset = 120.0f;
  snap("title row 0", 700, 560);
  title.menu_index = 2;
  title.strip_first = 3;
  title.strip_offset = 37.5f;
  snap("title row 2", 20, 20);
  // A run waiting to go on: Continue one row above the map sizes, highlighted; the gentle start on.
  save_keeping.on = true;  // no path: the frame writes nothing
  shell.run_active = true;
  settings.gentle_start = true;
  title.menu_index = CONTINUE_ROW;
  snap("title offering Continue, gentle start on", 700, 560);
  save_keeping.on = false;
  shell.run_active = false;
  settings.gentle_start = false;
  title.menu_index = 0;
}

void map_frames() {
  seed_random(2024);
  if (!start_new_game(15, 100.0f)) exit(1);
  set_clock(500);
  hover_map_at(790, 590);
  snap("map without hover", 790, 590);
  const MapSite& neighbour = world_map.sites[1];
  hover_map_at(neighbour.x, neighbour.y);
  snap("map with hovered site", neighbour.x, neighbour.y);
  // Only the clock moves here; handle_map_input is not called again, so the hover from the call
  // above is still in force.
  set_clock(517);
  snap("map hovered, token moved on", neighbour.x, neighbour.y);
  hover_map_at(790, 590);
  snap("map hover gone again", 790, 590);
  // The party's site moved under the Quit button for a moment: the button lies over the token.
  MapSite& home = world_map.sites[0];
  // home is a reference into the map, so the position is copied before it is overwritten; the
  // hover on the party's own site below needs it put back.
  const int home_x = home.x, home_y = home.y;
  home.x = 205;
  home.y = 70;
  for (int ticks : {520, 540, 560}) {
    set_clock(ticks);
    snap("map token under the quit button at " + std::to_string(ticks), 790, 590);
  }
  home.x = home_x;
  home.y = home_y;
  set_clock(531);
  hover_map_at(world_map.sites[0].x, world_map.sites[0].y);
  snap("map on own site", world_map.sites[0].x, world_map.sites[0].y);
  seed_random(77);
  if (!start_new_game(20, 75.0f)) exit(1);
  hover_map_at(790, 590);
  snap("huge map", 790, 590);
}

void hero_frames() {
  // The remainder keeps the index inside a short roster (with three enemies, 3 % 3 picks entry 0),
  // but the roster must not be empty.
  set_battle_enemy(battle, enemy_roster[3 % enemy_roster.size()]);
  shell.party.push_back(hero_roster[5 % hero_roster.size()]);
  shell.party_index = 0;
  set_battle_hero(battle, shell.party[0]);
  shell.current_screen = HeroScreen;
  shell.hero_screen_mode = Choose;
  snap("hero choose", 650, 562);
  shell.hero_screen_mode = Equip;
  snap("hero equip", 400, 400);
}

void battle_update(int ticks) {
  retrace_count += ticks;
  BattleInput input;
  input.ticks = ticks;
  update_battle(battle, input);
}

void battle_frames() {
  seed_random(99);
  start_battle(battle);
  shell.current_screen = BattleScreen;
  battle.player_turn = true;
  battle.has_plan = false;
  retrace_count = 1000;
  BattleInput settled;
  settled.ticks = TUMBLE_TICKS;  // the first roll has stopped tumbling
  update_battle(battle, settled);
  snap("battle start", 700, 500);
  battle.hero->dice[1].selected = 1;
  battle_update(70);
  snap("battle one die picked, message fading", 700, 500);
  battle.hero->dice[3].selected = 1;
  battle.enemy->dice[2].captured = true;
  battle.hero->dice[0].captured = true;
  battle_update(80);
  snap("battle two dice picked, captures", 310, 430);
  battle.hero->dice[1].selected = 0;
  battle.hero->dice[3].selected = 0;
  end_player_turn(battle);
  battle_update(1);
  snap("battle opponent to move", 100, 100);
  for (int step = 0; step < 8 && !battle.aiming && battle.has_plan; ++step) battle_update(STEP_TICKS);
  battle_update(30);
  snap("battle opponent aiming", 100, 100);
}

void outcome_frames() {
  shell.current_screen = OutcomeScreen;
  seed_random(5);
  shell.target_site = &world_map.sites[1];
  shell.battle_result = Won;
  apply_battle_result(Won);
  snap("outcome won with recruit", 400, 300);
  for (int i = 0; i < world_map.site_count; ++i) world_map.sites[i].explored = 1;
  shell.target_site = &world_map.sites[2];
  apply_battle_result(Won);
  snap("outcome won the map", 400, 300);
  shell.battle_result = Lost;
  apply_battle_result(Lost);
  snap("outcome lost a hero", 400, 300);
  while (shell.party.size() > 1) shell.party.pop_back();
  // The index may have pointed at a hero just removed; battle_result is still Lost from the frame
  // before.
  shell.party_index = 0;
  apply_battle_result(Lost);
  snap("outcome lost the game", 400, 300);
  shell.battle_result = Draw;
  apply_battle_result(Draw);
  snap("outcome draw", 400, 300);
}

// What the game keys put over any screen: the rules page and a note in the corner.
void overlay_frames() {
  open_rules_page();
  snap("rules page", 400, 300);
  close_rules_page();
  show_note("Sound off (M)");
  snap("outcome with a note", 400, 300);
  hide_note();
}

// Each line is a hash, a tab and a name; lines without a tab are skipped. A file that cannot be
// opened gives an empty map, so every frame is then reported as recorded "nothing".
std::map<std::string, std::string> read_golden(const char* path) {
  std::map<std::string, std::string> golden;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab != std::string::npos) golden[line.substr(tab + 1)] = line.substr(0, tab);
  }
  return golden;
}

std::string hex(uint64_t value) { return hash_text(value); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s GOLDEN_FILE [--write]\n", argv[0]);
    return 2;
  }
  bool write = argc > 2 && strcmp(argv[2], "--write") == 0;
  // The golden file is opened after this call, so a relative path is resolved against the
  // directory it leaves current.
  change_to_executable_directory();
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(COLOUR_DEPTH);
  // SYSTEM_NONE sets up no display to take a pixel layout from, so red, green and blue are fixed
  // at bits 16, 8 and 0. This comes before any picture is loaded, as colours are packed with these
  // shifts and the hashes depend on them.
  _rgb_r_shift_32 = 16;
  _rgb_g_shift_32 = 8;
  _rgb_b_shift_32 = 0;
  back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!load_game_resources()) return 1;
  // Drops any parade made during loading and builds it anew from a known seed.
  title.parade.clear();
  seed_random(7);
  build_parade();

  // The order matters: these functions share shell, battle and world_map, and later ones start
  // from the state earlier ones leave.
  title_frames();
  map_frames();
  hero_frames();
  battle_frames();
  outcome_frames();
  overlay_frames();

  for (const std::string& name : unstable) printf("drawn again differently: %s\n", name.c_str());
  // Comes before the write, so a run with an unstable frame never replaces the golden file.
  if (!unstable.empty()) return 1;
  if (write) {
    std::ofstream out(argv[1]);
    for (const Frame& frame : frames) out << hex(frame.hash) << '\t' << frame.name << '\n';
    printf("wrote %zu frame hashes to %s\n", frames.size(), argv[1]);
    return 0;
  }
  std::map<std::string, std::string> golden = read_golden(argv[1]);
  int passed = 0, failed = 0;
  for (const Frame& frame : frames) {
    auto it = golden.find(frame.name);
    if (it != golden.end() && it->second == hex(frame.hash)) {
      ++passed;
    } else {
      ++failed;
      printf("changed: %s: %s, recorded %s\n", frame.name.c_str(), hex(frame.hash).c_str(),
             it == golden.end() ? "nothing" : it->second.c_str());
    }
  }
  // Catches recorded names that are no longer drawn, which the loop above cannot see. It counts as
  // one failure: 30 recorded and 29 drawn, all matching, prints 29 unchanged, 1 changed and
  // returns 1.
  if (golden.size() != frames.size()) {
    ++failed;
    printf("the golden file holds %zu frames, the run drew %zu\n", golden.size(), frames.size());
  }
  printf("%d frames unchanged, %d changed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
END_OF_MAIN()

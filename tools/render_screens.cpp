// render_screens.cpp -- draws every screen of a seeded game into BMP files, headless, with the real
// drawing code: a quick way to judge how the art, fonts and layout look together.
// Usage: pipwold_screens OUTPUT_DIR [SEED] [--longest]
// With --longest it also draws the screens again with the longest texts the data holds (names,
// biographies, place names and descriptions) and the die layouts that crowd the equip grid most,
// as longest_*.bmp, to find text that overlaps or runs off its box.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "map/random.h"
#include "map/world_map.h"
#include "media/media.h"
#include "screens/screens.h"

namespace {

std::string output_dir;

void save(const char* name) {
  std::string path = output_dir + "/" + name + ".bmp";
  if (save_bitmap(path.c_str(), back_buffer, nullptr) != 0) fprintf(stderr, "can't write %s\n", path.c_str());
}

// The battle's input step after ticks with no pointer, press or key.
void update_battle_for(int ticks) {
  BattleInput input;
  input.ticks = ticks;
  update_battle(battle, input);
}

void frame_into(const char* name) {
  draw_screen();
  present_frame();
  save(name);
}

template <typename Length>
Fighter* longest(const Roster& roster, Length length) {
  Fighter* best = roster.empty() ? nullptr : roster[0];
  for (Fighter* f : roster)
    if (length(*f) > length(*best)) best = f;
  return best;
}

// The first hero whose die in the slot is an X die, or the first hero.
Fighter* hero_with_x_die(int slot) {
  for (Fighter* f : hero_roster)
    if (f->dice[slot].sides == X_DIE_SIDES) return f;
  return hero_roster[0];
}

void longest_frames() {
  auto name_length = [](const Fighter& f) { return f.name.size(); };
  auto bio_length = [](const Fighter& f) { return f.bio.size(); };
  Fighter* long_name_hero = longest(hero_roster, name_length);
  Fighter* long_bio_hero = longest(hero_roster, bio_length);
  Fighter* long_name_enemy = longest(enemy_roster, name_length);
  Fighter* long_bio_enemy = longest(enemy_roster, bio_length);

  // The map with a hovered site that shows the longest place name, then the longest description.
  shell.current_screen = MapScreen;
  size_t name_at = 0, text_at = 0;
  for (size_t i = 0; i < location_catalogue.size(); ++i) {
    if (location_catalogue[i].name.size() > location_catalogue[name_at].name.size()) name_at = i;
    if (location_catalogue[i].description.size() > location_catalogue[text_at].description.size()) text_at = i;
  }
  MapSite& site = world_map.sites[1];
  mouse_x = site.x;
  mouse_y = site.y;
  set_frame_pointer(mouse_x, mouse_y, mouse_b);
  site.name = location_catalogue[name_at].name;
  site.description = location_catalogue[text_at].description;
  handle_map_input(frame_input());
  shell.current_screen = MapScreen;
  frame_into("longest_map");

  shell.current_screen = HeroScreen;
  shell.hero_screen_mode = Choose;
  battle.enemy = long_bio_enemy;
  battle.hero = long_bio_hero;
  frame_into("longest_hero_bios");
  battle.enemy = long_name_enemy;
  battle.hero = long_name_hero;
  frame_into("longest_hero_names");
  shell.hero_screen_mode = Equip;
  battle.hero = hero_with_x_die(0);
  frame_into("longest_equip_first_x");
  battle.hero = hero_with_x_die(4);
  frame_into("longest_equip_last_x");

  battle.hero = long_name_hero;
  battle.enemy = long_name_enemy;
  start_battle(battle);
  battle.player_turn = false;
  compose_battle_text(battle.prompt, "%s is making his move...", battle.enemy->name.c_str());
  flash_battle_message(battle, "Goblin attacks with SPEED ATTACK!\n");
  shell.current_screen = BattleScreen;
  frame_into("longest_battle");

  shell.current_screen = OutcomeScreen;
  shell.battle_result = Won;
  shell.recruit = long_name_hero;
  shell.outcome_message = battle.hero->name + " defeats the pathetic " + battle.enemy->name +
                          ", woot.  Impressed with your prowess, " + long_name_hero->name +
                          " offers to join your party!";
  frame_into("longest_outcome_won");
  shell.battle_result = Lost;
  shell.outcome_message = battle.hero->name + " is no match for " + battle.enemy->name +
                          ". You're all out of heros. You lost the damn game!";
  frame_into("longest_outcome_lost");
  shell.battle_result = Won;
  shell.recruit = nullptr;
  shell.outcome_message = battle.hero->name + " defeats the pathetic " + battle.enemy->name +
                          ", woot.   You've explored the entire map! Congratulations, you've won the game!\n";
  frame_into("longest_outcome_map_won");
}

// The opponent's move as the player reads it: its announcement naming the die it took, the
// player's prompt once the dice stop; then a click on an enemy die the pick cannot take, and why.
void told_move_frames() {
  battle.player_turn = false;
  plan_opponent_move(battle);
  for (int step = 0; step < 8 && !battle.player_turn; ++step) update_battle_for(STEP_TICKS);
  update_battle_for(TUMBLE_TICKS);
  frame_into("battle_told_move");
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    DieSpec& pick = battle.hero->dice[k];
    if (pick.captured) continue;
    for (const DieSpec& target : battle.enemy->dice) {
      if (target.captured || capture_allowed(1, pick.value, pick.shadow, target.value)) continue;
      pick.selected = 1;
      frame_into("battle_refused_capture");  // the pick rises, the dice take their places
      BattleInput click;
      click.mouse_x = target.screen_x + 40;
      click.mouse_y = target.screen_y + 40;
      click.mouse_b = 1;
      click.presses = 1;
      update_battle(battle, click);
      frame_into("battle_refused_capture");
      BattleInput keys;  // keyboard play: Tab shows the focus, the prompt names the keys
      keys.keys = {KEY_TAB << 8 | '\t'};
      update_battle(battle, keys);
      update_battle(battle, BattleInput{});
      frame_into("battle_keyboard_focus");
      return;
    }
  }
}

// The screens with what the game keys and the battle's feedback add: the note of each game key on
// every screen, the fast pace's mark, a refused capture's reason, a tumbling roll, the rules page.
void addition_frames() {
  const GameScreen screens[] = {TitleScreen, MapScreen, HeroScreen, BattleScreen, OutcomeScreen};
  const char* names[] = {"note_title", "note_map", "note_hero", "note_battle", "note_outcome"};
  for (int k = 0; k < 5; ++k) {
    shell.current_screen = screens[k];
    show_note(k % 2 ? "Sound off (M)" : "Normal pace (F)");
    frame_into(names[k]);
  }
  retrace_count += 1000;  // the notes are gone
  shell.current_screen = BattleScreen;
  start_battle(battle);
  battle.player_turn = true;
  battle.fast_pace = true;
  retrace_count += 4;  // the dice are tumbling
  update_battle_for(4);
  frame_into("battle_tumbling_fast_pace");
  retrace_count += 100;
  battle.fast_pace = false;
  told_move_frames();
  open_rules_page();
  frame_into("rules");
  close_rules_page();
}

// The run's last outcome screens with its figures, and the title offering Continue.
void run_end_frames() {
  shell.current_screen = OutcomeScreen;
  shell.figures = RunFigures{6, 1, 2, 6, 31, (23 * 60 + 17) * RUN_TICKS_PER_SECOND};
  for (int i = 0; i < world_map.site_count; ++i) world_map.sites[i].explored = 1;
  shell.target_site = &world_map.sites[2];
  shell.battle_result = Won;
  apply_battle_result(Won);
  frame_into("outcome_map_won");
  shell.map_explored = false;
  shell.party.resize(1);
  shell.party_index = 0;
  shell.battle_result = Lost;
  apply_battle_result(Lost);
  frame_into("outcome_game_lost");
  save_keeping.on = true;  // no path: nothing is written, the title only offers the run in memory
  shell.run_active = true;
  shell.current_screen = TitleScreen;
  title.menu_index = CONTINUE_ROW;
  frame_into("title_continue");
  save_keeping.on = false;
  shell.run_active = false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUTPUT_DIR [SEED] [--longest]\n", argv[0]);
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
  set_frame_pointer(mouse_x, mouse_y, mouse_b);

  title.strip_offset = 120.0f;
  frame_into("title");

  if (!start_new_game(15, 100.0f)) return 1;
  const MapSite& neighbour = world_map.sites[1];
  mouse_x = neighbour.x;
  mouse_y = neighbour.y;
  set_frame_pointer(mouse_x, mouse_y, mouse_b);
  handle_map_input(frame_input());
  frame_into("map");
  shell.map_focus = moved_map_focus(-1, FocusMove::Next);  // the keyboard's focus on the first joined site
  MapSite* const hovered = shell.hovered_site;
  shell.hovered_site = nullptr;
  frame_into("map_keyboard_focus");
  shell.map_focus = -1;
  shell.hovered_site = hovered;

  set_battle_enemy(battle, enemy_roster[random_index(static_cast<int>(enemy_roster.size()))]);
  set_battle_hero(battle, shell.party[0]);
  shell.current_screen = HeroScreen;
  shell.hero_screen_mode = Choose;
  mouse_x = 650;
  mouse_y = 562;
  set_frame_pointer(mouse_x, mouse_y, mouse_b);
  frame_into("hero");
  shell.hero_screen_mode = Equip;
  frame_into("equip");
  settings.hero_screen_keys = true;  // the hero screen's keys on, the focus on the first size choice
  shell.hero_focus = hero_focus_items().front();
  frame_into("equip_keyboard_focus");
  settings.hero_screen_keys = false;
  shell.hero_focus = -1;

  start_battle(battle);
  battle.player_turn = true;
  battle.hero->dice[1].selected = 1;
  shell.current_screen = BattleScreen;
  retrace_count = 1000;
  update_battle_for(TUMBLE_TICKS);  // the first roll has stopped tumbling
  frame_into("battle");

  shell.target_site = &world_map.sites[1];
  shell.battle_result = Won;
  apply_battle_result(Won);
  shell.current_screen = OutcomeScreen;
  frame_into("outcome");
  addition_frames();
  run_end_frames();
  if (argc > 3 && strcmp(argv[3], "--longest") == 0) longest_frames();
  return 0;
}
END_OF_MAIN()

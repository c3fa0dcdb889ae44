// main_loop.cpp -- the frame loop: wait for the retrace tick, read the frame's input, handle the
// game's own keys and the current screen's input, refresh the buttons, discard a key, end on
// Escape, advance the animation clock, then draw the current screen and show it.
#include <allegro.h>
#include <sched.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "media/sound.h"
#include "screens/screens.h"

namespace {

// The battle is drawn again only when something it shows has changed: a pick, a capture, the
// prompt, the fading message or the growing attack path.
StillPicture battle_picture;
void draw_battle_picture(BITMAP* buffer) { draw_battle(battle, buffer); }
void draw_battle_screen(BITMAP* buffer) {
  PictureKey key;
  add_battle_picture_key(key, battle);
  draw_still_picture(battle_picture, std::move(key), buffer, draw_battle_picture);
}

// Whether winning the battle now fought explores the last site the map has left.
bool battle_wins_the_map() {
  if (!shell.target_site || shell.target_site->explored) return false;
  for (int i = 0; i < world_map.site_count && i < MAX_SITES; ++i)
    if (!world_map.sites[i].explored && &world_map.sites[i] != shell.target_site) return false;
  return true;
}

void handle_battle_input() {
  battle.fast_pace = settings.fast_pace;
  battle.wins_the_map = battle_wins_the_map();
  const FrameInput& frame = frame_input();
  BattleInput input;
  input.mouse_x = frame.mouse_x;
  input.mouse_y = frame.mouse_y;
  input.mouse_b = frame.mouse_b;
  input.presses = fresh_click() ? 1 : 0;  // the press the frame loop counts, with its latch or without
  input.keys = frame.keys;
  input.ticks = frame.ticks;
  BattleResult result = update_battle(battle, input);
  if (result == InProgress) return;
  shell.battle_result = result;
  apply_battle_result(result);
  enter_screen(OutcomeScreen);
}

struct ScreenHandlers {
  void (*draw)(BITMAP* buffer);
  void (*input)();
  void (*enter)();  // the screen's entry work, or null
};

void enter_map_screen() { shell.hovered_site = nullptr; }  // a site of the last map must not show
void enter_hero_screen() { shell.hero_screen_mode = Choose; }

// Indexed by GameScreen.
constexpr ScreenHandlers screen_table[] = {
    {draw_title_screen, handle_title_input, enter_title_screen},
    {draw_map_screen, handle_map_input, enter_map_screen},
    {draw_battle_screen, handle_battle_input, nullptr},
    {draw_hero_screen, handle_hero_input, enter_hero_screen},
    {draw_outcome_screen, handle_outcome_input, nullptr},
};
constexpr int SCREEN_COUNT = sizeof screen_table / sizeof screen_table[0];

bool opponent_moving() {
  return shell.current_screen == BattleScreen && battle.ending == InProgress && !battle.player_turn;
}

const ScreenHandlers* current_handlers() {
  int index = shell.current_screen;
  return index >= 0 && index < SCREEN_COUNT ? &screen_table[index] : nullptr;
}

}  // namespace

void enter_screen(GameScreen screen_entered) {
  shell.current_screen = screen_entered;
  drop_frame_presses();
  if (const ScreenHandlers* handlers = current_handlers(); handlers && handlers->enter) handlers->enter();
}

void draw_screen() {
  begin_frame_changes();
  take_note_off(back_buffer);
  if (rules_page_open())
    draw_rules_page(back_buffer);
  else if (const ScreenHandlers* handlers = current_handlers())
    handlers->draw(back_buffer);
  put_note_on(back_buffer);
}

void present_frame() {
  put_cursor_on(back_buffer, shell.cursor_image, frame_input().mouse_x, frame_input().mouse_y);
  if (!screen) {  // no window: the headless tests run frames into memory, or a memory display
    show_frame_changes();
    return;
  }
  show_frame_changes();  // only what changed
  flush_x_requests();    // on its way to the X server now, not at the next frame's wait
  sched_yield();  // gives the rest of the time slice back; Allegro's rest(0) sleeps a microsecond
}

bool frame_may_bring_sound(const FrameInput& input, int previous_mouse_x, int previous_mouse_y,
                           bool opponent_moving) {
  const bool moved = input.mouse_x != previous_mouse_x || input.mouse_y != previous_mouse_y;
  return opponent_moving || moved || input.mouse_b || input.presses || !input.keys.empty() ||
         !input.game_keys.empty() || input.escape;
}

void handle_input() {
  if (const ScreenHandlers* handlers = current_handlers()) handlers->input();
}

void advance_clock() {
  if (shell.last_retrace != 0) {
    int elapsed = retrace_count - shell.last_retrace;
    shell.float_sin = static_cast<float>(sin(retrace_count * 0.05));
    shell.float_cos = static_cast<float>(cos(retrace_count * 0.05));
    advance_title_strip(elapsed);
  }
  shell.last_retrace = retrace_count;
}

namespace {

// Half the names the panels keep: the names a battle has just drawn are never pushed out by these.
constexpr size_t NAMES_PREPARED = PANEL_NAMES_KEPT / 2;

// The k-th fighter whose name is made ahead: the heroes, then the enemies.
const Fighter* fighter_to_prepare(size_t k) {
  if (k < hero_roster.size()) return hero_roster[k];
  k -= hero_roster.size();
  return k < enemy_roster.size() ? enemy_roster[k] : nullptr;
}

// What later screens' first frames would otherwise pay, done one piece a frame in the frames after
// the first that enter no screen: the title has little to draw, and before the first frame the
// pieces would hold back the game's start. The copy of the frame that still pictures keep, then
// the fighters' names.
void prepare_ahead(bool screen_entered) {
  static size_t frames = 0, pieces = 0;
  if (++frames < 2 || screen_entered || pieces > NAMES_PREPARED || !back_buffer) return;
  if (pieces == 0)
    prepare_still_pictures();
  else if (const Fighter* fighter = fighter_to_prepare(pieces - 1))
    prepare_panel_name(*fighter, bitmap_color_depth(back_buffer));
  ++pieces;
}

}  // namespace

// Input is read right after the retrace tick and drawn in the same frame, so what the player
// does shows in the next picture rather than one frame later.
void run_frame() {
  const GameScreen screen_before = shell.current_screen;
  if (screen) {
    wait_for_retrace();
    run_queued_x_events();
  }
  // Before the frame's input is taken: a recording then ends with the last frame it drew.
  if (int signo = pending_exit_signal()) exit(128 + signo);
  if (!take_frame_input()) exit(0);  // a replay that has run out ends like Quit
  const FrameInput& input = frame_input();
  handle_game_keys(input);
  // The rules page takes the frame's input itself: any key or click closes it.
  if (rules_page_open()) {
    if (!input.keys.empty() || keypressed() || fresh_click()) close_rules_page();
    hold_clocks_under_rules();
  } else {
    handle_input();
  }
  idle_sound(frame_may_bring_sound(input, shell.prev_mouse_x, shell.prev_mouse_y, opponent_moving()));
  for (TextButton* button : button_registry) button->update_hover();
  if (keypressed()) readkey();
  if (input.escape || input.close) exit(0);
  set_previous_frame_buttons(input.mouse_b);
  shell.prev_mouse_x = input.mouse_x;
  shell.prev_mouse_y = input.mouse_y;
  advance_clock();
  draw_screen();
  present_frame();
  prepare_ahead(shell.current_screen != screen_before);
}

void run_main_loop() {
  for (;;) run_frame();
}

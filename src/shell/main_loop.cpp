// main_loop.cpp -- the frame loop: draw the current screen, show it, handle its input, refresh
// the buttons, discard a key, end on Escape, and advance the animation clock.
#include <allegro.h>

#include <cmath>
#include <cstdlib>

#include "shell/shell.h"

namespace {

void draw_battle_screen(BITMAP* buffer) { draw_battle(battle, buffer); }

void handle_battle_input() {
  BattleResult result = update_battle(battle);
  if (result == InProgress) return;
  shell.battle_result = result;
  shell.current_screen = OutcomeScreen;
  apply_battle_result(result);
}

struct ScreenHandlers {
  void (*draw)(BITMAP* buffer);
  void (*input)();
};

// Indexed by GameScreen.
constexpr ScreenHandlers screen_table[] = {
    {draw_title_screen, handle_title_input},
    {draw_map_screen, handle_map_input},
    {draw_battle_screen, handle_battle_input},
    {draw_hero_screen, handle_hero_input},
    {draw_outcome_screen, handle_outcome_input},
};
constexpr int SCREEN_COUNT = sizeof screen_table / sizeof screen_table[0];

const ScreenHandlers* current_handlers() {
  int index = shell.current_screen;
  return index >= 0 && index < SCREEN_COUNT ? &screen_table[index] : nullptr;
}

volatile bool close_requested = false;
void request_close() { close_requested = true; }

}  // namespace

bool fresh_click() { return (mouse_b & 1) && !(shell.prev_mouse_b & 1); }

void draw_screen() {
  begin_frame_changes();
  if (const ScreenHandlers* handlers = current_handlers()) handlers->draw(back_buffer);
}

void present_frame() {
  put_cursor_on(back_buffer, shell.cursor_image, mouse_x, mouse_y);
  if (!screen) return;  // no display: the headless tests run frames into memory only
  vsync();
  show_frame_changes(screen);  // only what changed, right after the retrace
  rest(0);  // gives the rest of the time slice back (yield_timeslice's modern form)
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

void run_frame() {
  draw_screen();
  present_frame();
  handle_input();
  for (TextButton* button : button_registry) button->update_hover();
  if (keypressed()) readkey();
  // The window's close button ends the game like Escape.
  if (key[KEY_ESC] || close_requested) exit(0);
  shell.prev_mouse_b = mouse_b;
  advance_clock();
}

void run_main_loop() {
  set_close_button_callback(request_close);
  for (;;) run_frame();
}

// main_loop.cpp -- the frame loop: draw the current screen, show it, handle its input, refresh
// the buttons, discard a key, end on Escape, and advance the animation clock.
#include <allegro.h>
#include <sched.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "shell/shell.h"

namespace {

// Written by Allegro's input thread through the callbacks, read by the frame loop.
std::atomic<int> left_presses{0};
std::atomic<bool> escape_queued{false};
bool latches_installed = false;
bool frame_press = false;  // the latch saw a press before this frame's input step

void count_press(int flags) {
  if (flags & MOUSE_FLAG_LEFT_DOWN) left_presses.fetch_add(1);
}
END_OF_STATIC_FUNCTION(count_press)

// Sees every key that enters the queue, also one that is released before a frame looks at key[].
int note_escape(int key) {
  if ((key >> 8) == KEY_ESC) escape_queued = true;
  return key;
}
END_OF_STATIC_FUNCTION(note_escape)

void take_latched_press() { frame_press = latches_installed && left_presses.exchange(0) > 0; }

// The battle is drawn again only when something it shows has changed: a pick, a capture, the
// prompt, the fading message or the growing attack path.
StillPicture battle_picture;
void draw_battle_picture(BITMAP* buffer) { draw_battle(battle, buffer); }
void draw_battle_screen(BITMAP* buffer) {
  PictureKey key;
  add_battle_picture_key(key, battle);
  draw_still_picture(battle_picture, std::move(key), buffer, draw_battle_picture);
}

void handle_battle_input() {
  battle.latched_press = latches_installed ? frame_press : -1;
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

bool fresh_click() {
  if (latches_installed) return frame_press;
  return (mouse_b & 1) && !(shell.prev_mouse_b & 1);
}

void install_input_latches() {
  LOCK_VARIABLE(left_presses);
  LOCK_VARIABLE(escape_queued);
  LOCK_FUNCTION(count_press);
  LOCK_FUNCTION(note_escape);
  left_presses = 0;
  escape_queued = false;
  mouse_callback = count_press;
  keyboard_callback = note_escape;
  latches_installed = true;
}

void remove_input_latches() {
  mouse_callback = nullptr;
  keyboard_callback = nullptr;
  latches_installed = false;
  frame_press = false;
}

void draw_screen() {
  begin_frame_changes();
  if (const ScreenHandlers* handlers = current_handlers()) handlers->draw(back_buffer);
}

void present_frame() {
  put_cursor_on(back_buffer, shell.cursor_image, mouse_x, mouse_y);
  if (!screen) {  // no window: the headless tests run frames into memory, or a memory display
    show_frame_changes();
    return;
  }
  wait_for_retrace();
  show_frame_changes();  // only what changed, right after the retrace
  run_queued_x_events();
  sched_yield();  // gives the rest of the time slice back; Allegro's rest(0) sleeps a microsecond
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
  take_latched_press();
  handle_input();
  for (TextButton* button : button_registry) button->update_hover();
  if (keypressed()) readkey();
  // The window's close button ends the game like Escape; a tap of Escape shorter than a frame
  // only shows in the key queue.
  if (key[KEY_ESC] || escape_queued.exchange(false) || close_requested) exit(0);
  if (int signo = pending_exit_signal()) exit(128 + signo);
  shell.prev_mouse_b = mouse_b;
  advance_clock();
}

void run_main_loop() {
  set_close_button_callback(request_close);
  for (;;) run_frame();
}

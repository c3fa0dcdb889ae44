// game_keys.cpp -- the game's own keys (the window's scale, sound, pace, the rules page, the full-screen picture): which
// keys they are, and what each does. They work on every screen and never reach a screen's input.
#include <allegro.h>

#include "shell/display.h"
#include "shell/shell.h"

namespace {

struct GameKeyRow {
  int scancode;
  bool with_ctrl;
  GameKey game_key;
};

// Ctrl+Plus is Ctrl and the key that carries "=" and "+" on most layouts, or the keypad's plus.
constexpr GameKeyRow game_key_table[] = {
    {KEY_EQUALS, true, GameKey::ScaleUp},     {KEY_PLUS_PAD, true, GameKey::ScaleUp},
    {KEY_MINUS, true, GameKey::ScaleDown},    {KEY_MINUS_PAD, true, GameKey::ScaleDown},
    {KEY_M, false, GameKey::ToggleSound},     {KEY_F, false, GameKey::TogglePace},
    {KEY_F1, false, GameKey::Rules},         {KEY_F11, false, GameKey::FullScreenPicture},
};

struct GameKeyAction {
  GameKey game_key;
  void (*act)();
};

void scale_up() { change_window_scale(+1); }
void scale_down() { change_window_scale(-1); }

constexpr GameKeyAction game_key_actions[] = {
    {GameKey::ScaleUp, scale_up},
    {GameKey::ScaleDown, scale_down},
    {GameKey::ToggleSound, toggle_sound},
    {GameKey::TogglePace, toggle_fast_pace},
    {GameKey::Rules, toggle_rules_page},
    {GameKey::FullScreenPicture, toggle_fullscreen_picture},
};

}  // namespace

bool game_key_of(int key, int shifts, GameKey& game_key) {
  const int scancode = key >> 8;
  const bool ctrl = (shifts & KB_CTRL_FLAG) != 0;
  for (const GameKeyRow& row : game_key_table) {
    if (row.scancode != scancode || row.with_ctrl != ctrl) continue;
    game_key = row.game_key;
    return true;
  }
  return false;
}

void handle_game_keys(const FrameInput& input) {
  for (GameKey pressed : input.game_keys)
    for (const GameKeyAction& action : game_key_actions)
      if (action.game_key == pressed) action.act();
}

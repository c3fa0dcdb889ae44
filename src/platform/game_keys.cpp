// game_keys.cpp -- the game's own keys (the window's scale, sound, pace, the rules page, the
// full-screen picture, the hero screen's keys): which keys they are. They work on every screen and
// never reach a screen's input; what each does is the screens' business (game_key_actions.cpp).
#include <allegro.h>

#include "platform/platform.h"

namespace {

struct GameKeyRow {
  int scancode;
  bool with_ctrl;  // needs Ctrl; the others act whatever modifiers are held
  GameKey game_key;
};

// Ctrl+Plus is Ctrl and the key that carries "=" and "+" on most layouts, or the keypad's plus.
// M, F and F1 are the same key with Shift, Ctrl, Alt or any of them held: a modified game key does
// what the key does, so it never counts as the "any key" that leads on from a screen.
constexpr GameKeyRow game_key_table[] = {
    {KEY_EQUALS, true, GameKey::ScaleUp},     {KEY_PLUS_PAD, true, GameKey::ScaleUp},
    {KEY_MINUS, true, GameKey::ScaleDown},    {KEY_MINUS_PAD, true, GameKey::ScaleDown},
    {KEY_M, false, GameKey::ToggleSound},     {KEY_F, false, GameKey::TogglePace},
    {KEY_F1, false, GameKey::Rules},         {KEY_F11, false, GameKey::FullScreenPicture},
    {KEY_K, false, GameKey::ToggleHeroScreenKeys},
};

}  // namespace

bool game_key_of(int key, int shifts, GameKey& game_key) {
  const int scancode = key >> 8;
  const bool ctrl = (shifts & KB_CTRL_FLAG) != 0;
  for (const GameKeyRow& row : game_key_table) {
    if (row.scancode != scancode || (row.with_ctrl && !ctrl)) continue;
    game_key = row.game_key;
    return true;
  }
  return false;
}

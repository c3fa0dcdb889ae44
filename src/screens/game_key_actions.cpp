// game_key_actions.cpp -- what the game's own keys do on every screen: the window's scale (the
// choice remembered in the settings), sound, pace, the rules page and the full-screen picture.
#include "screens/screens.h"

namespace {

// The platform reports a new scale; remembering it is the game's choice.
void step_window_scale(int step) {
  if (!change_window_scale(step)) return;
  settings.scale = window_scale();
  remember_setting(SettingKey::Scale);
}

// Full screen's sharp or filled picture, remembered likewise.
void switch_fullscreen_picture() {
  if (!change_fullscreen_picture()) return;
  settings.fullscreen_sharp = fullscreen_picture_sharp();
  remember_setting(SettingKey::FullScreenPicture);
}

void scale_up() { step_window_scale(+1); }
void scale_down() { step_window_scale(-1); }

struct GameKeyAction {
  GameKey game_key;
  void (*act)();
};

constexpr GameKeyAction game_key_actions[] = {
    {GameKey::ScaleUp, scale_up},
    {GameKey::ScaleDown, scale_down},
    {GameKey::ToggleSound, toggle_sound},
    {GameKey::TogglePace, toggle_fast_pace},
    {GameKey::Rules, toggle_rules_page},
    {GameKey::FullScreenPicture, switch_fullscreen_picture},
    {GameKey::ToggleHeroScreenKeys, toggle_hero_screen_keys},
};

}  // namespace

void handle_game_keys(const FrameInput& input) {
  for (GameKey pressed : input.game_keys)
    for (const GameKeyAction& action : game_key_actions)
      if (action.game_key == pressed) action.act();
}

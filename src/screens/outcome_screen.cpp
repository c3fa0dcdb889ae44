// outcome_screen.cpp -- the screen after a battle: its heading, the sentence that tells what
// happened, the panel of the character who joined or won, and the key that leads on.
#include <allegro.h>

#include <string>

#include "media/media.h"
#include "media/sound.h"
#include "screens/screens.h"

namespace {

// The hint sits in the bottom right corner, right of the panel's dice and inside the frame.
constexpr const char* go_on_hint = "Press a key to go on";
constexpr int hint_height = 22;
constexpr int hint_x = 670;
constexpr int hint_y = 552;

// The run's figures, on the last outcome screen of a run, between the heading and the sentence.
constexpr int figures_height = 22;
constexpr int figures_top = 110;
constexpr int figures_line_gap = 28;

// The battle that won the map, or the one that lost the last hero.
bool shows_figures() {
  return (shell.battle_result == Won && shell.map_explored) || (shell.battle_result == Lost && shell.party.empty());
}

void draw_run_figures(BITMAP* buffer) {
  if (!shows_figures()) return;
  ttf_set_height(body_font, figures_height);
  int y = figures_top;
  for (const std::string& line : run_figure_lines(shell.figures)) {
    ttf_draw_centred(buffer, body_font, line.c_str(), SCREEN_CENTRE_X, y, gold_text.packed());
    y += figures_line_gap;
  }
}

const char* heading_for(BattleResult result) {
  switch (result) {
    case Won: return "Victory!";
    case Lost: return "Defeat!";
    case Draw: return "It's a Draw!";
    default: return "";
  }
}

const Fighter* panel_fighter() {
  if (shell.battle_result == Won) return shell.recruit;
  if (shell.battle_result == Lost) return battle.enemy;
  return nullptr;
}

void draw_outcome_picture(BITMAP* buffer) {
  if (backdrop) blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  const char* heading = heading_for(shell.battle_result);
  draw_screen_heading(buffer, heading);
  draw_run_figures(buffer);
  ttf_set_height(body_font, 30);
  draw_text_box(buffer, body_font, shell.outcome_message.c_str(), 200, 200, 600, SCREEN_HEIGHT,
                white_text.packed());
  if (const Fighter* fighter = panel_fighter()) draw_fighter_panel(buffer, 300, 360, *fighter, true, false);
  ttf_set_height(body_font, hint_height);
  ttf_draw_centred(buffer, body_font, go_on_hint, hint_x, hint_y, dim_gold_text.packed());
}

// Nothing on the outcome screen moves: it changes with the result, the sentence and the panel.
PictureKey outcome_picture_key() {
  PictureKey key;
  key.add(backdrop).add(static_cast<int>(shell.battle_result)).add(shell.outcome_message);
  add_panel_key(key, panel_fighter());
  key.add(shows_figures());
  if (shows_figures())
    for (const std::string& line : run_figure_lines(shell.figures)) key.add(line);
  return key;
}

StillPicture outcome_picture;

}  // namespace

void draw_outcome_screen(BITMAP* buffer) {
  draw_still_picture(outcome_picture, outcome_picture_key(), buffer, draw_outcome_picture);
}

void handle_outcome_input(const FrameInput& input) {
  // A key or a fresh click leads on; a button held since the battle does not.
  if (input.keys.empty() && !fresh_click()) return;
  bool game_goes_on = !shell.party.empty() && !shell.map_explored;
  play_sound(SoundId::LeaveOutcome);
  enter_screen(game_goes_on ? MapScreen : TitleScreen);
}

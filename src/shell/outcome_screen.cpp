// outcome_screen.cpp -- the screen after a battle: its heading, the sentence that tells what
// happened, the panel of the character who joined or won, and the key that leads on.
#include <allegro.h>

#include "media/media.h"
#include "shell/shell.h"

namespace {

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

}  // namespace

void draw_outcome_screen(BITMAP* buffer) {
  if (backdrop) blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  const char* heading = heading_for(shell.battle_result);
  draw_screen_heading(buffer, heading);
  ttf_set_height(body_font, 30);
  draw_text_box(buffer, body_font, shell.outcome_message.c_str(), 200, 200, 600, 600,
                white_text.packed());
  if (const Fighter* fighter = panel_fighter()) draw_fighter_panel(buffer, 300, 360, *fighter, true, false);
}

void handle_outcome_input() {
  if (!keypressed()) return;  // the frame loop discards the key
  bool game_goes_on = !shell.party.empty() && !shell.map_explored;
  shell.current_screen = game_goes_on ? MapScreen : TitleScreen;
}

// hero_screen.cpp -- before every battle: choose the party member who fights, then set the sizes
// of that hero's adjustable dice on the equip grid.
#include <allegro.h>

#include "media/media.h"
#include "shell/shell.h"

namespace {

// The equip grid: right of x 300 and below y 350, rows 50 high, columns 60 wide from x 310.
constexpr int grid_left = 300;
constexpr int grid_top = 350;
constexpr int grid_row_height = 50;
constexpr int grid_column_origin = 310;
constexpr int grid_column_width = 60;
constexpr int x_die_choices = 6;
constexpr int alt_die_choices = 2;

void begin_battle() {
  shell.current_screen = BattleScreen;
  start_battle(battle);
}

// Steps through the party, wrapping at both ends, and sends the new member into battle.
void step_party(int step) {
  int count = static_cast<int>(shell.party.size());
  if (count == 0) return;
  int index = shell.party_index + step;
  if (index >= count) index = 0;
  if (index < 0) index = count - 1;
  shell.party_index = index;
  battle.hero = shell.party[index];
}

void set_die_size(DieSpec& die, int column) {
  if (die.sides == X_DIE_SIDES) {
    if (column < x_die_choices) die.size = x_die_sizes[column];
  } else if (die.alt_sides != 0) {
    if (column < alt_die_choices) die.size = column == 0 ? die.sides : die.alt_sides;
  }
}

void equip_click() {
  if (!battle.hero || mouse_x <= grid_left || mouse_y <= grid_top) return;
  int row = (mouse_y - grid_top) / grid_row_height;
  if (row >= DICE_PER_FIGHTER) return;  // below the screen's last row
  int column = (mouse_x - grid_column_origin) / grid_column_width;  // truncates toward zero
  set_die_size(battle.hero->dice[row], column);
}

}  // namespace

void draw_hero_screen(BITMAP* buffer) {
  bool choosing = shell.hero_screen_mode == Choose;
  if (backdrop) blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  const char* heading = choosing ? "Choose A  Hero" : "Equip Hero";
  draw_screen_heading(buffer, heading);
  int gold = gold_text.packed();
  int white = white_text.packed();

  if (battle.enemy) draw_fighter_panel(buffer, 30, 120, *battle.enemy, true, false);
  ttf_set_height(heading_font, 30);
  ttf_draw_centred(buffer, heading_font, "Opponent", 500, 120, gold);
  if (battle.enemy) {
    ttf_set_height(body_font, 30);
    draw_text_box(buffer, body_font, battle.enemy->bio.c_str(), 350, 150, 650, 600, white);
  }
  rectfill(buffer, 250, 340, 750, 345, gold);

  if (battle.hero) draw_fighter_panel(buffer, 30, 370, *battle.hero, true, !choosing);
  ttf_set_height(heading_font, 30);
  ttf_draw_centred(buffer, heading_font, "Hero", 500, 350, gold);
  if (choosing) {
    ttf_set_height(body_font, 30);
    if (battle.hero)
      draw_text_box(buffer, body_font, battle.hero->bio.c_str(), 350, 380, 650, 600, white);
    next_button->draw(buffer, body_font);
    prev_button->draw(buffer, body_font);
  }
  ttf_set_height(body_font, 25);
  done_button->draw(buffer, body_font);
}

void handle_hero_input() {
  bool started_by_key = keypressed();
  if (started_by_key) begin_battle();  // the key itself is discarded by the frame loop
  if (!fresh_click()) return;
  // Once the battle has begun, another hero would enter it with last battle's dice unreset.
  if (shell.hero_screen_mode == Choose && !started_by_key) {
    if (next_button->hovered) {
      step_party(+1);
      return;
    }
    if (prev_button->hovered) {
      step_party(-1);
      return;
    }
  }
  if (done_button->hovered) {
    if (shell.hero_screen_mode == Choose)
      shell.hero_screen_mode = Equip;
    else
      begin_battle();
  }
  // The Done button lies inside the grid, so its click also lands on die slot 4.
  if (shell.hero_screen_mode == Equip) equip_click();
}

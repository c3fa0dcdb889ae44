// map_screen.cpp -- the world map: the party's circling token, the name and description of the
// site under the mouse, and the start of an encounter on a site joined by a road.
#include <allegro.h>

#include "map/random.h"
#include "media/media.h"
#include "shell/shell.h"

namespace {

constexpr int hover_half = 32;  // half the side of a site's 64×64 icon
constexpr int token_size = 50;

bool valid_slot(int slot) { return slot >= 0 && slot < MAX_SITES; }

bool road_between(int a, int b) {
  return valid_slot(a) && valid_slot(b) && world_map.roads[a][b].road != 0;
}

int party_slot() { return shell.current_site ? shell.current_site->index : -1; }

bool mouse_over(const MapSite& site) {
  return site.x - hover_half < mouse_x && mouse_x < site.x + hover_half &&
         site.y - hover_half < mouse_y && mouse_y < site.y + hover_half;
}

void draw_site_text(BITMAP* buffer, const MapSite& site) {
  const char* name = site.name.c_str();
  int dark = makecol(60, 40, 2);
  int white = white_text.packed();
  ttf_set_height(body_font, 30);
  for (int dx = 0; dx < 5; ++dx) {
    for (int dy = 0; dy < 5; ++dy) ttf_draw_mono_centred(buffer, body_font, name, 400 + dx, 480 + dy, dark);
    ttf_draw_centred(buffer, body_font, name, 402, 482, white);
  }
  ttf_set_height(body_font, 20);
  draw_text_box(buffer, body_font, site.description.c_str(), 200, 530, 600, 600, white);
}

void draw_token(BITMAP* buffer) {
  if (!shell.current_site || !marker) return;
  int tx = static_cast<int>((shell.current_site->x - 32) + (1 - shell.float_sin) * 10);
  int ty = static_cast<int>((shell.current_site->y - 32) + shell.float_cos * 10);
  masked_blit(marker, buffer, 0, 0, tx, ty, token_size, token_size);
}

// N makes a new map in place. A party slot the new map does not use moves to slot 0.
void regenerate_map() {
  world_map.generate(15, 75.0f);
  int slot = shell.current_site ? static_cast<int>(shell.current_site - world_map.sites) : -1;
  if (slot < 0 || slot >= world_map.site_count) shell.current_site = &world_map.sites[0];
}

void find_hovered_site() {
  shell.hovered_site = nullptr;
  shell.cursor_image = cursor_arrow;
  for (int j = 0; j < world_map.site_count && j < MAX_SITES; ++j) {
    MapSite& site = world_map.sites[j];
    if (!mouse_over(site)) continue;
    shell.hovered_site = &site;
    if (!road_between(party_slot(), j)) shell.cursor_image = cursor_blocked;
  }
}

void start_encounter() {
  if (enemy_roster.empty() || shell.party.empty()) return;
  if (shell.party_index < 0 || shell.party_index >= static_cast<int>(shell.party.size()))
    shell.party_index = 0;
  set_battle_enemy(battle, enemy_roster[random_index(static_cast<int>(enemy_roster.size()))]);
  set_battle_hero(battle, shell.party[shell.party_index]);
  shell.target_site = shell.hovered_site;
  shell.current_screen = HeroScreen;
  shell.hero_screen_mode = Choose;
}

}  // namespace

void draw_map_screen(BITMAP* buffer) {
  if (world_map.bitmap && world_map.bitmap->w > 0)
    blit(world_map.bitmap, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  else
    clear_to_color(buffer, makecol(0, 0, 0));  // not the screen before it
  if (shell.hovered_site) draw_site_text(buffer, *shell.hovered_site);
  draw_token(buffer);
  ttf_set_height(body_font, 30);
  quit_button->draw(buffer, body_font);
}

void handle_map_input() {
  if (keypressed() && (readkey() >> 8) == KEY_N) regenerate_map();
  find_hovered_site();
  // A held button counts in every frame; a press released before this frame counts once.
  if (!(mouse_b & 1) && !fresh_click()) return;
  if (quit_button->hovered) shell.current_screen = TitleScreen;
  if (shell.hovered_site && road_between(party_slot(), shell.hovered_site->index)) start_encounter();
}

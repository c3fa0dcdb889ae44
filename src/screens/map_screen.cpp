// map_screen.cpp -- the world map: the party's circling token, the name and description of the
// site under the mouse or the keyboard's focus, and the start of an encounter on a site joined by
// a road.
#include <allegro.h>

#include <algorithm>
#include <string>

#include "map/random.h"
#include "media/media.h"
#include "media/sound.h"
#include "screens/screens.h"

namespace {

constexpr int hover_half = 32;  // half the side of a site's 64×64 icon
constexpr int token_size = 50;

bool valid_slot(int slot) { return slot >= 0 && slot < MAX_SITES; }

bool road_between(int a, int b) {
  return valid_slot(a) && valid_slot(b) && world_map.roads[a][b].road != 0;
}

int party_slot() { return shell.current_site ? shell.current_site->index : -1; }

// The sites joined to the party's by a road, in the order of their slots: Tab's order.
std::vector<int> joined_slots() {
  std::vector<int> slots;
  for (int j = 0; j < world_map.site_count && j < MAX_SITES; ++j)
    if (road_between(party_slot(), j)) slots.push_back(j);
  return slots;
}

// The slot the keyboard's focus stands on, or -1 (none yet, or no longer joined to the party's).
int focused_slot() { return road_between(party_slot(), shell.map_focus) ? shell.map_focus : -1; }

// The site whose name and description show: the one under the mouse, else the focused one.
const MapSite* shown_site() {
  if (shell.hovered_site) return shell.hovered_site;
  const int slot = focused_slot();
  return slot >= 0 ? &world_map.sites[slot] : nullptr;
}

bool pointer_over(const MapSite& site, const FrameInput& input) {
  return site.x - hover_half < input.mouse_x && input.mouse_x < site.x + hover_half &&
         site.y - hover_half < input.mouse_y && input.mouse_y < site.y + hover_half;
}

void draw_site_text(BITMAP* buffer, const MapSite& site) {
  const char* name = site.name.c_str();
  int dark = makecol(60, 40, 2);
  int white = white_text.packed();
  ttf_set_height(body_font, SITE_NAME_HEIGHT);
  const int x = SITE_NAME_CENTRE_X;
  for (int dx = 0; dx < 5; ++dx) {
    for (int dy = 0; dy < 5; ++dy) ttf_draw_mono_centred(buffer, body_font, name, x + dx, 480 + dy, dark);
    ttf_draw_centred(buffer, body_font, name, x + 2, 482, white);
  }
  const TextBoxPlace& box = SITE_TEXT_BOX;
  ttf_set_height(body_font, box.height);
  draw_text_box(buffer, body_font, site.description.c_str(), box.left, box.top, box.right, box.bottom, white);
}

// The party's progress, in the dark strip's bottom-left corner: left of where a hovered site's
// description runs, below the parchment and its compass.
constexpr int PROGRESS_X = 16;
constexpr int PROGRESS_Y = 566;
constexpr int PROGRESS_HEIGHT = 22;

int explored_sites() {
  int explored = 0;
  for (int j = 0; j < world_map.site_count && j < MAX_SITES; ++j) explored += world_map.sites[j].explored ? 1 : 0;
  return explored;
}

std::string progress_text() {
  return "Explored " + std::to_string(explored_sites()) + " of " + std::to_string(world_map.site_count);
}

void draw_progress(BITMAP* buffer) {
  if (world_map.site_count > 0)
    draw_text_at(buffer, body_font, PROGRESS_HEIGHT, progress_text().c_str(), PROGRESS_X, PROGRESS_Y,
                 dim_gold_text.packed());
}

struct TokenPlace {
  bool shown;
  int x, y;
  bool operator==(const TokenPlace& o) const { return shown == o.shown && x == o.x && y == o.y; }
};

TokenPlace token_place() {
  if (!shell.current_site || !marker) return {false, 0, 0};
  int tx = static_cast<int>((shell.current_site->x - 32) + (1 - shell.float_sin) * 10);
  int ty = static_cast<int>((shell.current_site->y - 32) + shell.float_cos * 10);
  return {true, tx, ty};
}

// The rectangle the token's picture is drawn in: all it can change.
FrameRect token_rect(const TokenPlace& token) {
  if (!token.shown) return {0, 0, 0, 0};
  return {token.x, token.y, token_size, token_size};
}

void draw_token(BITMAP* buffer, const TokenPlace& token) {
  const FrameRect r = token_rect(token);
  if (token.shown) masked_blit(marker, buffer, 0, 0, r.x, r.y, r.w, r.h);
}

void draw_quit_button(BITMAP* buffer) {
  ttf_set_height(body_font, 30);
  quit_button->draw(buffer, body_font);
}

// ---- The kept picture ------------------------------------------------------------------------
// The map, the hovered site's text and the Quit button change only when the player points at
// another site, at the button, or makes a new map; the token circles every frame. So the screen
// keeps the picture under the token and, while nothing else changes, only moves the token.

// What the picture under the token depends on.
struct MapLayerKey {
  unsigned picture_serial = 0;
  const BITMAP* picture = nullptr;
  const MapSite* hovered = nullptr;
  int focus = -1;
  std::string name, description, progress;
  bool operator==(const MapLayerKey& o) const {
    return picture_serial == o.picture_serial && picture == o.picture && hovered == o.hovered && focus == o.focus &&
           name == o.name && description == o.description && progress == o.progress;
  }
};

struct MapLayer {
  BITMAP* under_token = nullptr;  // the map and the hovered site's text
  MapLayerKey key;
  bool built = false;
  // What the last frame drawn into back_buffer showed.
  unsigned long drawn_frame = 0;
  TokenPlace token{false, 0, 0};
  bool quit_hovered = false;
};

MapLayer layer;

MapLayerKey current_layer_key() {
  MapLayerKey key;
  key.picture_serial = world_map.picture_serial;
  key.picture = world_map.bitmap;
  key.hovered = shown_site();
  key.focus = focused_slot();
  key.progress = progress_text();
  if (key.hovered) {
    key.name = key.hovered->name;
    key.description = key.hovered->description;
  }
  return key;
}

// Draws everything the token goes over.
void build_map_layer(BITMAP* buffer) {
  if (world_map.bitmap && world_map.bitmap->w > 0)
    blit(world_map.bitmap, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  else
    clear_to_color(buffer, makecol(0, 0, 0));  // not the screen before it
  if (const int slot = focused_slot(); slot >= 0) {
    const MapSite& site = world_map.sites[slot];
    draw_focus_frame(buffer, site.x - hover_half, site.y - hover_half, site.x + hover_half - 1, site.y + hover_half - 1);
  }
  if (const MapSite* site = shown_site()) draw_site_text(buffer, *site);
  draw_progress(buffer);
  draw_rules_hint(buffer);
}

struct Area {
  int x0, y0, x1, y1;  // x0..x1-1, y0..y1-1
  bool meets(const Area& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  Area with(const Area& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

Area area_of(const FrameRect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

Area token_area(const TokenPlace& token) { return area_of(token_rect(token)); }

// Every pixel the Quit button's label draws, measured by drawing it: once for each of its two
// colours (the font and the label never change while the game runs).
Area quit_area() {
  static FrameRect measured[2];
  static bool known[2] = {false, false};
  const int state = quit_button->hovered ? 1 : 0;
  if (!known[state]) {
    measured[state] = measured_drawing_area(draw_quit_button);
    known[state] = true;
  }
  return area_of(measured[state]);
}

void restore_from_layer(BITMAP* buffer, const Area& a) {
  blit(layer.under_token, buffer, a.x0, a.y0, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
  frame_changed(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
}

// The token moves over the kept picture: its old and new places are drawn again, and the Quit
// button with them when the token comes near it (the button lies over the token).
void move_token(BITMAP* buffer, const TokenPlace& token) {
  frame_changes_only();
  if (token == layer.token) return;
  Area moved = token_area(layer.token).with(token_area(token));
  const bool near_quit = moved.meets(quit_area());
  if (near_quit) moved = moved.with(quit_area());
  restore_from_layer(buffer, moved);
  draw_token(buffer, token);
  if (near_quit) draw_quit_button(buffer);
}

// N makes a new map in place. A party slot the new map does not use moves to slot 0.
void regenerate_map() {
  world_map.generate(15, 75.0f);
  play_sound(SoundId::NewMap);
  int slot = shell.current_site ? static_cast<int>(shell.current_site - world_map.sites) : -1;
  if (slot < 0 || slot >= world_map.site_count) shell.current_site = &world_map.sites[0];
  keep_run_now();
}

void find_hovered_site(const FrameInput& input) {
  shell.hovered_site = nullptr;
  shell.cursor_image = cursor_arrow;
  for (int j = 0; j < world_map.site_count && j < MAX_SITES; ++j) {
    MapSite& site = world_map.sites[j];
    if (!pointer_over(site, input)) continue;
    shell.hovered_site = &site;
    if (!road_between(party_slot(), j)) shell.cursor_image = cursor_blocked;
  }
}

void start_encounter() {
  if (enemy_roster.empty() || shell.party.empty()) return;
  if (shell.party_index < 0 || shell.party_index >= static_cast<int>(shell.party.size()))
    shell.party_index = 0;
  set_battle_enemy(battle, draw_encounter_enemy());
  set_battle_hero(battle, shell.party[shell.party_index]);
  shell.target_site = shell.hovered_site;
  play_sound(SoundId::Encounter);
  enter_screen(HeroScreen);
}

// The arrows and Tab move the focus over the joined sites; Enter goes to the focused one, as a
// click on it would.
void handle_map_key(int key) {
  FocusMove move;
  if (focus_move_of_key(key, move)) {
    shell.map_focus = moved_map_focus(focused_slot(), move);
    return;
  }
  const int slot = focused_slot();
  if (!is_enter_key(key) || slot < 0) return;
  shell.hovered_site = &world_map.sites[slot];
  start_encounter();
}

}  // namespace

int moved_map_focus(int focused, FocusMove move) {
  const std::vector<int> slots = joined_slots();
  std::vector<FocusSpot> spots;
  int from = -1;
  for (int slot : slots) {
    if (slot == focused) from = static_cast<int>(spots.size());
    spots.push_back({world_map.sites[slot].x, world_map.sites[slot].y});
  }
  const int to = moved_focus_among(spots, from, move);
  return to < 0 ? -1 : slots[to];
}

void prepare_map_screen() {
  if (!layer.under_token) layer.under_token = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!layer.under_token) return;
  draw_text_at(layer.under_token, body_font, PROGRESS_HEIGHT, "Explored 0123456789 of", PROGRESS_X, PROGRESS_Y,
               dim_gold_text.packed());
  draw_quit_button(layer.under_token);
  clear_bitmap(layer.under_token);
}

void draw_map_screen(BITMAP* buffer) {
  const MapLayerKey key = current_layer_key();
  if (!layer.under_token) layer.under_token = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  const TokenPlace token = token_place();
  if (!layer.under_token) {  // no memory for the kept picture: every frame is drawn whole
    build_map_layer(buffer);
    draw_token(buffer, token);
    draw_quit_button(buffer);
    return;
  }
  const bool same_picture = layer.built && layer.key == key;
  if (!same_picture) {
    build_map_layer(layer.under_token);
    layer.key = key;
    layer.built = true;
  }
  const bool kept = buffer == back_buffer && same_picture && layer.drawn_frame + 1 == frame_number() &&
                    layer.quit_hovered == quit_button->hovered;
  if (kept) {
    move_token(buffer, token);
  } else {
    blit(layer.under_token, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    draw_token(buffer, token);
    draw_quit_button(buffer);
  }
  if (buffer != back_buffer) return;
  layer.drawn_frame = frame_number();
  layer.token = token;
  layer.quit_hovered = quit_button->hovered;
}

void handle_map_input(const FrameInput& input) {
  if (!input.keys.empty() && (input.keys.front() >> 8) == KEY_N) regenerate_map();
  find_hovered_site(input);
  if (!input.keys.empty()) {
    handle_map_key(input.keys.front());
    if (shell.current_screen != MapScreen) return;
  }
  if (fresh_click()) shell.map_focus = -1;  // the mouse takes over
  // A held button counts in every frame; a press released before this frame counts once.
  if (!(input.mouse_b & 1) && !fresh_click()) return;
  MapSite* const chosen = shell.hovered_site;  // entering the title clears nothing of the map
  if (quit_button->hovered) {
    if (fresh_click()) play_sound(SoundId::Click);
    enter_screen(TitleScreen);
  }
  if (!chosen) return;
  if (road_between(party_slot(), chosen->index)) {
    start_encounter();
  } else if (fresh_click()) {  // no road from the party's site: said once a press, not while held
    play_sound(SoundId::Refused);
  }
}

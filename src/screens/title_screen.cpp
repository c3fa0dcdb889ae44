// title_screen.cpp -- the title: the shuffled portrait parade and its strip, the map-size menu,
// and the start of a new game.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "map/random.h"
#include "media/media.h"
#include "media/sound.h"
#include "screens/screens.h"

TitleState title;

namespace {

constexpr SizeChoice size_choices[] = {
    {"Small Map", 8, 150.0f},
    {"Large Map", 15, 100.0f},
    {"Huge Map", 20, 75.0f},
    {"Quit", 0, 0.0f},
};
constexpr int menu_rows = static_cast<int>(sizeof size_choices / sizeof size_choices[0]);
static_assert(menu_rows == MENU_ROWS, "one box per menu row");

constexpr int menu_centre_x = SCREEN_CENTRE_X;
constexpr int menu_top = 200;
constexpr int menu_line_height = 30;  // the heading font's height for the menu
constexpr int menu_row_half_width = 110;  // wider than the widest row's text
constexpr int menu_shadow_offset = 2;

constexpr const char* game_title = "Pipwold";
constexpr const char* credit_line = "A duel of dice across a broken world";

constexpr int strip_spacing = 250;
constexpr double strip_wrap = 250.0;  // the offset at which the strip steps back one portrait
constexpr double strip_speed = 0.6;   // pixels per retrace tick
constexpr int strip_top = 340;
constexpr int portrait_size = 200;

// Why no game can start, in the free band between the title and the menu.
constexpr int refusal_top = 168;
constexpr int refusal_height = 22;
constexpr ShellColour refusal_text{255, 120, 90};
bool map_refused = false;  // the last new game found no places for a map

// Each reason keeps its own text, so the title's picture key tells them apart by address.
const char* no_game_reason() {
  static std::string no_heroes, no_enemies, no_places;
  if (hero_roster.empty()) return (no_heroes = "No game can start: " + data_path("heros.xml") + " gave no heroes").c_str();
  if (enemy_roster.empty())
    return (no_enemies = "No game can start: " + data_path("enemy.xml") + " gave no enemies").c_str();
  if (map_refused)
    return (no_places = "No game can start: " + data_path("maplocs.xml") + " gave no places for a map").c_str();
  return nullptr;
}

void draw_refusal(BITMAP* buffer) {
  const char* reason = no_game_reason();
  if (!reason) return;
  ttf_set_height(body_font, refusal_height);
  ttf_draw_centred(buffer, body_font, reason, SCREEN_CENTRE_X, refusal_top, refusal_text.packed());
}

// Continue stands one row above the map sizes, in the menu's style, only while a run waits.
constexpr const char* continue_text = "Continue";
SavedRun waiting_run;
bool run_waiting = false;  // a save read at start-up, not yet continued or replaced

// The gentle start's line: its state and key, in the top right corner the title leaves empty.
constexpr int gentle_line_height = 22;
constexpr int gentle_line_right = SCREEN_WIDTH - 16;
constexpr int gentle_line_top = 14;
const char* gentle_line() { return settings.gentle_start ? "Gentle start: on (G)" : "Gentle start: off (G)"; }

void draw_gentle_line(BITMAP* buffer) {
  ttf_set_height(body_font, gentle_line_height);
  const char* text = gentle_line();
  ttf_draw(buffer, body_font, text, gentle_line_right - ttf_text_width(body_font, text), gentle_line_top,
           dim_gold_text.packed());
}

const SizeChoice* find_size_choice(const char* text) {
  for (const SizeChoice& choice : size_choices)
    if (std::strcmp(choice.text, text) == 0 && choice.site_count > 0) return &choice;
  return nullptr;
}

const char* menu_row_text(int row) { return row == CONTINUE_ROW ? continue_text : size_choices[row].text; }

void draw_menu(BITMAP* buffer) {
  ttf_set_height(heading_font, menu_line_height);
  for (int i = 0; i <= menu_rows; ++i) {
    if (i == CONTINUE_ROW && !continue_offered()) continue;
    const char* text = menu_row_text(i);
    const MenuRowBox box = menu_row_box(i);
    ttf_draw_centred(buffer, heading_font, text, menu_centre_x + menu_shadow_offset, box.top + menu_shadow_offset,
                     shadow_text.packed());
    ttf_draw_centred(buffer, heading_font, text, menu_centre_x, box.top,
                     i == title.menu_index ? gold_text.packed() : dim_gold_text.packed());
  }
}

// ---- The kept picture ------------------------------------------------------------------------
// Everything but the portrait strip changes only with the menu row or the reason no game can
// start; the strip moves most frames. The screen keeps the picture without the strip and, while
// it holds, draws again only the strip's band. The strip is the last thing drawn over its band:
// the refusal line lies above it.
static_assert(refusal_top + 2 * refusal_height < strip_top, "the refusal line stays above the strip");

struct TitleLayerKey {
  const BITMAP* backdrop_picture = nullptr;
  int menu_index = -1;
  const char* refusal = nullptr;
  bool continue_row = false;
  bool gentle = false;
  bool operator==(const TitleLayerKey& o) const {
    return backdrop_picture == o.backdrop_picture && menu_index == o.menu_index && refusal == o.refusal &&
           continue_row == o.continue_row && gentle == o.gentle;
  }
};

// Each parade built counts one: a parade built again may reuse the old one's memory and size, yet
// hold other portraits in another order, so the strip it draws is no move of the old one's.
unsigned parade_built = 0;

// Where the strip stands: its first portrait's x, which portraits, and the parade they come from.
struct StripPlace {
  int x = 0;
  int first = -1;
  const Fighter* const* parade = nullptr;
  size_t count = 0;
  unsigned built = 0;
  bool operator==(const StripPlace& o) const {
    return x == o.x && first == o.first && same_parade(o);
  }
  bool same_parade(const StripPlace& o) const { return parade == o.parade && count == o.count && built == o.built; }
};

struct TitleLayer {
  BITMAP* picture = nullptr;  // the whole title without the strip
  BITMAP* next = nullptr;     // where a new picture is built, to be compared with the one shown
  TitleLayerKey key;
  bool built = false;
  unsigned long drawn_frame = 0;  // the last frame drawn into back_buffer, and its strip
  StripPlace strip;
};

TitleLayer title_layer;

TitleLayerKey current_title_key() {
  return {backdrop, title.menu_index, no_game_reason(), continue_offered(), settings.gentle_start};
}

StripPlace strip_place() {
  return {static_cast<int>(title.strip_offset - strip_wrap), title.strip_first, title.parade.data(),
          title.parade.size(), parade_built};
}

// Calls visit(portrait, x) for each portrait the strip at place draws, left to right.
template <typename Visit>
void for_each_strip_portrait(const StripPlace& place, Visit visit) {
  const int count = static_cast<int>(place.count);
  if (count == 0) return;
  int i = std::clamp(place.first, 0, count - 1);
  for (int x = place.x; x < SCREEN_WIDTH; x += strip_spacing) {
    if (BITMAP* portrait = place.parade[i]->portrait) visit(portrait, x);
    if (++i == count) i = 0;
  }
}

void draw_strip(BITMAP* buffer) {
  for_each_strip_portrait(strip_place(), [buffer](BITMAP* portrait, int x) {
    masked_blit(portrait, buffer, 0, 0, x, strip_top, portrait_size, portrait_size);
  });
}

// Where each portrait of the parade draws (a medallion leaves its corners to the backdrop), band
// by band, found the first time it enters the strip and forgotten when the parade is built again.
// Bands of 8 rows: single rows would save a few pixels more at eight times the boxes to clip to.
constexpr int silhouette_band_rows = 8;
std::vector<std::pair<const BITMAP*, std::vector<FrameRect>>> silhouettes;

const std::vector<FrameRect>& silhouette_of(BITMAP* portrait) {
  for (const auto& [known, boxes] : silhouettes)
    if (known == portrait) return boxes;
  silhouettes.emplace_back(portrait, drawn_boxes(portrait, portrait_size, portrait_size, silhouette_band_rows));
  return silhouettes.back().second;
}

// The parts of the strip's band that hold every pixel in which the strip at `after` differs from
// the strip at `before` over the same backdrop: each portrait's silhouette at both places.
const std::vector<FrameRect>& strip_change_parts(const StripPlace& before, const StripPlace& after) {
  static std::vector<FrameRect> parts;  // kept between frames so a frame allocates nothing
  parts.clear();
  for (const StripPlace* place : {&before, &after})
    for_each_strip_portrait(*place, [](BITMAP* portrait, int x) {
      for (const FrameRect& box : silhouette_of(portrait))
        parts.push_back(clipped_to_frame({x + box.x, strip_top + box.y, box.w, box.h}));
    });
  join_boxes_in_rows(parts);
  return parts;
}

// Draws the title, the credit line, the menu and the refusal: everything under and around the strip.
void build_title_layer(BITMAP* buffer) {
  if (backdrop) blit(backdrop, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  ttf_set_height(heading_font, 120);
  ttf_draw_centred(buffer, heading_font, game_title, 405, 45, shadow_text.packed());
  ttf_draw_centred(buffer, heading_font, game_title, SCREEN_CENTRE_X, 40, gold_text.packed());
  ttf_set_height(body_font, 40);
  ttf_draw_centred(buffer, body_font, credit_line, SCREEN_CENTRE_X, 550, gold_text.packed());
  draw_menu(buffer);
  draw_refusal(buffer);
  draw_gentle_line(buffer);
  draw_rules_hint(buffer, gentle_line_top + gentle_line_height + 4);
}

// The first hero's portrait, shrunk, is the party's token for the whole game.
void paint_marker(const Fighter& hero) {
  if (!marker || !hero.portrait) return;
  int w = std::min(hero.portrait->w, portrait_size);
  int h = std::min(hero.portrait->h, portrait_size);
  stretch_blit(hero.portrait, marker, 0, 0, w, h, 0, 0, marker->w, marker->h);
}

// The run in memory (left by the map's Quit) goes on at the map; a saved one on the screen it was
// left on, with its party's token painted again.
void continue_run() {
  if (shell.run_active) {
    play_sound(SoundId::NewGame);
    enter_screen(MapScreen);
    return;
  }
  std::string why;
  run_waiting = false;
  if (!restore_run(waiting_run, why)) {
    report_unusable_save(save_keeping.path, why);
    title.menu_index = 0;
    return;
  }
  if (shell.token_hero) paint_marker(*shell.token_hero);
  play_sound(SoundId::NewGame);
  const HeroScreenMode mode = shell.hero_screen_mode;
  enter_screen(static_cast<GameScreen>(waiting_run.screen));
  shell.hero_screen_mode = mode;  // the hero screen opens as it was left, on Choose or Equip
}

void choose_menu_row() {
  if (title.menu_index == CONTINUE_ROW) {
    if (continue_offered()) continue_run();
    return;
  }
  const char* text = size_choices[title.menu_index].text;
  if (std::strcmp(text, "Quit") == 0) exit(0);
  if (const SizeChoice* choice = find_size_choice(text))
    start_new_game(choice->site_count, choice->min_distance);
}

}  // namespace

void build_parade() {
  title.parade.clear();
  silhouettes.clear();
  ++parade_built;
  title.parade.insert(title.parade.end(), hero_roster.begin(), hero_roster.end());
  title.parade.insert(title.parade.end(), enemy_roster.begin(), enemy_roster.end());
  int n = static_cast<int>(title.parade.size());
  printf("scrollpip %d\n", n);
  // Each position swaps with any position, drawn from the whole list.
  for (int j = 0; j < n; ++j) std::swap(title.parade[j], title.parade[random_index(n)]);
}

void advance_title_strip(int elapsed) {
  // The step is worked out in double precision and kept as a float.
  title.strip_offset = static_cast<float>(title.strip_offset + elapsed * strip_speed);
  if (title.strip_offset > strip_wrap) {
    title.strip_offset = 0.0f;
    title.strip_first -= 1;
    if (title.strip_first < 0) title.strip_first = std::max(0, static_cast<int>(title.parade.size()) - 1);
  }
}

void prepare_title_screen() {
  if (!title_layer.picture) title_layer.picture = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!title_layer.picture || !backdrop) return;
  build_title_layer(title_layer.picture);
  title_layer.key = current_title_key();
  title_layer.built = true;
}

namespace {

// The strip drawn again over its band of the kept picture, reported as what changed: only the
// portraits' silhouettes where the strip moved over the same parade, else the whole band.
void redraw_strip_band(BITMAP* buffer, const StripPlace& before, const StripPlace& after, bool whole_band) {
  blit(title_layer.picture, buffer, 0, strip_top, 0, strip_top, SCREEN_WIDTH, portrait_size);
  draw_strip(buffer);
  const FrameRect band = {0, strip_top, SCREEN_WIDTH, portrait_size};
  if (!whole_band && after.same_parade(before))
    frame_changed_in_parts(band, strip_change_parts(before, after));
  else
    frame_changed(band.x, band.y, band.w, band.h);
}

// At most this many boxes for a new menu row, a refusal or the gentle line: with the strip's band
// they stay within what a frame may report before it goes whole.
constexpr int most_title_boxes = 6;

// The title's picture changed under a strip that back_buffer shows as the last frame left it: the
// new picture is built beside the old, and only the boxes where the two differ are drawn and sent
// (a new menu row is two rows of text, not the whole frame).
bool show_new_title_layer(BITMAP* buffer, const StripPlace& strip) {
  if (!title_layer.next) title_layer.next = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!title_layer.next) return false;
  build_title_layer(title_layer.next);
  const std::vector<FrameRect> boxes = changed_boxes(title_layer.picture, title_layer.next, most_title_boxes);
  std::swap(title_layer.picture, title_layer.next);
  frame_changes_only();
  const FrameRect band = {0, strip_top, SCREEN_WIDTH, portrait_size};
  bool band_touched = false;
  for (const FrameRect& box : boxes) {
    blit(title_layer.picture, buffer, box.x, box.y, box.x, box.y, box.w, box.h);
    frame_changed(box.x, box.y, box.w, box.h);
    band_touched = band_touched || rects_overlap(box, band);
  }
  if (band_touched || !(strip == title_layer.strip)) redraw_strip_band(buffer, title_layer.strip, strip, band_touched);
  return true;
}

}  // namespace

void draw_title_screen(BITMAP* buffer) {
  if (!title_layer.picture) title_layer.picture = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  // Without a backdrop the title is drawn over whatever the buffer holds, so nothing is kept.
  if (!title_layer.picture || !backdrop) {
    build_title_layer(buffer);
    draw_strip(buffer);
    return;
  }
  const TitleLayerKey key = current_title_key();
  const StripPlace strip = strip_place();
  const bool same_picture = title_layer.built && title_layer.key == key;
  // drawn_frame 0: never drawn into back_buffer, also when the picture was prepared at start-up.
  const bool drawn_last_frame = title_layer.drawn_frame != 0 && title_layer.drawn_frame + 1 == frame_number();
  const bool follows = buffer == back_buffer && title_layer.built && drawn_last_frame;
  if (follows && same_picture) {
    frame_changes_only();
    if (!(strip == title_layer.strip)) redraw_strip_band(buffer, title_layer.strip, strip, false);
  } else if (follows && !same_picture && show_new_title_layer(buffer, strip)) {
    // only the changed boxes were drawn
  } else if (buffer != back_buffer && !same_picture) {
    // Another picture (a fresh whole drawing) leaves the kept one to the picture back_buffer shows.
    build_title_layer(buffer);
    draw_strip(buffer);
    return;
  } else {
    if (!same_picture) build_title_layer(title_layer.picture);
    blit(title_layer.picture, buffer, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    draw_strip(buffer);
  }
  title_layer.key = key;
  title_layer.built = true;
  if (buffer != back_buffer) return;
  title_layer.drawn_frame = frame_number();
  title_layer.strip = strip;
}

MenuRowBox menu_row_box(int row) {
  const int top = row == CONTINUE_ROW ? menu_top - menu_line_height : menu_top + row * menu_line_height;
  return {menu_centre_x - menu_row_half_width, top, menu_centre_x + menu_row_half_width,
          top + menu_line_height - 1};
}

int menu_row_at(int x, int y) {
  for (int i = 0; i <= menu_rows; ++i) {
    if (i == CONTINUE_ROW && !continue_offered()) continue;
    const MenuRowBox box = menu_row_box(i);
    if (box.left <= x && x <= box.right && box.top <= y && y <= box.bottom) return i;
  }
  return -1;
}

namespace {

void handle_menu_key(int key_value) {
  const int scancode = key_value >> 8;
  const bool with_continue = continue_offered();
  if (scancode == KEY_DOWN) {
    if (title.menu_index == CONTINUE_ROW) title.menu_index = 0;
    else if (++title.menu_index >= menu_rows) title.menu_index = with_continue ? CONTINUE_ROW : 0;
  } else if (scancode == KEY_UP) {
    if (title.menu_index == CONTINUE_ROW) title.menu_index = menu_rows - 1;
    else if (--title.menu_index < 0) title.menu_index = with_continue ? CONTINUE_ROW : menu_rows - 1;
  } else if (scancode == KEY_ENTER || scancode == KEY_SPACE) {
    choose_menu_row();
  } else if (scancode == KEY_C && with_continue) {
    title.menu_index = CONTINUE_ROW;
    choose_menu_row();
  } else if (scancode == KEY_G) {
    settings.gentle_start = !settings.gentle_start;
    remember_setting(SettingKey::GentleStart);
    play_sound(SoundId::Click);
  }
}

}  // namespace

// The title opens with the row under a resting pointer highlighted, so that a click acts on the row
// it shows; elsewhere the menu keeps the row chosen last.
void enter_title_screen() {
  const FrameInput& input = frame_input();
  title.pointer_x = input.mouse_x;
  title.pointer_y = input.mouse_y;
  if (int row = menu_row_at(input.mouse_x, input.mouse_y); row >= 0) title.menu_index = row;
}

void handle_title_input(const FrameInput& input) {
  if (title.menu_index == CONTINUE_ROW && !continue_offered()) title.menu_index = 0;
  // Where the pointer stands as the game opens is no move: the menu opens on its first row.
  const bool opening = title.pointer_x < 0;
  const bool moved = !opening && (input.mouse_x != title.pointer_x || input.mouse_y != title.pointer_y);
  title.pointer_x = input.mouse_x;
  title.pointer_y = input.mouse_y;
  if (!input.keys.empty()) {
    handle_menu_key(input.keys.front());  // a key is the deliberate choice: in its frame the mouse changes nothing
  } else if (int row = menu_row_at(input.mouse_x, input.mouse_y); row >= 0) {
    // Pointing at a row highlights it; a fresh click on it chooses it as Enter would.
    if (moved) title.menu_index = row;
    if (fresh_click()) {
      title.menu_index = row;
      choose_menu_row();
    }
  }
}

bool start_new_game(int site_count, float min_distance) {
  do_all_pieces_left();  // the map's resources, as a whole start-up would have them
  if (hero_roster.empty() || enemy_roster.empty()) {
    printf("Can't start a game: the %s roster is empty\n", hero_roster.empty() ? "hero" : "enemy");
    return false;
  }
  map_refused = !world_map.generate(site_count, min_distance) || world_map.site_count < 1;
  if (map_refused) {
    printf("Can't start a game: no map could be made\n");
    return false;
  }
  shell.map_explored = false;
  shell.current_site = &world_map.sites[0];
  shell.current_site->explored = 1;
  shell.party.clear();
  shell.party_index = 0;
  shell.gentle_run = settings.gentle_start;
  for (int i = 0; i < starting_heroes(shell.gentle_run); ++i)
    shell.party.push_back(hero_roster[random_index(static_cast<int>(hero_roster.size()))]);
  shell.token_hero = shell.party[0];
  shell.figures = RunFigures{};
  shell.run_active = true;
  run_waiting = false;  // the new run replaces the one saved
  paint_marker(*shell.party[0]);
  play_sound(SoundId::NewGame);
  enter_screen(MapScreen);
  return true;
}

bool continue_offered() { return save_keeping.on && (shell.run_active || run_waiting) && !no_game_reason(); }

void offer_saved_run() {
  run_waiting = load_saved_run(save_keeping.path, waiting_run) == SaveLoad::Loaded;
  if (run_waiting) title.menu_index = CONTINUE_ROW;
}

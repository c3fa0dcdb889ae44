// fighter_panel.cpp -- a fighter as the screens show it: portrait, outlined name, list of dice.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "characters/characters.h"
#include "media/media.h"

PanelImages panel_images;

namespace {

constexpr int CARD_SIZE = 200;
constexpr int NAME_HEIGHT = PANEL_NAME_HEIGHT;
constexpr int OUTLINE_SPAN = 5;  // the name's black outline is a 5×5 block of copies

// The list of dice: one row per die slot, each a box for the current size and, in the choosing
// mode, a box for every size on offer. Rows are 2 pixels further apart than the boxes are tall, so
// five rows fit between the hero screen's golden bar and the backdrop's frame without overlapping.
constexpr int BOX_SIZE = 44;
constexpr int ROW_STEP = 46;
constexpr int FIRST_BOX_TOP = -20;   // relative to the portrait's top
constexpr int SIZE_BOX_LEFT = 200;   // relative to the portrait's left: right beside the card
constexpr int FIRST_CHOICE_LEFT = 270;
constexpr int CHOICE_STEP = 60;
constexpr int NUMBER_HEIGHT = 40;
constexpr int ALT_NUMBER_HEIGHT = 22;  // two numbers stacked in one box
constexpr int CHOICE_RING_RADIUS = 27;
// A shadow die's bar: the digits' foot lies four fifths of the text height down; the bar starts
// this far under it, is at least this thick and half as wide.
constexpr int SHADOW_BAR_GAP = 3;
constexpr int SHADOW_BAR_MIN_THICKNESS = 3;
constexpr int SHADOW_BAR_HEIGHTS_PER_PIXEL = 13;  // thickness grows a pixel per 13 of text height
constexpr int SHADOW_BAR_MIN_HALF = 8;

int black() { return makecol(0, 0, 0); }

void draw_small_die(BITMAP* buffer, BITMAP* picture, const PanelBox& box) {
  if (picture && picture->w > 0 && picture->h > 0)
    masked_stretch_blit(picture, buffer, 0, 0, picture->w, picture->h, box.left, box.top, box.size, box.size);
}

// A number of the list: black 2 pixels right of and below where it is then drawn in gold.
void draw_list_text(BITMAP* buffer, const char* text, int x, int y_black, int y_gold) {
  if (!body_font) return;
  ttf_draw_centred(buffer, body_font, text, x + 2, y_black, black());
  ttf_draw_centred(buffer, body_font, text, x, y_gold, panel_images.text_gold);
}

void draw_list_number(BITMAP* buffer, int number, int x, int y_black, int y_gold) {
  char text[16];
  snprintf(text, sizeof text, "%d", number);
  draw_list_text(buffer, text, x, y_black, y_gold);
}

void set_number_height(int height) {
  if (body_font) ttf_set_height(body_font, height);
}

// The outlined name with its block's top-left copy at (x, y): a 5×5 block of black one-bit copies,
// the gold name 2 pixels into it.
void draw_outlined_name(BITMAP* buffer, const char* name, int x, int y, int gold) {
  ttf_set_height(heading_font, NAME_HEIGHT);
  for (int i = 0; i < OUTLINE_SPAN; ++i)
    for (int j = 0; j < OUTLINE_SPAN; ++j) ttf_draw_mono_centred(buffer, heading_font, name, x + i, y + j, black());
  ttf_draw_centred(buffer, heading_font, name, x + 2, y + 2, gold);
}

// ---- The outlined name as one picture ---------------------------------------------------------
// Twenty-six text calls per name and frame otherwise. The picture is used only where it is the
// same over any background (every gold pixel falls on the black block) and lies wholly inside the
// clip rectangle; anywhere else the name is drawn copy by copy.

struct NamePicture {
  std::string name;
  int gold = 0, depth = 0;
  const TtfFont* font = nullptr;
  BITMAP* picture = nullptr;  // null: the name depends on what lies below; draw it copy by copy
  int anchor_x = 0, anchor_y = 0;  // where the block's top-left copy is centred in the picture
  int left = 0, top = 0, right = -1, bottom = -1;  // the drawn pixels within the picture
};

// A pixel of a memory bitmap within its clip rectangle: 32-bit rows are read directly (a
// getpixel call per pixel was a third of making a name's picture).
int pixel_of(BITMAP* bitmap, int x, int y) {
  if (bitmap_color_depth(bitmap) == 32) return reinterpret_cast<const int32_t*>(bitmap->line[y])[x];
  return getpixel(bitmap, x, y);
}

// The smallest box holding every pixel of the picture that is not magenta.
void find_drawn_box(NamePicture& kept) {
  const int mask = mask_colour(kept.depth);
  kept.left = kept.picture->w;
  kept.top = kept.picture->h;
  for (int y = 0; y < kept.picture->h; ++y)
    for (int x = 0; x < kept.picture->w; ++x) {
      if (pixel_of(kept.picture, x, y) == mask) continue;
      kept.left = std::min(kept.left, x);
      kept.right = std::max(kept.right, x);
      kept.top = std::min(kept.top, y);
      kept.bottom = std::max(kept.bottom, y);
    }
}

constexpr int NAME_MARGIN = NAME_HEIGHT;
std::vector<NamePicture> name_pictures;

// The name drawn over two backgrounds; where both agree on every pixel it draws (and it reaches no
// edge) the first is the picture, magenta where nothing was drawn.
BITMAP* make_name_picture(const char* name, int gold, int width, int depth, int anchor_x, int anchor_y) {
  const int w = 2 * width + 2 * NAME_MARGIN + 8, h = NAME_HEIGHT + 2 * NAME_MARGIN + 8;
  const int mask = mask_colour(depth), other = makecol_depth(depth, 0, 255, 0);
  BITMAP* picture = create_bitmap_ex(depth, w, h);
  BITMAP* check = create_bitmap_ex(depth, w, h);
  bool same = picture && check;
  if (same) {
    clear_to_color(picture, mask);
    clear_to_color(check, other);
    draw_outlined_name(picture, name, anchor_x, anchor_y, gold);
    draw_outlined_name(check, name, anchor_x, anchor_y, gold);
  }
  for (int y = 0; same && y < h; ++y)
    for (int x = 0; same && x < w; ++x) {
      const int a = pixel_of(picture, x, y), b = pixel_of(check, x, y);
      const bool drawn = b != other || a != mask;
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (drawn && (a != b || a == mask || edge)) same = false;
    }
  if (check) destroy_bitmap(check);
  if (!same && picture) destroy_bitmap(picture);
  return same ? picture : nullptr;
}

const NamePicture& name_picture(const char* name, int gold, int depth) {
  for (NamePicture& kept : name_pictures)
    if (kept.name == name && kept.gold == gold && kept.depth == depth && kept.font == heading_font) return kept;
  if (static_cast<int>(name_pictures.size()) >= PANEL_NAMES_KEPT) {
    if (name_pictures.front().picture) destroy_bitmap(name_pictures.front().picture);
    name_pictures.erase(name_pictures.begin());
  }
  ttf_set_height(heading_font, NAME_HEIGHT);
  const int width = ttf_text_width(heading_font, name);
  NamePicture made{name, gold, depth, heading_font, nullptr, NAME_MARGIN + width + 4, NAME_MARGIN + 4};
  made.picture = make_name_picture(name, gold, width, depth, made.anchor_x, made.anchor_y);
  if (made.picture) find_drawn_box(made);
  name_pictures.push_back(made);
  return name_pictures.back();
}

bool inside_clip(const BITMAP* buffer, int left, int top, int w, int h) {
  return left >= buffer->cl && top >= buffer->ct && left + w <= buffer->cr && top + h <= buffer->cb;
}

void draw_name(BITMAP* buffer, int x, int y, const Fighter& fighter) {
  if (!heading_font) return;
  const char* name = fighter.name.c_str();
  const int block_x = x + PANEL_NAME_CENTRE_X - 2, block_y = y - 32;
  const NamePicture& kept = name_picture(name, panel_images.text_gold, bitmap_color_depth(buffer));
  if (kept.picture) {
    const int w = kept.right - kept.left + 1, h = kept.bottom - kept.top + 1;
    const int left = block_x - kept.anchor_x + kept.left, top = block_y - kept.anchor_y + kept.top;
    // A name wider than the screen is the same picture cut by the clip rectangle, as its copies are:
    // drawn copy by copy, 26 walks of a long string each frame would cost without bound.
    if (w <= 0 || inside_clip(buffer, left, top, w, h) || w > buffer->cr - buffer->cl) {
      if (w > 0) masked_blit(kept.picture, buffer, kept.left, kept.top, left, top, w, h);
      ttf_set_height(heading_font, NAME_HEIGHT);  // as drawing it copy by copy leaves the font
      return;
    }
  }
  draw_outlined_name(buffer, name, block_x, block_y, panel_images.text_gold);
}

int centre_of(const PanelBox& box) { return box.left + box.size / 2; }

void draw_die_faces(BITMAP* buffer, const PanelBox& box, const DieSpec& die);

// One number filling a box.
void draw_box_number(BITMAP* buffer, const PanelBox& box, int number) {
  set_number_height(NUMBER_HEIGHT);
  draw_list_number(buffer, number, centre_of(box), box.top + 2, box.top);
}

// The bar under a shadow die's size in its box. A two-size die's box holds two numbers: the bar
// lies under the first, between them.
void draw_panel_shadow_bar(BITMAP* buffer, const PanelBox& box, const DieSpec& die, bool two_numbers) {
  if (!die.shadow) return;
  char text[16];
  snprintf(text, sizeof text, "%d", static_cast<int>(die.size));
  const int top = two_numbers ? box.top + box.size / 2 - 2 : shadow_bar_top(box.top + 2, NUMBER_HEIGHT);
  draw_shadow_bar(buffer, centre_of(box), top, text_width_at(body_font, NUMBER_HEIGHT, text),
                  shadow_bar_thickness(NUMBER_HEIGHT), panel_images.text_gold);
}

// The die as it stands: its faces (both sets for an alternative-size die) or "X".
void draw_die_at_rest(BITMAP* buffer, const PanelBox& box, const DieSpec& die) {
  draw_die_faces(buffer, box, die);
  draw_panel_shadow_bar(buffer, box, die, die.alt_sides != 0);
}

void draw_die_faces(BITMAP* buffer, const PanelBox& box, const DieSpec& die) {
  const int cx = centre_of(box);
  if (die.alt_sides != 0) {
    draw_small_die(buffer, panel_images.small_die_alt, box);
    set_number_height(ALT_NUMBER_HEIGHT);
    draw_list_number(buffer, die.sides, cx, box.top + 1, box.top);
    draw_list_number(buffer, die.alt_sides, cx, box.top + box.size / 2 + 1, box.top + box.size / 2);
    return;
  }
  draw_small_die(buffer, panel_images.small_die, box);
  if (die.sides == X_DIE_SIDES) {
    set_number_height(NUMBER_HEIGHT);
    draw_list_text(buffer, "X", cx, box.top + 2, box.top);
  } else {
    draw_box_number(buffer, box, die.size);
  }
}

// The chosen size is ringed in green; the ring stays within its own row, clear of the rows around.
void draw_choice_ring(BITMAP* buffer, const PanelBox& box) {
  int x1, y1, x2, y2;
  get_clip_rect(buffer, &x1, &y1, &x2, &y2);
  const int gap = ROW_STEP - BOX_SIZE;
  set_clip_rect(buffer, x1, std::max(y1, box.top - gap / 2), x2, std::min(y2, box.top + box.size - 1 + gap / 2));
  circlefill(buffer, centre_of(box), box.top + box.size / 2, CHOICE_RING_RADIUS, makecol(0, 255, 0));
  set_clip_rect(buffer, x1, y1, x2, y2);
}

void draw_choice(BITMAP* buffer, const PanelBox& box, int number, const DieSpec& die) {
  if (number == die.size) draw_choice_ring(buffer, box);
  draw_small_die(buffer, panel_images.small_die, box);
  draw_box_number(buffer, box, number);
}

// The die's current size, then every size the player may pick for it.
void draw_die_choices(BITMAP* buffer, int x, int y, int slot, const DieSpec& die) {
  const PanelBox box = panel_size_box(x, y, slot);
  draw_small_die(buffer, panel_images.small_die, box);
  draw_box_number(buffer, box, die.size);
  draw_panel_shadow_bar(buffer, box, die, false);
  int choices[MAX_SIZE_CHOICES];
  const int count = die_size_choices(die, choices);
  for (int c = 0; c < count; ++c) draw_choice(buffer, panel_choice_box(x, y, slot, c), choices[c], die);
}

}  // namespace

int shadow_bar_top(int text_y, int text_height) { return text_y + text_height * 4 / 5 + SHADOW_BAR_GAP; }

int shadow_bar_thickness(int text_height) {
  return std::max(SHADOW_BAR_MIN_THICKNESS, text_height / SHADOW_BAR_HEIGHTS_PER_PIXEL);
}

void draw_shadow_bar(BITMAP* buffer, int centre_x, int top, int number_width, int thickness, int colour) {
  const int half = std::max(SHADOW_BAR_MIN_HALF, number_width / 2);
  rectfill(buffer, centre_x - half + 1, top + 1, centre_x + half + 1, top + thickness, black());
  rectfill(buffer, centre_x - half, top, centre_x + half, top + thickness - 1, colour);
}

int die_size_choices(const DieSpec& die, int (&choices)[MAX_SIZE_CHOICES]) {
  int count = 0;
  if (die.sides == X_DIE_SIDES) {
    static_assert(sizeof x_die_sizes / sizeof x_die_sizes[0] - 1 == MAX_SIZE_CHOICES,
                  "every X size is one choice");
    for (int k = 0; x_die_sizes[k] != 0; ++k) choices[count++] = x_die_sizes[k];
  } else if (die.alt_sides != 0) {
    choices[count++] = die.sides;
    choices[count++] = die.alt_sides;
  }
  return count;
}

PanelBox panel_size_box(int x, int y, int slot) {
  return {x + SIZE_BOX_LEFT, y + FIRST_BOX_TOP + ROW_STEP * slot, BOX_SIZE};
}

PanelBox panel_choice_box(int x, int y, int slot, int choice) {
  return {x + FIRST_CHOICE_LEFT + CHOICE_STEP * choice, y + FIRST_BOX_TOP + ROW_STEP * slot, BOX_SIZE};
}

bool panel_choice_at(int x, int y, const Fighter& fighter, int px, int py, int& slot, int& choice) {
  int choices[MAX_SIZE_CHOICES];
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    const int count = die_size_choices(fighter.dice[k], choices);
    for (int c = 0; c < count; ++c) {
      if (!panel_choice_box(x, y, k, c).contains(px, py)) continue;
      slot = k;
      choice = c;
      return true;
    }
  }
  return false;
}

void draw_fighter_panel(BITMAP* buffer, int x, int y, const Fighter& fighter, bool show_dice,
                        bool choosing) {
  if (fighter.portrait) masked_blit(fighter.portrait, buffer, 0, 0, x, y, CARD_SIZE, CARD_SIZE);
  draw_name(buffer, x, y, fighter);
  if (!show_dice) return;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    if (choosing)
      draw_die_choices(buffer, x, y, k, fighter.dice[k]);
    else
      draw_die_at_rest(buffer, panel_size_box(x, y, k), fighter.dice[k]);
  }
}

void prepare_panel_name(const Fighter& fighter, int depth) {
  if (heading_font) name_picture(fighter.name.c_str(), panel_images.text_gold, depth);
}

void add_panel_key(PictureKey& key, const Fighter* fighter) {
  key.add(panel_images.small_die).add(panel_images.small_die_alt).add(panel_images.text_gold);
  key.add(fighter);
  if (!fighter) return;
  key.add(fighter->portrait).add(fighter->name);
  for (const DieSpec& die : fighter->dice) key.add(die.sides).add(die.alt_sides).add(die.shadow).add(die.size);
}

// characters.h -- fighters and their five dice, the roster files, the round portrait card and the
// fighter panel that every screen draws. The records and the die roll are plain data; only the
// card and the panel draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BITMAP;

constexpr int DICE_PER_FIGHTER = 5;
constexpr int X_DIE_SIDES = 101;  // `sides` of an X die, whose size the player chooses

// One die of a fighter: what the roster says, its size now, and its state in the current battle.
struct DieSpec {
  int32_t sides;      // faces as written; 101 marks an X die
  int32_t alt_sides;  // alternative faces; 0 means none
  bool shadow;
  int32_t size;       // faces now: every roll uses it
  // The battle's state of the die, reset by each new battle:
  int32_t value;
  bool captured;
  int32_t selected;
  int32_t targeted;
  int32_t screen_x;
  int32_t screen_y;
  // The battle clock's tick of the last roll: the battle screen tumbles the die for a moment after.
  int32_t rolled_at = -1000000;

  // value = 1 + ⌊r × size × 32769 ÷ 2^30⌋ with one r from the random source.
  void roll();
};

// The sizes an X die may take, in the order the equip screen lists them; 0 ends the table.
constexpr int x_die_sizes[] = {4, 6, 8, 10, 12, 20, 0};

struct Fighter {
  std::string name;
  DieSpec dice[DICE_PER_FIGHTER];
  std::string bio;
  BITMAP* portrait;  // 200×200 card, magenta transparent; shared with the fighters drawn alike (release_portrait_card)

  void roll_all();  // dice 0 to 4, in this order
};

// A roster owns its fighters for the whole run; everyone else holds the same pointers.
using Roster = std::vector<Fighter*>;

extern Roster hero_roster;
extern Roster enemy_roster;

// Appends one Fighter per named `pipman` record of the file (as long as its different cards fit in
// 256 MiB: fighters with the same picture and colours hold one card);
// prints what it reads, "ERR! Can't load %s\n" for a file that is missing or refused, and one
// report_load_problem line for every refusal and repair.
struct PictureAhead;
void load_roster(const char* path, Roster& list);
// Adds the portraits a roster file names to the pictures start-up decodes ahead (media.h); reads
// the file quietly: load_roster reports what is wrong with it.
void add_roster_pictures(const char* path, std::vector<PictureAhead>& pictures);

// Makes a 200×200 card: gradient background, the picture (may be null), cut to a disc, ring on top.
// Consumes the picture.
BITMAP* make_portrait_card(BITMAP* picture, int top_colour, int bottom_colour);
// What a card is drawn from: the picture file as it is on disk ("" for none; see
// file_identity in media.h) and the gradient's colours.
struct CardRecipe {
  std::string picture;
  int top_colour, bottom_colour;
};
struct HeldCard {
  BITMAP* card;        // null without memory for it
  bool made;           // made now, not shared with an earlier holder
  bool picture_drawn;  // its picture loaded and was drawn on it
};
// The card for the recipe, shared by every fighter that holds the same recipe (and the same ring):
// load_picture (may be empty) is called, and the card made, only for the first holder. Each hold is
// given back with release_portrait_card.
HeldCard hold_portrait_card(const CardRecipe& recipe, const std::function<BITMAP*()>& load_picture);
// Gives back one hold of a card; the last holder's release destroys it. A card from
// make_portrait_card that no one shares is destroyed at once.
void release_portrait_card(BITMAP* card);
// How many different cards are held now.
size_t shared_portrait_cards();
// Adds the card's ring picture to the pictures start-up decodes ahead (media.h).
void add_card_pictures(std::vector<PictureAhead>& pictures);
// The card's background: row i mixes the colours with t = i × 0.005 in single precision.
void draw_card_gradient(BITMAP* card, int top_colour, int bottom_colour);
// Supplies the ring frame that every later card gets (null: no frame), instead of loading
// "gamedata/ring.jpg" on the first card; returns the frame it replaces. Lets tests draw cards
// without the game's art.
BITMAP* set_card_ring(BITMAP* frame);

// The portrait at (x, y), the name above it and, with show_dice, the list of dice beside it;
// choosing lists each adjustable die's size choices.
// Everything of a fighter that draw_fighter_panel reads: portrait, name and the dice's faces and
// sizes.
struct PictureKey;
void add_panel_key(PictureKey& key, const Fighter* fighter);
// The name is drawn in heading_font at this height, centred this far right of the portrait's left.
constexpr int PANEL_NAME_HEIGHT = 30;
constexpr int PANEL_NAME_CENTRE_X = 100;
// A shadow die's mark wherever its numbers are drawn (battle dice, fighter panels, the rules
// page): a bar under each number, in the number's colour with a black edge 1 pixel right of and
// below it, as wide as the number (at least 17 pixels). For a number drawn from text_y at
// text_height: the bar's top, a few pixels under the digits' foot, and its thickness.
int shadow_bar_top(int text_y, int text_height);
int shadow_bar_thickness(int text_height);
void draw_shadow_bar(BITMAP* buffer, int centre_x, int top, int number_width, int thickness, int colour);

void draw_fighter_panel(BITMAP* buffer, int x, int y, const Fighter& fighter, bool show_dice,
                        bool choosing);
// Makes the fighter's outlined name as a panel in a picture of that colour depth draws it, ahead of
// its first panel (whose frame would otherwise spend 0.4 ms on it). The last 64 names are kept.
constexpr int PANEL_NAMES_KEPT = 64;
void prepare_panel_name(const Fighter& fighter, int depth);

// The pictures and the colour the panel draws with. The battle's picture set makes them at start-up
// (its dice numbers use the same gold); they live for the whole run.
struct PanelImages {
  BITMAP* small_die = nullptr;      // 50×50: the box of a die in the list
  BITMAP* small_die_alt = nullptr;  // the same, halved, for an alternative-size die
  int text_gold = 0;                // fighter names and the list's numbers
};

extern PanelImages panel_images;

// ---- The panel's list of dice: the one layout that draws its boxes and that clicks are tested on

// A square box of the list, drawn from (left, top) to (left + size - 1, top + size - 1).
struct PanelBox {
  int left, top, size;
  bool contains(int px, int py) const {
    return left <= px && px < left + size && top <= py && py < top + size;
  }
};

// The most size choices a die lists (the X sizes); a plain die lists none.
constexpr int MAX_SIZE_CHOICES = 6;
// The sizes the choosing mode lists for a die, in order: the X sizes, or sides then alt_sides.
int die_size_choices(const DieSpec& die, int (&choices)[MAX_SIZE_CHOICES]);
// The box of die slot k's current size, for a panel whose portrait's corner is (x, y).
PanelBox panel_size_box(int x, int y, int slot);
// The box of choice c of die slot k in the choosing mode.
PanelBox panel_choice_box(int x, int y, int slot, int choice);
// The slot and choice whose drawn box holds the point, for a panel at (x, y) in the choosing mode;
// false for a point between or outside the drawn boxes.
bool panel_choice_at(int x, int y, const Fighter& fighter, int px, int py, int& slot, int& choice);

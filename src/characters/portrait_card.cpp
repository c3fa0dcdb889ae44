// portrait_card.cpp -- the round 200×200 portrait card: gradient, picture, disc cut, ring frame.
#include <allegro.h>

#include <cstdint>
#include <map>
#include <tuple>

#include "characters/characters.h"
#include "media/media.h"

namespace {

constexpr int CARD_SIZE = 200;
constexpr int DISC_CENTRE = 100;
constexpr int DISC_RADIUS = 95;
constexpr int RING_TOLERANCE = 60;
constexpr const char* RING_FILE = "ring.jpg";

bool drawable(BITMAP* picture) { return picture && picture->w > 0 && picture->h > 0; }

// Shared by every card, made on first use and kept for the whole run.
BITMAP* ring = nullptr;
bool ring_ready = false;
BITMAP* circle_mask = nullptr;

void make_shared_images() {
  if (!ring_ready) {
    ring = load_jpeg_for(data_path(RING_FILE).c_str(), RING_TOLERANCE, CARD_FRAME_PICTURE);
    ring_ready = true;
    if (!drawable(ring))
      report_load_problem(data_path(RING_FILE), 0, last_picture_problem(), "portraits are drawn without their ring");
  }
  if (!circle_mask) {
    circle_mask = create_bitmap(CARD_SIZE, CARD_SIZE);
    if (!circle_mask) return;
    clear_to_color(circle_mask, mask_colour());
    circlefill(circle_mask, DISC_CENTRE, DISC_CENTRE, DISC_RADIUS, makecol(0, 0, 255));
  }
}

void cut_to_disc(BITMAP* card) {
  const int mask = mask_colour();
  if (!circle_mask) return;
  // 32-bit memory bitmaps (every card in the game) are cut row by row: the same pixels as
  // getpixel/putpixel, without two calls for each of the 40,000 pixels of 33 cards at start-up.
  const bool rows = is_memory_bitmap(card) && bitmap_color_depth(card) == 32 &&
                    bitmap_color_depth(circle_mask) == 32 && card->w >= CARD_SIZE && card->h >= CARD_SIZE;
  for (int y = 0; y < CARD_SIZE; ++y) {
    if (rows) {
      const uint32_t* cut = reinterpret_cast<const uint32_t*>(circle_mask->line[y]);
      uint32_t* line = reinterpret_cast<uint32_t*>(card->line[y]);
      for (int x = 0; x < CARD_SIZE; ++x)
        if (cut[x] == static_cast<uint32_t>(mask)) line[x] = static_cast<uint32_t>(mask);
      continue;
    }
    for (int x = 0; x < CARD_SIZE; ++x)
      if (getpixel(circle_mask, x, y) == mask) putpixel(card, x, y, mask);
  }
}

}  // namespace

void draw_card_gradient(BITMAP* card, int top, int bottom) {
  const int top_rgb[3] = {getr(top), getg(top), getb(top)};
  const int bottom_rgb[3] = {getr(bottom), getg(bottom), getb(bottom)};
  for (int i = 0; i < CARD_SIZE; ++i) {
    // t is i × 0.005 rounded once to single precision (row 40 is exactly 0.2f, so 255 × t is 51);
    // i × 0.005f would round 0.005 first and land a hair low on many rows.
    const float t = static_cast<float>(i * 0.005);
    const float s = 1.0f - t;
    int mixed[3];
    for (int c = 0; c < 3; ++c) mixed[c] = static_cast<int>(bottom_rgb[c] * t + top_rgb[c] * s);
    hline(card, 0, i, CARD_SIZE, makecol(mixed[0], mixed[1], mixed[2]));
  }
}

BITMAP* set_card_ring(BITMAP* frame) {
  BITMAP* previous = ring;
  ring = frame;
  ring_ready = true;
  return previous;
}

void add_card_pictures(std::vector<PictureAhead>& pictures) {
  pictures.push_back({data_path(RING_FILE), RING_TOLERANCE, &CARD_FRAME_PICTURE});
}

namespace {

// Cards drawn alike are made once: a card is the same pixels for the same picture file, colours and
// ring. Each remembers how many fighters hold it and whether its picture was drawn.
using CardKey = std::tuple<std::string, int, int, const BITMAP*>;
struct SharedCard {
  BITMAP* card;
  int holders;
  bool picture_drawn;
};
std::map<CardKey, SharedCard> shared_cards;
std::map<const BITMAP*, CardKey> card_keys;

}  // namespace

HeldCard hold_portrait_card(const CardRecipe& recipe, const std::function<BITMAP*()>& load_picture) {
  make_shared_images();
  const CardKey key(recipe.picture, recipe.top_colour, recipe.bottom_colour, ring);
  auto found = shared_cards.find(key);
  if (found != shared_cards.end()) {
    ++found->second.holders;
    return {found->second.card, false, found->second.picture_drawn};
  }
  BITMAP* picture = load_picture ? load_picture() : nullptr;
  const bool drawn = drawable(picture);
  BITMAP* card = make_portrait_card(picture, recipe.top_colour, recipe.bottom_colour);
  if (!card) return {nullptr, true, drawn};
  shared_cards.emplace(key, SharedCard{card, 1, drawn});
  card_keys.emplace(card, key);
  return {card, true, drawn};
}

void release_portrait_card(BITMAP* card) {
  if (!card) return;
  auto key = card_keys.find(card);
  if (key == card_keys.end()) {  // a card of its own, made by make_portrait_card
    destroy_bitmap(card);
    return;
  }
  auto shared = shared_cards.find(key->second);
  if (--shared->second.holders > 0) return;
  destroy_bitmap(card);
  shared_cards.erase(shared);
  card_keys.erase(key);
}

size_t shared_portrait_cards() { return shared_cards.size(); }

BITMAP* make_portrait_card(BITMAP* picture, int top_colour, int bottom_colour) {
  BITMAP* card = create_bitmap(CARD_SIZE, CARD_SIZE);
  make_shared_images();
  if (card) {
    draw_card_gradient(card, top_colour, bottom_colour);
    if (drawable(picture)) masked_blit(picture, card, 0, 0, 0, 0, CARD_SIZE, CARD_SIZE);
    cut_to_disc(card);
    if (drawable(ring)) masked_blit(ring, card, 0, 0, 0, 0, CARD_SIZE, CARD_SIZE);
  }
  if (picture) destroy_bitmap(picture);
  return card;
}

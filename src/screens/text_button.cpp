// text_button.cpp -- the clickable text label, the registry the frame loop refreshes, and the
// game's four buttons.
#include <allegro.h>

#include <algorithm>

#include "media/media.h"
#include "screens/screens.h"

std::vector<TextButton*> button_registry;
TextButton* quit_button = nullptr;
TextButton* next_button = nullptr;
TextButton* prev_button = nullptr;
TextButton* done_button = nullptr;

TextButton::TextButton(const char* label, int x, int y, int width, int height, int colour_value)
    : left(x), top(y), right(x + width), bottom(y + height), colour(colour_value), text(label) {
  button_registry.push_back(this);
}

void TextButton::update_hover(const FrameInput& input) {
  hovered = left < input.mouse_x && input.mouse_x < right && top < input.mouse_y && input.mouse_y < bottom;
}

int TextButton::hover_colour() const {
  constexpr int lift = 20;
  return makecol(std::min(getr(colour) + lift, 255), std::min(getg(colour) + lift, 255),
                 std::min(getb(colour) + lift, 255));
}

void TextButton::draw(BITMAP* bitmap, TtfFont* font) const {
  ttf_draw_centred(bitmap, font, text.c_str(), left + (right - left) / 2, top,
                   hovered ? hover_colour() : colour);
}

namespace {

struct ButtonRow {
  TextButton** button;
  const char* text;
  int x, y, width, height;
  int r, g, b;
};

// The hero screen's three stand in one row above the backdrop's frame, Done right of the equip
// grid's widest row so that it covers no size choice in either mode.
constexpr ButtonRow button_table[] = {
    {&quit_button, "Quit", 150, 20, 100, 25, 100, 220, 250},
    {&next_button, "Next", 500, 550, 100, 25, 230, 230, 230},
    {&prev_button, "Prev", 340, 550, 100, 25, 230, 230, 230},
    {&done_button, "Done", 660, 548, 110, 34, 255, 200, 50},
};

}  // namespace

void create_text_buttons() {
  for (const ButtonRow& row : button_table) {
    // Buttons live for the whole run; a second call keeps the first set.
    if (*row.button) continue;
    *row.button = new TextButton(row.text, row.x, row.y, row.width, row.height,
                                 makecol(row.r, row.g, row.b));
  }
}

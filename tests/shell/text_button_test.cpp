// text_button_test.cpp -- the button's strict hover rectangle, its hover colour, its centred
// drawing and the four buttons of the game.
#include <allegro.h>

#include "media/media.h"
#include "shell/shell_fixture.h"

namespace {

using TextButtonTest = ShellTest;

TEST_F(TextButtonTest, HoverIsStrictlyInsideTheRectangle) {
  TextButton& quit = *quit_button;  // 150..250 × 20..45
  struct Row {
    const char* what;
    int x, y;
    bool hovered;
  } rows[] = {
      {"inside", 200, 30, true},       {"left edge", 150, 30, false}, {"right edge", 250, 30, false},
      {"top edge", 200, 20, false},    {"bottom edge", 200, 45, false},
      {"just inside corner", 151, 21, true}, {"just inside far corner", 249, 44, true},
      {"outside", 300, 300, false},
  };
  for (const Row& row : rows) {
    set_mouse(row.x, row.y, 0);
    quit.update_hover(frame_input());
    EXPECT_EQ(quit.hovered, row.hovered) << row.what;
  }
}

// The parts are lifted separately: 100, 220, 250 becomes 120, 240, and 255 instead of 270.
TEST_F(TextButtonTest, HoverColourLiftsEachPartByTwentyCappedAt255) {
  struct Row {
    Paint base, lifted;
  } rows[] = {
      {{255, 200, 50}, {255, 220, 70}},
      {{100, 220, 250}, {120, 240, 255}},
      {{230, 230, 230}, {250, 250, 250}},
      {{0, 0, 0}, {20, 20, 20}},
  };
  for (const Row& row : rows) {
    TextButton button("x", 0, 0, 10, 10, makecol(row.base.r, row.base.g, row.base.b));
    // Constructing a button adds it to the registry. It must come off again at once, because this
    // one dies at the end of the loop pass and the next SetUp walks the registry through its
    // pointers.
    button_registry.pop_back();  // a scratch button, not one of the game's
    int c = button.hover_colour();
    EXPECT_EQ((Rgb{getr(c), getg(c), getb(c)}), (Rgb{row.lifted.r, row.lifted.g, row.lifted.b}));
  }
}

// Counts the pixels of one exact colour in a rectangle.
int count_colour(BITMAP* bitmap, int x0, int y0, int x1, int y1, Rgb colour) {
  // The right and bottom limits are excluded, and each matching pixel adds 1 through the bool.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pixel_at(bitmap, x, y) == colour;
  return n;
}

TEST_F(TextButtonTest, DrawsCentredInItsColourOrTheHoverColour) {
  BITMAP* canvas = create_bitmap(800, 620);
  ttf_set_height(body_font, 32);
  for (bool hovered : {false, true}) {
    clear_to_color(canvas, makecol(0, 0, 0));
    done_button->hovered = hovered;
    done_button->draw(canvas, body_font);
    Rgb plain{255, 200, 50}, lifted{255, 220, 70};
    // done_button spans 660..770 with its text from y 548.
    SCOPED_TRACE(hovered ? "hovered" : "not hovered");
    // The other colour must be absent from the whole canvas, while the expected one need only
    // appear somewhere in the button's area, since the exact number of pixels depends on the font.
    EXPECT_EQ(count_colour(canvas, 0, 0, 800, 620, hovered ? plain : lifted), 0);
    EXPECT_GT(count_colour(canvas, 660, 548, 770, 590, hovered ? lifted : plain), 0);
  }
  done_button->hovered = false;
  destroy_bitmap(canvas);
}

// Measures the drawn text instead of asking the font: the outermost columns that are not black are
// found, and their midpoint is compared with the button's centre.
TEST_F(TextButtonTest, TextIsCentredOnTheMiddleOfTheRectangle) {
  BITMAP* canvas = create_bitmap(800, 120);
  clear_to_color(canvas, makecol(0, 0, 0));
  ttf_set_height(body_font, 30);
  // The odd width of 301 halves to 150 in whole numbers, putting the centre at 250.
  TextButton button("Wide label", 100, 10, 301, 30, makecol(255, 255, 255));  // centre 100 + 150
  button_registry.pop_back();
  button.draw(canvas, body_font);
  // Both start outside the canvas so that the first drawn pixel replaces them. If nothing is
  // drawn, rightmost stays -1 and the assertion below stops the test.
  int leftmost = 800, rightmost = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 800; ++x)
      if (!(pixel_at(canvas, x, y) == Rgb{0, 0, 0})) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
  ASSERT_GE(rightmost, 0);
  // The tolerance of 4 pixels leaves room for glyphs that do not fill their width evenly.
  EXPECT_NEAR((leftmost + rightmost) / 2.0, 250.0, 4.0);
  destroy_bitmap(canvas);
}

// Order matters because the registry is compared by position.
TEST_F(TextButtonTest, TheGameHasFourButtonsRegisteredInOrder) {
  struct Row {
    TextButton* button;
    const char* text;
    int left, top, right, bottom;
    Paint colour;
  } rows[] = {
      {quit_button, "Quit", 150, 20, 250, 45, {100, 220, 250}},
      {next_button, "Next", 500, 550, 600, 575, {230, 230, 230}},
      {prev_button, "Prev", 340, 550, 440, 575, {230, 230, 230}},
      {done_button, "Done", 660, 548, 770, 582, {255, 200, 50}},
  };
  // Checked before the loop so that indexing the registry stays in range; more than four entries
  // are allowed.
  ASSERT_GE(button_registry.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const Row& row = rows[i];
    // Stops here on a null button, which the checks below would dereference.
    ASSERT_NE(row.button, nullptr);
    EXPECT_EQ(button_registry[i], row.button);
    EXPECT_EQ(row.button->text, row.text);
    EXPECT_EQ(row.button->left, row.left);
    EXPECT_EQ(row.button->top, row.top);
    EXPECT_EQ(row.button->right, row.right);
    EXPECT_EQ(row.button->bottom, row.bottom);
    EXPECT_EQ(row.button->colour, makecol(row.colour.r, row.colour.g, row.colour.b)) << row.text;
  }
}

// Hover flags follow the mouse only when the frame loop refreshes them, on every screen.
TEST_F(TextButtonTest, FlagsChangeOnlyAtTheFrameRefresh) {
  shell.current_screen = TitleScreen;
  set_mouse(715, 562, 0);  // over Done
  EXPECT_FALSE(done_button->hovered);
  run_frame();
  EXPECT_TRUE(done_button->hovered);  // refreshed even though the title shows no button
  set_mouse(0, 0, 0);
  // The pointer has left Done, but no frame has run since, so the flag keeps its old value.
  EXPECT_TRUE(done_button->hovered);
}

}  // namespace

// text_box_test.cpp -- breaking texts into lines at spaces and drawing them down the box.
#include <string>
#include <vector>

#include "media/text_test_support.h"

namespace {

using Lines = std::vector<std::string>;

int kBlack() { return makecol(0, 0, 0); }
int kWhite() { return makecol(255, 255, 255); }

int width_of(const std::string& s) { return ttf_text_width(body_font, s.c_str()); }

}  // namespace

// The box breaks where a line has become wider than it: with room for exactly two words, a third
// still joins the line (like 40 + 40 + 40 in a box of 100), and a fourth starts the next line.
TEST_F(TextTest, TextBoxLineClosesOnceWiderThanTheBox) {
  ASSERT_EQ(ttf_set_height(body_font, 20), 0);
  const char* text = "dice pips roll fast";
  int two_words = width_of("dice pips ");
  struct Row {
    const char* what;
    int width;
    Lines expected;
  } rows[] = {
      {"two words fill the box exactly", two_words, {"dice pips roll ", "fast "}},
      {"one pixel short of two words", two_words - 1, {"dice pips ", "roll fast "}},
      {"room for everything", 10000, {"dice pips roll fast "}},
  };
  for (const Row& r : rows) EXPECT_EQ(wrap_text_lines(body_font, text, r.width), r.expected) << r.what;
}

TEST_F(TextTest, TextBoxSplitsAtSpacesOnly) {
  ASSERT_EQ(ttf_set_height(body_font, 20), 0);
  struct Row {
    const char* what;
    const char* text;
    int width;
    Lines expected;
  } rows[] = {
      {"empty", "", 300, {}},
      {"only spaces", "     ", 300, {}},
      {"runs of spaces are one", "a    b  c", 10000, {"a b c "}},
      {"leading and trailing spaces dropped", "   a b   ", 10000, {"a b "}},
      {"tabs and line feeds stay in words", "a\tb c\nd", 10000, {"a\tb c\nd "}},
      {"a word wider than the box closes its line", "a enormousword b", width_of("a "),
       {"a enormousword ", "b "}},
      {"a word wider than the box alone", "enormousword b", 5, {"enormousword ", "b "}},
  };
  for (const Row& r : rows) EXPECT_EQ(wrap_text_lines(body_font, r.text, r.width), r.expected) << r.what;
}

TEST_F(TextTest, TextBoxHeightChangesBreakingAndSpacing) {
  ASSERT_EQ(ttf_set_height(body_font, 20), 0);
  const char* text = "one two three four five six seven eight nine ten eleven twelve";
  size_t lines_at_20 = wrap_text_lines(body_font, text, 150).size();
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  EXPECT_GT(wrap_text_lines(body_font, text, 150).size(), lines_at_20);
}

// Drawn lines are exactly the wrapped lines drawn with ttf_draw at top + n × height.
TEST_F(TextTest, TextBoxDrawsLinesOneHeightApart) {
  const char* text = "The road to the ruins is long and the dice are heavy tonight";
  for (int h : {20, 30}) {
    ASSERT_EQ(ttf_set_height(body_font, h), 0);
    BitmapPtr box = filled_bitmap(500, 400, kBlack()), by_hand = filled_bitmap(500, 400, kBlack());
    draw_text_box(box.get(), body_font, text, 40, 25, 340, 600, kWhite());
    Lines lines = wrap_text_lines(body_font, text, 300);
    ASSERT_GE(lines.size(), 2u);
    for (size_t n = 0; n < lines.size(); ++n)
      ttf_draw(by_hand.get(), body_font, lines[n].c_str(), 40, 25 + static_cast<int>(n) * h, kWhite());
    EXPECT_EQ(differing_pixels(box.get(), by_hand.get()), 0) << h;
    Bounds ink = changed_bounds(box.get(), kBlack());
    EXPECT_GE(ink.top, 25);
    EXPECT_LT(ink.bottom, 25 + static_cast<int>(lines.size()) * h);
    EXPECT_GE(ink.bottom, 25 + static_cast<int>(lines.size() - 1) * h);
  }
}

// The bottom edge limits nothing: a box whose bottom is its top still gets every line.
TEST_F(TextTest, TextBoxIgnoresItsBottom) {
  ASSERT_EQ(ttf_set_height(body_font, 20), 0);
  const char* text = "The road to the ruins is long and the dice are heavy tonight";
  BitmapPtr to_600 = filled_bitmap(400, 300, kBlack()), to_top = filled_bitmap(400, 300, kBlack());
  draw_text_box(to_600.get(), body_font, text, 10, 20, 130, 600, kWhite());
  draw_text_box(to_top.get(), body_font, text, 10, 20, 130, 20, kWhite());
  ASSERT_GE(wrap_text_lines(body_font, text, 120).size(), 3u);
  EXPECT_EQ(differing_pixels(to_600.get(), to_top.get()), 0);
}

TEST_F(TextTest, TextBoxOfNothingDrawsNothing) {
  BitmapPtr box = filled_bitmap(200, 100, kBlack());
  draw_text_box(box.get(), body_font, "   ", 10, 10, 190, 600, kWhite());
  draw_text_box(box.get(), body_font, "", 10, 10, 190, 600, kWhite());
  EXPECT_EQ(changed_bounds(box.get(), kBlack()).right, -1);
}

// Longer texts are cut at TEXT_BOX_MAX_TEXT bytes, moved back so no UTF-8 character is split.
TEST_F(TextTest, TextBoxCutsOverLongTexts) {
  ASSERT_EQ(ttf_set_height(body_font, 20), 0);
  std::string text;
  while (text.size() < TEXT_BOX_MAX_TEXT - 1) text += "pip ";
  text.resize(TEXT_BOX_MAX_TEXT - 1);
  std::string kept_whole = text;
  text += "\xc3\xa9";  // é across the cut: bytes 1021 and 1022
  text += std::string(3000, 'x') + " tail";

  auto joined = [](const Lines& lines) {
    std::string all;
    for (const std::string& l : lines) all += l;
    return all;
  };
  auto words_of = [](const char* text) {
    Lines one_line = wrap_text_lines(body_font, text, 1 << 30);
    return one_line.empty() ? std::string() : one_line[0];
  };
  EXPECT_EQ(joined(wrap_text_lines(body_font, text.c_str(), 300)), words_of(kept_whole.c_str()));
  // Exactly TEXT_BOX_MAX_TEXT bytes are kept whole.
  std::string exact = kept_whole + "q";
  EXPECT_EQ(words_of(exact.c_str()).back(), ' ');
  EXPECT_NE(words_of(exact.c_str()).find("q "), std::string::npos);

  BitmapPtr box = filled_bitmap(800, 600, kBlack());
  draw_text_box(box.get(), body_font, text.c_str(), 10, 10, 400, 600, kWhite());
  EXPECT_NE(changed_bounds(box.get(), kBlack()).right, -1);
}

// roster_test.cpp -- reading roster files: dice kinds, biographies, colours, refused pictures,
// files the XML gate rejects, and the exact console text of each.
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/card_ring_guard.h"
#include "characters/characters.h"
#include "characters/roster_support.h"
#include "support/headless.h"

namespace {

const std::string DEFAULT_BIO = "Little is known about him, other than he likes to beat people up.\n";

class RosterTest : public testing::Test {
 protected:
  CardRingGuard no_ring;  // cards without the game's art
};

struct ConsoleRow {
  const char* file;
  size_t fighters;
  std::string console;  // "{path}" stands for the file's path
};

const ConsoleRow CONSOLE_ROWS[] = {
    {"x_die.xml", 1, "Name Xan\nBio: X.\n"},
    {"lower_x.xml", 1, "Warning: Low, die 0 has no sides attr\nName Low\nBio: L.\n"},
    {"third_die_no_sides.xml", 1, "Warning: Tri, die 2 has no sides attr\nName Tri\nBio: T.\n"},
    // The sixth die has no sides either, but only five are read.
    {"six_dice.xml", 1, "Name Six\nBio: S.\n"},
    {"no_bio.xml", 1, "Name Anon\nBio: " + DEFAULT_BIO + "\n"},
    {"empty_bio.xml", 1, "Name Mute\nBio: \n"},
    {"no_name.xml", 1, "Name \nBio: Who?\n"},
    {"no_pipman.xml", 0, ""},
    {"bad_numbers.xml", 1,
     "Warning: Odd, die 3 has no sides attr\nWarning: Odd, die 4 has no sides attr\n"
     "Name Odd\nBio: O.\n"},
    {"no_such_file.xml", 0, "ERR! Can't load {path}\n"},
    // A file the parser or the byte checks reject yields nothing, not even the records before the fault.
    {"malformed.xml", 0, "ERR! Can't load {path}\n"},
    {"truncated_utf8.xml", 0, "ERR! Can't load {path}\n"},
    {"dotdot_pic.xml", 1,
     "Warning: Sneak, picture ../secret.jpg refused: it must lie inside gamedata/\n"
     "Name Sneak\nBio: S.\n"},
    {"absolute_pic.xml", 1,
     "Warning: Root, picture /etc/face.jpg refused: it must lie inside gamedata/\n"
     "Name Root\nBio: R.\n"},
    {"long_pic.xml", 1,
     "Warning: Long, picture path refused: longer than 1023 bytes\nName Long\nBio: L.\n"},
    // "gamedata/" and the name make exactly 1023 bytes: still allowed (the file just is not there).
    {"longest_pic.xml", 1,
     "gamedata/" + std::string(1023 - 9 - 4, 'a') +
         ".jpg: missing or not a readable picture \xe2\x80\x94 Edge is shown on a plain card\n"
         "Name Edge\nBio: E.\n"},
};

TEST_F(RosterTest, ConsoleTextAndRecordCount) {
  for (const ConsoleRow& row : CONSOLE_ROWS) {
    LoadedRoster loaded;
    load_fixture_roster(row.file, loaded);
    std::string expected = row.console;
    const size_t at = expected.find("{path}");
    if (at != std::string::npos) expected.replace(at, 6, roster_fixture(row.file));
    EXPECT_EQ(loaded.console, expected) << row.file;
    EXPECT_EQ(loaded.fighters.size(), row.fighters) << row.file;
  }
}

struct DieRow {
  const char* file;
  int slot;
  int sides, alt_sides, size;
  bool shadow;
  const char* what;
};

constexpr DieRow DIE_ROWS[] = {
    {"x_die.xml", 0, 101, 7, 20, false, "X: an X die of size 20 that keeps its altsides"},
    {"x12.xml", 0, 101, 0, 20, false, "X12 is an X die too"},
    {"digits_then_text.xml", 0, 12, 4, 12, false, "12abc reads as 12"},
    {"lower_x.xml", 0, 20, 0, 20, false, "a lower-case x is no X die: like no sides"},
    {"shadow.xml", 0, 6, 0, 6, false, "type Shadow (capital S) is not a shadow die"},
    {"shadow.xml", 1, 8, 0, 8, true, "type shadow"},
    {"third_die_no_sides.xml", 2, 20, 8, 20, false, "no sides: twenty, altsides still read"},
    {"third_die_no_sides.xml", 3, 10, 0, 10, false, "the dice after it are read as usual"},
    {"six_dice.xml", 4, 12, 0, 12, false, "the fifth die"},
    {"two_dice.xml", 1, 8, 12, 8, false, "an alternative-size die"},
    {"two_dice.xml", 2, 6, 0, 6, false, "missing slots are plain six-sided dice"},
    {"two_dice.xml", 4, 6, 0, 6, false, "up to the last slot"},
    {"bad_numbers.xml", 0, 1, 0, 1, false, "sides 0 clamps to 1; altsides abc is none"},
    {"bad_numbers.xml", 1, 1000, 1000, 1000, false, "numbers too large for an int clamp to 1000"},
    {"bad_numbers.xml", 2, 101, 0, 101, false, "a written 101 is read as a number (and marks an X die)"},
    {"bad_numbers.xml", 3, 20, 0, 20, false, "-4 does not start with a digit: like no sides"},
    {"bad_numbers.xml", 4, 20, 0, 20, false, "a leading space is not a digit either"},
};

TEST_F(RosterTest, DiceAsRead) {
  for (const DieRow& row : DIE_ROWS) {
    LoadedRoster loaded;
    load_fixture_roster(row.file, loaded);
    ASSERT_EQ(loaded.fighters.size(), 1u) << row.file;
    const DieSpec& die = loaded.fighters[0]->dice[row.slot];
    EXPECT_EQ(die.sides, row.sides) << row.what;
    EXPECT_EQ(die.alt_sides, row.alt_sides) << row.what;
    EXPECT_EQ(die.size, row.size) << row.what;
    EXPECT_EQ(die.shadow, row.shadow) << row.what;
    EXPECT_FALSE(die.captured) << row.what;
  }
}

TEST_F(RosterTest, NamesAndBiographies) {
  struct Row {
    const char* file;
    std::string name, bio;
  };
  const Row rows[] = {
      {"no_bio.xml", "Anon", DEFAULT_BIO},
      {"empty_bio.xml", "Mute", ""},
      {"no_name.xml", "", "Who?"},
  };
  for (const Row& row : rows) {
    LoadedRoster loaded;
    load_fixture_roster(row.file, loaded);
    ASSERT_EQ(loaded.fighters.size(), 1u) << row.file;
    EXPECT_EQ(loaded.fighters[0]->name, row.name) << row.file;
    EXPECT_EQ(loaded.fighters[0]->bio, row.bio) << row.file;
  }
}

// Every fighter gets a 200×200 card, whatever its picture; the background shows at the centre.
TEST_F(RosterTest, CardColours) {
  struct Row {
    const char* file;
    int index;
    int y;
    Rgb expected;
    const char* what;
  };
  const Row rows[] = {
      {"colours.xml", 0, 100, {25, 35, 45}, "white space after each comma: all three numbers"},
      {"colours.xml", 1, 100, {8, 0, 0}, "white space before a comma: only the first; the rest 0"},
      {"colours.xml", 2, 100, {255, 0, 64}, "each part clamped to 0..255"},
      {"colours.xml", 3, 100, {127, 127, 127}, "no colours: black to white"},
      {"cbot_only.xml", 0, 100, {100, 50, 25}, "cbot without ctop: black at the top"},
      {"cbot_only.xml", 0, 10, {10, 5, 2}, "near the top: t is 0.05 in single precision"},
      {"no_pic.xml", 0, 100, {127, 127, 127}, "no pic: ctop and cbot are not read, black to white"},
      {"dotdot_pic.xml", 0, 100, {255, 0, 0}, "refused pic: a plain card"},
      {"absolute_pic.xml", 0, 100, {255, 0, 0}, "refused pic: a plain card"},
      {"long_pic.xml", 0, 100, {255, 0, 0}, "refused pic: a plain card"},
  };
  for (const Row& row : rows) {
    LoadedRoster loaded;
    load_fixture_roster(row.file, loaded);
    ASSERT_GT(loaded.fighters.size(), static_cast<size_t>(row.index)) << row.file;
    BITMAP* card = loaded.fighters[row.index]->portrait;
    ASSERT_NE(card, nullptr) << row.what;
    EXPECT_EQ(card->w, 200);
    EXPECT_EQ(card->h, 200);
    EXPECT_EQ(pixel_at(card, 100, row.y), row.expected) << row.what;
    EXPECT_TRUE(is_mask_colour(card, 0, 0)) << row.what;
  }
}

// Every record costs a card, so a file of countless tiny records stops after 256 fighters.
TEST_F(RosterTest, AtMost256FightersPerFile) {
  LoadedRoster loaded;
  load_fixture_roster("too_many.xml", loaded);
  ASSERT_EQ(loaded.fighters.size(), 256u);
  EXPECT_EQ(loaded.fighters.back()->name, "F255");
  const std::string tail = "Name F255\nBio: b\nWarning: " + roster_fixture("too_many.xml") +
                           " holds more than 256 fighters; the rest are ignored\n";
  ASSERT_GE(loaded.console.size(), tail.size());
  EXPECT_EQ(loaded.console.substr(loaded.console.size() - tail.size()), tail);
}

// The picture comes from "gamedata/" plus the pic value, keyed at tolerance 70.
TEST_F(RosterTest, PictureLoadedFromGamedata) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  char scratch[] = "/tmp/pipwold-roster-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::filesystem::path dir = scratch;
  std::filesystem::create_directories(dir / "gamedata" / "faces");
  std::filesystem::copy_file(roster_fixture("face.jpg"), dir / "gamedata" / "faces" / "face.jpg");
  ASSERT_EQ(chdir(scratch), 0);
  LoadedRoster loaded;
  load_fixture_roster("with_pic.xml", loaded);
  ASSERT_EQ(chdir(here), 0);
  std::filesystem::remove_all(dir);

  ASSERT_EQ(loaded.fighters.size(), 1u);
  EXPECT_EQ(loaded.console, "Name Face\nBio: F.\n");
  BITMAP* card = loaded.fighters[0]->portrait;
  const Rgb face = pixel_at(card, 30, 100);  // the picture's green half
  EXPECT_NEAR(face.r, 0, 4);
  EXPECT_NEAR(face.g, 200, 4);
  EXPECT_NEAR(face.b, 0, 4);
  // Its keyed magenta half and everything right of the 120-pixel picture show the gradient.
  EXPECT_EQ(pixel_at(card, 90, 100), (Rgb{127, 0, 127}));
  EXPECT_EQ(pixel_at(card, 150, 100), (Rgb{127, 0, 127}));
}

}  // namespace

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
#include "media/media.h"
#include "support/headless.h"

namespace {

// Runs roster files through load_roster and compares the fighters, card pixels and console text
// that come back. Most expectations sit in tables, and each row loads into its own LoadedRoster,
// so its fighters and portraits are freed before the next row. Input is either a fixture file or
// XML that write_roster puts in the temporary directory. Expected console text holds "{path}"
// where the file's real path is filled in before comparing. Two picture tests build a scratch
// gamedata tree, make it the working directory while loading, and change back before deleting it.
const std::string DEFAULT_BIO = "Little is known about him, other than he likes to beat people up.\n";

// Google Test builds a new fixture object for each TEST_F, so the guard is in place before the
// body starts and is released only after the body's locals are gone.
class RosterTest : public testing::Test {
 protected:
  CardRingGuard no_ring;  // cards without the game's art
};

struct ConsoleRow {
  const char* file;
  size_t fighters;
  std::string console;  // "{path}" stands for the file's path
};

// An em dash in UTF-8 with a space on each side. It must stay defined above CONSOLE_ROWS: objects
// at namespace scope in one file are initialised in order of definition, and the table's rows are
// built from it and DEFAULT_BIO.
const std::string DASH = " \xe2\x80\x94 ";
std::string one_die(const std::string& name) {
  return "{path}:1: " + name + ": only 1 of 5 dice" + DASH + "the other 4 are six-sided\n";
}
std::string no_dice(const std::string& name) {
  return "{path}:1: " + name + ": no dice" + DASH + "all 5 are six-sided\n";
}

// The whole text is compared, so the order of messages counts: complaints about a picture or a
// single die come before the summary of missing dice, and the Name and Bio trace comes last. In
// longest_pic.xml the path is 9 bytes of "gamedata/", 1010 letters and 4 bytes of ".jpg", which
// makes 1023.
const ConsoleRow CONSOLE_ROWS[] = {
    {"x_die.xml", 1, one_die("Xan") + "Name Xan\nBio: X.\n"},
    // A lower-case x is present but is no number: its own warning, not the design's missing-sides one.
    {"lower_x.xml", 1,
     "{path}:1: Low: die 0 sides \"x8\" is not a number" + DASH + "a 20-sided die\n" + one_die("Low") +
         "Name Low\nBio: L.\n"},
    {"third_die_no_sides.xml", 1,
     "Warning: Tri, die 2 has no sides attr\n{path}:1: Tri: die 2 has no sides" + DASH + "a 20-sided die\n"
     "Name Tri\nBio: T.\n"},
    // The sixth die has no sides either, but only five are read.
    {"six_dice.xml", 1, "{path}:1: Six: more than five dice" + DASH + "only the first five are used\nName Six\nBio: S.\n"},
    {"no_bio.xml", 1, one_die("Anon") + "Name Anon\nBio: " + DEFAULT_BIO + "\n"},
    {"empty_bio.xml", 1, one_die("Mute") + "Name Mute\nBio: \n"},
    {"no_name.xml", 0, "{path}:1: record 1 has no name" + DASH + "record skipped\n"},
    {"no_pipman.xml", 0, ""},
    {"bad_numbers.xml", 1,
     "{path}:1: Odd: die 0 sides \"0\" is outside 1..1000" + DASH + "read as 1\n"
     "{path}:1: Odd: die 0 altsides \"abc\" is not a number" + DASH + "no alternative size\n"
     "{path}:1: Odd: die 1 sides \"99999999999999999999\" is outside 1..1000" + DASH + "read as 1000\n"
     "{path}:1: Odd: die 1 altsides \"5000\" is outside 0..1000" + DASH + "read as 1000\n"
     "{path}:1: Odd: die 3 sides \"-4\" is not a number" + DASH + "a 20-sided die\n"
     "{path}:1: Odd: die 4 sides \" 6\" is not a number" + DASH + "a 20-sided die\n"
     "Name Odd\nBio: O.\n"},
    {"no_such_file.xml", 0, "ERR! Can't load {path}\n{path}: missing or unreadable" + DASH + "no fighters read from it\n"},
    // A file the parser or the gate refuses yields nothing, not even the records before the fault.
    {"malformed.xml", 0,
     "ERR! Can't load {path}\n{path}:1: not well-formed XML (mismatched tag)" + DASH + "no fighters read from it\n"},
    // The cut character is read as Latin-1, which leaves an element that never ends.
    {"truncated_utf8.xml", 0,
     "ERR! Can't load {path}\n{path}: not well-formed XML (element never closed)" + DASH + "no fighters read from it\n"},
    {"dotdot_pic.xml", 1,
     "{path}:1: Sneak: picture path \"../secret.jpg\" leaves gamedata" + DASH + "card drawn without a picture\n" +
         no_dice("Sneak") + "Name Sneak\nBio: S.\n"},
    {"absolute_pic.xml", 1,
     "{path}:1: Root: picture path \"/etc/face.jpg\" leaves gamedata" + DASH + "card drawn without a picture\n" +
         no_dice("Root") + "Name Root\nBio: R.\n"},
    {"long_pic.xml", 1,
     "{path}:1: Long: picture path longer than 1023 bytes" + DASH + "card drawn without a picture\n" + no_dice("Long") +
         "Name Long\nBio: L.\n"},
    // "gamedata/" and the name make exactly 1023 bytes: still allowed (the file just is not there).
    {"longest_pic.xml", 1,
     "{path}:1: Edge: picture gamedata/" + std::string(1010, 'a') + ".jpg is missing" + DASH + "card drawn without a picture\n" +
         no_dice("Edge") + "Name Edge\nBio: E.\n"},
};

TEST_F(RosterTest, ConsoleTextAndRecordCount) {
  for (const ConsoleRow& row : CONSOLE_ROWS) {
    LoadedRoster loaded;
    load_fixture_roster(row.file, loaded);
    std::string expected = row.console;
    // Replaces each placeholder, 6 characters long, and searches on from the same position; some
    // rows hold several. The loop ends only because the path put in does not itself contain
    // "{path}".
    for (size_t at = expected.find("{path}"); at != std::string::npos; at = expected.find("{path}", at))
      expected.replace(at, 6, roster_fixture(row.file));
    EXPECT_EQ(loaded.console, expected) << row.file;
    EXPECT_EQ(loaded.fighters.size(), row.fighters) << row.file;
  }
}

// One expected die, with slot counted from 0 and alt_sides 0 meaning no alternative size. Sides
// and size differ only for a die written with a capital X, which has sides 101 but size 20; a
// written 101 gives 101 for both.
struct DieRow {
  const char* file;
  int slot;
  int sides, alt_sides, size;
  bool shadow;
  const char* what;
};

// Several rows may name one file, each checking another slot after a fresh load. Some fixtures,
// such as bad_numbers.xml, also appear in CONSOLE_ROWS, so editing one of them can change the
// expectations in both tables.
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
    // Must be an ASSERT, since indexing an empty roster on the next line would be undefined. A
    // failure leaves the whole test, so later rows do not run.
    ASSERT_EQ(loaded.fighters.size(), 1u) << row.file;
    const DieSpec& die = loaded.fighters[0]->dice[row.slot];
    EXPECT_EQ(die.sides, row.sides) << row.what;
    EXPECT_EQ(die.alt_sides, row.alt_sides) << row.what;
    EXPECT_EQ(die.size, row.size) << row.what;
    EXPECT_EQ(die.shadow, row.shadow) << row.what;
    EXPECT_FALSE(die.captured) << row.what;
  }
}

// A missing bio element and an empty one are different cases: the first gets the default sentence,
// the second stays empty.
TEST_F(RosterTest, NamesAndBiographies) {
  struct Row {
    const char* file;
    std::string name, bio;
  };
  const Row rows[] = {
      {"no_bio.xml", "Anon", DEFAULT_BIO},
      {"empty_bio.xml", "Mute", ""},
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
  // The record at index is sampled at x 100 and the given y of its card.
  struct Row {
    const char* file;
    int index;
    int y;
    Rgb expected;
    const char* what;
  };
  // The expected colours follow a vertical blend with t = y / 200 and the fraction dropped.
  // Halfway down, black to white gives 127.5, read as 127. For cbot_only.xml the halfway value
  // 100, 50, 25 implies a bottom of 200, 100, 50, so at y 10 the blend gives 10, 5 and 2.5, read
  // as 2.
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
    // The corner lies outside the round portrait and must keep the mask colour, which masked blits
    // skip.
    EXPECT_TRUE(is_mask_colour(card, 0, 0)) << row.what;
  }
}

std::string roster_of(int records) {
  std::string xml = "<pipset>\n";
  for (int i = 0; i < records; ++i)
    xml += "<pipman name=\"F" + std::to_string(i) + "\"><bio>b</bio>" +
           "<die sides=\"4\"/><die sides=\"6\"/><die sides=\"8\"/><die sides=\"10\"/><die sides=\"12\"/></pipman>\n";
  return xml + "</pipset>\n";
}

// Binary mode keeps the bytes exactly as given, which the encoding rows depend on. An existing
// file of the same name is overwritten. The check is an EXPECT because ASSERT cannot be used in a
// function that returns a value; if the file cannot be opened, the path is still returned.
std::string write_roster(const std::string& name, const std::string& xml) {
  const std::string path = testing::TempDir() + "pipwold_roster_" + name;
  FILE* file = fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file) {
    fwrite(xml.data(), 1, xml.size(), file);
    fclose(file);
  }
  return path;
}

// The design sets no limit on records: a thousand fighters all load, silently.
TEST_F(RosterTest, AThousandFightersLoad) {
  LoadedRoster loaded;
  load_fixture_roster(write_roster("thousand.xml", roster_of(1000)), loaded);
  ASSERT_EQ(loaded.fighters.size(), 1000u);
  EXPECT_EQ(loaded.fighters.back()->name, "F999");
  // The console is not empty, as each fighter's Name and Bio are still printed. Each faulty file
  // in CONSOLE_ROWS yields at least one line with this dash, so its absence shows that nothing was
  // complained about.
  EXPECT_EQ(loaded.console.find(" \xe2\x80\x94 "), std::string::npos);
}

// A scratch folder holding gamedata/faces/face.jpg, the working directory while it lives.
class FaceFolder {
 public:
  FaceFolder() {
    EXPECT_NE(getcwd(here_, sizeof here_), nullptr);
    char scratch[] = "/tmp/pipwold-roster-XXXXXX";
    EXPECT_NE(mkdtemp(scratch), nullptr);
    dir_ = scratch;
    std::filesystem::create_directories(dir_ / "gamedata" / "faces");
    std::filesystem::copy_file(roster_fixture("face.jpg"), dir_ / "gamedata" / "faces" / "face.jpg");
    EXPECT_EQ(chdir(scratch), 0);
  }
  ~FaceFolder() {
    EXPECT_EQ(chdir(here_), 0);
    std::filesystem::remove_all(dir_);
  }

 private:
  char here_[4096];
  std::filesystem::path dir_;
};

// Record i of a roster whose cards all show faces/face.jpg; `colours` gives its ctop.
std::string face_record(int i, const std::string& colours, const std::string& first_die = "4") {
  return "<pipman name=\"F" + std::to_string(i) + "\" pic=\"faces/face.jpg\" ctop=\"" + colours +
         "\" cbot=\"0,0,0\"><bio>b</bio><die sides=\"" + first_die + "\"/><die sides=\"6\"/><die sides=\"8\"/>"
         "<die sides=\"10\"/><die sides=\"12\"/></pipman>\n";
}

// Only memory bounds a file: its different cards (160,000 bytes each) may take 256 MiB, 1677 of them.
TEST_F(RosterTest, CardMemoryBoundsOneFile) {
  FaceFolder folder;
  std::string xml = "<pipset>\n";
  for (int i = 0; i < 1700; ++i) xml += face_record(i, std::to_string(i % 256) + "," + std::to_string(i / 256) + ",0");
  const std::string path = write_roster("too_many.xml", xml + "</pipset>\n");
  const size_t cards_before = shared_portrait_cards();
  LoadedRoster loaded;
  load_fixture_roster(path, loaded);
  ASSERT_EQ(loaded.fighters.size(), 1677u);
  EXPECT_EQ(shared_portrait_cards() - cards_before, 1677u);
  EXPECT_EQ(loaded.fighters.back()->name, "F1676");
  const std::string tail = "Name F1676\nBio: b\n" + path +
                           ":1679: more than 1677 different cards (they would take over 256 MiB) \xe2\x80\x94 "
                           "the rest are skipped\n";
  ASSERT_GE(loaded.console.size(), tail.size());
  EXPECT_EQ(loaded.console.substr(loaded.console.size() - tail.size()), tail);
}

// Fighters drawn alike (the same picture file, however its path is written, and the same colours)
// hold one card, so a modder's roster of thousands of fighters over a few portraits loads whole;
// another colour or picture is another card. The last release frees a card.
TEST_F(RosterTest, FightersDrawnAlikeShareOneCard) {
  FaceFolder folder;
  std::string xml = "<pipset>\n";
  for (int i = 0; i < 3300; ++i) xml += face_record(i, "10,20,30");
  xml += face_record(3300, "10,20,31");
  xml += "<pipman name=\"Dotted\" pic=\"faces/./face.jpg\" ctop=\"10,20,30\" cbot=\"0,0,0\">"
         "<die sides=\"4\"/><die sides=\"4\"/><die sides=\"4\"/><die sides=\"4\"/><die sides=\"4\"/></pipman>\n";
  xml += "<pipman name=\"Plain\"><die sides=\"4\"/><die sides=\"4\"/><die sides=\"4\"/><die sides=\"4\"/>"
         "<die sides=\"4\"/></pipman>\n";
  const size_t cards_before = shared_portrait_cards();
  {
    LoadedRoster loaded;
    load_fixture_roster(write_roster("shared.xml", xml + "</pipset>\n"), loaded);
    ASSERT_EQ(loaded.fighters.size(), 3303u);
    EXPECT_EQ(loaded.console.find(" \xe2\x80\x94 "), std::string::npos);
    const Roster& f = loaded.fighters;
    EXPECT_EQ(shared_portrait_cards() - cards_before, 3u);  // face in two colours, and the plain card
    EXPECT_EQ(f[0]->portrait, f[3299]->portrait);
    EXPECT_EQ(f[0]->portrait, f[3301]->portrait);  // the same file by another path
    EXPECT_NE(f[0]->portrait, f[3300]->portrait);
    EXPECT_NE(f[0]->portrait, f[3302]->portrait);
    EXPECT_EQ(pixel_at(f[0]->portrait, 30, 100), pixel_at(f[3299]->portrait, 30, 100));
  }
  EXPECT_EQ(shared_portrait_cards(), cards_before);
}

// A die size set on the equip view belongs to the fighter, not the card they share: the other
// fighter keeps its dice, and each panel's kept picture is keyed by its own fighter's sizes.
TEST_F(RosterTest, DieSizesStayWithTheFighterNotTheSharedCard) {
  FaceFolder folder;
  const std::string xml = "<pipset>\n" + face_record(0, "1,2,3", "X") + face_record(1, "1,2,3", "X") + "</pipset>\n";
  LoadedRoster loaded;
  load_fixture_roster(write_roster("x_shared.xml", xml), loaded);
  ASSERT_EQ(loaded.fighters.size(), 2u);
  Fighter& first = *loaded.fighters[0];
  const Fighter& second = *loaded.fighters[1];
  ASSERT_EQ(first.portrait, second.portrait);
  PictureKey second_before;
  add_panel_key(second_before, &second);
  first.dice[0].size = 4;
  EXPECT_EQ(second.dice[0].size, 20);
  PictureKey first_key, second_after;
  add_panel_key(first_key, &first);
  add_panel_key(second_after, &second);
  EXPECT_TRUE(second_after == second_before);
  EXPECT_FALSE(first_key == second_after);
}

// Roster files as modders' editors write them: what is loaded and the line printed.
TEST_F(RosterTest, ModdersFilesInEveryEncoding) {
  struct Row {
    const char* what;
    std::string bytes;
    size_t fighters;
    std::string name;     // of the first fighter
    std::string warning;  // the console line before the trace, "{path}" for the file
  };
  const std::string dice = "<die sides=\"4\"/><die sides=\"6\"/><die sides=\"8\"/><die sides=\"10\"/><die sides=\"12\"/>";
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  // The same letter appears as two bytes in UTF-8 (c3 86) and one in Latin-1 (c6), and both must
  // load as the UTF-8 form. When adding names, note that a hex escape swallows every hex digit
  // after it: here the letters l and t end it, but a following a to f would need the literal split
  // in two.
  const Row rows[] = {
      {"UTF-8", "<pipset><pipman name=\"\xc3\x86lfric\">" + dice + "</pipman></pipset>", 1, "\xc3\x86lfric", ""},
      {"UTF-8 with a byte-order mark", "\xef\xbb\xbf<pipset><pipman name=\"Ch\xc3\xa2teau\">" + dice + "</pipman></pipset>", 1,
       "Ch\xc3\xa2teau", ""},
      {"Latin-1 with its declaration", latin1 + "<pipset><pipman name=\"\xc6lfric\">" + dice + "</pipman></pipset>", 1,
       "\xc3\x86lfric", "{path}: text in ISO-8859-1 \xe2\x80\x94 converted to UTF-8\n"},
      {"Latin-1 without a declaration", "<pipset>\n<pipman name=\"Ch\xe2teau\">" + dice + "</pipman></pipset>", 1,
       "Ch\xc3\xa2teau",
       "{path}:2: not valid UTF-8 \xe2\x80\x94 read as Windows-1252 (Latin-1) and converted to UTF-8\n"},
      {"bad XML", "<pipset>\n<pipman name=\"A\">" + dice + "</pipmen>\n</pipset>", 0, "",
       "ERR! Can't load {path}\n{path}:2: not well-formed XML (mismatched tag) \xe2\x80\x94 no fighters read from it\n"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = write_roster("modder_" + std::to_string(n++) + ".xml", row.bytes);
    LoadedRoster loaded;
    load_fixture_roster(path, loaded);
    ASSERT_EQ(loaded.fighters.size(), row.fighters);
    std::string expected = row.warning;
    for (size_t at = expected.find("{path}"); at != std::string::npos; at = expected.find("{path}", at))
      expected.replace(at, 6, path);
    // None of these records has a bio, so each loaded one prints the default. That text already
    // ends in a newline, and the trace adds its own, which leaves a blank line.
    if (row.fighters) expected += "Name " + row.name + "\nBio: " + DEFAULT_BIO + "\n";
    EXPECT_EQ(loaded.console, expected);
    if (row.fighters) {
      EXPECT_EQ(loaded.fighters[0]->name, row.name);
    }
  }
}

// The picture comes from "gamedata/" plus the pic value, keyed at tolerance 70; a value that
// stays inside gamedata once "." and ".." are resolved is taken, one that leaves it is not.
TEST_F(RosterTest, PicturePathsInsideGamedataAreLoaded) {
  // drawn tells whether the green of the picture should be seen on the card. Whatever the pic
  // value, the fighter itself must still load.
  struct Row {
    const char* pic;
    bool drawn;
    const char* refusal;  // the line's text after the record's name, or null
  };
  // What counts is whether the path ever climbs above gamedata: "faces/../../face.jpg" goes one
  // level down, back to the top, then out. "../gamedata/faces/face.jpg" is refused although it
  // names the folder again, and "faces/.." because it ends at gamedata itself rather than at
  // something inside it. An empty value and a missing file have messages of their own.
  const Row rows[] = {
      {"faces/face.jpg", true, nullptr},
      {"./faces/face.jpg", true, nullptr},
      {"sub/../faces/face.jpg", true, nullptr},
      {"faces//./face.jpg", true, nullptr},
      {"../gamedata/faces/face.jpg", false, "picture path \"../gamedata/faces/face.jpg\" leaves gamedata"},
      {"faces/../../face.jpg", false, "picture path \"faces/../../face.jpg\" leaves gamedata"},
      {"/tmp/face.jpg", false, "picture path \"/tmp/face.jpg\" leaves gamedata"},
      {"faces/..", false, "picture path \"faces/..\" leaves gamedata"},
      {"", false, "picture path \"\" is empty"},
      {"faces/nobody.jpg", false, "picture gamedata/faces/nobody.jpg is missing"},
  };
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // A writable array, not a pointer to a literal, because mkdtemp replaces the six X characters in
  // place.
  char scratch[] = "/tmp/pipwold-roster-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::filesystem::path dir = scratch;
  std::filesystem::create_directories(dir / "gamedata" / "faces");
  // On POSIX a path through "sub/.." opens only if sub exists, so the folder is needed if the path
  // reaches the system unresolved.
  std::filesystem::create_directories(dir / "gamedata" / "sub");
  std::filesystem::copy_file(roster_fixture("face.jpg"), dir / "gamedata" / "faces" / "face.jpg");
  // Pictures are looked up under "gamedata/" relative to the working directory, so the loads below
  // find the scratch tree.
  ASSERT_EQ(chdir(scratch), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pic);
    // Both gradient ends are magenta, so a card without its picture shows red 255 and green 0 at
    // the sampled point and cannot be taken for the green picture. The five dice keep the
    // missing-dice warning out of the console text.
    const std::string path = write_roster("pic.xml", std::string("<pipset><pipman name=\"Face\" pic=\"") + row.pic +
                                                         "\" ctop=\"255,0,255\" cbot=\"255,0,255\"><bio>F.</bio>" +
                                                         "<die sides=\"4\"/><die sides=\"4\"/><die sides=\"4\"/>"
                                                         "<die sides=\"4\"/><die sides=\"4\"/></pipman></pipset>");
    LoadedRoster loaded;
    load_fixture_roster(path, loaded);
    ASSERT_EQ(loaded.fighters.size(), 1u);
    const std::string refusal =
        row.refusal ? path + ":1: Face: " + row.refusal + " \xe2\x80\x94 card drawn without a picture\n" : "";
    EXPECT_EQ(loaded.console, refusal + "Name Face\nBio: F.\n");
    const Rgb face = pixel_at(loaded.fighters[0]->portrait, 30, 100);  // the picture's green half
    // Wide limits are used because JPEG does not keep exact colours. Comparing with drawn checks
    // both directions: the picture must show when accepted and must not when refused.
    EXPECT_EQ(face.g > 150 && face.r < 10, row.drawn) << to_string(face);
  }
  // Leaves the scratch directory before it is deleted, so that the process and later tests do not
  // have a removed working directory.
  ASSERT_EQ(chdir(here), 0);
  std::filesystem::remove_all(dir);
}

// The portraits start-up decodes ahead are the ones load_roster will load, in its order, read
// without a word: the file's faults are load_roster's to report.
TEST_F(RosterTest, PicturesAheadAreTheRecordsPortraitsInOrder) {
  // Of the five records only A and C count: the second has no name, Out points outside gamedata
  // and Plain has no picture. The expected path for C is the one without its leading "./".
  const std::string path = write_roster(
      "ahead.xml",
      "<pipset><pipman name=\"A\" pic=\"faces/a.jpg\"/><pipman pic=\"faces/nameless.jpg\"/>"
      "<pipman name=\"Out\" pic=\"../b.jpg\"/><pipman name=\"Plain\"/>"
      "<pipman name=\"C\" pic=\"./faces/c.jpg\"/></pipset>");
  std::vector<PictureAhead> pictures;
  testing::internal::CaptureStdout();
  add_roster_pictures(path.c_str(), pictures);
  // Adds to the same vector, so the count of two below also proves that a malformed file
  // contributes nothing.
  add_roster_pictures(roster_fixture("malformed.xml").c_str(), pictures);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].path, data_path("faces/a.jpg"));
  EXPECT_EQ(pictures[1].path, data_path("faces/c.jpg"));
  for (const PictureAhead& picture : pictures) EXPECT_EQ(picture.tolerance, 70);
}

// The file read for its pictures ahead is the one load_roster reads (parsed once): it says the same,
// also what converting its text says; a file changed since is read afresh.
TEST_F(RosterTest, FileReadAheadIsLoadedAsIfReadAgain) {
  const std::string record = "<pipman name=\"\xc6lfric\"><bio>b</bio><die sides=\"4\"/><die sides=\"4\"/>"
                             "<die sides=\"4\"/><die sides=\"4\"/><die sides=\"4\"/></pipman>";
  const std::string path = write_roster(
      "read_ahead.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<pipset>" + record + "</pipset>\n");
  std::vector<PictureAhead> pictures;
  LoadedRoster fresh, ahead;
  load_fixture_roster(path, fresh);
  testing::internal::CaptureStdout();
  add_roster_pictures(path.c_str(), pictures);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  load_fixture_roster(path, ahead);
  EXPECT_EQ(ahead.console, fresh.console);
  EXPECT_NE(ahead.console.find(path + ": text in ISO-8859-1 \xe2\x80\x94 converted to UTF-8\n"), std::string::npos);
  ASSERT_EQ(ahead.fighters.size(), 1u);
  EXPECT_EQ(ahead.fighters[0]->name, "\xc3\x86lfric");

  add_roster_pictures(path.c_str(), pictures);
  write_roster("read_ahead.xml", "<pipset>" + record + record + "</pipset>\n");
  LoadedRoster changed;
  load_fixture_roster(path, changed);
  EXPECT_EQ(changed.fighters.size(), 2u);
}

TEST_F(RosterTest, PictureKeyedAtTolerance70) {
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
  // The portrait is already in memory, so the tree can go before the checks, and a failed ASSERT
  // below does not leave it behind.
  std::filesystem::remove_all(dir);

  ASSERT_EQ(loaded.fighters.size(), 1u);
  EXPECT_EQ(loaded.console,
            roster_fixture("with_pic.xml") + ":1: Face: no dice \xe2\x80\x94 all 5 are six-sided\nName Face\nBio: F.\n");
  BITMAP* card = loaded.fighters[0]->portrait;
  const Rgb face = pixel_at(card, 30, 100);  // the picture's green half
  // A margin of 4 allows for the small colour errors of JPEG compression.
  EXPECT_NEAR(face.r, 0, 4);
  EXPECT_NEAR(face.g, 200, 4);
  EXPECT_NEAR(face.b, 0, 4);
  // Its keyed magenta half and everything right of the 120-pixel picture show the gradient.
  EXPECT_EQ(pixel_at(card, 90, 100), (Rgb{127, 0, 127}));
  // The exact match needs no margin because these pixels come from the gradient and not from the
  // JPEG. Magenta left unkeyed would read near 255, 0, 255, well away from 127, 0, 127.
  EXPECT_EQ(pixel_at(card, 150, 100), (Rgb{127, 0, 127}));
}

}  // namespace

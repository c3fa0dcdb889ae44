// data_check_test.cpp -- pipwold --check on the shipped gamedata, on a modder's folder with several
// faults, on an empty folder and on one with each file the game reads taken away in turn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "media/media.h"
#include "screens/screens.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// Runs run_data_check on folders prepared for it and compares its status, its report on standard
// output and its errors on standard error. The fixture moves each test into a scratch folder;
// make_mod fills a folder there with links to the shipped data, and the test then swaps or removes
// single entries. check captures one run, and joined turns its lines back into one text for
// comparing. Status 0 means no problems, 1 problems the game gets by with, 2 that the game cannot
// start or that there was no folder to check. DASH parts a problem from its repair.
const std::string DASH = " \xe2\x80\x94 ";

struct CheckRun {
  int status;
  std::vector<std::string> lines;  // the report, on standard output
  std::string errors;              // why the check could not run, on standard error
};

// A null dir asks for the game's own data instead of a named folder. Both streams are captured for
// this one call, so a test may call check again and again.
CheckRun check(const char* dir) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = run_data_check(dir);
  // Moves text still waiting in the stdio buffers into the capture while the streams are
  // redirected.
  fflush(stdout);
  fflush(stderr);
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  CheckRun run{status, {}, errors};
  size_t start = 0;
  // A newline closes a line: "a\nb\n" gives "a" and "b", and an empty output gives no lines at
  // all.
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    run.lines.push_back(out.substr(start, end - start));
  return run;
}

// Puts back the newline that check cut off, so an expected text can also pin down where a line
// ends.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A scratch folder, entered while the test runs; `mod` is a modder's gamedata made of links to the
// shipped files, which a test replaces or removes one by one.
class DataCheck : public testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    previous = here;
    // Has to come before chdir, since "gamedata" is relative to the folder the tests are started
    // in. The absolute path keeps the links of make_mod valid from anywhere.
    shipped = fs::canonical("gamedata");
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char scratch[] = "/tmp/pipwold-check-test-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    root = scratch;
    ASSERT_EQ(chdir(scratch), 0);
  }
  void TearDown() override {
    // Goes back first, because the scratch folder about to be deleted is the working folder.
    // remove_all deletes links without following them, so the shipped files stay.
    ASSERT_EQ(chdir(previous.c_str()), 0);
    fs::remove_all(root);
  }

  // Links the top level alone: a folder such as portraits becomes one link, and a path below it
  // still leads to the shipped files. The name must be unused, as create_symlink throws when an
  // entry exists already.
  void make_mod(const std::string& name) {
    fs::create_directory(root / name);
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
      fs::create_symlink(entry.path(), root / name / entry.path().filename());
  }
  void write(const std::string& file, const std::string& bytes) {
    // Takes the link away first; opening it for writing would follow it and empty the shipped
    // file. For the same reason the file must lie directly in the mod and not in a linked folder.
    fs::remove(root / file);
    // Binary mode keeps bytes such as \xe2 as given, and the temporary stream closes at the end of
    // the statement, so the file is complete before the check reads it.
    std::ofstream(root / file, std::ios::binary) << bytes;
  }

  std::string previous;
  fs::path shipped, root;
};

TEST_F(DataCheck, ShippedDataIsClean) {
  // The working folder is the scratch folder, which has no gamedata, so the shipped data must be
  // found by other means than the current path.
  const CheckRun run = check(nullptr);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(joined(run.lines), "gamedata: no problems found; the game runs with this data as it is.\n");
  EXPECT_TRUE(load_problems().empty());  // the checker leaves no problems behind for the game
}

TEST_F(DataCheck, SeveralFaultsEachReportedOnceWithTheRepair) {
  make_mod("mod");
  // Five valid dice, so that the records using them are reported for nothing but the fault planted
  // in them.
  const std::string dice = "<die sides=\"4\"/><die sides=\"6\"/><die sides=\"8\"/><die sides=\"10\"/><die sides=\"12\"/>";
  // The byte \xe2 followed by "t" is no UTF-8 sequence, but it is a letter in Windows-1252. The
  // first picture path goes up and comes back inside gamedata and must pass without a word; the
  // second really leaves it.
  write("mod/heros.xml",
        "<pipset>\n"
        "<pipman name=\"Ch\xe2telain\" pic=\"portraits/../portraits/knight.jpg\">" + dice + "</pipman>\n"
        "<pipman name=\"Sneak\" pic=\"../../etc/passwd\">" + dice + "</pipman>\n"
        "<pipman name=\"Odd\" pic=\"portraits/knight.jpg\"><die sides=\"six\"/><die sides=\"4\"/><die sides=\"4\"/>"
        "<die sides=\"4\"/><die sides=\"4\"/></pipman>\n"
        "</pipset>\n");
  // A record without a name can be reported just by its number, counted from 1, while dice are
  // counted from 0.
  write("mod/enemy.xml", "<pipset>\n<pipman pic=\"portraits/knight.jpg\">" + dice + "</pipman>\n<pipman name=\"Imp\" pic=\"portraits/nobody.jpg\">" + dice + "</pipman>\n</pipset>\n");
  write("mod/maplocs.xml",
        "<locations>\n<loc name=\"Bog\" bg=\"swamp\">Wet.</loc>\n<loc name=\"Keep\" bg=\"ruins\">Old.</loc>\n</locations>\n");
  fs::remove(root / "mod/ring.jpg");
  fs::remove(root / "mod/map_mtns.bmp");
  fs::create_symlink(shipped / "cursor.bmp", root / "mod/map_mtns.bmp");  // a 16 × 16 picture

  // The slash at the end must not show up doubled in the report, where the paths read
  // "mod/heros.xml".
  CheckRun run = check("mod/");
  EXPECT_EQ(run.status, 1);
  // The ring is named once, by whichever loader meets it first (the first card, in a game).
  std::vector<std::string> ring_lines;
  for (const std::string& line : run.lines)
    if (line.rfind("mod/ring.jpg: missing", 0) == 0) ring_lines.push_back(line);
  EXPECT_EQ(ring_lines.size(), 1u) << joined(run.lines);
  // The place of the ring's line depends on which loader comes first, so it is taken out before
  // the rest is compared in exact order.
  run.lines.erase(std::remove_if(run.lines.begin(), run.lines.end(),
                                 [](const std::string& line) { return line.rfind("mod/ring.jpg:", 0) == 0; }),
                  run.lines.end());
  // Seven problems are listed here and the ring taken out above is the eighth, which the summary
  // still counts.
  EXPECT_EQ(joined(run.lines),
            "mod/heros.xml:2: not valid UTF-8" + DASH + "read as Windows-1252 (Latin-1) and converted to UTF-8\n"
            "mod/heros.xml:3: Sneak: picture path \"../../etc/passwd\" leaves gamedata" + DASH + "card drawn without a picture\n"
            "mod/heros.xml:4: Odd: die 0 sides \"six\" is not a number" + DASH + "a 20-sided die\n"
            "mod/enemy.xml:2: record 1 has no name" + DASH + "record skipped\n"
            "mod/enemy.xml:3: Imp: picture mod/portraits/nobody.jpg is missing" + DASH + "card drawn without a picture\n"
            "mod/maplocs.xml:2: Bog: bg \"swamp\" is not forest, ruins or town" + DASH + "shown as a forest\n"
            "mod/map_mtns.bmp: picture is 16 \xc3\x97 16, the game draws it at 96 \xc3\x97 15" + DASH + "drawn as it is, cut or short\n"
            "mod: 8 problems; the game runs, with the repairs named above.\n");
}

TEST_F(DataCheck, AFaultThatStopsTheGameGivesStatusTwo) {
  make_mod("mod");
  write("mod/enemy.xml", "<pipset>\n<pipman name=\"Imp\">\n</pipset>\n");
  fs::remove(root / "mod/cursorX.bmp");
  const CheckRun run = check("mod");
  EXPECT_EQ(run.status, 2);
  // A missing cursor and a fighters' file that cannot be parsed each stop the game, hence 2 of 2.
  EXPECT_EQ(joined(run.lines),
            "mod/enemy.xml:3: not well-formed XML (mismatched tag)" + DASH + "no fighters read from it\n"
            "mod/cursorX.bmp: missing" + DASH + "the game can't start\n"
            "mod: 2 problems; 2 of them stop the game from starting.\n");
}

TEST_F(DataCheck, EmptyFolderMissesEveryFile) {
  fs::create_directory(root / "empty");
  const CheckRun run = check("empty");
  EXPECT_EQ(run.status, 2);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "empty: 39 problems; 8 of them stop the game from starting.");
  EXPECT_EQ(run.lines[0], "empty/Mordane.ttf: missing" + DASH + "the game can't start");
  EXPECT_EQ(run.lines[2], "empty/heros.xml: missing or unreadable" + DASH + "no fighters read from it");
}

// The checker works from a private folder it makes under TMPDIR and removes again.
TEST_F(DataCheck, LeavesNoTemporaryFolderBehind) {
  fs::create_directory(root / "tmp");
  const char* saved = getenv("TMPDIR");
  // Copied because setenv may invalidate the text getenv pointed to; afterwards saved is tested
  // for null and not read.
  const std::string previous_tmp = saved ? saved : "";
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  const CheckRun run = check(nullptr);
  // A variable that was not set is removed again, since an empty TMPDIR is not the same as none.
  if (saved) {
    setenv("TMPDIR", previous_tmp.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_empty(root / "tmp"));
  EXPECT_EQ(fs::current_path(), root);
}

TEST_F(DataCheck, NoSuchFolder) {
  // A folder that cannot be checked gives status 2 like a fatal fault, but the reason goes to
  // standard error and the report stays empty.
  const CheckRun run = check("nowhere");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "nowhere: no such folder; nothing to check.\n");
  EXPECT_TRUE(run.lines.empty()) << joined(run.lines);
}

TEST_F(DataCheck, APlainFileIsNamedAsNotAFolder) {
  make_mod("mod");
  const CheckRun run = check("mod/heros.xml");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "mod/heros.xml: not a folder; give the gamedata folder itself, not a file in it.\n");
  EXPECT_TRUE(run.lines.empty()) << joined(run.lines);
}

// The check reads the folder it is given, and afterwards the game reads its own again.
TEST_F(DataCheck, TheGamesDataFolderIsLeftAsItWas) {
  make_mod("mod");
  // Kept as a string of its own, so a later change of the folder cannot change the value compared
  // with.
  const std::string before = data_folder();
  check("mod");
  EXPECT_EQ(data_folder(), before);
}

// Every file of the shipped gamedata is one the checker reads: taken away, it is named. The
// checker also leaves the working folder as it found it.
TEST_F(DataCheck, EveryShippedFileIsChecked) {
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
    const std::string name = entry.path().filename();
    const std::string ext = entry.path().extension();
    // Passes over entries with other endings, among them the portraits folder, whose pictures are
    // not taken away here.
    if (ext != ".jpg" && ext != ".bmp" && ext != ".ttf" && ext != ".xml") continue;
    SCOPED_TRACE(name);
    // Rebuilding the mod in every round leaves exactly one file missing at a time.
    fs::remove_all(root / "mod");
    make_mod("mod");
    fs::remove(root / "mod" / name);
    const CheckRun run = check("mod");
    // Either 1 or 2 will do, as it depends on the file whether the game can start without it.
    EXPECT_NE(run.status, 0);
    bool named = false;
    // The colon right after the name makes sure the line is about this file and not one whose name
    // merely starts the same.
    for (const std::string& line : run.lines) named = named || line.rfind("mod/" + name + ":", 0) == 0;
    EXPECT_TRUE(named) << joined(run.lines);
    EXPECT_EQ(fs::current_path(), root);
  }
}

// A picture refused or repaired by its loader is reported with the loader's reason.
TEST_F(DataCheck, RefusedAndDamagedPicturesSayWhy) {
  // The first pair spells out its type so that the list's type can be deduced; the other two
  // convert to it.
  make_mod("mod");
  for (const auto& [fixture, file] : {std::pair<const char*, const char*>{"too_wide_9000x200.jpg", "diceicon_dead.jpg"},
                                      {"truncated.jpg", "dice_sm.jpg"},
                                      {"rle8.bmp", "mapicon_town.bmp"}}) {
    // copy_file refuses a target that exists, so the link has to go first.
    fs::remove(root / "mod" / file);
    fs::copy_file(fixture_path(std::string("jpeg/") + fixture), root / "mod" / file);
  }
  const CheckRun run = check("mod");
  EXPECT_EQ(run.status, 1);
  const std::string text = joined(run.lines);
  // The literals are split after \x97 because a hex escape takes in all hex digits that follow,
  // and would swallow the "200".
  for (const std::string& line :
       {"mod/diceicon_dead.jpg: JPEG 9000\xc3\x97" "200 is larger than 1024 for a dice picture" + DASH,
        "mod/dice_sm.jpg: JPEG data is damaged (Premature end of JPEG file)" + DASH + "drawn as far as it decodes\n",
        "mod/mapicon_town.bmp: BMP compressed with RLE8 is not supported" + DASH + "its sites are not drawn on the map\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

// Files a modder or an attacker may leave in gamedata, each refused with its reason in one line
// and never waited on: a FIFO, a device, fonts that open but draw no letters.
TEST_F(DataCheck, HostileFilesAreRefusedWithTheirReason) {
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never comes to an end,
  // so a checker that simply opened and read these files would hang.
  enum class Make { Fifo, DeviceLink, Fixture, Text };
  struct Row {
    const char* file;
    Make make;
    std::string fixture;  // a fixture file, or the file's text
    std::string line;  // the start of the line the checker prints
    int status = 2;    // most of these files stop the game
  };
  const Row rows[] = {
      {"heros.xml", Make::Fifo, "", "mod/heros.xml: a FIFO, not a regular file" + DASH + "no fighters read from it"},
      {"ring.jpg", Make::Fifo, "", "mod/ring.jpg: a FIFO, not a regular file" + DASH, 1},
      {"Mordane.ttf", Make::Fifo, "", "mod/Mordane.ttf: a FIFO, not a regular file" + DASH + "the game can't start"},
      {"maplocs.xml", Make::DeviceLink, "", "mod/maplocs.xml: a character device, not a regular file" + DASH},
      {"cursor.bmp", Make::DeviceLink, "", "mod/cursor.bmp: a character device, not a regular file" + DASH},
      {"GenR1.ttf", Make::Fixture, "media/digits_only.ttf", "mod/GenR1.ttf: the font draws no letters at height 20" + DASH},
      {"GenR1.ttf", Make::Fixture, "media/empty_letters.ttf", "mod/GenR1.ttf: the font draws no letters at height 20" + DASH},
      {"GenR1.ttf", Make::Fixture, "media/hinting_abort.ttf", "mod/GenR1.ttf: the font draws no letters at height 20" + DASH},
      {"portraits/knight.jpg", Make::Fixture, "jpeg/progressive_8192.jpg",
       "picture mod/portraits/knight.jpg: JPEG 8192\xc3\x97" "8192 is larger than 2048 for a portrait" + DASH +
           "card drawn without a picture", 1},
      {"heros.xml", Make::Text, "<pipset><pipman name=\"&#27;]0;owned&#7;&#27;[2J\" pic=\"no.jpg\"/></pipset>",
       "mod/heros.xml:1: \\x1b]0;owned\\x07\\x1b[2J: picture mod/no.jpg is missing" + DASH, 1},
  };
  // The name is 50 bytes over the limit of 100, and the report has to show it already cut.
  const std::string long_name(150, 'N'), kept_name(100, 'N');
  const Row texts[] = {
      {"heros.xml", Make::Text, "<pipset><pipman name=\"" + long_name + "\"/></pipset>",
       "mod/heros.xml:1: " + kept_name + ": name longer than 100 bytes" + DASH + "cut there", 1},
      {"maplocs.xml", Make::Text, "<locations><loc name=\"Bog\" bg=\"town\">" + std::string(2000, 'w') + "</loc></locations>",
       "mod/maplocs.xml:1: Bog: description longer than 1022 bytes" + DASH + "cut there", 1},
  };
  std::vector<Row> all(std::begin(rows), std::end(rows));
  all.insert(all.end(), std::begin(texts), std::end(texts));
  for (const Row& row : all) {
    // Trimmed to 40 characters, as some rows carry a text of about 2000.
    SCOPED_TRACE(std::string(row.file) + " " + row.fixture.substr(0, 40));
    // The report must show control bytes as written-out text such as \x1b. This catches a row
    // where a single backslash put the real byte into the expected line.
    for (char c : row.line) ASSERT_NE(c, '\x1b') << "the expected line itself is escaped";
    fs::remove_all(root / "mod");
    make_mod("mod");
    const fs::path target = root / "mod" / row.file;
    // A file in a linked folder: the folder becomes the mod's own first, so the shipped file stays.
    const fs::path folder = target.parent_path();
    // True for portraits, which make_mod links as a whole; for a file at the top level the folder
    // is the mod itself, a real one.
    if (fs::is_symlink(folder)) {
      // Must be read before the link is removed. It is an absolute path, because make_mod links to
      // entries below the canonical shipped folder.
      const fs::path shipped_folder = fs::read_symlink(folder);
      fs::remove(folder);
      fs::create_directory(folder);
      for (const fs::directory_entry& entry : fs::directory_iterator(shipped_folder))
        fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    // If the folder were still a link, the removal below would delete the shipped file, so the
    // test stops here.
    ASSERT_FALSE(fs::is_symlink(folder));
    fs::remove(target);
    switch (row.make) {
      case Make::Fifo: ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); break;
      case Make::DeviceLink: fs::create_symlink("/dev/zero", target); break;
      case Make::Fixture: fs::copy_file(fixture_path(row.fixture), target); break;
      case Make::Text: std::ofstream(target, std::ios::binary) << row.fixture; break;
    }
    const CheckRun run = check("mod");
    EXPECT_EQ(run.status, row.status);
    const std::string text = joined(run.lines);
    EXPECT_NE(text.find(row.line), std::string::npos) << row.line << "\nin:\n" << text;
  }
}

// A modder's damaged sounds, read by the game's own WAV reader: each named with its reason, the
// game told it stays silent; no sound stops the game.
TEST_F(DataCheck, DamagedSoundsAreNamedWithTheReason) {
  std::ifstream shipped_click(shipped / "sounds/click.wav", std::ios::binary);
  const std::string click((std::istreambuf_iterator<char>(shipped_click)), std::istreambuf_iterator<char>());
  ASSERT_GT(click.size(), 44u);
  auto patched = [&click](size_t at, std::string bytes) { return std::string(click).replace(at, bytes.size(), bytes); };
  enum class Make { Bytes, Fifo, Folder, Missing, Huge };
  struct Row {
    const char* what;
    Make make;
    std::string bytes;
    std::string reason;
  };
  const Row rows[] = {
      {"missing", Make::Missing, "", "missing"},
      {"empty", Make::Bytes, "", "not a WAV file"},
      {"a text file", Make::Bytes, "not a sound at all, just words\n", "not a WAV file"},
      {"cut in half", Make::Bytes, click.substr(0, click.size() / 2), "a chunk runs past the end of the file"},
      {"stereo", Make::Bytes, patched(22, std::string("\x02\x00", 2)), "not 8- or 16-bit mono PCM"},
      {"compressed", Make::Bytes, patched(20, std::string("\x11\x00", 2)), "not 8- or 16-bit mono PCM"},
      {"4 kHz", Make::Bytes, patched(24, std::string("\xa0\x0f\x00\x00", 4)), "a sample rate outside 8000 to 48000 Hz"},
      {"a data chunk claiming 4 GB", Make::Bytes, patched(40, "\xff\xff\xff\xff"), "a chunk runs past the end of the file"},
      {"a FIFO", Make::Fifo, "", "not a regular file"},
      {"a folder", Make::Folder, "", "not a regular file"},
      {"larger than ten seconds can be", Make::Huge, "", "larger than 964096 bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(root / "mod");
    make_mod("mod");
    fs::remove(root / "mod/sounds");
    fs::create_directory(root / "mod/sounds");
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "sounds"))
      fs::create_symlink(entry.path(), root / "mod/sounds" / entry.path().filename());
    const fs::path target = root / "mod/sounds/click.wav";
    fs::remove(target);
    switch (row.make) {
      case Make::Bytes: std::ofstream(target, std::ios::binary) << row.bytes; break;
      case Make::Fifo: ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); break;
      case Make::Folder: fs::create_directory(target); break;
      case Make::Missing: break;
      case Make::Huge: std::ofstream(target, std::ios::binary) << std::string(964097, 'R'); break;
    }
    const CheckRun run = check("mod");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(joined(run.lines), "mod/sounds/click.wav: " + row.reason + DASH + "that sound stays silent\n"
                                 "mod: 1 problem; the game runs, with the repairs named above.\n");
  }
}

// Texts the game draws past their room: one warning each, naming the record; texts that fit say
// nothing.
TEST_F(DataCheck, WhatWillNotFitIsNamed) {
  make_mod("mod");
  const std::string dice = "<die sides=\"4\"/><die sides=\"6\"/><die sides=\"8\"/><die sides=\"10\"/><die sides=\"12\"/>";
  std::string story;
  // The phrase has 26 bytes, and 20 times that makes the 520.
  for (int i = 0; i < 20; ++i) story += "and then the road went on ";  // 520 bytes
  // The first record has too wide a name, the second too long a biography, and the third fits and
  // must not be mentioned.
  write("mod/heros.xml", "<pipset>\n<pipman name=\"Bartholomew the Unreasonably Long\"><bio>Short.</bio>" + dice +
                             "</pipman>\n<pipman name=\"Ann\"><bio>" + story + "</bio>" + dice +
                             "</pipman>\n<pipman name=\"Bo\"><bio>Fits.</bio>" + dice + "</pipman>\n</pipset>\n");
  write("mod/maplocs.xml", "<locations>\n<loc name=\"" + std::string(40, 'M') + "\" bg=\"town\">Old.</loc>\n"
                           "<loc name=\"Bog\" bg=\"forest\">" + story + "</loc>\n<loc name=\"Keep\" bg=\"ruins\">Old.</loc>\n</locations>\n");
  const CheckRun run = check("mod");
  EXPECT_EQ(run.status, 1);
  const std::string text = joined(run.lines);
  // The measured width or number of lines stands between start and end and is left open, so that
  // the test does not depend on the font's exact measures.
  struct Want {
    std::string start, end;
  } wanted[] = {
      {"mod/heros.xml: Bartholomew the Unreasonably Long: name is ", " wide; its panel has room for 260 px" + DASH + "drawn past its edges\n"},
      {"mod/heros.xml: Ann: biography takes ", " lines; its box has room for 5" + DASH + "drawn past the box\n"},
      {"mod/maplocs.xml: " + std::string(40, 'M') + ": name is ", " wide; the map's name block has room for 796 px" + DASH},
      {"mod/maplocs.xml: Bog: description takes ", " lines; its box has room for 3" + DASH + "drawn past the box\n"},
  };
  for (const Want& want : wanted) {
    const size_t at = text.find(want.start);
    ASSERT_NE(at, std::string::npos) << want.start << "\nin:\n" << text;
    // Searching from where start was found means an earlier warning with the same ending cannot
    // satisfy this one.
    EXPECT_NE(text.find(want.end, at), std::string::npos) << want.end << "\nin:\n" << text;
  }
  // "Bog:" does not contain "Bo:", so the warning about the place cannot be taken for one about
  // the fighter.
  EXPECT_EQ(text.find("Bo:"), std::string::npos);
  EXPECT_EQ(text.find("Keep:"), std::string::npos);
  EXPECT_EQ(run.lines.size(), 5u) << text;  // the four warnings and the summary
}

}  // namespace

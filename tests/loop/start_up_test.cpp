// start_up_test.cpp -- finding gamedata from the executable's folder, starting the random source from
// a given seed, and the screen that shows why start-up failed, run headless.
#include <allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "media/media.h"
#include "screens/screens.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder for one test, removed afterwards.
class ScratchFolder {
 public:
  // The process id is part of the folder's name, so two test runs at the same time do not write
  // into each other's folder.
  explicit ScratchFolder(const std::string& name)
      : root(fs::temp_directory_path() / ("pipwold-" + name + "-" + std::to_string(getpid()))) {
    // An earlier run that was killed may have left a folder of this name behind. Emptying it first
    // keeps old files from deciding a test.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~ScratchFolder() { fs::remove_all(root); }
  std::string path(const std::string& relative) const { return (root / relative).string(); }
  void make(const std::string& relative) const { fs::create_directories(root / relative); }
  fs::path root;
};

TEST(FindGameFolder, BesideTheExecutableThenTheInstalledTree) {
  ScratchFolder scratch("find");
  scratch.make("build/gamedata");                     // a build folder
  scratch.make("usr/bin");                            // an installed tree
  scratch.make(std::string("usr/bin/") + PIPWOLD_DATA_FROM_BIN + "/gamedata");  // as this build installs
  scratch.make("both/bin/gamedata");                  // a tree with gamedata in both places
  scratch.make("both/share/pipwold/gamedata");
  scratch.make("bare/bin");                           // neither
  scratch.make("file/bin");                           // a file named gamedata is no folder
  std::ofstream(scratch.path("file/bin/gamedata")) << "not a folder";
  std::string installed = fs::canonical(scratch.path(std::string("usr/bin/") + PIPWOLD_DATA_FROM_BIN)).string();

  struct Row {
    const char* what;
    std::string executable_dir, expected;
  } rows[] = {
      {"gamedata beside the executable", scratch.path("build"), scratch.path("build")},
      {"the installed tree's data folder", scratch.path("usr/bin"), installed},
      {"beside wins over the installed tree", scratch.path("both/bin"), scratch.path("both/bin")},
      {"no gamedata anywhere", scratch.path("bare/bin"), ""},
      {"a file is not a gamedata folder", scratch.path("file/bin"), ""},
      {"an unknown executable folder", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(find_game_folder(row.executable_dir), row.expected) << row.what;
}

TEST(FindGameFolder, TheTestsOwnFolderHoldsGamedata) {
  std::string folder = find_game_folder(executable_directory());
  // An empty answer must stop the test, because the next line would then look at /gamedata in the
  // root of the file system.
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_directory(folder + "/gamedata"));
}

// Start-up in a child process with the given seed (or the clock): the parade's order and the first
// map of a new game, written to a file. `in_idle_frames` starts as in a window: the title's first
// frame's resources, then a few frames' worth of the others before the new game loads the rest.
std::string start_and_record(const unsigned* seed, const ScratchFolder& scratch, const std::string& name,
                             bool in_idle_frames = false) {
  std::string file = scratch.path(name);
  EXPECT_EXIT(
      {
        if (!back_buffer) back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
        if (in_idle_frames) {
          battle.images_loaded = false;  // an earlier test in this process may have loaded them
          if (!load_first_frame_resources(seed) || battle.images_loaded) exit(2);
          if (!do_one_piece_left()) exit(3);
        } else if (!load_game_resources(seed) || do_one_piece_left()) {
          exit(1);
        }
        if (!start_new_game(15, 100.0f) || !battle.images_loaded || do_one_piece_left()) exit(4);
        std::ofstream out(file);
        for (const Fighter* fighter : title.parade) out << fighter->name << "\n";
        for (int i = 0; i < world_map.site_count; ++i)
          out << world_map.sites[i].name << " " << world_map.sites[i].x << "," << world_map.sites[i].y << "\n";
        out << shell.party[0]->name << "\n";
        out.close();
        exit(0);
      },
      testing::ExitedWithCode(0), "");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StartUpSeed, TheSameSeedGivesTheSameParadeMapAndHero) {
  ScratchFolder scratch("seed");
  unsigned seven = 7, eight = 8;
  std::string first = start_and_record(&seven, scratch, "first");
  std::string again = start_and_record(&seven, scratch, "again");
  std::string other = start_and_record(&eight, scratch, "other");
  // Two failed starts would both give empty text and compare as equal, so the first recording is
  // checked for content.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, again);
  // A start that ignored its seed and used a constant would pass the line above, but not this one.
  EXPECT_NE(first, other);
}

// A start-up in a window leaves the battle's and the map's resources to the title's idle frames;
// whatever is left when a game starts is loaded then, and the game is the same.
TEST(StartUpSeed, ResourcesLeftToIdleFramesGiveTheSameGame) {
  ScratchFolder scratch("idle");
  unsigned seven = 7;
  const std::string whole = start_and_record(&seven, scratch, "whole");
  const std::string idle = start_and_record(&seven, scratch, "idle", true);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(idle, whole);
}

TEST(StartUpFailure, TheWindowSaysWhatTheConsoleSaidAndWhatStopsTheGame) {
  // Load problems are kept in a global list. It is emptied before and after, so that this test
  // neither sees nor leaves reports belonging to others.
  clear_load_problems();
  testing::internal::CaptureStderr();
  // The message goes to stderr and is also remembered: it comes back below as the first line for
  // the window.
  EXPECT_FALSE(fail_start_up("Pipwold can't start: gamedata/GenR1.ttf is missing or unreadable."));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Pipwold can't start: gamedata/GenR1.ttf is missing or unreadable.\n");
  testing::internal::CaptureStdout();
  // Two reports of different severity. The repaired one does not stop the game and must not reach
  // the window, so two lines are expected in all: the message above and the CannotStart report.
  report_load_problem("gamedata/heros.xml", 3, "a die without sides", "a 20-sided die", LoadSeverity::Repaired);
  report_load_problem("gamedata/maplocs.xml", 0, "no places", "no map can be made", LoadSeverity::CannotStart);
  testing::internal::GetCapturedStdout();
  // The lines are collected before the list is cleared again.
  std::vector<std::string> lines = start_up_failure_lines();
  clear_load_problems();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Pipwold can't start: gamedata/GenR1.ttf is missing or unreadable.");
  // This report was made with line number 0, and no number appears after the file name.
  EXPECT_EQ(lines[1], "gamedata/maplocs.xml: no places \xe2\x80\x94 no map can be made");
}

class FailureScreen : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_test_fonts());
    buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  }
  void TearDown() override { destroy_bitmap(buffer); }

  // Whether any pixel of a rectangle has exactly the colour.
  bool has_colour(int left, int top, int right, int bottom, Rgb colour) const {
    // The right and bottom edges are excluded: a rectangle from 745 to 800 covers columns 745 to
    // 799. Blended pixels at the edge of smooth letters do not match, so a hit needs a pixel in
    // the full colour.
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (pixel_at(buffer, x, y) == colour) return true;
    return false;
  }

  // Null until the fonts have loaded. TearDown runs even when SetUp stops at that check.
  BITMAP* buffer = nullptr;
};

const Rgb background{24, 20, 36};
const Rgb gold{255, 200, 50};
const Rgb white{255, 255, 255};

const std::vector<std::string> long_message = {
    "Pipwold can't start: gamedata/heros.xml is missing or unreadable, and this line goes on for many "
    "more words than one row of the screen can hold, so it has to be broken into several rows.",
    "gamedata/maplocs.xml: no places \xe2\x80\x94 no map can be made"};

// With the game's font and, when that is what failed to load, with Allegro's own.
TEST_F(FailureScreen, HeadingMessageAndHintInsideTheScreen) {
  // body_font is a global that the second round sets to null, so the loaded font is kept here to
  // be put back.
  TtfFont* game_font = body_font;
  for (bool builtin : {false, true}) {
    body_font = builtin ? nullptr : game_font;
    draw_start_up_failure(buffer, long_message);
    const char* which = builtin ? "built-in font" : "game font";
    // create_bitmap leaves its pixels undefined, so in the first round this colour can only come
    // from the drawing.
    EXPECT_EQ(pixel_at(buffer, 5, 5), background) << which;
    EXPECT_TRUE(has_colour(200, 40, 600, 100, gold)) << which << ": the heading";
    EXPECT_TRUE(has_colour(60, 140, 700, 170, white)) << which << ": the first row of the message";
    EXPECT_TRUE(has_colour(60, 200, 700, 320, white)) << which << ": the message goes on below";
    EXPECT_FALSE(has_colour(0, 100, 55, 540, white)) << which << ": nothing left of the margin";
    EXPECT_FALSE(has_colour(745, 0, 800, 600, white)) << which << ": nothing runs off the right";
    EXPECT_TRUE(has_colour(150, 530, 650, 580, Rgb{200, 150, 50})) << which << ": how to close it";
  }
  // The checks above are EXPECTs, so a failed one still reaches this line and later tests get
  // their font back.
  body_font = game_font;
}

}  // namespace

// recording_run_test.cpp -- the recorder in a headless game: a full disk (here a file-size limit)
// stops the recording after a whole line, with one console line and an exit line that say what
// the file holds, and the file replays those frames; --record never writes through a symbolic
// link, says when it replaces a recording, and leaves any other file alone.
#include <fcntl.h>
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "replay/replay.h"
#include "shell/shell_fixture.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const RecordingHeader header{RECORDING_FORMAT, "1.0.0", 7, 0.0, false};

class RecordingRunTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    char pattern[] = "/tmp/pipwold-record-XXXXXX";
    folder = mkdtemp(pattern);
  }
  void TearDown() override {
    std::system(("rm -rf '" + folder + "'").c_str());
    ShellTest::TearDown();
  }
  std::string refusal(const std::string& path) {
    std::string why;
    EXPECT_FALSE(start_recording(path, header, current_screen_number, why)) << path;
    return why;
  }
  std::string folder;
};
using RecordingRunDeathTest = RecordingRunTest;

// The pointer jumps across the title on every frame: about 8 bytes a frame, sent every 700 frames.
void play_jumping_frames(int frames) {
  for (int i = 0; i < frames; ++i) {
    set_mouse(i % 2 ? 700 : 100, 300 + i % 7, 0);
    run_frame();
    ++retrace_count;  // a tick a frame, as the frame clock would move it
  }
}

// In a child process: records 1500 frames into a file that may grow to 8000 bytes, prints the
// exit line and ends with 0 when the file holds whole lines and the frames the exit line names.
[[noreturn]] void record_past_a_file_size_limit(const std::string& path) {
  install_exit_signals();  // past the limit a write then fails instead of ending the game
  struct rlimit limit = {8000, 8000};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string why;
  if (!start_recording(path, header, current_screen_number, why)) _exit(2);
  play_jumping_frames(1500);
  finish_recording();
  const std::string end_line = run_end_line();
  fprintf(stderr, "%s\n", end_line.c_str());
  Recording recording;
  if (!read_recording(path, "1.0.0", recording, why)) {
    fprintf(stderr, "%s\n", why.c_str());
    _exit(3);
  }
  const std::string text = contents(path);
  const std::string holds = "Recorded: " + std::to_string(recording.frame_count) + " frames, then";
  const bool honest = !recording.has_end && !recording.cut_short && text.back() == '\n' &&
                      end_line.compare(0, holds.size(), holds) == 0 && recording.frame_count >= 700 &&
                      recording.frame_count < 1500;
  _exit(honest ? 0 : 4);
}

TEST_F(RecordingRunDeathTest, AFullDiskStopsTheRecordingAfterAWholeLineAndSaysWhatItHolds) {
  const std::string path = folder + "/game.recording";
  EXPECT_EXIT(record_past_a_file_size_limit(path), testing::ExitedWithCode(0),
              "game.recording: the recording stops after frame [0-9]+ \\(line [0-9]+\\): File too large; the game "
              "goes on unrecorded\\.\n"
              "Recorded: [0-9]+ frames, then the recording stopped \\(File too large\\); the game went on unrecorded "
              "to frame 1500\n");
}

TEST_F(RecordingRunTest, ARecordingIsNeverWrittenThroughASymbolicLink) {
  const std::string target = folder + "/precious.txt", link = folder + "/game.recording";
  std::ofstream(target) << "my notes\n";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_NE(refusal(link).find("a symbolic link"), std::string::npos);
  EXPECT_EQ(contents(target), "my notes\n");
  const std::string dangling = folder + "/dangling.recording", nowhere = folder + "/nowhere";
  ASSERT_EQ(symlink(nowhere.c_str(), dangling.c_str()), 0);
  EXPECT_NE(refusal(dangling).find("a symbolic link"), std::string::npos);
  EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "the link's target was made";
}

TEST_F(RecordingRunTest, OnlyARecordingOrAnEmptyFileIsReplacedAndAReplacedOneIsSaid) {
  struct Row {
    const char* what;
    std::string before;
    bool replaced;
    const char* said;  // on the console, or "" for nothing
  } rows[] = {
      {"a recording", format_recording_header(header) + "t1\n", true, "game.recording: replacing the recording that was there\n"},
      {"an empty file", "", true, ""},
      {"a file of notes", "my notes\n", false, ""},
      {"a short file", "Pip", false, ""},
  };
  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof here));
  ASSERT_EQ(chdir(folder.c_str()), 0);  // the console line names the file as given
  for (const Row& row : rows) {
    const std::string path = folder + "/game.recording";
    std::ofstream(path) << row.before;
    testing::internal::CaptureStderr();
    std::string why;
    const bool started = start_recording("game.recording", header, current_screen_number, why);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, row.replaced) << row.what << ": " << why;
    EXPECT_EQ(said, row.said) << row.what;
    if (started) {
      finish_recording();
      EXPECT_EQ(contents(path).compare(0, 18, "Pipwold recording "), 0) << row.what;
    } else {
      EXPECT_NE(why.find("something other than a recording"), std::string::npos) << row.what << ": " << why;
      EXPECT_EQ(contents(path), row.before) << row.what;
    }
  }
  ASSERT_EQ(chdir(here), 0);
}

TEST_F(RecordingRunTest, OnlyARegularFileIsRecordedInto) {
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(refusal(fifo), "not a regular file");  // and no wait for a reader
  EXPECT_EQ(refusal(folder), "Is a directory");
  EXPECT_EQ(refusal(folder + "/missing/game.recording"), "No such file or directory");
  std::string why;
  ASSERT_TRUE(start_recording(folder + "/new.recording", header, current_screen_number, why)) << why;
  finish_recording();
  Recording recording;
  EXPECT_TRUE(read_recording(folder + "/new.recording", "1.0.0", recording, why)) << why;
  EXPECT_TRUE(recording.has_end);
}

}  // namespace

// recording_test.cpp -- the recording file: frames written as changes come back as they were,
// an hour that changes nothing stays a few lines, an hour of the pointer always moving stays
// under 1 MB, and damaged recordings (cut, another version, garbage, absurd sizes, not a file)
// are refused with their reasons before anything plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "replay/replay.h"
#include "replays/hand_path.h"
#include "screens/screens.h"

namespace {

// Writes lists of FrameInput as text and reads them back, then damages such text and looks at the
// reason for the refusal. A recording is a header, the frames put down by a FrameWriter that
// carries its state from one frame to the next, and an end line with a frame count and a hash,
// which may be absent. parse_recording has to accept the text before read_frames_of and
// next_recorded_frame hand the frames out. Later tests go through read_recording with real files
// and check which command line options fit together.
const std::string version = "1.0.0";

// The damage rows search the header for these values ("seed 4242", "scale 2", "pace fast"), so a
// change here has to be made there too.
RecordingHeader test_header() { return {RECORDING_FORMAT, version, 4242, 2.0, true}; }

// Sets the pointer and the buttons but not presses: a button that is down does not imply a press,
// so a test that wants one sets the count itself.
FrameInput frame(int ticks, int x, int y, int buttons = 0) {
  FrameInput input;
  input.ticks = ticks;
  input.mouse_x = x;
  input.mouse_y = y;
  input.mouse_b = buttons;
  return input;
}

// One writer serves the whole list, because what it writes for a frame depends on the frames
// before. Without the end line the text looks like that of a game that crashed.
std::string recording_of(const std::vector<FrameInput>& frames, bool with_end = true) {
  std::string text = format_recording_header(test_header());
  FrameWriter writer;
  for (const FrameInput& input : frames) write_recorded_frame(writer, input, text);
  if (with_end) write_recording_end(writer, "0123456789abcdef", text);
  return text;
}

std::vector<FrameInput> frames_of(const Recording& recording) {
  std::vector<FrameInput> frames;
  FrameReader reader = read_frames_of(recording);
  FrameInput input;
  std::string why;
  while (next_recorded_frame(reader, input, why)) frames.push_back(input);
  // The reader returns false both at the end and on an error; an empty reason tells the two apart.
  EXPECT_EQ(why, "");
  return frames;
}

// Builds 177 frames that touch the different parts of the format: a run without changes, keys,
// game keys, clicks, negative pointer places, small and larger steps, pauses, and the closing
// flags.
std::vector<FrameInput> sample_game() {
  std::vector<FrameInput> frames;
  frames.push_back(frame(40, 400, 300));
  for (int i = 0; i < 50; ++i) frames.push_back(frame(1, 400, 300));
  FrameInput keys = frame(1, 400, 300);
  // A key value has the scan code in its high byte and the character in its low one: 67 is 0x43
  // and 13 is 0x0d, giving 0x430d. The row that cuts a frame line looks for exactly this "k430d".
  keys.keys = {(67 << 8) | 13, (75 << 8) | ' '};
  keys.game_keys = {GameKey::ScaleUp, GameKey::Rules};
  frames.push_back(keys);
  FrameInput press = frame(2, 215, 33, 1);
  // Two presses within one frame, which mouse_b alone could not tell from one.
  press.presses = 2;
  frames.push_back(press);
  frames.push_back(frame(2, 215, 33, 1));  // held: no new press
  frames.push_back(frame(1, -3, 599, 0));
  frames.push_back(frame(1, 1, 597, 0));  // a small step
  // The pointer always moving, by every small step and a few larger ones, with short and long
  // pauses and a late frame among the steps.
  int x = 1, y = 597;
  // The x step runs from -SMALL_STEP upwards as i % 53 grows, and the y step is its opposite. The
  // 120 passes hold two full rounds of 53, so a step skipped by a pause in the first round comes
  // in the second, such as that of i = 10 at i = 63.
  for (int i = 0; i < 120; ++i) {
    // Pauses of one, two and four frames, to reach both those kept within a line of steps and
    // longer ones.
    const bool pause = i == 10 || i == 20 || i == 21 || (i >= 30 && i < 34);
    if (!pause) x += i % 53 - SMALL_STEP, y += SMALL_STEP - i % 53;
    if (i == 52) x += 1;  // one pixel more than a small step
    // 105 % 53 is 52 again, so this is the same excess of one pixel as at i = 52, but on y and in
    // the negative direction.
    if (i == 105) y -= 1;
    frames.push_back(frame(i == 50 ? 2 : 1, x, y));
  }
  FrameInput end = frame(1, -3, 599);
  end.escape = true;
  end.close = true;
  frames.push_back(end);
  return frames;
}

// A crash keeps what was written: whenever the recording stops, what it wrote so far replays
// the first frames exactly.
TEST(RecordingFile, WhatIsWrittenSoFarIsAlwaysAWholeBeginning) {
  // The text is parsed after each frame while the same writer goes on adding to it, so at no point
  // may it hold half a line.
  const std::vector<FrameInput> frames = sample_game();
  std::string text = format_recording_header(test_header());
  FrameWriter writer;
  for (size_t n = 0; n < frames.size(); ++n) {
    write_recorded_frame(writer, frames[n], text);
    Recording recording;
    std::string why;
    ASSERT_TRUE(parse_recording(text, version, recording, why)) << "after frame " << n << ": " << why;
    const std::vector<FrameInput> so_far = frames_of(recording);
    // The writer may hold back frames that change nothing, so fewer than n + 1 can come back, but
    // not more. The check also protects std::equal below, which reads as many elements of frames
    // as so_far has.
    ASSERT_LE(so_far.size(), n + 1);
    EXPECT_TRUE(std::equal(so_far.begin(), so_far.end(), frames.begin())) << "after frame " << n;
  }
}

TEST(RecordingFile, FramesComeBackAsTheyWereRecorded) {
  const std::vector<FrameInput> frames = sample_game();
  Recording recording;
  std::string why;
  ASSERT_TRUE(parse_recording(recording_of(frames), version, recording, why)) << why;
  EXPECT_EQ(recording.header.seed, 4242u);
  EXPECT_EQ(recording.header.scale, 2.0);
  EXPECT_TRUE(recording.header.fast_pace);
  // The count is known as soon as the text is parsed, before a frame is read.
  EXPECT_EQ(recording.frame_count, static_cast<long long>(frames.size()));
  EXPECT_TRUE(recording.has_end);
  EXPECT_EQ(recording.end_hash, "0123456789abcdef");
  EXPECT_EQ(frames_of(recording), frames);
}

// A pause of a frame or two is written into the line of steps; where that fills the line, the
// pause's frames must still come back once each, in their place.
TEST(RecordingFile, APauseAmongStepsComesBackWhereverTheLineFillsUp) {
  for (int pause = 1; pause <= 2; ++pause) {
    // Moves the pause through three lines' worth of steps, so it falls before, on and after the
    // places where a line fills up; the fourth line's worth leaves steps to follow it.
    for (int at = 1; at < 3 * STEPS_PER_LINE; ++at) {
      std::vector<FrameInput> frames = {frame(1, 0, 0)};
      int x = 0;
      for (int i = 1; i < 4 * STEPS_PER_LINE; ++i) {
        // The pointer stands still during the pause. With a pause of 2 at step 5, frames 5 and 6
        // repeat x = 4 and frame 7 goes on to x = 5.
        if (i < at || i >= at + pause) ++x;
        frames.push_back(frame(1, x, 0));
      }
      Recording recording;
      std::string why;
      ASSERT_TRUE(parse_recording(recording_of(frames), version, recording, why)) << why;
      EXPECT_EQ(frames_of(recording), frames) << "a pause of " << pause << " at step " << at;
    }
  }
}

// What matters for an hour's size: frames that change nothing cost nothing.
TEST(RecordingFile, OnlyChangesAreWritten) {
  // 70 frames a second for 3600 seconds, 252000 equal frames.
  std::vector<FrameInput> frames(70 * 3600, frame(1, 100, 100));
  const std::string text = recording_of(frames);
  // The end line alone takes 28 of these bytes, "end 252000 ", the 16 digits of the hash and a
  // newline, which leaves about 30 for the first frame and the run.
  EXPECT_LT(text.size() - format_recording_header(test_header()).size(), 60u) << text;
  Recording recording;
  std::string why;
  ASSERT_TRUE(parse_recording(text, version, recording, why)) << why;
  EXPECT_EQ(recording.frame_count, 70 * 3600);
}

// The worst realistic hour: a hand that never rests, clicks and keys at a busy player's rate.
TEST(RecordingFile, AnHourOfThePointerAlwaysMovingStaysUnderOneMegabyte) {
  HandPath hand;
  std::vector<FrameInput> frames;
  for (long long i = 0; i < HAND_HOUR_FRAMES; ++i) frames.push_back(next_hand_frame(hand));
  const std::string text = recording_of(frames);
  EXPECT_LE(text.size(), 1024u * 1024u) << "bytes in an hour";
  Recording recording;
  std::string why;
  ASSERT_TRUE(parse_recording(text, version, recording, why)) << why;
  // Compared inside EXPECT_TRUE, so a failure does not print the contents of two very long lists.
  EXPECT_TRUE(frames_of(recording) == frames);
}

// A crash loses the end line but not the frames written before it: such a recording still plays.
TEST(RecordingFile, ARecordingWithoutItsEndLineStillPlays) {
  Recording recording;
  std::string why;
  ASSERT_TRUE(parse_recording(recording_of(sample_game(), false), version, recording, why)) << why;
  EXPECT_FALSE(recording.has_end);
  // The whole sample is expected back, so its last frame, which moves the pointer and sets both
  // closing flags, must be written at once and not wait for the end line.
  EXPECT_EQ(frames_of(recording), sample_game());
}

// text is a std::string so that a row can hold a NUL byte, given with an explicit length.
struct Damage {
  const char* what;
  std::string text;
  std::string reason;  // a part of the reason given
};

std::string header_then(const std::string& frames) { return format_recording_header(test_header()) + frames; }

// Changes the first match only. The text searched for must occur: otherwise find gives npos and
// replace throws, so a row cannot quietly test an undamaged recording.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST(RecordingFile, DamagedRecordingsAreRefusedWithTheirReasons) {
  const std::string good = recording_of(sample_game());
  const std::string frame_total = std::to_string(sample_game().size());
  const std::string sixty_five_keys = [] {
    std::string line;
    for (int i = 0; i < 65; ++i) line += (i ? " k" : "k") + std::to_string(41 + i % 9);
    return line + "\n";
  }();
  std::string long_runs;  // 2.2 billion frames in 2 KB
  for (int i = 0; i < 220; ++i) long_runs += "*10000000\n";
  const Damage rows[] = {
      {"empty", "", "an empty file"},
      {"garbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a Pipwold recording"},
      {"a newer format", replaced(good, "recording 2", "recording 3"), "recording format 3; this game reads format 2"},
      {"the older format", replaced(good, "recording 2", "recording 1"), "recording format 1; this game reads format 2"},
      {"another game version", replaced(good, "game 1.0.0", "game 0.9.0"), "recorded by Pipwold 0.9.0; this is Pipwold 1.0.0"},
      {"cut in the header", good.substr(0, 30), "cut short in its header"},
      {"a seed too large", replaced(good, "seed 4242", "seed 99999999999"), "seed"},
      {"a scale the game lacks", replaced(good, "scale 2", "scale 7"), "window scale"},
      {"a pace the game lacks", replaced(good, "pace fast", "pace slow"), "pace"},
      {"absurd ticks", header_then("t999999999\n"), "ticks 't999999999' out of range"},
      {"absurd run", header_then("t1\n*99999999999\n"), "run of frames"},
      {"absurd pointer", header_then("m1,9999999\n"), "pointer place"},
      {"a step out of range", header_then("m99999,0\nd9999,0\n"), "pointer step 'd9999,0' that leaves the range"},
      {"a key beyond key values", header_then("k1ffff\n"), "no key value"},
      {"too many keys", header_then(sixty_five_keys), "more than 64 keys"},
      {"a game key the game lacks", header_then("g9\n"), "game key"},
      {"an unknown word", header_then("t1 jump\n"), "'jump' is not part of a frame"},
      {"a NUL byte", header_then(std::string("t1\0\n", 4)), "line 7: 't1?' is not part of a frame"},
      {"an empty line", header_then("t1\n\n"), "line 8: an empty line"},
      {"more ticks than a game runs", header_then("t2000000\n*2000\n"), "more than a day of play"},
      {"more frames than a game runs", header_then("t1\n" + long_runs), "line 8: a run of frames '*10000000' out of range"},
      {"an empty line of steps", header_then(">\n"), "line 7: a line of steps holds 1 to 35 pairs"},
      {"half a step", header_then(">aBc\n"), "1 to 35 pairs"},
      {"too many steps in a line", header_then(">" + std::string(72, 'a') + "\n"), "1 to 35 pairs"},
      {"a step that is no step", header_then(">a-\n"), "a step '-' that is no step"},
      {"steps that leave the range", header_then("m99990,0\n>z0z0\n"), "line 8: a pointer step that leaves the range"},
      {"an end line that miscounts", replaced(good, "end " + frame_total, "end 9" + frame_total),
       "the end line counts 9" + frame_total + " frames, the file holds " + frame_total},
      {"a malformed end line", replaced(good, "0123456789abcdef", "xyz"), "'end FRAMES HASH'"},
      {"more after the end line", good + "t1\n", "more after the end line"},
      {"more after the end line, cut short", good + "t1", "more after the end line"},
      {"a space at the end of a line", header_then("t1 \n"), "line 7: a space at the end of the line"},
      {"a space at the start of a line", header_then(" t1\n"), "line 7: a space at the start of the line"},
      {"two spaces between words", header_then("t1  m3,4\n"), "line 7: two spaces in a row"},
      {"a run with a space after it", header_then("t1\n*5 \n"), "line 8: a space at the end of the line"},
      {"a line of steps with a space after it", header_then(">aa \n"), "line 7: a space at the end of the line"},
      {"a carriage return in a frame line", header_then("t1\r\n"), "line 7: a carriage return at the end of the line"},
      {"lines ending as on Windows", with_crlf(good), "CR LF"},
  };
  for (const Damage& row : rows) {
    Recording recording;
    std::string why;
    EXPECT_FALSE(parse_recording(row.text, version, recording, why)) << row.what;
    EXPECT_NE(why.find(row.reason), std::string::npos) << row.what << ": the reason given is '" << why << "'";
  }
}

// A recording claims no more than a day of play, and no more than two frames a tick (the frame
// clock's one early frame a tick): a few KB that claim years are refused before anything plays.
TEST(RecordingFile, ARecordingHoldsAtMostADayOfPlayAtTwoFramesATick) {
  const long long day = RECORDED_MAX_PLAY_TICKS;
  struct Claim {
    const char* what;
    std::string frames;
    const char* refusal;  // a part of the reason, or null when it plays
  } rows[] = {
      // The 2 KB file of 2,140,000,001 frames that took no time, once accepted.
      {"2,140,000,001 frames in 2 KB", "t0\n" + repeated("*10000000\n", 214), "run of frames '*10000000' out of range"},
      {"the same within the runs' bound", "t0\n" + repeated("*6048000\n", 354),
       "line 8: the frames so far are 6048001 in 0 ticks, and a game runs at most two frames a tick"},
      {"a year at a tick a frame", "t1\n" + repeated("*6048000\n", 366), "line 8: the frames so far take 6048001 ticks, more than a day of play"},
      {"frames that take no time, two in a row", "t0\n*2\n", "line 8: the frames so far are 3 in 0 ticks"},
      {"as many, made up for later", "t0\n*2\nt9\n", "line 8: the frames so far are 3 in 0 ticks"},
      {"frames that take no time between others", "t1\nt0\nt1\nt0\nt1\nt0\n", nullptr},
      {"a day of play, to the tick", "t1\n*" + std::to_string(day - 1) + "\n", nullptr},
      {"a tick more", "t1\n*" + std::to_string(day) + "\n", "more than a day of play"},
      {"a day of two frames a tick", "t1\nt0\n" + repeated("t1\nt0\n", 5) + "t1\n*" + std::to_string(day - 7) + "\n", nullptr},
      {"ten-hour frames, two of them", "t2520000\n*2\n", "more than a day of play"},
      {"a ten-hour frame", "t2520000\n", nullptr},
      {"an early first frame", "t0\nt1\n", nullptr},
  };
  for (const Claim& row : rows) {
    Recording recording;
    std::string why;
    const bool read = parse_recording(header_then(row.frames), version, recording, why);
    if (!row.refusal) {
      EXPECT_TRUE(read) << row.what << ": " << why;
      continue;
    }
    EXPECT_FALSE(read) << row.what;
    EXPECT_NE(why.find(row.refusal), std::string::npos) << row.what << ": the reason given is '" << why << "'";
  }
}

// A recording cut anywhere in its frames (a crash, a full disk, a copy stopped short) plays the
// frames of its whole lines; only a cut in the header leaves nothing to play.
TEST(RecordingFile, ARecordingCutMidLinePlaysUpToItsLastWholeLine) {
  const std::string good = recording_of(sample_game());
  const std::vector<FrameInput> all = sample_game();
  const size_t header = format_recording_header(test_header()).size();
  for (size_t cut = header; cut < good.size(); ++cut) {
    const std::string text = good.substr(0, cut);
    Recording recording;
    std::string why;
    ASSERT_TRUE(parse_recording(text, version, recording, why)) << "cut at byte " << cut << ": " << why;
    EXPECT_FALSE(recording.has_end) << cut;
    EXPECT_EQ(recording.cut_short, text.back() != '\n') << cut;
    const std::vector<FrameInput> frames = frames_of(recording);
    EXPECT_EQ(static_cast<long long>(frames.size()), recording.frame_count) << cut;
    EXPECT_EQ(frames_in_lines(text.substr(header, text.rfind('\n') + 1 - header)), recording.frame_count) << cut;
    ASSERT_LE(frames.size(), all.size());
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), all.begin())) << "cut at byte " << cut;
  }
  Recording recording;
  std::string why;
  EXPECT_FALSE(parse_recording(good.substr(0, header - 3), version, recording, why));
  EXPECT_NE(why.find("cut short in its header"), std::string::npos) << why;
}

// ---- The line writer, on a disk of a few bytes -----------------------------------------------

// A pretend disk that holds `room` bytes: a write takes what fits and then fails with ENOSPC, as a
// full file system does; or, for one test, takes nothing and says nothing.
struct FakeDisk {
  std::string bytes;
  size_t room = 0;
  int writes = 0;
  bool says_nothing = false;  // a write returning 0
  bool cut_fails = false;
} disk;

ssize_t write_to_disk(int, const void* data, size_t size) {
  ++disk.writes;
  if (disk.says_nothing) return 0;
  const size_t fits = std::min(size, disk.room - std::min(disk.room, disk.bytes.size()));
  if (fits == 0) return errno = ENOSPC, -1;
  disk.bytes.append(static_cast<const char*>(data), fits);
  return static_cast<ssize_t>(fits);
}

int cut_disk(int, off_t length) {
  if (disk.cut_fails) return errno = EIO, -1;
  disk.bytes.resize(static_cast<size_t>(length));
  return 0;
}

LineFile file_on_disk(size_t room) {
  disk = FakeDisk{};
  disk.room = room;
  LineFile file;
  file.fd = 99;
  file.write_bytes = write_to_disk;
  file.cut_to = cut_disk;
  return file;
}

// The recorder's writes: the header, then the frames in pieces, as screen changes send them.
LineFile record_onto_disk(size_t room, const std::vector<FrameInput>& frames) {
  LineFile file = file_on_disk(room);
  if (!write_lines(file, format_recording_header(test_header()), false)) return file;
  FrameWriter writer;
  std::string pending;
  for (size_t i = 0; i < frames.size(); ++i) {
    write_recorded_frame(writer, frames[i], pending);
    if (i % 40 == 39 && !write_lines(file, pending, true)) return file;
    if (i % 40 == 39) pending.clear();
  }
  write_recording_end(writer, "0123456789abcdef", pending);
  write_lines(file, pending, true);
  return file;
}

// Whatever the room, the disk holds whole lines only, the writer knows how many frames they hold,
// and they replay as the first frames of the game.
TEST(LineFile, AFullDiskKeepsWholeLinesThatReplayAsTheGameBegan) {
  const std::vector<FrameInput> frames = sample_game();
  const size_t header = format_recording_header(test_header()).size();
  const size_t whole = recording_of(frames).size();
  for (size_t room = 0; room <= whole; ++room) {
    const LineFile file = record_onto_disk(room, frames);
    ASSERT_EQ(file.stopped, room < whole) << room;
    EXPECT_EQ(static_cast<long long>(disk.bytes.size()), file.bytes) << room;
    EXPECT_TRUE(disk.bytes.empty() || disk.bytes.back() == '\n') << "room " << room << " ends mid-line";
    if (room < whole) {
      EXPECT_EQ(file.why_stopped, std::strerror(ENOSPC)) << room;
    }
    if (room < header) continue;  // not even the header: nothing to replay
    Recording recording;
    std::string why;
    ASSERT_TRUE(parse_recording(disk.bytes, version, recording, why)) << "room " << room << ": " << why;
    EXPECT_FALSE(recording.cut_short);
    EXPECT_EQ(recording.frame_count, file.frames) << room;
    const std::vector<FrameInput> kept = frames_of(recording);
    ASSERT_LE(kept.size(), frames.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), frames.begin())) << room;
  }
}

TEST(LineFile, OnceStoppedItWritesNothingMore) {
  LineFile file = file_on_disk(10);
  EXPECT_FALSE(write_lines(file, "t1\nt2\nt3\nt4\n", true));
  EXPECT_EQ(disk.bytes, "t1\nt2\nt3\n");
  EXPECT_EQ(file.frames, 3);
  EXPECT_EQ(file.lines, 3);
  disk.room = 1000;  // room again: the file stays as it stopped, its reader counts on it
  const int writes = disk.writes;
  EXPECT_FALSE(write_lines(file, "t5\n", true));
  EXPECT_EQ(disk.writes, writes);
  EXPECT_EQ(disk.bytes, "t1\nt2\nt3\n");
}

TEST(LineFile, AWriteThatTakesNothingSaysSoAndNoStaleError) {
  LineFile file = file_on_disk(1000);
  disk.says_nothing = true;
  errno = EACCES;  // left over from something else
  EXPECT_FALSE(write_lines(file, "t1\n", true));
  EXPECT_EQ(file.why_stopped, "the file took no more bytes");
  EXPECT_EQ(file.frames, 0);
}

TEST(LineFile, ACutThatFailsIsSaid) {
  LineFile file = file_on_disk(5);
  disk.cut_fails = true;
  EXPECT_FALSE(write_lines(file, "t1\nt22\n", true));
  EXPECT_EQ(file.bytes, 3);
  EXPECT_EQ(file.frames, 1);
  EXPECT_NE(file.why_stopped.find("its last line stays cut short"), std::string::npos) << file.why_stopped;
}

TEST(LineFile, FramesInLinesCountsEveryKindOfLine) {
  struct Row {
    const char* lines;
    long long frames;
  } rows[] = {
      {"", 0}, {"t1\n", 1}, {"*5\n", 5}, {">aAbB0c\n", 3}, {"t1 m3,4 b1\n*9\n>aa\n", 11}, {"*6048000\n", 6048000},
      {"t1\nend 2 0123456789abcdef\n", 1},
  };
  for (const Row& row : rows) EXPECT_EQ(frames_in_lines(row.lines), row.frames) << row.lines;
}

class RecordingOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pipwold-recording-XXXXXX";
    // mkdtemp fills in the X's inside pattern and returns a pointer to it, so the name is copied
    // into folder before the local array goes away.
    folder = mkdtemp(pattern);
  }
  void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
  // Fails the test if the file is accepted, so callers need to check just the reason.
  std::string why_refused(const std::string& path) {
    Recording recording;
    std::string why;
    EXPECT_FALSE(read_recording(path, version, recording, why)) << path;
    return why;
  }
  std::string folder;
};

TEST_F(RecordingOnDisk, OnlyARegularFileOfARecordingsSizeIsRead) {
  const std::string fifo = folder + "/fifo";
  // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did not
  // guard against it would hang here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(why_refused(fifo), "not a regular file");  // and no wait for a writer
  EXPECT_EQ(why_refused(folder), "not a regular file");
  EXPECT_EQ(why_refused(folder + "/missing"), "No such file or directory");
  const std::string huge = folder + "/huge";
  int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // Sets the size to one byte over the limit without writing any data.
  ASSERT_EQ(ftruncate(fd, RECORDING_MAX_BYTES + 1), 0);
  close(fd);
  EXPECT_NE(why_refused(huge).find("larger than 16 MB"), std::string::npos);

  const std::string good = folder + "/good";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(good) << recording_of(sample_game());
  Recording recording;
  std::string why;
  EXPECT_TRUE(read_recording(good, version, recording, why)) << why;
}

// words includes the program's name, as argv does, so words[1] is the first option.
struct CommandRow {
  std::vector<const char*> words;
  const char* error;  // a part of the error, or null when the line is good
};

TEST(ReplayCommandLine, RecordReplayAndHeadlessGoTogetherOnlyAsTheyCan) {
  const CommandRow rows[] = {
      {{"pipwold", "--record", "game.rec"}, nullptr},
      {{"pipwold", "--record", "game.rec", "--seed", "7"}, nullptr},
      {{"pipwold", "--replay", "game.rec"}, nullptr},
      {{"pipwold", "--replay=game.rec", "--headless"}, nullptr},
      {{"pipwold", "--record"}, "record"},
      {{"pipwold", "--headless"}, "'--headless' works only with --replay"},
      {{"pipwold", "--replay", "a", "--record", "b"}, "cannot be used together"},
      {{"pipwold", "--replay", "a", "--seed", "3"}, "the recording holds its seed"},
  };
  for (const CommandRow& row : rows) {
    // The vector has no null after its last word, unlike a real argv, so the parser must go by the
    // count.
    CommandLine command = parse_command_line(static_cast<int>(row.words.size()), row.words.data());
    if (!row.error) {
      EXPECT_EQ(command.action, CommandAction::Play) << row.words[1] << ": " << command.error;
      continue;
    }
    EXPECT_EQ(command.action, CommandAction::Invalid) << row.words[1];
    EXPECT_NE(command.error.find(row.error), std::string::npos) << command.error;
  }
  // The rows above check only whether a line is accepted; here the parsed fields are looked at
  // too.
  const char* words[] = {"pipwold", "--replay", "game.rec", "--headless"};
  CommandLine command = parse_command_line(4, words);
  EXPECT_TRUE(command.replay_given && command.headless);
  EXPECT_EQ(command.replay_file, "game.rec");
}

}  // namespace

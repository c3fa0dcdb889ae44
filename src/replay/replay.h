// replay.h -- recordings of a game: a seed plus every frame's input plays the whole game again,
// frame for frame. `--record FILE` writes one as the game goes; `--replay FILE` plays it back in a
// window at the recorded pace or, with `--headless`, without a window as fast as it can. A
// recording is a small text file; a damaged one, or one from another version of the game, is
// refused with its reason before anything is played. A replay never reads the live devices.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct BITMAP;

constexpr int RECORDING_FORMAT = 2;
// A frame that only moves the pointer a little is written as two characters, one for each axis,
// in a line of such frames: the pointer moving on every frame of an hour stays near half a MB.
constexpr int SMALL_STEP = 26;         // pixels a frame on each axis: 'a'..'z' +1..+26, 'A'..'Z' -1..-26
constexpr int STEPS_PER_LINE = 35;     // half a second of frames
// Limits on what a recording may claim, so a damaged one cannot ask for absurd amounts.
constexpr long long RECORDING_MAX_BYTES = 16LL * 1024 * 1024;  // a day of the busiest play
constexpr int RECORDED_MAX_TICKS = ticks_from_ms(10LL * 60 * 60 * 1000);  // one frame of ten hours at most
// A whole recording holds at most a day of play, and at most two frames a tick: the frame clock
// runs one early frame a tick at most, so frames that take no time never come two in a row.
constexpr long long RECORDED_MAX_PLAY_TICKS = 24LL * 60 * 60 * TICKS_PER_SECOND;
constexpr long long RECORDED_MAX_FRAMES = 2 * RECORDED_MAX_PLAY_TICKS + 1;
// A replay in a window waits at most a second for one recorded frame: a frame that lasted longer
// (a laptop's suspend, a debugger's pause) is not worth watching again.
constexpr int REPLAY_MAX_FRAME_WAIT_TICKS = ticks_from_ms(1000);
constexpr int RECORDED_MAX_KEYS = 64;                           // keys in one frame
constexpr int RECORDED_MAX_PRESSES = 1000;
constexpr int RECORDED_MAX_POINTER = 100000;
constexpr long long RECORDED_MAX_RUN = RECORDED_MAX_PLAY_TICKS;  // frames without a change, in one line

// What a replay needs to start the game alike.
struct RecordingHeader {
  int format = RECORDING_FORMAT;
  std::string game_version;  // PIPWOLD_VERSION of the game that recorded it
  unsigned seed = 0;
  double scale = 0.0;        // the window's scale (settings.h); 0 = the largest that fit
  bool fast_pace = false;    // the battle's pace changes its timers
  // The gentle start (settings.h) the recorded game began with: a "start gentle" line after the
  // pace, written only when it was on, so a recording of the design's start reads as before.
  bool gentle_start = false;
};

// A whole recording, read and checked; the frames stay as text and are read again as they play.
struct Recording {
  RecordingHeader header;
  std::string text;
  size_t frames_at = 0;    // where the first frame's line starts
  int frames_line = 0;     // its line number
  long long frame_count = 0;
  long long ticks = 0;     // the game time its frames take
  bool has_end = false;    // a game that ended normally closes its recording with an "end" line
  std::string end_hash;    // there: the recording run's last frame's hash
  bool cut_short = false;  // without an end line, its last line stopped mid-line and is left out
};

// ---- The file format (recording_format.cpp; no Allegro) -------------------------------------

// The header's lines, ending with the "frames" line.
std::string format_recording_header(const RecordingHeader& header);

// Turns frames into lines, writing only what changed since the frame before.
struct FrameWriter {
  FrameInput previous;
  long long unchanged_run = 0;  // frames like the one before, not yet written
  std::string steps;            // small steps of the pointer not yet written, two characters a frame
  long long frames = 0;
};
// Appends the lines for one more frame (possibly none yet) to out.
void write_recorded_frame(FrameWriter& writer, const FrameInput& frame, std::string& out);
// Appends what is still held back and the "end" line with the frame count and the last hash.
void write_recording_end(FrameWriter& writer, const std::string& last_hash, std::string& out);

// Checks text as a whole recording: the header, every frame line and the end. False with the
// reason (line number first where there is one) in why. A recording without its end line whose
// last line stops mid-line (a crash, a full disk) plays up to its last whole line.
bool parse_recording(std::string text, const std::string& game_version, Recording& recording, std::string& why);
// Reads path (a regular file, at most RECORDING_MAX_BYTES) and checks it; why names the reason.
bool read_recording(const std::string& path, const std::string& game_version, Recording& recording,
                    std::string& why);

// How many frames whole frame lines hold: "*N" N of them, a line of steps one a pair, the end
// line none, any other one.
long long frames_in_lines(const std::string& lines);

// A file that receives whole lines only: what a write leaves cut mid-line (a full disk) is cut
// back to the last whole line, and the file takes nothing more. The write and the cut are the
// system's own unless a test gives others.
struct LineFile {
  int fd = -1;
  long long bytes = 0;   // what the file holds: whole lines, all of them
  long long lines = 0;
  long long frames = 0;  // the frames its frame lines hold
  bool stopped = false;
  std::string why_stopped;
  ssize_t (*write_bytes)(int fd, const void* data, size_t size) = nullptr;
  int (*cut_to)(int fd, off_t length) = nullptr;
};
// Appends text (whole lines; frame lines when frames is set) with as few writes as the system
// takes; false once the file has stopped, with why_stopped saying why.
bool write_lines(LineFile& file, const std::string& text, bool frames);

// Reads the frames of a checked recording one by one.
struct FrameReader {
  const Recording* recording = nullptr;
  size_t at = 0;
  int line = 0;
  FrameInput state;            // the pointer, buttons and ticks carry over from frame to frame
  long long repeats_left = 0;  // frames like the last one still to give
  size_t steps_at = 0, steps_end = 0;  // the small steps of a line still to give
};
FrameReader read_frames_of(const Recording& recording);
// The next frame: true with it in frame; false at the end, or with a reason in why when the line
// is damaged (why stays empty at the end).
bool next_recorded_frame(FrameReader& reader, FrameInput& frame, std::string& why);

// ---- Recording and replaying a run (replay.cpp) ---------------------------------------------

// The whole-frame hash: FNV-1a over every pixel's red, green and blue, row by row, as 16 hex digits.
uint64_t frame_hash(BITMAP* bitmap);
std::string hash_text(uint64_t hash);

// Which screen the game shows now (its GameScreen), asked at each frame's input: a recording is
// sent to disk and a replay hashes the frame when it changes. The game tells; a replay never looks.
using ScreenNow = int (*)();

// Starts writing every frame's input to path (a new or regular file) after the header. The file is
// written as the game goes and sent to disk at each screen change, so a crash loses at most the
// frames since. False with the reason when it can't be written.
bool start_recording(const std::string& path, const RecordingHeader& header, ScreenNow screen_now,
                     std::string& why);
// Writes what is held back and the end line, and closes the file (the game's exit does it).
void finish_recording();

// Makes the recording the source of every frame's input; paced, the frames keep the recorded
// ticks on the frame clock (a window), else they run as fast as they can.
void start_replay(const Recording& recording, bool paced, ScreenNow screen_now);
// The hash of the frame drawn as each new screen was first shown, in the order they came.
struct ScreenHash {
  long long frame;  // the frame that drew it, counted from 1
  int screen;       // its GameScreen
  std::string hash;
};
const std::vector<ScreenHash>& replay_screen_hashes();

// The run's end line ("Recorded: 1234 frames, last frame's hash 0123456789abcdef"), the same in a
// recording run and its replays; a replay adds whether it matched the recording.
long long frames_run();
std::string run_end_line();
// Prints the end line(s) at the game's exit, and finishes a recording.
void report_run_at_exit();

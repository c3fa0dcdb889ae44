// replay.cpp -- a recording run writes every frame's input as the game goes; a replay gives the
// recorded frames to the frame loop instead of the live devices. Both end by printing the number
// of frames and the last frame's hash, which match.
#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "replay/replay.h"

namespace {

// Frames kept in memory before they go to the file even without a screen change (about 10 s).
constexpr long long FRAMES_BETWEEN_WRITES = 700;

struct RecordingRun {
  int fd = -1;
  FrameWriter writer;
  std::string pending;
  int screen = 0;
  long long frames_since_write = 0;
};
RecordingRun recording_run;

struct ReplayRun {
  const Recording* recording = nullptr;
  FrameReader reader;
  bool paced = false;
  long long ticks = 0;
  int screen = 0;
  std::vector<ScreenHash> screen_hashes;
};
ReplayRun replay_run;

long long frame_count = 0;
bool replaying = false;
int title_screen_only() { return 0; }
ScreenNow screen_now = title_screen_only;  // the game's, from start_recording or start_replay

void write_pending() {
  RecordingRun& run = recording_run;
  size_t sent = 0;
  while (run.fd >= 0 && sent < run.pending.size()) {
    ssize_t n = write(run.fd, run.pending.data() + sent, run.pending.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fprintf(stderr, "The recording can't be written on: %s; the game goes on unrecorded.\n", std::strerror(errno));
      close(run.fd);
      run.fd = -1;
      set_input_recorder(nullptr);
      break;
    }
    sent += static_cast<size_t>(n);
  }
  run.pending.clear();
  run.frames_since_write = 0;
}

// The frame before this one was drawn on the screen it left: a change of screen is noted here,
// at the next frame's input.
bool screen_changed(int& seen) {
  const int now = screen_now();
  if (now == seen) return false;
  seen = now;
  return true;
}

void record_frame(const FrameInput& input) {
  RecordingRun& run = recording_run;
  ++frame_count;
  if (screen_changed(run.screen) || ++run.frames_since_write >= FRAMES_BETWEEN_WRITES) write_pending();
  write_recorded_frame(run.writer, input, run.pending);
}

bool replay_frame(FrameInput& input) {
  ReplayRun& run = replay_run;
  if (screen_changed(run.screen))
    run.screen_hashes.push_back({frame_count, run.screen, hash_text(frame_hash(back_buffer))});
  std::string why;
  if (!next_recorded_frame(run.reader, input, why)) return false;  // checked whole before: only the end
  ++frame_count;
  run.ticks += input.ticks;
  if (run.paced) wait_until_tick(run.ticks);
  return true;
}

}  // namespace

uint64_t frame_hash(BITMAP* bitmap) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < bitmap->h; ++y) {
    for (int x = 0; x < bitmap->w; ++x) {
      int c = getpixel(bitmap, x, y);
      for (int part : {getr32(c), getg32(c), getb32(c)}) {
        h ^= static_cast<uint64_t>(part);
        h *= 1099511628211ull;
      }
    }
  }
  return h;
}

std::string hash_text(uint64_t hash) {
  char text[17];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool start_recording(const std::string& path, const RecordingHeader& header, ScreenNow screen_now_of_game,
                     std::string& why) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat info;
  if (fd < 0) return why = std::strerror(errno), false;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0) {
    why = S_ISREG(info.st_mode) ? std::strerror(errno) : "not a regular file";
    close(fd);
    return false;
  }
  recording_run = RecordingRun{};
  recording_run.fd = fd;
  screen_now = screen_now_of_game;
  recording_run.screen = screen_now();
  recording_run.pending = format_recording_header(header);
  write_pending();
  frame_count = 0;
  set_input_recorder(record_frame);
  return recording_run.fd >= 0 || (why = "it could not be written", false);
}

void finish_recording() {
  RecordingRun& run = recording_run;
  if (run.fd < 0) return;
  set_input_recorder(nullptr);
  write_recording_end(run.writer, hash_text(frame_hash(back_buffer)), run.pending);
  write_pending();
  if (run.fd >= 0) close(run.fd);
  run.fd = -1;
}

void start_replay(const Recording& recording, bool paced, ScreenNow screen_now_of_game) {
  replay_run = ReplayRun{};
  replay_run.recording = &recording;
  replay_run.reader = read_frames_of(recording);
  replay_run.paced = paced;
  screen_now = screen_now_of_game;
  replay_run.screen = screen_now();
  frame_count = 0;
  replaying = true;
  retrace_count = 0;  // as in the recording run, the ticks count from the first frame
  reset_frame_input();
  set_input_source(replay_frame);
}

const std::vector<ScreenHash>& replay_screen_hashes() { return replay_run.screen_hashes; }

long long frames_run() { return frame_count; }

std::string run_end_line() {
  std::string line = std::string(replaying ? "Replayed: " : "Recorded: ") + std::to_string(frame_count) +
                     " frames, last frame's hash " + hash_text(frame_hash(back_buffer));
  const Recording* recording = replay_run.recording;
  if (!replaying || !recording || !recording->has_end) return line;
  if (recording->frame_count == frame_count && recording->end_hash == hash_text(frame_hash(back_buffer)))
    return line + "\nThe replay matches the recording.";
  return line + "\nThe replay differs from the recording, which ended after " + std::to_string(recording->frame_count) +
         " frames with the hash " + recording->end_hash + ".";
}

void report_run_at_exit() {
  if (!back_buffer) return;
  finish_recording();
  printf("%s\n", run_end_line().c_str());
  fflush(stdout);
}

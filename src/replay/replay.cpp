// replay.cpp -- a recording run writes every frame's input as the game goes; a replay gives the
// recorded frames to the frame loop instead of the live devices. Both end by printing the number
// of frames and the last frame's hash, which match.
#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "media/media.h"
#include "replay/replay.h"

namespace {

// Frames kept in memory before they go to the file even without a screen change (about 10 s).
constexpr long long FRAMES_BETWEEN_WRITES = 700;

struct RecordingRun {
  std::string path;
  LineFile file;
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
  long long paced_ticks = 0;  // the recorded ticks, each frame's wait capped at a second
  int screen = 0;
  std::vector<ScreenHash> screen_hashes;
};
ReplayRun replay_run;

long long frame_count = 0;
bool replaying = false;
int title_screen_only() { return 0; }
ScreenNow screen_now = title_screen_only;  // the game's, from start_recording or start_replay

// The pending lines go to the file; one that the file does not take stops the recording there,
// with one console line saying where, and the game goes on unrecorded.
void write_pending() {
  RecordingRun& run = recording_run;
  const bool sent = write_lines(run.file, run.pending, true);
  run.pending.clear();
  run.frames_since_write = 0;
  if (sent || run.file.fd < 0) return;
  fprintf(stderr, "%s: the recording stops after frame %lld (line %lld): %s; the game goes on unrecorded.\n",
          console_safe(run.path).c_str(), run.file.frames, run.file.lines, run.file.why_stopped.c_str());
  close(run.file.fd);
  run.file.fd = -1;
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
  ++frame_count;  // also once the recording has stopped: the exit line tells the two apart
  if (run.file.fd < 0) return;
  if (screen_changed(run.screen) || ++run.frames_since_write >= FRAMES_BETWEEN_WRITES) write_pending();
  write_recorded_frame(run.writer, input, run.pending);
}

bool replay_frame(FrameInput& input) {
  ReplayRun& run = replay_run;
  if (screen_changed(run.screen))
    run.screen_hashes.push_back({frame_count, run.screen, hash_text(frame_hash(back_buffer))});
  std::string why;
  if (!next_recorded_frame(run.reader, input, why)) return false;  // checked whole before: only the end
  if (run.paced) {
    run.paced_ticks += std::min(input.ticks, REPLAY_MAX_FRAME_WAIT_TICKS);
    if (!wait_until_tick(run.paced_ticks)) return false;  // a signal or the close button: the game ends
  }
  ++frame_count;
  return true;
}

// What open_recording_file found at the path.
enum class FileFound { None, Empty, Recording };

// Opens path to record into: a new file, or an existing regular file that holds a recording (or
// nothing), never through a symbolic link. -1 with the reason.
int open_recording_file(const std::string& path, FileFound& found, std::string& why) {
  found = FileFound::None;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | flags, 0644);
  if (fd >= 0) return fd;
  if (errno != EEXIST) return why = std::strerror(errno), -1;
  fd = open(path.c_str(), O_RDWR | flags);
  if (fd < 0 && errno == ELOOP) return why = "a symbolic link; the game records only into a file itself, not through a link", -1;
  if (fd < 0) return why = std::strerror(errno), -1;
  struct stat info = {};
  const char* refusal = nullptr;
  char start[32] = {};
  const char magic[] = "Pipwold recording ";
  if (fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    refusal = "not a regular file";
  } else if (info.st_size > 0 && (pread(fd, start, sizeof magic - 1, 0) != static_cast<ssize_t>(sizeof magic - 1) ||
                                  std::memcmp(start, magic, sizeof magic - 1) != 0)) {
    refusal = "it holds something other than a recording, which the game does not replace";
  } else if (ftruncate(fd, 0) != 0) {
    why = std::strerror(errno);
  } else {
    found = info.st_size > 0 ? FileFound::Recording : FileFound::Empty;
    return fd;
  }
  if (refusal) why = refusal;
  close(fd);
  return -1;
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
  FileFound found = FileFound::None;
  const int fd = open_recording_file(path, found, why);
  if (fd < 0) return false;
  if (found == FileFound::Recording)
    fprintf(stderr, "%s: replacing the recording that was there\n", console_safe(path).c_str());
  recording_run = RecordingRun{};
  recording_run.path = path;
  recording_run.file.fd = fd;
  screen_now = screen_now_of_game;
  recording_run.screen = screen_now();
  if (!write_lines(recording_run.file, format_recording_header(header), false)) {
    why = recording_run.file.why_stopped;
    close(fd);
    recording_run = RecordingRun{};
    if (found == FileFound::None) unlink(path.c_str());  // made here, and holding nothing
    return false;
  }
  frame_count = 0;
  set_input_recorder(record_frame);
  return true;
}

void finish_recording() {
  RecordingRun& run = recording_run;
  if (run.file.fd < 0 && !run.file.stopped) return;  // no recording
  set_input_recorder(nullptr);
  if (run.file.fd < 0) return;  // stopped: the file keeps what it holds
  write_recording_end(run.writer, hash_text(frame_hash(back_buffer)), run.pending);
  write_pending();
  if (run.file.fd >= 0) close(run.file.fd);
  run.file.fd = -1;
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
  reset_frame_input();
  set_input_source(replay_frame);
}

const std::vector<ScreenHash>& replay_screen_hashes() { return replay_run.screen_hashes; }

long long frames_run() { return frame_count; }

std::string run_end_line() {
  const LineFile& file = recording_run.file;
  if (!replaying && file.stopped)
    return "Recorded: " + std::to_string(file.frames) + " frames, then the recording stopped (" + file.why_stopped +
           "); the game went on unrecorded to frame " + std::to_string(frame_count);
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

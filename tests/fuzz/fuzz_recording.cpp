// fuzz_recording.cpp -- any bytes as a recording given to --replay: the check of the whole file,
// then its frames read again as a replay reads them; every recording the check accepts must give
// the frames and ticks it counted, within a day of play, and, written out again, read back as the
// same frames; and written onto a disk that fills up part-way, still read back as whole lines that
// hold the frames the writer says they hold.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay.h"

namespace {

// A replay of more frames is only read as far as this: runs of unchanged frames make a few
// bytes claim billions of them.
constexpr long long FRAMES_READ = 20000;
const char* const version = "fuzz";  // the corpus's recordings say "game fuzz"

// The frames of a checked recording, at most FRAMES_READ of them; false when one is damaged.
bool frames_of(const Recording& recording, std::vector<FrameInput>& frames) {
  FrameReader reader = read_frames_of(recording);
  FrameInput frame;
  std::string why;
  while (static_cast<long long>(frames.size()) < FRAMES_READ && next_recorded_frame(reader, frame, why))
    frames.push_back(frame);
  return why.empty();
}

// A disk of `room` bytes: a write takes what fits, then fails as a full file system does.
std::string disk;
size_t room = 0;
ssize_t write_to_disk(int, const void* data, size_t size) {
  const size_t fits = std::min(size, room - std::min(room, disk.size()));
  if (fits == 0) return errno = ENOSPC, -1;
  disk.append(static_cast<const char*>(data), fits);
  return static_cast<ssize_t>(fits);
}
int cut_disk(int, off_t length) {
  disk.resize(static_cast<size_t>(length));
  return 0;
}

// The recording's text written as the recorder writes it, the header then pieces of its frame
// lines, onto a disk that fills up somewhere; what the disk holds must read back whole.
void write_onto_a_full_disk(const std::string& text, const RecordingHeader& header, size_t at) {
  const std::string head = format_recording_header(header);
  if (text.compare(0, head.size(), head) != 0) return;
  disk.clear();
  room = head.size() + at % (text.size() - head.size() + 1);
  LineFile file;
  file.fd = 0;
  file.write_bytes = write_to_disk;
  file.cut_to = cut_disk;
  if (!write_lines(file, head, false)) __builtin_trap();
  for (size_t from = head.size(); from < text.size() && !file.stopped;) {
    size_t to = text.find('\n', from + (text.size() - from) / 3);
    to = to == std::string::npos ? text.size() : to + 1;
    write_lines(file, text.substr(from, to - from), true);
    from = to;
  }
  Recording kept;
  std::string why;
  if (disk.empty() || disk.back() != '\n' || static_cast<long long>(disk.size()) != file.bytes) __builtin_trap();
  if (!parse_recording(disk, version, kept, why) || kept.cut_short || kept.frame_count != file.frames) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Recording recording;
  std::string why;
  if (!parse_recording(std::string(reinterpret_cast<const char*>(data), size), version, recording, why)) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  std::vector<FrameInput> frames;
  if (!frames_of(recording, frames)) __builtin_trap();  // the check passed a frame the replay refuses
  if (recording.frame_count > RECORDED_MAX_FRAMES || recording.ticks > RECORDED_MAX_PLAY_TICKS) __builtin_trap();
  if (recording.frame_count > FRAMES_READ) return 0;
  if (static_cast<long long>(frames.size()) != recording.frame_count) __builtin_trap();
  long long ticks = 0;
  for (const FrameInput& frame : frames) ticks += frame.ticks;
  if (ticks != recording.ticks) __builtin_trap();

  FrameWriter writer;
  std::string again = format_recording_header(recording.header);
  for (const FrameInput& frame : frames) write_recorded_frame(writer, frame, again);
  write_recording_end(writer, "0123456789abcdef", again);
  Recording reread;
  std::vector<FrameInput> frames_again;
  if (!parse_recording(again, version, reread, why) || !frames_of(reread, frames_again)) __builtin_trap();
  if (frames_again != frames) __builtin_trap();
  write_onto_a_full_disk(again, recording.header, size);
  return 0;
}

// fuzz_recording.cpp -- any bytes as a recording given to --replay: the check of the whole file,
// then its frames read again as a replay reads them; every recording the check accepts must give
// the frames it counted, and, written out again, read back as the same frames.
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
  if (recording.frame_count > FRAMES_READ) return 0;
  if (static_cast<long long>(frames.size()) != recording.frame_count) __builtin_trap();

  FrameWriter writer;
  std::string again = format_recording_header(recording.header);
  for (const FrameInput& frame : frames) write_recorded_frame(writer, frame, again);
  write_recording_end(writer, "0123456789abcdef", again);
  Recording reread;
  std::vector<FrameInput> frames_again;
  if (!parse_recording(again, version, reread, why) || !frames_of(reread, frames_again)) __builtin_trap();
  if (frames_again != frames) __builtin_trap();
  return 0;
}

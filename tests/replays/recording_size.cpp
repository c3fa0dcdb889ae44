// recording_size.cpp -- what recordings cost. With no recording named it writes the worst
// realistic hour (hand_path.h) through the recorder's own frame writer and prints its size, the
// hand's speeds and the clicks and keys in it; given recordings, it prints each one's size per
// hour of its game time.
// Usage: pipwold_recording_size [--keep FILE]   |   pipwold_recording_size RECORDING...
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app.h"
#include "replay/replay.h"
#include "replays/hand_path.h"
#include "screens/screens.h"

namespace {

int worst_hour(const char* keep) {
  const RecordingHeader header{RECORDING_FORMAT, game_version(), 1, 0.0, false};
  std::string text = format_recording_header(header);
  FrameWriter writer;
  HandPath hand;
  int last_x = hand.shown_x, last_y = hand.shown_y;
  double travelled = 0, fastest = 0;
  long long clicks = 0, keys = 0, late = 0;
  for (long long i = 0; i < HAND_HOUR_FRAMES; ++i) {
    const FrameInput input = next_hand_frame(hand);
    const double step = std::hypot(input.mouse_x - last_x, input.mouse_y - last_y);
    travelled += step;
    fastest = std::max(fastest, step);
    last_x = input.mouse_x, last_y = input.mouse_y;
    clicks += input.presses;
    keys += static_cast<long long>(input.keys.size());
    late += input.ticks != 1;
    write_recorded_frame(writer, input, text);
  }
  write_recording_end(writer, "0123456789abcdef", text);
  if (keep) std::ofstream(keep, std::ios::binary) << text;
  std::printf("worst realistic hour: %lld frames, the pointer moving on every one (mean %.0f, fastest %.0f pixels "
              "a second), %lld clicks, %lld keys, %lld late frames: %zu bytes (%.0f KB)\n",
              HAND_HOUR_FRAMES, travelled / 3600, fastest * 70, clicks, keys, late, text.size(), text.size() / 1024.0);
  return 0;
}

int per_hour(const char* path) {
  Recording recording;
  std::string why;
  if (!read_recording(path, game_version(), recording, why)) {
    std::fprintf(stderr, "%s: %s\n", path, why.c_str());
    return 1;
  }
  long long ticks = 0;
  FrameReader reader = read_frames_of(recording);
  FrameInput frame;
  while (next_recorded_frame(reader, frame, why)) ticks += frame.ticks;
  const double hours = ticks / 70.0 / 3600;
  std::printf("%s: %zu bytes, %lld frames, %.1f s of game time: %.0f KB an hour\n", path, recording.text.size(),
              recording.frame_count, ticks / 70.0, hours > 0 ? recording.text.size() / hours / 1024 : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1 || (argc == 3 && std::strcmp(argv[1], "--keep") == 0)) return worst_hour(argc == 3 ? argv[2] : nullptr);
  int status = 0;
  for (int i = 1; i < argc; ++i) status |= per_hour(argv[i]);
  return status;
}

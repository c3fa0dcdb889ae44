// fuzz_support.cpp -- Allegro set-up, the memory source and the scratch file of the fuzz targets.
#include "support/fuzz_support.h"

#include <allegro.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/media.h"
#include "support/allegro_signals.h"

// Readies Allegro on the first call only, serves a caller's buffer block by block, and keeps one
// scratch file that each write replaces. The ready flag and the scratch path last for the whole
// process. A failed write aborts, so no target goes on with half a file.
void init_fuzz_allegro() {
  clear_load_problems();
  static bool ready = false;
  if (ready) return;
  ready = true;
  install_allegro_keeping_signals();
  set_color_depth(32);
}

int FuzzSource::read(unsigned char* buffer, int max_bytes, bool& eof) {
  if (max_bytes > JPEG_READ_BLOCK) __builtin_trap();  // the decoder promises small reads
  size_t left = size - position;
  size_t n = left < static_cast<size_t>(max_bytes) ? left : static_cast<size_t>(max_bytes);
  if (n > 0) std::memcpy(buffer, data + position, n);
  position += n;
  // The end is flagged along with the last bytes: 10 bytes asked for 8 at a time give 8, then 2
  // with eof set.
  if (position == size) eof = true;
  return static_cast<int>(n);
}

namespace {
std::string scratch_path;
void remove_scratch() {
  if (!scratch_path.empty()) std::remove(scratch_path.c_str());
}
}  // namespace

const char* write_scratch_file(const uint8_t* data, size_t size, const char* suffix) {
  // The path is built once, so the first call's suffix holds for the process.
  if (scratch_path.empty()) {
    const char* dir = std::getenv("TMPDIR");
    scratch_path = std::string(dir && *dir ? dir : "/tmp") + "/pipwold-fuzz-" + std::to_string(getpid()) + suffix;
    std::atexit(remove_scratch);
  }
  FILE* file = std::fopen(scratch_path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return scratch_path.c_str();
}

// fuzz_support.h -- what the fuzz targets share: Allegro without a display (the fuzzer's crash
// handlers kept), a memory ByteSource, and a scratch file for loaders that only take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "jpeg/jpeg_decoder.h"

// Called at the start of every input: Allegro with no system driver and 32-bit colour, once per
// process as in the tests, and the previous input's load problems forgotten (they would pile up).
void init_fuzz_allegro();

// Serves a buffer in blocks; traps when the decoder asks for more than JPEG_READ_BLOCK bytes.
class FuzzSource : public ByteSource {
 public:
  FuzzSource(const uint8_t* data, size_t size) : data(data), size(size) {}
  int read(unsigned char* buffer, int max_bytes, bool& eof) override;

 private:
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

// Writes the bytes to this process's scratch file (removed at exit) and returns its path.
const char* write_scratch_file(const uint8_t* data, size_t size, const char* suffix);

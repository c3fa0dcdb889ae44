// jpeg_test_support.h -- byte sources and reference pictures for the decoder and loader tests.
#pragma once

#include <string>
#include <vector>

#include "jpeg/jpeg_decoder.h"

std::vector<unsigned char> read_file_bytes(const std::string& path);

// A picture as djpeg wrote it (binary PPM or PGM).
struct Reference {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> pixels;
};
Reference read_reference(const std::string& path);

// Serves a byte buffer in pieces of at most `piece` bytes, and can fail after `fail_after` bytes.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<unsigned char> bytes, int piece = JPEG_READ_BLOCK, long fail_after = -1)
      : bytes(std::move(bytes)), piece(piece), fail_after(fail_after) {}
  int read(unsigned char* buffer, int max_bytes, bool& eof) override;
  void on_start() override { ++starts; }
  void on_stop() override { ++stops; }

  std::vector<unsigned char> bytes;
  int piece;
  long fail_after;
  size_t position = 0;
  int largest_request = 0;
  int starts = 0, stops = 0;
};

// Everything a decoder did with one input, from construction to its last row.
struct DecodeRun {
  int width = 0, height = 0, stride = 0;
  int start_result = 0;
  int rows = 0;
  int last_result = 0;   // 1 after the last row, or the error
  int error_code = 0;
  int warnings = 0;
  std::string reason;
  std::vector<unsigned char> pixels;  // the delivered rows, width × stride bytes each
};
DecodeRun decode_all(ByteSource& source, bool fast = false);

// jpeg_test_support.cpp -- byte sources and reference pictures for the decoder and loader tests.
#include "jpeg/jpeg_test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Feeds a decoder from memory and gathers all it gives back, so that tests can compare it with a
// reference picture. read_file_bytes loads a whole file, or nothing if it cannot be opened. Those
// bytes can back a MemorySource, and read_reference parses a picture out of them. decode_all then
// drives a JpegDecoder over a source until next_row returns something other than 0.
std::vector<unsigned char> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Reference read_reference(const std::string& path) {
  std::vector<unsigned char> bytes = read_file_bytes(path);
  std::string text(bytes.begin(), bytes.end());
  std::istringstream in(text);
  std::string magic;
  int maxval = 0;
  Reference r;
  in >> magic >> r.width >> r.height >> maxval;
  in.get();  // the one white-space byte before the samples
  r.channels = magic == "P6" ? 3 : 1;
  // tellg counts from the start of text, which holds the same bytes, so it serves as an index into
  // bytes too.
  auto start = bytes.begin() + static_cast<long>(in.tellg());
  r.pixels.assign(start, bytes.end());
  return r;
}

int MemorySource::read(unsigned char* buffer, int max_bytes, bool& eof) {
  largest_request = std::max(largest_request, max_bytes);
  if (fail_after >= 0 && position >= static_cast<size_t>(fail_after)) return -1;
  size_t left = bytes.size() - position;
  size_t n = std::min({left, static_cast<size_t>(max_bytes), static_cast<size_t>(piece)});
  // Cuts the piece at the failure point. With fail_after 10 and piece 8, the reads return 8, then
  // 2, then -1.
  if (fail_after >= 0) n = std::min(n, static_cast<size_t>(fail_after) - position);
  if (n > 0) std::memcpy(buffer, bytes.data() + position, n);
  position += n;
  // eof comes with the read that delivers the last byte, not with an empty read after it.
  if (position == bytes.size()) eof = true;
  return static_cast<int>(n);
}

DecodeRun decode_all(ByteSource& source, bool fast) {
  JpegDecoder decoder(source, fast);
  DecodeRun run;
  run.width = decoder.image_width();
  run.height = decoder.image_height();
  run.stride = decoder.pixel_stride();
  // A failed start is only recorded. The loop still asks for a row, so last_result shows what
  // next_row answers then.
  run.start_result = decoder.start_decoding();
  const unsigned char* row = nullptr;
  int row_bytes = 0;
  while ((run.last_result = decoder.next_row(row, row_bytes)) == 0) {
    ++run.rows;
    run.pixels.insert(run.pixels.end(), row, row + row_bytes);
  }
  run.error_code = decoder.error_code();
  run.warnings = decoder.warning_count();
  run.reason = decoder.reason();
  return run;
}

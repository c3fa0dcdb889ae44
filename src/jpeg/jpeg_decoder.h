// jpeg_decoder.h -- decodes baseline and progressive JPEG data into rows of pixels.
// Reads only through a ByteSource, in blocks of at most 4096 bytes; never throws, aborts or exits:
// every failure becomes a negative error_code and every later call then fails. Damaged data that
// libjpeg can recover from (cut short, no end marker, stray bytes) is decoded with a warning.
#pragma once

// The decoder's byte input. Implementations: a file (media.h), memory buffers in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to max_bytes into buffer and returns how many, or -1 on an error;
  // sets eof to true once the end of the data has been reached.
  virtual int read(unsigned char* buffer, int max_bytes, bool& eof) = 0;
  virtual void on_start() {}
  virtual void on_stop() {}
};

// Largest block the decoder asks its source for.
constexpr int JPEG_READ_BLOCK = 4096;
// Largest accepted width and height (libjpeg owns the name JPEG_MAX_DIMENSION).
constexpr int JPEG_MAX_SIDE = 8192;
// A progressive file with more scans than this is refused (each scan revisits the whole picture).
constexpr int JPEG_MAX_SCANS = 1000;
// Most memory libjpeg may take for one picture; progressive pictures keep every coefficient,
// so an 8192×8192 progressive picture without chroma subsampling (384 MiB) is refused.
constexpr long JPEG_MAX_MEMORY = 256L * 1024 * 1024;

enum JpegError {
  JpegOk = 0,
  JpegReadFailed = -1,          // the source reported an error
  JpegNoStartOfImage = -2,      // no 0xFF 0xD8 within the first 512 bytes
  JpegBadHeader = -3,           // damaged or truncated headers
  JpegUnsupportedFrame = -4,    // a frame type other than 0xC0..0xC2, or arithmetic coding
  JpegUnsupportedPrecision = -5,
  JpegUnsupportedComponents = -6,
  JpegUnsupportedSampling = -7,
  JpegBadSize = -8,             // width or height outside 1..8192
  JpegCorruptData = -9,         // damaged entropy-coded data
  JpegTooComplex = -10,         // too many progressive scans or too much memory
  JpegNotReady = -11,           // next_row before a successful start_decoding
  JpegOverBudget = -12,         // decoding would take more work than the caller allows
  JpegCancelled = -13,          // the caller's cancel check said stop
};

// What the caller will use of a picture, so a hostile file costs no more than that use needs:
// the largest side it accepts, how much of the picture from its top-left corner it draws (0: all;
// the rest is never decoded), the most work it allows (pixels decoded, a progressive picture's
// whole area counted once per scan) and a check polled while decoding that stops it.
struct JpegLimits {
  int max_side = JPEG_MAX_SIDE;
  int used_width = 0, used_height = 0;
  long long max_work = -1;  // -1: no bound
  bool (*cancelled)() = nullptr;
  const char* use = nullptr;  // "a portrait": named when the size is refused
};

class JpegDecoder {
 public:
  // Calls source.on_start(), then reads and checks the headers up to the first frame header.
  // allow_fast_path picks libjpeg's fast integer transform, which may differ from the exact
  // one by a level or two; false gives the same pixels as djpeg.
  JpegDecoder(ByteSource& source, bool allow_fast_path);
  JpegDecoder(ByteSource& source, bool allow_fast_path, const JpegLimits& limits);
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  int image_width() const;   // 0 until the frame header has been read
  int image_height() const;
  int pixel_stride() const;  // 4 (red, green, blue, unused) or 1 (grey)
  // The part of the picture next_row delivers: the whole picture, or the used part of it.
  int output_width() const;
  int output_height() const;
  long long work_done() const;  // pixels decoded so far, as JpegLimits counts them
  int error_code() const;    // 0, or the first error
  // Damaged data that was decoded anyway (libjpeg filled in what was missing): how many times.
  int warning_count() const;
  // Why the picture was refused ("JPEG 9000×200 is larger than 8192"), or what damage it was
  // decoded with ("JPEG data is damaged (Premature end of JPEG file)"); "" for an intact picture.
  const char* reason() const;

  int start_decoding();      // 0 when ready, -1 on failure
  // 0: row points at the next row from the top (valid until the next call), row_bytes = width × stride;
  // 1: no rows are left; negative: an error.
  int next_row(const unsigned char*& row, int& row_bytes);

  struct State;

 private:
  State* state;
};

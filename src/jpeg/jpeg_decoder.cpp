// jpeg_decoder.cpp -- JpegDecoder on libjpeg-turbo: a ByteSource-fed source manager, an error
// path that longjmps back into one guarded call, and the format checks the game relies on.
#include "jpeg/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

// Bytes that may come before the start-of-image marker.
constexpr int JPEG_MAX_LEADING_BYTES = 511;
// Bytes by which the output row is moved off its alignment (see start_step).
constexpr int ROW_SKEW = 4;

struct JpegDecoder::State {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_source_mgr input;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  ByteSource* source;
  bool source_held;
  bool source_at_eof;
  bool libjpeg_alive;
  bool started;
  bool exact_transform;
  int width, height, stride;
  JpegLimits limits;
  int out_width, out_height;  // what next_row delivers
  int rows_delivered;
  long long work;
  int error;         // first error, kept for good
  int failure;       // set by a callback just before it leaves libjpeg
  int phase_error;   // what an unexplained libjpeg error means at this point
  int warnings;      // damage libjpeg recovered from
  char libjpeg_message[JMSG_LENGTH_MAX];  // libjpeg's text for the error that ended decoding
  int libjpeg_parameter;                  // its first number (a precision, a frame type)
  char first_warning[JMSG_LENGTH_MAX];
  char reason[JMSG_LENGTH_MAX + 80];
  JSAMPARRAY row;
  unsigned char buffer[JPEG_READ_BLOCK];
};

namespace {

using State = JpegDecoder::State;

State& state_of(j_common_ptr cinfo) { return *static_cast<State*>(cinfo->client_data); }

struct ErrorMapping {
  int libjpeg_code;
  JpegError error;
};

constexpr ErrorMapping ERROR_MAPPINGS[] = {
    {JERR_NO_SOI, JpegNoStartOfImage},
    {JERR_SOF_UNSUPPORTED, JpegUnsupportedFrame},
    {JERR_BAD_PRECISION, JpegUnsupportedPrecision},
    {JERR_COMPONENT_COUNT, JpegUnsupportedComponents},
    {JERR_BAD_SAMPLING, JpegUnsupportedSampling},
    {JERR_IMAGE_TOO_BIG, JpegBadSize},
    {JERR_EMPTY_IMAGE, JpegBadSize},
    {JERR_WIDTH_OVERFLOW, JpegBadSize},
    {JERR_OUT_OF_MEMORY, JpegTooComplex},
    {JERR_NO_BACKING_STORE, JpegTooComplex},
};

// Warnings about odd but intact files; every other warning means damaged data.
constexpr int HARMLESS_WARNINGS[] = {JWRN_JFIF_MAJOR, JWRN_ADOBE_XFORM, JWRN_BOGUS_ICC};

int error_for(const State& s, int libjpeg_code) {
  for (const ErrorMapping& m : ERROR_MAPPINGS)
    if (m.libjpeg_code == libjpeg_code) return m.error;
  return s.phase_error;
}

// libjpeg calls this on a fatal error and it must not return: jump back into run_guarded.
void leave_libjpeg(j_common_ptr cinfo) {
  State& s = state_of(cinfo);
  if (s.failure == JpegOk) {
    s.failure = error_for(s, cinfo->err->msg_code);
    (*cinfo->err->format_message)(cinfo, s.libjpeg_message);
    s.libjpeg_parameter = cinfo->err->msg_parm.i[0];
  }
  std::longjmp(s.jump, 1);
}

// Damaged data (cut short, no end marker, stray bytes, bad codes) is a warning: libjpeg carries
// on with what it has, as every picture viewer does, and the first one is kept for the message.
void count_message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  for (int code : HARMLESS_WARNINGS)
    if (cinfo->err->msg_code == code) return;
  State& s = state_of(cinfo);
  if (s.warnings++ == 0) (*cinfo->err->format_message)(cinfo, s.first_warning);
}

void print_nothing(j_common_ptr) {}

// Work so far: a progressive picture's whole area for every scan begun, else the rows decoded.
long long work_of(const jpeg_decompress_struct& c) {
  const long long area = static_cast<long long>(c.image_width) * c.image_height;
  if (c.progressive_mode) return area * (c.input_scan_number > 0 ? c.input_scan_number : 1);
  return static_cast<long long>(c.image_width) * c.input_iMCU_row * c.max_v_samp_factor * DCTSIZE;
}

// libjpeg's progress monitor, called for every row group it decodes: bounds scans and work, and
// stops when the caller asks.
void check_progress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  State& s = state_of(cinfo);
  s.work = work_of(*dinfo);
  if (s.limits.cancelled && s.limits.cancelled()) {
    s.failure = JpegCancelled;
  } else if (dinfo->input_scan_number > JPEG_MAX_SCANS) {
    s.failure = JpegTooComplex;
    std::snprintf(s.reason, sizeof s.reason, "JPEG has more than %d scans", JPEG_MAX_SCANS);
  } else if (s.limits.max_work >= 0 && s.work > s.limits.max_work) {
    s.failure = JpegOverBudget;
  } else {
    return;
  }
  leave_libjpeg(cinfo);
}

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input(j_decompress_ptr cinfo) {
  State& s = state_of(reinterpret_cast<j_common_ptr>(cinfo));
  if (!s.source_at_eof) {
    bool eof = false;
    int n = s.source->read(s.buffer, JPEG_READ_BLOCK, eof);
    if (n < 0 || n > JPEG_READ_BLOCK) {
      s.failure = JpegReadFailed;
      leave_libjpeg(reinterpret_cast<j_common_ptr>(cinfo));
    }
    s.source_at_eof = eof || n == 0;
    if (n > 0) {
      s.input.next_input_byte = s.buffer;
      s.input.bytes_in_buffer = static_cast<size_t>(n);
      return TRUE;
    }
  }
  // The data ended early: hand libjpeg an end-of-image marker and report the damage.
  s.buffer[0] = 0xFF;
  s.buffer[1] = JPEG_EOI;
  s.input.next_input_byte = s.buffer;
  s.input.bytes_in_buffer = 2;
  WARNMS(cinfo, JWRN_JPEG_EOF);
  return TRUE;
}

void skip_input(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr& in = *cinfo->src;
  while (count > static_cast<long>(in.bytes_in_buffer)) {
    count -= static_cast<long>(in.bytes_in_buffer);
    in.bytes_in_buffer = 0;
    fill_input(cinfo);
  }
  if (count > 0) {
    in.next_input_byte += count;
    in.bytes_in_buffer -= static_cast<size_t>(count);
  }
}

// Fills the buffer with the first bytes and points it at the start-of-image marker.
int find_start_of_image(State& s) {
  int have = 0;
  bool eof = false;
  while (have < JPEG_MAX_LEADING_BYTES + 2 && !eof) {
    int n = s.source->read(s.buffer + have, JPEG_READ_BLOCK - have, eof);
    if (n < 0 || n > JPEG_READ_BLOCK - have) return JpegReadFailed;
    if (n == 0) eof = true;
    have += n;
  }
  s.source_at_eof = eof;
  for (int i = 0; i + 1 < have && i <= JPEG_MAX_LEADING_BYTES; ++i) {
    if (s.buffer[i] == 0xFF && s.buffer[i + 1] == 0xD8) {
      s.input.next_input_byte = s.buffer + i;
      s.input.bytes_in_buffer = static_cast<size_t>(have - i);
      return JpegOk;
    }
  }
  return JpegNoStartOfImage;
}

void read_header_step(State& s) {
  jpeg_create_decompress(&s.cinfo);
  s.libjpeg_alive = true;
  s.cinfo.mem->max_memory_to_use = JPEG_MAX_MEMORY;
  s.cinfo.src = &s.input;
  s.cinfo.progress = &s.progress;
  jpeg_read_header(&s.cinfo, TRUE);
}

void start_step(State& s) {
  s.cinfo.out_color_space = s.stride == 4 ? JCS_EXT_RGBX : JCS_GRAYSCALE;
  s.cinfo.dct_method = s.exact_transform ? JDCT_ISLOW : JDCT_IFAST;
  jpeg_start_decompress(&s.cinfo);
  if (s.out_width < static_cast<int>(s.cinfo.output_width)) {
    // Only the used columns are turned into pixels (libjpeg widens the crop to whole blocks).
    JDIMENSION x = 0, width = static_cast<JDIMENSION>(s.out_width);
    jpeg_crop_scanline(&s.cinfo, &x, &width);
  }
  auto row_bytes = static_cast<JDIMENSION>(s.cinfo.output_width * s.cinfo.output_components);
  s.row = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                       row_bytes + ROW_SKEW, 1);
  // libjpeg-turbo's SIMD colour conversion writes aligned rows with non-temporal stores, which
  // leave the row out of the cache just before the caller reads it; a skewed row is written with
  // ordinary stores.
  s.row[0] += ROW_SKEW;
}

void read_row_step(State& s) {
  if (jpeg_read_scanlines(&s.cinfo, s.row, 1) != 1) s.failure = s.phase_error;
}

using Step = void (*)(State&);

// The one place libjpeg's errors land: leave_libjpeg jumps back here, so neither this frame nor
// a step holds an object with a destructor. Returns the step's error, or JpegOk.
int run_guarded(State& s, Step step) {
  s.failure = JpegOk;
  if (setjmp(s.jump) != 0) return s.failure != JpegOk ? s.failure : s.phase_error;
  step(s);
  return s.failure;
}

bool luma_sampling_ok(const jpeg_component_info& c) {
  return c.h_samp_factor >= 1 && c.h_samp_factor <= 2 && c.v_samp_factor >= 1 && c.v_samp_factor <= 2;
}

bool chroma_sampling_ok(const jpeg_component_info& c) { return c.h_samp_factor == 1 && c.v_samp_factor == 1; }

bool size_ok(unsigned width, unsigned height, int max_side = JPEG_MAX_SIDE) {
  const unsigned side = static_cast<unsigned>(max_side);
  return width >= 1 && width <= side && height >= 1 && height <= side;
}

// The frame checks libjpeg does not make itself.
int check_frame(const jpeg_decompress_struct& c, int max_side) {
  if (!size_ok(c.image_width, c.image_height, max_side)) return JpegBadSize;
  if (c.arith_code) return JpegUnsupportedFrame;
  if (c.data_precision != 8) return JpegUnsupportedPrecision;
  if (c.num_components == 1) return JpegOk;
  if (c.num_components != 3) return JpegUnsupportedComponents;
  if (!luma_sampling_ok(c.comp_info[0]) || !chroma_sampling_ok(c.comp_info[1]) ||
      !chroma_sampling_ok(c.comp_info[2]))
    return JpegUnsupportedSampling;
  return JpegOk;
}

void release_source(State& s) {
  if (!s.source_held) return;
  s.source_held = false;
  s.source->on_stop();
}

void destroy_libjpeg(State& s) {
  if (!s.libjpeg_alive) return;
  s.libjpeg_alive = false;
  jpeg_destroy_decompress(&s.cinfo);
}

#define TIMES "\xc3\x97"  // the multiplication sign of "70×46", in UTF-8

// "text (libjpeg's own words)", or the text alone when libjpeg said nothing.
void with_detail(char* out, size_t room, const char* text, const char* detail) {
  if (detail[0] != '\0')
    std::snprintf(out, room, "%s (%s)", text, detail);
  else
    std::snprintf(out, room, "%s", text);
}

// One line that says why a picture was refused, naming the limit it broke.
void describe(State& s, int error) {
  if (s.reason[0] != '\0') return;
  const jpeg_decompress_struct& c = s.cinfo;
  const char* message = s.libjpeg_message;
  char* out = s.reason;
  const size_t room = sizeof s.reason;
  switch (error) {
    case JpegReadFailed: std::snprintf(out, room, "cannot be read"); break;
    case JpegNoStartOfImage:
      std::snprintf(out, room, "not a JPEG picture (no start-of-image marker in its first %d bytes)",
                    JPEG_MAX_LEADING_BYTES + 1);
      break;
    case JpegBadHeader: with_detail(out, room, "JPEG headers are damaged", message); break;
    case JpegUnsupportedFrame:
      if (s.libjpeg_alive && c.arith_code)
        std::snprintf(out, room, "JPEG with arithmetic coding is not supported");
      else
        std::snprintf(out, room, "JPEG frame type 0x%02X is not supported", s.libjpeg_parameter & 0xFF);
      break;
    case JpegUnsupportedPrecision:
      std::snprintf(out, room, "JPEG with %d-bit samples is not supported",
                    s.libjpeg_message[0] ? s.libjpeg_parameter : c.data_precision);
      break;
    case JpegUnsupportedComponents:
      std::snprintf(out, room, "JPEG with %d colour components is not supported (only grey or YCbCr)",
                    s.libjpeg_message[0] ? s.libjpeg_parameter : c.num_components);
      break;
    case JpegUnsupportedSampling:
      if (s.libjpeg_alive && c.comp_info && c.num_components == 3)
        std::snprintf(out, room, "JPEG sampling %d" TIMES "%d, %d" TIMES "%d, %d" TIMES "%d is not supported",
                      c.comp_info[0].h_samp_factor, c.comp_info[0].v_samp_factor, c.comp_info[1].h_samp_factor,
                      c.comp_info[1].v_samp_factor, c.comp_info[2].h_samp_factor, c.comp_info[2].v_samp_factor);
      else
        with_detail(out, room, "JPEG sampling factors are not supported", message);
      break;
    case JpegBadSize:
      if (c.image_width > static_cast<unsigned>(s.limits.max_side) ||
          c.image_height > static_cast<unsigned>(s.limits.max_side))
        std::snprintf(out, room, "JPEG %u" TIMES "%u is larger than %d%s%s", c.image_width, c.image_height,
                      s.limits.max_side, s.limits.use ? " for " : "", s.limits.use ? s.limits.use : "");
      else
        std::snprintf(out, room, "JPEG %u" TIMES "%u has no pixels", c.image_width, c.image_height);
      break;
    case JpegCorruptData: with_detail(out, room, "JPEG data is damaged beyond repair", message); break;
    case JpegTooComplex:
      std::snprintf(out, room, "JPEG needs more than %ld MiB to decode", JPEG_MAX_MEMORY / (1024 * 1024));
      break;
    case JpegOverBudget:
      std::snprintf(out, room, "JPEG needs more decoding than the %lld million pixels left for pictures",
                    s.limits.max_work / 1000000);
      break;
    case JpegCancelled: std::snprintf(out, room, "JPEG decoding was stopped"); break;
    default: std::snprintf(out, room, "JPEG rows were asked for before decoding started"); break;
  }
}

// Records the first error; the size stays known when the frame header had been read intact.
int fail(State& s, int error) {
  if (s.error == JpegOk) {
    describe(s, error);
    s.error = error;
    bool frame_read = s.libjpeg_alive && error != JpegBadSize &&
                      size_ok(s.cinfo.image_width, s.cinfo.image_height, s.limits.max_side);
    s.width = frame_read ? static_cast<int>(s.cinfo.image_width) : 0;
    s.height = frame_read ? static_cast<int>(s.cinfo.image_height) : 0;
  }
  destroy_libjpeg(s);
  release_source(s);
  return s.error;
}

void set_up_callbacks(State& s) {
  s.cinfo.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = leave_libjpeg;
  s.errors.emit_message = count_message;
  s.errors.output_message = print_nothing;
  s.cinfo.client_data = &s;
  s.input.init_source = init_source;
  s.input.fill_input_buffer = fill_input;
  s.input.skip_input_data = skip_input;
  s.input.resync_to_restart = jpeg_resync_to_restart;
  s.input.term_source = term_source;
  s.progress.progress_monitor = check_progress;
}

}  // namespace

JpegDecoder::JpegDecoder(ByteSource& source, bool allow_fast_path)
    : JpegDecoder(source, allow_fast_path, JpegLimits{}) {}

static int used_extent(int whole, int used) { return used > 0 && used < whole ? used : whole; }

JpegDecoder::JpegDecoder(ByteSource& source, bool allow_fast_path, const JpegLimits& limits)
    : state(new (std::nothrow) State()) {
  if (!state) return;  // every call then reports JpegTooComplex
  State& s = *state;
  s.limits = limits;
  if (s.limits.max_side < 1 || s.limits.max_side > JPEG_MAX_SIDE) s.limits.max_side = JPEG_MAX_SIDE;
  s.source = &source;
  s.source_held = true;
  s.exact_transform = !allow_fast_path;
  s.stride = 4;
  set_up_callbacks(s);
  source.on_start();
  int found = find_start_of_image(s);
  if (found != JpegOk) {
    fail(s, found);
    return;
  }
  s.phase_error = JpegBadHeader;
  int result = run_guarded(s, read_header_step);
  if (result == JpegOk) result = check_frame(s.cinfo, s.limits.max_side);
  if (result != JpegOk) {
    fail(s, result);
    return;
  }
  s.width = static_cast<int>(s.cinfo.image_width);
  s.height = static_cast<int>(s.cinfo.image_height);
  s.stride = s.cinfo.num_components == 1 ? 1 : 4;
  s.out_width = used_extent(s.width, s.limits.used_width);
  s.out_height = used_extent(s.height, s.limits.used_height);
}

JpegDecoder::~JpegDecoder() {
  if (!state) return;
  destroy_libjpeg(*state);
  release_source(*state);
  delete state;
}

int JpegDecoder::image_width() const { return state ? state->width : 0; }
int JpegDecoder::image_height() const { return state ? state->height : 0; }
int JpegDecoder::pixel_stride() const { return state ? state->stride : 4; }
int JpegDecoder::output_width() const { return state && state->error == JpegOk ? state->out_width : image_width(); }
int JpegDecoder::output_height() const { return state && state->error == JpegOk ? state->out_height : image_height(); }
long long JpegDecoder::work_done() const { return state ? state->work : 0; }
int JpegDecoder::error_code() const { return state ? state->error : JpegTooComplex; }
int JpegDecoder::warning_count() const { return state ? state->warnings : 0; }

const char* JpegDecoder::reason() const {
  if (!state) return "not enough memory to decode a JPEG picture";
  if (state->error != JpegOk) return state->reason;
  if (state->warnings == 0) return "";
  if (state->reason[0] == '\0')
    std::snprintf(state->reason, sizeof state->reason, "JPEG data is damaged (%s)", state->first_warning);
  return state->reason;
}

int JpegDecoder::start_decoding() {
  if (!state) return -1;
  State& s = *state;
  if (s.error != JpegOk) return -1;
  if (s.started) return 0;
  s.phase_error = JpegCorruptData;
  int result = run_guarded(s, start_step);
  if (result != JpegOk) {
    fail(s, result);
    return -1;
  }
  s.started = true;
  return 0;
}

int JpegDecoder::next_row(const unsigned char*& row, int& row_bytes) {
  if (!state) return JpegTooComplex;
  State& s = *state;
  if (s.error != JpegOk) return s.error;
  if (!s.started) return fail(s, JpegNotReady);
  if (s.cinfo.output_scanline >= s.cinfo.output_height || s.rows_delivered >= s.out_height) return 1;
  int result = run_guarded(s, read_row_step);
  if (result != JpegOk) return fail(s, result);
  s.work = work_of(s.cinfo);
  ++s.rows_delivered;
  row = s.row[0];
  row_bytes = s.out_width * s.stride;
  return 0;
}

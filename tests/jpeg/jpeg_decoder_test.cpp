// jpeg_decoder_test.cpp -- what the decoder accepts and refuses, its pixels against djpeg's,
// its read sizes, damaged and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_test_support.h"
#include "media/media.h"
#include "support/headless.h"

namespace {

// Decodes fixtures, generated pictures and randomly damaged bytes to the end and checks the
// outcome, the pixels and how the source was treated. Most tests wrap the bytes in a source, pass
// it to decode_all and compare the fields of the run it returns. In those runs a last result of 1
// means that every row came out, and another value is the error that stopped it. The sources count
// starts, stops and the largest request, so a decoder that reads too much at once or lets go of
// its source twice is noticed too.
std::string jpeg_fixture(const std::string& name) { return fixture_path("jpeg/" + name); }

// Counts what the decoder asks of a file.
class CountingFileSource : public FileByteSource {
 public:
  explicit CountingFileSource(const char* path) : FileByteSource(path) {}
  int read(unsigned char* buffer, int max_bytes, bool& eof) override {
    // The request is noted before the read, so one that fails still counts.
    if (max_bytes > largest_request) largest_request = max_bytes;
    return FileByteSource::read(buffer, max_bytes, eof);
  }
  void on_start() override { ++starts; }
  void on_stop() override { ++stops; }
  int largest_request = 0, starts = 0, stops = 0;
};

struct AcceptCase {
  const char* file;
  // The size is checked for refused files as well, the stride only for accepted ones.
  int width, height, stride;
  int start_result;
  int last_result;  // 1: every row delivered; otherwise the error
};

// Limits are tested from both sides: 8192 wide is accepted and 8193 refused. A refused file may
// still report its size, as cmyk.jpg does, but one that is too large reports 0×0. The 384 MiB of
// progressive_8192.jpg are 8192 × 8192 coefficients × 3 components × 2 bytes each.
constexpr AcceptCase ACCEPT_CASES[] = {
    {"baseline_444.jpg", 70, 46, 4, 0, 1},
    {"baseline_420.jpg", 70, 46, 4, 0, 1},
    {"baseline_422.jpg", 70, 46, 4, 0, 1},
    {"baseline_440.jpg", 70, 46, 4, 0, 1},
    {"extended.jpg", 70, 46, 4, 0, 1},  // 0xC1 frame, 16-bit quantisation tables
    {"progressive.jpg", 70, 46, 4, 0, 1},
    {"restart.jpg", 70, 46, 4, 0, 1},
    {"grey.jpg", 70, 46, 1, 0, 1},
    {"odd_13x7.jpg", 13, 7, 4, 0, 1},
    {"one_by_one.jpg", 1, 1, 4, 0, 1},
    {"wide_8192x1.jpg", 8192, 1, 4, 0, 1},
    {"tall_1x8192.jpg", 1, 8192, 4, 0, 1},
    {"garbage_511.jpg", 70, 46, 4, 0, 1},
    {"truncated.jpg", 70, 46, 4, 0, 1},  // damaged files decode to the end, with warnings
    {"truncated_progressive.jpg", 70, 46, 4, 0, 1},
    {"no_eoi.jpg", 70, 46, 4, 0, 1},
    {"stray_bytes.jpg", 70, 46, 4, 0, 1},
    {"garbage_512.jpg", 0, 0, 4, -1, JpegNoStartOfImage},
    {"too_wide_8193x1.jpg", 0, 0, 4, -1, JpegBadSize},
    {"too_wide_9000x200.jpg", 0, 0, 4, -1, JpegBadSize},
    {"arithmetic.jpg", 70, 46, 4, -1, JpegUnsupportedFrame},
    {"lossless_sof3.jpg", 0, 0, 4, -1, JpegUnsupportedFrame},
    {"precision12.jpg", 70, 46, 4, -1, JpegUnsupportedPrecision},
    {"cmyk.jpg", 70, 46, 4, -1, JpegUnsupportedComponents},
    {"sampling_4x1.jpg", 70, 46, 4, -1, JpegUnsupportedSampling},
    {"sampling_chroma.jpg", 70, 46, 4, -1, JpegUnsupportedSampling},
    {"progressive_8192.jpg", 8192, 8192, 4, -1, JpegTooComplex},  // needs 384 MiB of coefficients
    {"no_such_file.jpg", 0, 0, 4, -1, JpegReadFailed},
};

TEST(JpegDecoder, AcceptsAndRefusesFormats) {
  for (const AcceptCase& c : ACCEPT_CASES) {
    SCOPED_TRACE(c.file);
    CountingFileSource source(jpeg_fixture(c.file).c_str());
    DecodeRun run = decode_all(source);
    EXPECT_EQ(run.width, c.width);
    EXPECT_EQ(run.height, c.height);
    EXPECT_EQ(run.start_result, c.start_result);
    EXPECT_EQ(run.last_result, c.last_result);
    // The error code is 0 after a full decode, while the last result is 1; for a refusal the two
    // are equal.
    EXPECT_EQ(run.error_code, c.last_result == 1 ? 0 : c.last_result);
    if (c.last_result == 1) {
      EXPECT_EQ(run.stride, c.stride);
      EXPECT_EQ(run.rows, c.height);
      // For example 70 × 46 × 4 = 12880 bytes in colour, and 70 × 46 × 1 = 3220 for grey.jpg.
      EXPECT_EQ(run.pixels.size(), static_cast<size_t>(c.width) * c.height * c.stride);
    } else {
      EXPECT_EQ(run.rows, 0);
      EXPECT_EQ(source.stops, 1) << "a failing decoder lets its source go at once";
    }
    EXPECT_EQ(source.starts, 1);
    EXPECT_LE(source.largest_request, JPEG_READ_BLOCK);
  }
}

struct PixelCase {
  const char* file;
  const char* reference;
};

// garbage_511.jpg is held against the reference of baseline_444.jpg: bytes skipped before the
// picture must not change a pixel.
constexpr PixelCase PIXEL_CASES[] = {
    {"baseline_444.jpg", "baseline_444.ppm"}, {"baseline_420.jpg", "baseline_420.ppm"},
    {"baseline_422.jpg", "baseline_422.ppm"}, {"baseline_440.jpg", "baseline_440.ppm"},
    {"extended.jpg", "extended.ppm"},         {"progressive.jpg", "progressive.ppm"},
    {"restart.jpg", "restart.ppm"},           {"odd_13x7.jpg", "odd_13x7.ppm"},
    {"one_by_one.jpg", "one_by_one.ppm"},     {"garbage_511.jpg", "baseline_444.ppm"},
    {"grey.jpg", "grey.pgm"},
    // Damage that libjpeg recovers from, as djpeg does: the missing part filled in.
    {"truncated.jpg", "truncated.ppm"},       {"truncated_progressive.jpg", "truncated_progressive.ppm"},
    {"no_eoi.jpg", "no_eoi.ppm"},             {"stray_bytes.jpg", "stray_bytes.ppm"},
};

// The delivered rows without the unused fourth byte, as djpeg writes them.
std::vector<unsigned char> packed_samples(const DecodeRun& run) {
  if (run.stride == 1) return run.pixels;
  std::vector<unsigned char> rgb;
  // Bytes i to i + 2 of each four are kept, so 8 bytes become 6. This relies on the size being a
  // multiple of 4.
  for (size_t i = 0; i < run.pixels.size(); i += 4) rgb.insert(rgb.end(), &run.pixels[i], &run.pixels[i] + 3);
  return rgb;
}

TEST(JpegDecoder, PixelsEqualDjpegWhateverTheReadPieces) {
  for (const PixelCase& c : PIXEL_CASES) {
    Reference ref = read_reference(jpeg_fixture(c.reference));
    // Reads of one byte make the data run out at every possible place, inside markers and codes
    // too, so the decoder has to resume anywhere. 333 cuts the file at other places than the full
    // block does.
    for (int piece : {JPEG_READ_BLOCK, 1, 333}) {
      SCOPED_TRACE(std::string(c.file) + " in pieces of " + std::to_string(piece));
      MemorySource source(read_file_bytes(jpeg_fixture(c.file)), piece);
      DecodeRun run = decode_all(source);
      ASSERT_EQ(run.width, ref.width);
      ASSERT_EQ(run.height, ref.height);
      EXPECT_EQ(run.stride == 1 ? 1 : 3, ref.channels);
      // Comparing inside EXPECT_TRUE keeps a failure from printing both byte vectors.
      EXPECT_TRUE(packed_samples(run) == ref.pixels);
      EXPECT_EQ(source.stops, 1);
    }
  }
}

TEST(JpegDecoder, FastPathStaysCloseToTheExactTransform) {
  Reference ref = read_reference(jpeg_fixture("baseline_420.ppm"));
  MemorySource source(read_file_bytes(jpeg_fixture("baseline_420.jpg")));
  std::vector<unsigned char> fast = packed_samples(decode_all(source, true));
  // The loop below indexes both vectors by the length of the first, so the sizes must agree before
  // it runs.
  ASSERT_EQ(fast.size(), ref.pixels.size());
  int worst = 0;
  // Both samples widen to int before the subtraction, so 100 against 103 gives -3 and counts as 3.
  for (size_t i = 0; i < fast.size(); ++i) worst = std::max(worst, std::abs(fast[i] - ref.pixels[i]));
  EXPECT_LE(worst, 8);
}

struct ReasonCase {
  const char* file;
  int warnings;  // 0: none; 1: at least one
  const char* reason;
};

// Warnings belong to files that were decoded in spite of damage; a refusal has a reason but none
// of them. The decoder says only "cannot be read" for a missing file, while the loader's tests
// expect a fuller text.
const ReasonCase REASON_CASES[] = {
    {"baseline_444.jpg", 0, ""},
    {"truncated.jpg", 1, "JPEG data is damaged (Premature end of JPEG file)"},
    {"truncated_progressive.jpg", 1, "JPEG data is damaged (Premature end of JPEG file)"},
    {"no_eoi.jpg", 1, "JPEG data is damaged (Premature end of JPEG file)"},
    {"stray_bytes.jpg", 1, "JPEG data is damaged (Corrupt JPEG data: 5 extraneous bytes before marker 0xda)"},
    {"too_wide_8193x1.jpg", 0, "JPEG 8193\xc3\x97" "1 is larger than 8192"},
    {"too_wide_9000x200.jpg", 0, "JPEG 9000\xc3\x97" "200 is larger than 8192"},
    {"progressive_8192.jpg", 0, "JPEG needs more than 256 MiB to decode"},
    {"arithmetic.jpg", 0, "JPEG with arithmetic coding is not supported"},
    {"lossless_sof3.jpg", 0, "JPEG frame type 0xC3 is not supported"},
    {"precision12.jpg", 0, "JPEG with 12-bit samples is not supported"},
    {"cmyk.jpg", 0, "JPEG with 4 colour components is not supported (only grey or YCbCr)"},
    {"sampling_4x1.jpg", 0, "JPEG sampling 4\xc3\x97" "1, 1\xc3\x97" "1, 1\xc3\x97" "1 is not supported"},
    {"sampling_chroma.jpg", 0, "JPEG sampling 2\xc3\x97" "2, 2\xc3\x97" "1, 1\xc3\x97" "1 is not supported"},
    {"garbage_512.jpg", 0, "not a JPEG picture (no start-of-image marker in its first 512 bytes)"},
    {"no_such_file.jpg", 0, "cannot be read"},
};

// Each refusal names what was refused and the limit; each recovered file the damage.
TEST(JpegDecoder, ReasonNamesTheDamageOrTheLimit) {
  for (const ReasonCase& c : REASON_CASES) {
    SCOPED_TRACE(c.file);
    FileByteSource source(jpeg_fixture(c.file).c_str());
    DecodeRun run = decode_all(source);
    EXPECT_EQ(run.reason, c.reason);
    EXPECT_EQ(run.warnings > 0, c.warnings > 0);
  }
}

TEST(JpegDecoder, ReadErrorPartWayStopsTheRows) {
  std::vector<unsigned char> bytes = read_file_bytes(jpeg_fixture("baseline_444.jpg"));
  // Multiplying before dividing matters in integers, since 7 / 10 alone is 0. Rows of a baseline
  // file come out while it is still being read, so an error at seven tenths leaves some rows
  // delivered and some not.
  MemorySource source(bytes, 100, static_cast<long>(bytes.size() * 7 / 10));
  DecodeRun run = decode_all(source);
  EXPECT_EQ(run.width, 70);
  EXPECT_EQ(run.start_result, 0);
  EXPECT_GT(run.rows, 0);
  EXPECT_LT(run.rows, 46);
  // A read error stops the decoding, unlike truncated.jpg, whose early end is repaired with a
  // warning and gives all its rows.
  EXPECT_EQ(run.last_result, JpegReadFailed);
}

TEST(JpegDecoder, RowsBeforeStartFail) {
  FileByteSource source(jpeg_fixture("baseline_444.jpg").c_str());
  JpegDecoder decoder(source, false);
  const unsigned char* row = nullptr;
  int row_bytes = 0;
  // Asking too early is an error that sticks: the start that follows is refused as well, although
  // the file is good.
  EXPECT_EQ(decoder.next_row(row, row_bytes), JpegNotReady);
  EXPECT_EQ(decoder.start_decoding(), -1);
}

TEST(JpegDecoder, SourceStopsOnceWhenDecoderGoes) {
  MemorySource source(read_file_bytes(jpeg_fixture("baseline_444.jpg")));
  {
    // The inner block destroys the decoder while the source is still alive, so its stop can be
    // counted. Decoding is never started here, and the source must still be let go.
    JpegDecoder decoder(source, false);
    EXPECT_EQ(source.starts, 1);
    EXPECT_EQ(source.stops, 0);
  }
  EXPECT_EQ(source.stops, 1);
}

// Encodes a 16×16 progressive picture with every coefficient sent bit by bit:
// 11 scans for each of the 63 AC coefficients of each component, plus 11 DC scans.
std::vector<unsigned char> encode_many_scans(int components) {
  std::vector<jpeg_scan_info> scans;
  // ss and se bound the band of coefficients a scan carries. ah and al are the bit position
  // reached before it and the one it reaches, with ah 0 for a first pass.
  auto add = [&](int count, int first, int ss, int se, int ah, int al) {
    jpeg_scan_info s{};
    s.comps_in_scan = count;
    for (int i = 0; i < count; ++i) s.component_index[i] = first + i;
    s.Ss = ss, s.Se = se, s.Ah = ah, s.Al = al;
    scans.push_back(s);
  };
  // The DC scans come first because libjpeg wants a component's DC sent before its AC. One pass at
  // bit 10 and ten refinements down to bit 0 make 11 scans, shared by all components.
  add(components, 0, 0, 0, 0, 10);
  for (int al = 9; al >= 0; --al) add(components, 0, 0, 0, al + 1, al);
  for (int c = 0; c < components; ++c)
    for (int k = 1; k < 64; ++k) {
      // A progressive AC scan may hold only one component, so these scans multiply: 11 + 63 × 11 =
      // 704 for one component and 11 + 3 × 693 = 2090 for three.
      add(1, c, k, k, 0, 10);
      for (int al = 9; al >= 0; --al) add(1, c, k, k, al + 1, al);
    }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  // The error manager has to be in place before the compressor is created, because creating it can
  // already report an error.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  // With a null buffer and size 0, libjpeg allocates the output itself and enlarges it as needed.
  jpeg_mem_dest(&cinfo, &out, &out_size);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults depend on the input colour space, so that is set first. They also clear the scan
  // script, so the script has to be set after them.
  jpeg_set_defaults(&cinfo);
  // libjpeg keeps only this pointer, so the vector must stay unchanged until compression is
  // finished.
  cinfo.scan_info = scans.data();
  cinfo.num_scans = static_cast<int>(scans.size());
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> line(16 * components);
  for (int y = 0; y < 16; ++y) {
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<unsigned char>((y * 16 + i * 7) & 255);
    JSAMPROW rows[1] = {line.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer and its size are final only after jpeg_finish_compress. Destroying the compressor
  // does not free the buffer, so it is copied and then freed here.
  std::vector<unsigned char> bytes(out, out + out_size);
  free(out);
  return bytes;
}

TEST(JpegDecoder, ProgressiveScanCountIsCapped) {
  // The two pictures fall on either side of the limit of 1000 scans. The refused one still reports
  // its width.
  MemorySource grey(encode_many_scans(1));  // 704 scans
  DecodeRun accepted = decode_all(grey);
  EXPECT_EQ(accepted.last_result, 1);
  EXPECT_EQ(accepted.rows, 16);
  MemorySource colour(encode_many_scans(3));  // 2090 scans
  DecodeRun refused = decode_all(colour);
  EXPECT_EQ(refused.width, 16);
  EXPECT_EQ(refused.start_result, -1);
  EXPECT_EQ(refused.error_code, JpegTooComplex);
  EXPECT_EQ(refused.reason, "JPEG has more than 1000 scans");
}

// Random damage to real files must end in a clean result, never a crash or a wild size.
TEST(JpegDecoder, SurvivesRandomDamage) {
  // The fixed seed gives the same damage on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  int repaired = 0;
  for (const char* name : {"baseline_420.jpg", "progressive.jpg", "restart.jpg", "grey.jpg"}) {
    const std::vector<unsigned char> original = read_file_bytes(jpeg_fixture(name));
    for (int round = 0; round < 150; ++round) {
      std::vector<unsigned char> bytes = original;
      int flips = 1 + static_cast<int>(random() % 8);
      // The new byte can equal the old one, so a round may change fewer bytes than it draws.
      for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
      // Every fifth round also cuts the file, to anything from no bytes at all to one less than
      // its full length.
      if (round % 5 == 0) bytes.resize(random() % bytes.size());
      MemorySource source(bytes, 1 + static_cast<int>(random() % JPEG_READ_BLOCK));
      DecodeRun run = decode_all(source);
      // 0 means that a row was delivered and more may follow, so a finished run must end in 1 or
      // an error.
      ASSERT_NE(run.last_result, 0);
      ASSERT_LE(run.rows, run.height);
      ASSERT_LE(run.width, JPEG_MAX_SIDE);
      ASSERT_LE(run.height, JPEG_MAX_SIDE);
      ASSERT_EQ(source.stops, 1);
      ASSERT_LE(source.largest_request, JPEG_READ_BLOCK);
      // The reason is empty exactly when every row came out and nothing was repaired; a refusal or
      // a repair without a reason fails here.
      ASSERT_EQ(run.reason.empty(), run.last_result == 1 && run.warnings == 0);
      repaired += run.last_result == 1 && run.warnings > 0;
    }
  }
  EXPECT_GT(repaired, 0);  // the damage must reach the entropy-coded data, not only the headers
}

}  // namespace

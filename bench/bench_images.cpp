// bench_images.cpp -- cost of load_jpeg_masked on an 800×600 picture beside a plain libjpeg-turbo
// decode of the same file into memory, and the decoder's rows alone.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "jpeg/jpeg_decoder.h"
#include "media/media.h"

namespace {

// Writes an 800×600 picture of smooth colour bands, for a tree without gamedata/map.jpg.
std::string make_picture() {
  std::string path = "/tmp/pipwold_bench_800x600.jpg";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return path;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = 800;
  cinfo.image_height = 600;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> line(800 * 3);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      line[x * 3] = static_cast<unsigned char>(x * 255 / 799);
      line[x * 3 + 1] = static_cast<unsigned char>(y * 255 / 599);
      line[x * 3 + 2] = static_cast<unsigned char>((x ^ y) & 255);
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
  return path;
}

// The game's map picture when gamedata has one (the bench runs beside gamedata), with headless
// Allegro at 32 bits set up if the bench main has not done it.
const char* bench_picture() {
  static const std::string path = [] {
    if (!system_driver) {
      install_allegro(SYSTEM_NONE, &errno, atexit);
      set_color_depth(32);
    }
    FILE* map = std::fopen("gamedata/map.jpg", "rb");
    if (!map) return make_picture();
    std::fclose(map);
    return std::string("gamedata/map.jpg");
  }();
  return path.c_str();
}

void BM_LoadJpegMasked(benchmark::State& state) {
  const char* path = bench_picture();
  long pixels = 0;
  for (auto _ : state) {
    BITMAP* bitmap = load_jpeg_masked(path, 60);
    pixels += static_cast<long>(bitmap->w) * bitmap->h;
    destroy_bitmap(bitmap);
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_LoadJpegMasked)->Unit(benchmark::kMillisecond);

void BM_JpegDecoderRowsOnly(benchmark::State& state) {
  const char* path = bench_picture();
  long pixels = 0;
  for (auto _ : state) {
    FileByteSource source(path);
    JpegDecoder decoder(source, false);
    decoder.start_decoding();
    const unsigned char* row = nullptr;
    int row_bytes = 0;
    while (decoder.next_row(row, row_bytes) == 0) benchmark::DoNotOptimize(row[0]);
    pixels += static_cast<long>(decoder.image_width()) * decoder.image_height();
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_JpegDecoderRowsOnly)->Unit(benchmark::kMillisecond);

// libjpeg-turbo straight from the file into one RGBX buffer, the floor for any loader.
void BM_PlainLibjpegDecode(benchmark::State& state) {
  const char* path = bench_picture();
  long pixels = 0;
  std::vector<unsigned char> image;
  for (auto _ : state) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
      state.SkipWithError("no picture");
      break;
    }
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    image.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = image.data() + stride * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    pixels += static_cast<long>(cinfo.output_width) * cinfo.output_height;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_PlainLibjpegDecode)->Unit(benchmark::kMillisecond);

}  // namespace

// image_loader.cpp -- JPEG files into Allegro bitmaps with a magenta colour key, read through
// a FileByteSource; pictures decoded ahead on another thread are handed out as they are asked for.
#include <allegro.h>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "media/media.h"

FileByteSource::~FileByteSource() {
  if (file) std::fclose(file);
  file = nullptr;
  at_eof = false;
  failed = false;
}

void FileByteSource::open(const char* path) {
  if (file) std::fclose(file);
  at_eof = false;
  failed = false;
  file = open_regular_stream(path, &open_problem);
}

int FileByteSource::read(unsigned char* buffer, int max_bytes, bool& eof) {
  if (!file) return -1;
  if (at_eof) {
    eof = true;
    return 0;
  }
  if (failed) return -1;
  if (max_bytes <= 0) return 0;
  size_t n = std::fread(buffer, 1, static_cast<size_t>(max_bytes), file);
  if (n >= static_cast<size_t>(max_bytes)) return static_cast<int>(n);
  if (std::ferror(file)) {
    failed = true;
    return -1;
  }
  at_eof = true;
  eof = true;
  return static_cast<int>(n);
}

// The mask's channels sit at the ends of their range, so "within tolerance of it" is one comparison each.
static_assert(MASK_RED == 255 && MASK_GREEN == 0 && MASK_BLUE == 255, "the key tests below assume magenta");

int mask_colour(int depth) { return makecol_depth(depth, MASK_RED, MASK_GREEN, MASK_BLUE); }
int mask_colour() { return makecol(MASK_RED, MASK_GREEN, MASK_BLUE); }

bool is_keyed_colour(int red, int green, int blue, int tolerance) {
  return red > MASK_RED - tolerance && green < MASK_GREEN + tolerance && blue > MASK_BLUE - tolerance;
}

namespace {

// Walks one decoded row; grey rows hold one byte per pixel, standing for red, green and blue alike.
template <typename WritePixel>
void copy_row(const unsigned char* row, int width, int stride, int tolerance, WritePixel write) {
  const int green_at = stride >= 3 ? 1 : 0;
  const int blue_at = stride >= 3 ? 2 : 0;
  for (int x = 0; x < width; ++x) {
    const unsigned char* p = row + x * stride;
    int red = p[0], green = p[green_at], blue = p[blue_at];
    write(x, is_keyed_colour(red, green, blue, tolerance), red, green, blue);
  }
}

// Red, green, blue, unused bytes into the two channel orders Allegro uses at 32 bits (red at bit
// 16 under X11, at bit 0 without a display), keyed without branches (picture colours make a
// branch unpredictable) so the compiler can work on several pixels at once.
// gcc at -O2 vectorises only the cheapest loops; clang vectorises this one anyway and has no such attribute.
#if defined(__GNUC__) && !defined(__clang__)
#define VECTORISED [[gnu::optimize("tree-vectorize", "vect-cost-model=dynamic")]]
#else
#define VECTORISED
#endif

template <bool red_high>
VECTORISED void copy_rgbx_row(uint32_t* line, const unsigned char* row, int width, int tolerance,
                              uint32_t mask) {
  // Comparisons on the byte values as signed ints (tolerance may exceed 255 or be 0).
  const int high = MASK_RED - tolerance, low = MASK_GREEN + tolerance;  // MASK_BLUE is MASK_RED
  for (int x = 0; x < width; ++x) {
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    const int red = static_cast<int>(v & 0xFF), green = static_cast<int>(v >> 8 & 0xFF);
    const int blue = static_cast<int>(v >> 16 & 0xFF);
    const uint32_t colour = red_high ? (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF) : (v & 0xFFFFFF);
    const bool keyed = (red > high) & (green < low) & (blue > high);
    line[x] = keyed ? mask : colour;
  }
}

// A decoded row straight into a 32-bit memory bitmap's row. The channel shifts are read once (a
// store through the row could alias Allegro's globals and force a reload for every pixel).
void copy_row_32(uint32_t* line, const unsigned char* row, int width, int stride, int tolerance) {
  const int red_shift = _rgb_r_shift_32, green_shift = _rgb_g_shift_32, blue_shift = _rgb_b_shift_32;
  const uint32_t mask = static_cast<uint32_t>(mask_colour(32));
  if (tolerance < 0) tolerance = 0;  // keys nothing, as any tolerance below 1 does
  if (stride == 4 && green_shift == 8 && red_shift == 16 && blue_shift == 0)
    return copy_rgbx_row<true>(line, row, width, tolerance, mask);
  if (stride == 4 && green_shift == 8 && red_shift == 0 && blue_shift == 16)
    return copy_rgbx_row<false>(line, row, width, tolerance, mask);
  copy_row(row, width, stride, tolerance, [line, mask, red_shift, green_shift, blue_shift](
                                               int x, bool keyed, int r, int g, int b) {
    line[x] = keyed ? mask : static_cast<uint32_t>(r << red_shift | g << green_shift | b << blue_shift);
  });
}

void copy_row_to(BITMAP* bitmap, int y, const unsigned char* row, int width, int stride, int tolerance) {
  const int mask = mask_colour();
  if (bitmap_color_depth(bitmap) == 32 && is_memory_bitmap(bitmap)) {
    // The game's own bitmaps take the same colours written straight into the row: several times
    // faster than a putpixel per pixel, which matters for every picture loaded at start-up.
    copy_row_32(reinterpret_cast<uint32_t*>(bitmap->line[y]), row, width, stride, tolerance);
  } else {
    copy_row(row, width, stride, tolerance, [bitmap, y, mask](int x, bool keyed, int r, int g, int b) {
      putpixel(bitmap, x, y, keyed ? mask : makecol(r, g, b));
    });
  }
}

std::string picture_problem;

// The decoded picture and what went wrong on the way, if anything.
struct JpegLoad {
  BITMAP* bitmap;
  int rows;  // rows delivered and drawn
  std::string problem;
  bool opened = true;
};

// A picture refused part-way for its cost or a stopped start-up is refused whole, like one
// refused at its header.
JpegLoad refused_whole(JpegLoad load) {
  if (load.bitmap) destroy_bitmap(load.bitmap);
  return {create_bitmap(0, 0), 0, load.problem};
}

// The start-up's picture budget, shared by the threads that decode pictures ahead: each decoding
// may take what is left when it starts, so the work done stays within the budget times the
// number of decoding threads.
std::mutex budget_mutex;
long long budget_left = -1;  // unbounded until a start-up sets it
long long budget_total = -1;
long long work_done = 0;

JpegLimits limits_for(const PictureUse& use) {
  JpegLimits limits;
  limits.max_side = use.max_side;
  limits.used_width = use.drawn_width;
  limits.used_height = use.drawn_height;
  std::lock_guard<std::mutex> lock(budget_mutex);
  limits.max_work = budget_left < 0 || !use.budgeted ? -1 : budget_left;
  limits.cancelled = start_up_cancelled;
  limits.use = use.name;
  return limits;
}

void charge_work(long long work) {
  std::lock_guard<std::mutex> lock(budget_mutex);
  if (budget_left >= 0) budget_left = std::max(0LL, budget_left - work);
  work_done += work;
}

std::string budget_refusal(int error, const std::string& reason) {
  if (error != JpegOverBudget) return reason;
  std::lock_guard<std::mutex> lock(budget_mutex);
  return "decoding it would pass the " + std::to_string(budget_total / 1000000) +
         " million pixels all portraits may take together at start-up";
}

JpegLoad decode_jpeg(ByteSource& source, int tolerance, const PictureUse& use = ANY_PICTURE) {
  JpegDecoder decoder(source, false, limits_for(use));
  struct Charge {  // whatever way decoding ends, its work counts
    JpegDecoder& decoder;
    ~Charge() { charge_work(decoder.work_done()); }
  } charge{decoder};
  const int width = decoder.output_width();
  const int height = decoder.output_height();
  BITMAP* bitmap = create_bitmap(width, height);
  // Without memory for the picture the caller gets an empty one, as for a file that failed.
  if (!bitmap) return {create_bitmap(0, 0), 0, "not enough memory for the picture"};
  decoder.start_decoding();
  const unsigned char* row = nullptr;
  int row_bytes = 0;
  int y = 0;
  for (; y < height && decoder.next_row(row, row_bytes) == 0; ++y)
    copy_row_to(bitmap, y, row, width, decoder.pixel_stride(), tolerance);
  // rows the decoder never delivers stay black
  if (y < height) rectfill(bitmap, 0, y, width - 1, height - 1, 0);
  JpegLoad load{bitmap, y, budget_refusal(decoder.error_code(), decoder.reason())};
  const int error = decoder.error_code();
  return error == JpegOverBudget || error == JpegCancelled ? refused_whole(std::move(load)) : load;
}

JpegLoad decode_jpeg_file(const char* path, int tolerance, const PictureUse& use) {
  FileByteSource source(path);
  JpegLoad load = decode_jpeg(source, tolerance, use);
  load.opened = source.is_open();
  if (!load.opened) load.problem = unreadable_picture(source.why_not_open());
  return load;
}

// Pictures asked for ahead, in the order they are decoded; each is handed out once, to the first
// load of its file, tolerance and use.
struct AheadPicture {
  std::string path;
  int tolerance;
  const PictureUse* use;
  bool started = false, decoded = false;
  JpegLoad load{nullptr, 0, ""};
};
std::mutex ahead_mutex;
std::condition_variable ahead_decoded;
std::list<AheadPicture> ahead;

// The picture decoded ahead for the file, waiting for it while it is being decoded; false when
// none was asked for or its decoding has not begun (the caller then decodes it itself).
bool take_ahead(const char* path, int tolerance, const PictureUse& use, JpegLoad& load) {
  std::unique_lock<std::mutex> lock(ahead_mutex);
  for (auto it = ahead.begin(); it != ahead.end(); ++it) {
    if (it->path != path || it->tolerance != tolerance || it->use != &use) continue;
    if (!it->started) {
      ahead.erase(it);
      return false;
    }
    ahead_decoded.wait(lock, [&] { return it->decoded; });
    load = std::move(it->load);
    ahead.erase(it);
    return true;
  }
  return false;
}

}  // namespace

const std::string& last_picture_problem() { return picture_problem; }
void set_last_picture_problem(const std::string& reason) { picture_problem = reason; }

BITMAP* load_jpeg_masked_from(ByteSource& source, int tolerance) {
  JpegLoad load = decode_jpeg(source, tolerance);
  picture_problem = load.problem;
  return load.bitmap;
}

BITMAP* load_jpeg_masked(const char* path, int tolerance) { return load_jpeg_for(path, tolerance, ANY_PICTURE); }

BITMAP* load_jpeg_for(const char* path, int tolerance, const PictureUse& use) {
  JpegLoad load{nullptr, 0, ""};
  if (!path || !take_ahead(path, tolerance, use, load)) load = decode_jpeg_file(path, tolerance, use);
  picture_problem = load.problem;
  // An empty picture is the caller's to report, with what the game does without it; a picture
  // that has a size but is damaged or left black is reported here. A stopped start-up says nothing.
  if (picture_problem.empty() || !load.bitmap || load.bitmap->w == 0 || start_up_cancelled()) return load.bitmap;
  const char* consequence = load.rows > 0 ? "drawn as far as it decodes" : "drawn black";
  report_load_problem(path ? path : "", 0, picture_problem, consequence);
  return load.bitmap;
}

void ask_for_pictures_ahead(const std::vector<PictureAhead>& pictures) {
  std::lock_guard<std::mutex> lock(ahead_mutex);
  for (const PictureAhead& picture : pictures) {
    const PictureUse* use = picture.use ? picture.use : &ANY_PICTURE;
    bool asked = false;  // a file met twice (a portrait two fighters share) is decoded once
    for (const AheadPicture& before : ahead)
      asked = asked || (before.path == picture.path && before.tolerance == picture.tolerance && before.use == use);
    if (!asked) ahead.push_back({picture.path, picture.tolerance, use});
  }
}

void decode_pictures_ahead() {
  while (!start_up_cancelled()) {
    std::string path;
    int tolerance = 0;
    const PictureUse* use = nullptr;
    {
      std::lock_guard<std::mutex> lock(ahead_mutex);
      auto next = ahead.begin();
      while (next != ahead.end() && next->started) ++next;
      if (next == ahead.end()) return;
      path = next->path;
      tolerance = next->tolerance;
      use = next->use;
      next->started = true;
    }
    JpegLoad load = decode_jpeg_file(path.c_str(), tolerance, *use);
    std::lock_guard<std::mutex> lock(ahead_mutex);
    for (AheadPicture& picture : ahead) {
      if (picture.path != path || picture.tolerance != tolerance || picture.use != use || !picture.started ||
          picture.decoded)
        continue;
      picture.load = std::move(load);
      picture.decoded = true;
      break;
    }
    ahead_decoded.notify_all();
  }
}

namespace {

// A file as it is on disk, with the way it is read: the same key means the same pixels.
using SharedKey = std::tuple<dev_t, ino_t, off_t, long, long, int, const char*, int, int>;

struct SharedPicture {
  BITMAP* picture;  // kept; each caller gets a copy
  std::string problem;
};

std::map<SharedKey, SharedPicture> shared_pictures;

bool shared_key(const char* path, int tolerance, const PictureUse& use, SharedKey& key) {
  struct stat info;
  if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  key = SharedKey(info.st_dev, info.st_ino, info.st_size, static_cast<long>(info.st_mtim.tv_sec),
                  info.st_mtim.tv_nsec, tolerance, use.name, use.drawn_width, use.drawn_height);
  return true;
}

BITMAP* copy_of(BITMAP* picture) {
  BITMAP* copy = create_bitmap(picture->w, picture->h);
  if (copy) blit(picture, copy, 0, 0, 0, 0, picture->w, picture->h);
  return copy;
}

}  // namespace

BITMAP* load_jpeg_shared(const char* path, int tolerance, const PictureUse& use) {
  SharedKey key;
  if (!shared_key(path, tolerance, use, key)) return load_jpeg_for(path, tolerance, use);
  auto found = shared_pictures.find(key);
  if (found == shared_pictures.end()) {
    BITMAP* picture = load_jpeg_for(path, tolerance, use);
    if (!picture || start_up_cancelled()) return picture;
    found = shared_pictures.emplace(key, SharedPicture{picture, picture_problem}).first;
  }
  picture_problem = found->second.problem;
  return copy_of(found->second.picture);
}

std::string file_identity(const char* path) {
  struct stat info;
  if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return "";
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

void clear_shared_pictures() {
  for (auto& entry : shared_pictures) destroy_bitmap(entry.second.picture);
  shared_pictures.clear();
}

void reset_picture_budget(long long pixels) {
  std::lock_guard<std::mutex> lock(budget_mutex);
  budget_left = pixels;
  budget_total = pixels;
  work_done = 0;
}

long long picture_work_done() {
  std::lock_guard<std::mutex> lock(budget_mutex);
  return work_done;
}

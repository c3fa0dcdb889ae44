// window_display.cpp -- the display that is the game's window, where the 1× pixels go to a
// server-side copy of the frame and the X server scales the changed rectangles onto the window
// (XRender: nearest for whole scales, bilinear otherwise).
// Where the server has no XRender, pixman scales them in the game and the scaled pixels are sent.
// Pixels reach the server through shared memory (MIT-SHM), as Allegro's own 1× window does: the
// server's copy of the frame is a pixmap over the game's memory where the server offers one, else
// it takes each rectangle from shared memory (XShmPutImage); through the socket only where the
// server can't share memory with the game (a remote display).
#include "platform/allegro_private.h"

#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <pixman.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace {

// A 32-bit image in memory the X server reads too: pixels written there go to a drawable with one
// small request (XShmPutImage) instead of travelling through the socket.
struct SharedImage {
  XShmSegmentInfo segment = {};
  XImage* image = nullptr;
};

struct ServerScaling {
  Pixmap frame = 0;  // the 1× frame, kept by the X server
  Picture frame_picture = 0;
  Picture window_picture = 0;
  GC gc = nullptr;
  SharedImage upload;  // the changed rectangles' 1× pixels on their way to frame, where shared
  bool frame_is_upload = false;  // frame is a pixmap over upload's memory itself: no copy to send
};

struct GameScaling {
  std::vector<uint32_t> pixels;  // the scaled picture, window_w × window_h, where not shared
  XImage* image = nullptr;
  SharedImage shared;  // else the scaled picture itself, in shared memory
  uint32_t* data() const { return reinterpret_cast<uint32_t*>(image->data); }
};

struct WindowDisplay {
  bool open = false;
  PictureLayout layout{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, true};
  ScalePath path = ScalePath::AllegroBlit;
  bool whole_frame_due = true;
  XImage* frame_image = nullptr;  // back_buffer's rows as an X image, for XPutImage
  BITMAP* frame_image_of = nullptr;
  ServerScaling server;
  GameScaling game;
};

WindowDisplay window;
void (*allegros_redrawer)(int, int, int, int) = nullptr;

// Game pixel edge e of the picture's width or height, in window pixels from the picture's corner.
int to_window(int e, int picture_size, int game_size) {
  return static_cast<int>(static_cast<long long>(e) * picture_size / game_size);
}
int to_window_up(int e, int picture_size, int game_size) {
  return static_cast<int>((static_cast<long long>(e) * picture_size + game_size - 1) / game_size);
}

struct WindowRect {
  int x, y, w, h;  // relative to the picture's corner
};

// The window pixels a changed game rectangle touches; a filtered pixel also reads its neighbours.
WindowRect scaled_rect(const PictureLayout& layout, int x, int y, int w, int h) {
  const int reach = layout.sharp ? 0 : 1;
  const int x0 = std::max(0, x - reach), y0 = std::max(0, y - reach);
  const int x1 = std::min(SCREEN_WIDTH, x + w + reach), y1 = std::min(SCREEN_HEIGHT, y + h + reach);
  const int wx0 = to_window(x0, layout.w, SCREEN_WIDTH), wy0 = to_window(y0, layout.h, SCREEN_HEIGHT);
  const int wx1 = to_window_up(x1, layout.w, SCREEN_WIDTH), wy1 = to_window_up(y1, layout.h, SCREEN_HEIGHT);
  return {wx0, wy0, wx1 - wx0, wy1 - wy0};
}

// ---- Shared memory ----------------------------------------------------------------------------

bool attach_refused = false;
int note_attach_refused(Display*, XErrorEvent*) {
  attach_refused = true;
  return 0;
}

// Asks the server to attach the segment and waits for its answer (once per window size, never per
// frame): a server on another machine takes the request and then fails it.
bool server_attached(const XLock&, XShmSegmentInfo& segment) {
  XSync(_xwin.display, False);
  attach_refused = false;
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(note_attach_refused);
  const bool sent = XShmAttach(_xwin.display, &segment);
  XSync(_xwin.display, False);
  XSetErrorHandler(previous);
  return sent && !attach_refused;
}

void free_shared_image(const XLock&, SharedImage& shared) {
  if (!shared.image) return;
  XShmDetach(_xwin.display, &shared.segment);
  shared.image->data = nullptr;
  XDestroyImage(shared.image);
  shmdt(shared.segment.shmaddr);
  shared = {};
}

// A w × h image of 32-bit rows without padding in shared memory; false where the server has no
// MIT-SHM or can't reach the game's memory. PIPWOLD_SHM=off sends through the socket, for tests.
bool make_shared_image(const XLock& lock, SharedImage& shared, int w, int h) {
  const char* asked = std::getenv("PIPWOLD_SHM");
  if ((asked && std::string_view(asked) == "off") || !XShmQueryExtension(_xwin.display)) return false;
  XImage* image = XShmCreateImage(_xwin.display, _xwin.visual, 24, ZPixmap, nullptr, &shared.segment, w, h);
  if (!image) return false;
  const int id = image->bits_per_pixel == 32 && image->bytes_per_line == w * 4
                     ? shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600)
                     : -1;
  void* memory = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (memory == reinterpret_cast<void*>(-1)) {
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    XDestroyImage(image);
    shared = {};
    return false;
  }
  shared.segment.shmid = id;
  shared.segment.shmaddr = image->data = static_cast<char*>(memory);
  shared.segment.readOnly = False;
  const bool attached = server_attached(lock, shared.segment);
  shmctl(id, IPC_RMID, nullptr);  // the segment goes once both sides let go, also if the game dies
  if (!attached) {
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(memory);
    shared = {};
    return false;
  }
  shared.image = image;
  return true;
}

// Whether the server can make a pixmap whose pixels are a shared image's memory, so that what the
// game writes there is the pixmap, with no request to copy it.
bool offers_shared_pixmaps(const XLock&) {
  int major, minor;
  Bool pixmaps = False;
  return XShmQueryVersion(_xwin.display, &major, &minor, &pixmaps) && pixmaps &&
         XShmPixmapFormat(_xwin.display) == ZPixmap;
}

// Copies a rectangle of frame's rows into the shared image at the same place.
void copy_into(const SharedImage& shared, BITMAP* frame, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row)
    std::memcpy(shared.image->data + static_cast<size_t>(row) * shared.image->bytes_per_line + x * 4,
                frame->line[row] + x * 4, static_cast<size_t>(w) * 4);
}

// ---- back_buffer as an X image --------------------------------------------------------------

XImage* frame_as_image(const XLock&, BITMAP* frame) {
  if (window.frame_image && window.frame_image_of == frame) return window.frame_image;
  if (window.frame_image) {
    window.frame_image->data = nullptr;  // the rows belong to the bitmap
    XDestroyImage(window.frame_image);
  }
  const int pitch = frame->h > 1 ? static_cast<int>(frame->line[1] - frame->line[0]) : frame->w * 4;
  window.frame_image = XCreateImage(_xwin.display, _xwin.visual, 24, ZPixmap, 0,
                                    reinterpret_cast<char*>(frame->line[0]), frame->w, frame->h, 32, pitch);
  window.frame_image_of = frame;
  return window.frame_image;
}

// ---- The X server scales --------------------------------------------------------------------

void set_transform(const XLock&, Picture picture, const PictureLayout& layout) {
  XTransform transform = {{{XDoubleToFixed(static_cast<double>(SCREEN_WIDTH) / layout.w), 0, 0},
                           {0, XDoubleToFixed(static_cast<double>(SCREEN_HEIGHT) / layout.h), 0},
                           {0, 0, XDoubleToFixed(1.0)}}};
  XRenderSetPictureTransform(_xwin.display, picture, &transform);
  XRenderSetPictureFilter(_xwin.display, picture, layout.sharp ? FilterNearest : FilterBilinear, nullptr, 0);
}

void free_server_scaling(const XLock& lock) {
  ServerScaling& s = window.server;
  if (s.frame_picture) XRenderFreePicture(_xwin.display, s.frame_picture);
  if (s.window_picture) XRenderFreePicture(_xwin.display, s.window_picture);
  if (s.frame) XFreePixmap(_xwin.display, s.frame);
  if (s.gc) XFreeGC(_xwin.display, s.gc);
  free_shared_image(lock, s.upload);
  s = {};
}

bool make_server_scaling(const XLock& lock) {
  int event_base, error_base;
  if (!XRenderQueryExtension(_xwin.display, &event_base, &error_base)) return false;
  XRenderPictFormat* window_format = XRenderFindVisualFormat(_xwin.display, _xwin.visual);
  XRenderPictFormat* frame_format = XRenderFindStandardFormat(_xwin.display, PictStandardRGB24);
  if (!window_format || !frame_format) return false;
  ServerScaling& s = window.server;
  if (!s.frame) {
    make_shared_image(lock, s.upload, SCREEN_WIDTH, SCREEN_HEIGHT);
    s.frame_is_upload = s.upload.image && offers_shared_pixmaps(lock);
    s.frame = s.frame_is_upload ? XShmCreatePixmap(_xwin.display, _xwin.window, s.upload.image->data, &s.upload.segment,
                                                   SCREEN_WIDTH, SCREEN_HEIGHT, 24)
                                : XCreatePixmap(_xwin.display, _xwin.window, SCREEN_WIDTH, SCREEN_HEIGHT, 24);
    s.gc = XCreateGC(_xwin.display, s.frame, 0, nullptr);
    XRenderPictureAttributes pad = {};
    pad.repeat = RepeatPad;  // a filtered edge pixel reads its own colour beyond the edge, not black
    s.frame_picture = XRenderCreatePicture(_xwin.display, s.frame, frame_format, CPRepeat, &pad);
    s.window_picture = XRenderCreatePicture(_xwin.display, _xwin.window, window_format, 0, nullptr);
  }
  set_transform(lock, s.frame_picture, window.layout);
  return true;
}

void composite(const XLock&, const WindowRect& r) {
  const PictureLayout& l = window.layout;
  XRenderComposite(_xwin.display, PictOpSrc, window.server.frame_picture, None, window.server.window_picture,
                   r.x, r.y, 0, 0, l.x + r.x, l.y + r.y, r.w, r.h);
}

// The window pixels the parts touch, as X rectangles relative to the picture's corner.
const std::vector<XRectangle>& scaled_parts(const std::vector<FrameRect>& parts) {
  static std::vector<XRectangle> boxes;  // kept between frames so a frame allocates nothing
  boxes.clear();
  for (const FrameRect& part : parts) {
    const WindowRect r = scaled_rect(window.layout, part.x, part.y, part.w, part.h);
    boxes.push_back({static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.w),
                     static_cast<unsigned short>(r.h)});
  }
  return boxes;
}

// One composite of the rectangle, clipped to the parts: the server writes only their pixels.
void composite_parts(const XLock& lock, const WindowRect& r, const std::vector<FrameRect>& parts) {
  const std::vector<XRectangle>& boxes = scaled_parts(parts);
  const PictureLayout& l = window.layout;
  XRenderSetPictureClipRectangles(_xwin.display, window.server.window_picture, l.x, l.y, boxes.data(),
                                  static_cast<int>(boxes.size()));
  composite(lock, r);
  XRenderPictureAttributes no_clip = {};
  no_clip.clip_mask = None;
  XRenderChangePicture(_xwin.display, window.server.window_picture, CPClipMask, &no_clip);
}

// ---- pixman scales in the game --------------------------------------------------------------

// pixman scales the window rectangle (x, y, w, h) of frame into pixels, only inside clip's boxes
// where given.
void scale_into(BITMAP* frame, const PictureLayout& layout, int x, int y, int w, int h, uint32_t* pixels,
                const std::vector<XRectangle>* clip) {
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, layout.w, layout.h, pixels, layout.w * 4);
  const int pitch = frame->h > 1 ? static_cast<int>(frame->line[1] - frame->line[0]) : frame->w * 4;
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, frame->w, frame->h,
                                                    reinterpret_cast<uint32_t*>(frame->line[0]), pitch);
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(SCREEN_WIDTH) / layout.w),
                              pixman_double_to_fixed(static_cast<double>(SCREEN_HEIGHT) / layout.h));
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, layout.sharp ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  if (clip) {
    static std::vector<pixman_box32_t> boxes;  // kept between frames so a frame allocates nothing
    boxes.clear();
    for (const XRectangle& r : *clip) boxes.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    pixman_region32_t region;
    pixman_region32_init_rects(&region, boxes.data(), static_cast<int>(boxes.size()));
    pixman_image_set_clip_region32(target, &region);
    pixman_region32_fini(&region);
  }
  pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, x, y, 0, 0, x, y, w, h);
  pixman_image_unref(source);
  pixman_image_unref(target);
}

void free_game_scaling(const XLock& lock) {
  GameScaling& g = window.game;
  if (g.shared.image) {
    free_shared_image(lock, g.shared);
  } else if (g.image) {
    g.image->data = nullptr;
    XDestroyImage(g.image);
  }
  g = {};
}

void make_game_scaling(const XLock& lock) {
  GameScaling& g = window.game;
  const PictureLayout& l = window.layout;
  if (make_shared_image(lock, g.shared, l.w, l.h)) {
    g.image = g.shared.image;
    return;
  }
  g.pixels.assign(static_cast<size_t>(l.w) * l.h, 0);
  g.image = XCreateImage(_xwin.display, _xwin.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(g.pixels.data()),
                         l.w, l.h, 32, l.w * 4);
}

// Sends the window rectangle (x, y, w, h) of image to the window, at the picture's corner.
void put_on_window(const XLock&, XImage* image, bool shared, int x, int y, int w, int h) {
  const PictureLayout& l = window.layout;
  if (shared)
    XShmPutImage(_xwin.display, _xwin.window, _xwin.gc, image, x, y, l.x + x, l.y + y, w, h, False);
  else
    XPutImage(_xwin.display, _xwin.window, _xwin.gc, image, x, y, l.x + x, l.y + y, w, h);
}

// ---- Painting the window --------------------------------------------------------------------

void paint_border(const XLock&) {
  const PictureLayout& l = window.layout;
  XSetForeground(_xwin.display, _xwin.gc, BlackPixel(_xwin.display, _xwin.screen));
  const XRectangle around[] = {
      {0, 0, static_cast<unsigned short>(l.window_w), static_cast<unsigned short>(l.y)},
      {0, static_cast<short>(l.y + l.h), static_cast<unsigned short>(l.window_w),
       static_cast<unsigned short>(l.window_h - l.y - l.h)},
      {0, static_cast<short>(l.y), static_cast<unsigned short>(l.x), static_cast<unsigned short>(l.h)},
      {static_cast<short>(l.x + l.w), static_cast<short>(l.y), static_cast<unsigned short>(l.window_w - l.x - l.w),
       static_cast<unsigned short>(l.h)},
  };
  for (const XRectangle& r : around)
    if (r.width > 0 && r.height > 0) XFillRectangle(_xwin.display, _xwin.window, _xwin.gc, r.x, r.y, r.width, r.height);
}

// Expose: the window shows again what it showed, from the server's copy or the scaled pixels.
void redraw_window(int x, int y, int w, int h) {
  if (window.path == ScalePath::AllegroBlit) {
    if (allegros_redrawer) allegros_redrawer(x, y, w, h);
    return;
  }
  const XLock lock;
  paint_border(lock);
  const PictureLayout& l = window.layout;
  if (window.path == ScalePath::ServerScaled)
    composite(lock, {0, 0, l.w, l.h});
  else
    put_on_window(lock, window.game.image, window.game.shared.image, 0, 0, l.w, l.h);
}

// Puts a rectangle of frame where the server scales it from: the pixmap over the shared image,
// or the server's own pixmap. The server reads the shared memory when it takes a request, so a
// later frame may overwrite a rectangle before an earlier request has read it: the later frame
// then sends that rectangle again, and the window ends with the newest pixels.
void upload_to_server(const XLock& lock, BITMAP* frame, int x, int y, int w, int h) {
  ServerScaling& s = window.server;
  if (s.frame_is_upload) {
    copy_into(s.upload, frame, x, y, w, h);
  } else if (s.upload.image) {
    copy_into(s.upload, frame, x, y, w, h);
    XShmPutImage(_xwin.display, s.frame, s.gc, s.upload.image, x, y, x, y, w, h, False);
  } else {
    XPutImage(_xwin.display, s.frame, s.gc, frame_as_image(lock, frame), x, y, x, y, w, h);
  }
}

void send_server_scaled(const XLock& lock, BITMAP* frame, const FrameRect& r, const std::vector<FrameRect>* parts) {
  upload_to_server(lock, frame, r.x, r.y, r.w, r.h);
  const WindowRect scaled = scaled_rect(window.layout, r.x, r.y, r.w, r.h);
  if (parts)
    composite_parts(lock, scaled, *parts);
  else
    composite(lock, scaled);
}

// The scaled image keeps the last frame's pixels, so the parts alone are scaled into it and the
// rectangle around them goes out in one request.
void send_game_scaled(const XLock& lock, BITMAP* frame, const FrameRect& r, const std::vector<FrameRect>* parts) {
  const WindowRect scaled = scaled_rect(window.layout, r.x, r.y, r.w, r.h);
  const std::vector<XRectangle>* clip = parts ? &scaled_parts(*parts) : nullptr;
  scale_into(frame, window.layout, scaled.x, scaled.y, scaled.w, scaled.h, window.game.data(), clip);
  put_on_window(lock, window.game.image, window.game.shared.image, scaled.x, scaled.y, scaled.w, scaled.h);
}

// Sends rectangle r of frame, only its parts where given and the path can clip.
void send_to_display(BITMAP* frame, const FrameRect& r, const std::vector<FrameRect>* parts) {
  if (!window.open || !screen) return;
  if (window.path == ScalePath::AllegroBlit) {
    acquire_bitmap(screen);
    blit(frame, screen, r.x, r.y, r.x, r.y, r.w, r.h);
    release_bitmap(screen);
    return;
  }
  const XLock lock;
  if (window.path == ScalePath::ServerScaled)
    send_server_scaled(lock, frame, r, parts);
  else
    send_game_scaled(lock, frame, r, parts);
}

bool window_is_plain(const PictureLayout& l) {
  return l.window_w == SCREEN_WIDTH && l.window_h == SCREEN_HEIGHT && l.w == SCREEN_WIDTH && l.h == SCREEN_HEIGHT;
}

// A window whose pixels are not 32-bit 0xRRGGBB rows cannot take back_buffer's rows as they are.
bool pixels_match_window() {
  return _xwin.window_depth == 24 && _xwin.rshift == 16 && _xwin.gshift == 8 && _xwin.bshift == 0;
}

}  // namespace

void scale_with_pixman(BITMAP* frame, const PictureLayout& layout, int x, int y, int w, int h, uint32_t* pixels) {
  scale_into(frame, layout, x, y, w, h, pixels, nullptr);
}

namespace {

bool window_open() { return window.open && screen; }

bool window_needs_whole_frame() {
  const bool due = window.whole_frame_due;
  window.whole_frame_due = false;
  return due;
}

}  // namespace

const FrameDisplay& window_frame_display() {
  static const FrameDisplay window_display{window_open, send_to_display, window_needs_whole_frame};
  return window_display;
}

ScalePath window_scale_path() { return window.path; }

bool set_window_presenting(const PictureLayout& layout) {
  if (!_xwin.display) return false;
  const XLock lock;
  if (!allegros_redrawer) {
    allegros_redrawer = _xwin_window_redrawer;
    _xwin_window_redrawer = redraw_window;
  }
  free_game_scaling(lock);
  window.layout = layout;
  window.open = true;
  window.whole_frame_due = true;
  const char* scaler = std::getenv("PIPWOLD_SCALER");  // "pixman": the fallback, for its tests
  const bool pixman_asked = scaler && std::string_view(scaler) == "pixman";
  bool ok = true;
  if (window_is_plain(layout)) {
    window.path = ScalePath::AllegroBlit;
  } else if (!pixels_match_window()) {
    ok = false;
    window.path = ScalePath::AllegroBlit;
  } else if (!pixman_asked && make_server_scaling(lock)) {
    window.path = ScalePath::ServerScaled;
  } else {
    free_server_scaling(lock);
    make_game_scaling(lock);
    window.path = ScalePath::GameScaled;
  }
  if (window.path != ScalePath::AllegroBlit) paint_border(lock);
  return ok;
}


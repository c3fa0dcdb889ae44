// window_display.cpp -- where presented rectangles go: a memory bitmap for the tests, or the game's
// window, where the 1× pixels go to a server-side copy of the frame and the X server scales the
// changed rectangles onto the window (XRender: nearest for whole scales, bilinear otherwise).
// Where the server has no XRender, pixman scales them in the game and the scaled pixels are sent.
#include "shell/allegro_private.h"

#include <X11/extensions/Xrender.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "shell/display.h"

namespace {

BITMAP* memory_display = nullptr;

struct ServerScaling {
  Pixmap frame = 0;  // the 1× frame, kept by the X server
  Picture frame_picture = 0;
  Picture window_picture = 0;
  GC gc = nullptr;
};

struct GameScaling {
  std::vector<uint32_t> pixels;  // the scaled picture, window_w × window_h
  XImage* image = nullptr;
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

// ---- back_buffer as an X image --------------------------------------------------------------

XImage* frame_as_image(BITMAP* frame) {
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

void set_transform(Picture picture, const PictureLayout& layout) {
  XTransform transform = {{{XDoubleToFixed(static_cast<double>(SCREEN_WIDTH) / layout.w), 0, 0},
                           {0, XDoubleToFixed(static_cast<double>(SCREEN_HEIGHT) / layout.h), 0},
                           {0, 0, XDoubleToFixed(1.0)}}};
  XRenderSetPictureTransform(_xwin.display, picture, &transform);
  XRenderSetPictureFilter(_xwin.display, picture, layout.sharp ? FilterNearest : FilterBilinear, nullptr, 0);
}

void free_server_scaling() {
  ServerScaling& s = window.server;
  if (s.frame_picture) XRenderFreePicture(_xwin.display, s.frame_picture);
  if (s.window_picture) XRenderFreePicture(_xwin.display, s.window_picture);
  if (s.frame) XFreePixmap(_xwin.display, s.frame);
  if (s.gc) XFreeGC(_xwin.display, s.gc);
  s = {};
}

bool make_server_scaling() {
  int event_base, error_base;
  if (!XRenderQueryExtension(_xwin.display, &event_base, &error_base)) return false;
  XRenderPictFormat* window_format = XRenderFindVisualFormat(_xwin.display, _xwin.visual);
  XRenderPictFormat* frame_format = XRenderFindStandardFormat(_xwin.display, PictStandardRGB24);
  if (!window_format || !frame_format) return false;
  ServerScaling& s = window.server;
  if (!s.frame) {
    s.frame = XCreatePixmap(_xwin.display, _xwin.window, SCREEN_WIDTH, SCREEN_HEIGHT, 24);
    s.gc = XCreateGC(_xwin.display, s.frame, 0, nullptr);
    XRenderPictureAttributes pad = {};
    pad.repeat = RepeatPad;  // a filtered edge pixel reads its own colour beyond the edge, not black
    s.frame_picture = XRenderCreatePicture(_xwin.display, s.frame, frame_format, CPRepeat, &pad);
    s.window_picture = XRenderCreatePicture(_xwin.display, _xwin.window, window_format, 0, nullptr);
  }
  set_transform(s.frame_picture, window.layout);
  return true;
}

void composite(const WindowRect& r) {
  const PictureLayout& l = window.layout;
  XRenderComposite(_xwin.display, PictOpSrc, window.server.frame_picture, None, window.server.window_picture,
                   r.x, r.y, 0, 0, l.x + r.x, l.y + r.y, r.w, r.h);
}

// ---- pixman scales in the game --------------------------------------------------------------

void free_game_scaling() {
  GameScaling& g = window.game;
  if (g.image) {
    g.image->data = nullptr;
    XDestroyImage(g.image);
  }
  g = {};
}

void make_game_scaling() {
  GameScaling& g = window.game;
  const PictureLayout& l = window.layout;
  g.pixels.assign(static_cast<size_t>(l.w) * l.h, 0);
  g.image = XCreateImage(_xwin.display, _xwin.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(g.pixels.data()),
                         l.w, l.h, 32, l.w * 4);
}

// ---- Painting the window --------------------------------------------------------------------

void paint_border() {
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
  XLOCK();
  paint_border();
  const PictureLayout& l = window.layout;
  if (window.path == ScalePath::ServerScaled)
    composite({0, 0, l.w, l.h});
  else
    XPutImage(_xwin.display, _xwin.window, _xwin.gc, window.game.image, 0, 0, l.x, l.y, l.w, l.h);
  XUNLOCK();
}

void send_server_scaled(BITMAP* frame, int x, int y, int w, int h) {
  XPutImage(_xwin.display, window.server.frame, window.server.gc, frame_as_image(frame), x, y, x, y, w, h);
  composite(scaled_rect(window.layout, x, y, w, h));
}

void send_game_scaled(BITMAP* frame, int x, int y, int w, int h) {
  const WindowRect r = scaled_rect(window.layout, x, y, w, h);
  scale_with_pixman(frame, window.layout, r.x, r.y, r.w, r.h, window.game.pixels.data());
  XPutImage(_xwin.display, _xwin.window, _xwin.gc, window.game.image, r.x, r.y, window.layout.x + r.x,
            window.layout.y + r.y, r.w, r.h);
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
  pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, x, y, 0, 0, x, y, w, h);
  pixman_image_unref(source);
  pixman_image_unref(target);
}

void use_memory_display(BITMAP* memory) { memory_display = memory; }

bool display_open() { return memory_display || (window.open && screen); }

bool display_needs_whole_frame() {
  const bool due = window.whole_frame_due;
  window.whole_frame_due = false;
  return due;
}

ScalePath window_scale_path() { return window.path; }

bool set_window_presenting(const PictureLayout& layout) {
  if (!_xwin.display) return false;
  XLOCK();
  if (!allegros_redrawer) {
    allegros_redrawer = _xwin_window_redrawer;
    _xwin_window_redrawer = redraw_window;
  }
  free_game_scaling();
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
  } else if (!pixman_asked && make_server_scaling()) {
    window.path = ScalePath::ServerScaled;
  } else {
    free_server_scaling();
    make_game_scaling();
    window.path = ScalePath::GameScaled;
  }
  if (window.path != ScalePath::AllegroBlit) paint_border();
  XUNLOCK();
  return ok;
}

void display_rectangle(BITMAP* frame, int x, int y, int w, int h) {
  if (memory_display) {
    blit(frame, memory_display, x, y, x, y, w, h);
    return;
  }
  if (!window.open || !screen) return;
  if (window.path == ScalePath::AllegroBlit) {
    acquire_bitmap(screen);
    blit(frame, screen, x, y, x, y, w, h);
    release_bitmap(screen);
    return;
  }
  XLOCK();
  if (window.path == ScalePath::ServerScaled)
    send_server_scaled(frame, x, y, w, h);
  else
    send_game_scaled(frame, x, y, w, h);
  XUNLOCK();
}

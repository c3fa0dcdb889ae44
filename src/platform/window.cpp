// window.cpp -- the game's window: its scale (the largest the desktop's work area holds, --scale,
// or the remembered one), its place, class and icon, the full-screen picture on the desktop's own
// resolution, live scale changes, and the pointer's place in game pixels.
#include "platform/allegro_private.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr const char* window_title = "Pipwold";
constexpr const char* window_name = "pipwold";    // WM_CLASS res_name
constexpr const char* window_class = "Pipwold";   // res_class: the desktop entry's StartupWMClass

struct GameWindow {
  bool open = false;
  bool fullscreen = false;
  bool sharp_fullscreen = false;  // the largest whole scale, else the largest 4:3 picture
  double asked_scale = 0.0;  // --scale, 0 when not given
  double scale = 1.0;
  PictureLayout layout = window_layout(1.0);
};

GameWindow game_window;

// Allegro draws into _xwin.window, a child of the window the window manager sees (wm_window).
Window top_window(const XLock&) { return _xwin.wm_window ? _xwin.wm_window : _xwin.window; }

// One CARDINAL-array property of a window, or empty.
std::vector<long> cardinals(const XLock&, Window w, const char* name) {
  std::vector<long> values;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(_xwin.display, name, True);
  if (property != None &&
      XGetWindowProperty(_xwin.display, w, property, 0, 1024, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32)
    values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return values;
}

WorkArea screen_area(const XLock&) {
  return {0, 0, DisplayWidth(_xwin.display, _xwin.screen), DisplayHeight(_xwin.display, _xwin.screen)};
}

// The work area of the current desktop where a window manager publishes one, else the screen.
WorkArea work_area(const XLock& lock) {
  const Window root = RootWindow(_xwin.display, _xwin.screen);
  const std::vector<long> areas = cardinals(lock, root, "_NET_WORKAREA");
  const std::vector<long> desktop = cardinals(lock, root, "_NET_CURRENT_DESKTOP");
  size_t index = desktop.empty() ? 0 : static_cast<size_t>(desktop[0]);
  if (areas.size() < 4 * (index + 1)) index = 0;
  if (areas.size() < 4 || areas[4 * index + 2] <= 0 || areas[4 * index + 3] <= 0) return screen_area(lock);
  return {static_cast<int>(areas[4 * index]), static_cast<int>(areas[4 * index + 1]),
          static_cast<int>(areas[4 * index + 2]), static_cast<int>(areas[4 * index + 3])};
}

void set_class_and_icon(const XLock& lock) {
  XClassHint hint;
  hint.res_name = const_cast<char*>(window_name);
  hint.res_class = const_cast<char*>(window_class);
  XSetClassHint(_xwin.display, top_window(lock), &hint);
  const std::vector<long>& icon = window_icon_cardinals();
  if (icon.empty()) return;
  const Atom net_wm_icon = XInternAtom(_xwin.display, "_NET_WM_ICON", False);
  XChangeProperty(_xwin.display, top_window(lock), net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

// Asks the window manager, if there is one, for a window without decorations over the whole screen.
void ask_for_fullscreen(const XLock& lock) {
  const Atom state = XInternAtom(_xwin.display, "_NET_WM_STATE", False);
  const Atom fullscreen = XInternAtom(_xwin.display, "_NET_WM_STATE_FULLSCREEN", False);
  XEvent message = {};
  message.xclient.type = ClientMessage;
  message.xclient.window = top_window(lock);
  message.xclient.message_type = state;
  message.xclient.format = 32;
  message.xclient.data.l[0] = 1;  // add
  message.xclient.data.l[1] = static_cast<long>(fullscreen);
  message.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(_xwin.display, RootWindow(_xwin.display, _xwin.screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

// Allegro fixes the window's size (minimum = maximum); the game sets those hints anew per size.
void size_window(const XLock& lock, const PictureLayout& layout, WindowPlace place) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = PMinSize | PMaxSize | PPosition;
    hints->min_width = hints->max_width = layout.window_w;
    hints->min_height = hints->max_height = layout.window_h;
    hints->x = place.x;
    hints->y = place.y;
    XSetWMNormalHints(_xwin.display, top_window(lock), hints);
    XFree(hints);
  }
  XMoveResizeWindow(_xwin.display, top_window(lock), place.x, place.y, layout.window_w, layout.window_h);
  if (top_window(lock) != _xwin.window) XMoveResizeWindow(_xwin.display, _xwin.window, 0, 0, layout.window_w, layout.window_h);
}

// The window manager's border and title bar around the window: _NET_FRAME_EXTENTS, else what the
// manager's frame window (the top window's ancestor below the root) adds around it; none without
// a manager.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

FrameExtents frame_extents(const XLock& lock) {
  const std::vector<long> extents = cardinals(lock, top_window(lock), "_NET_FRAME_EXTENTS");
  if (extents.size() >= 4)
    return {static_cast<int>(extents[0]), static_cast<int>(extents[1]), static_cast<int>(extents[2]),
            static_cast<int>(extents[3])};
  Window frame = top_window(lock), w = top_window(lock), root = None, parent = None, *children = nullptr;
  unsigned count = 0;
  while (XQueryTree(_xwin.display, w, &root, &parent, &children, &count)) {
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    frame = w = parent;
  }
  if (frame == top_window(lock)) return {};
  int frame_x, frame_y, inner_x, inner_y;
  unsigned frame_w, frame_h, border, depth;
  Window child;
  if (!XGetGeometry(_xwin.display, frame, &root, &frame_x, &frame_y, &frame_w, &frame_h, &border, &depth) ||
      !XTranslateCoordinates(_xwin.display, top_window(lock), frame, 0, 0, &inner_x, &inner_y, &child))
    return {};
  return {inner_x, static_cast<int>(frame_w) - inner_x - game_window.layout.window_w, inner_y,
          static_cast<int>(frame_h) - inner_y - game_window.layout.window_h};
}

// A manager sets the extents when it takes the window, which may be a moment after it is mapped.
// The lock is taken for each look, not held while waiting.
FrameExtents wait_for_frame_extents() {
  {
    const XLock lock;
    const Window root = RootWindow(_xwin.display, _xwin.screen);
    if (cardinals(lock, root, "_NET_SUPPORTING_WM_CHECK").empty()) return frame_extents(lock);
  }
  for (int tries = 0; tries < 20; ++tries) {
    {
      const XLock lock;
      XSync(_xwin.display, False);
      if (!cardinals(lock, top_window(lock), "_NET_FRAME_EXTENTS").empty()) break;
    }
    rest(10);
  }
  const XLock lock;
  return frame_extents(lock);
}

// The room a window has inside the area once its frame is around it.
WorkArea room_inside(const WorkArea& area, const FrameExtents& frame) {
  return {area.x, area.y, area.w - frame.left - frame.right, area.h - frame.top - frame.bottom};
}

// Where the centre of the window's frame (the window itself without a manager) is now, so a new
// size grows or shrinks around it.
WindowPlace window_centre(const XLock& lock) {
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(_xwin.display, top_window(lock), RootWindow(_xwin.display, _xwin.screen), 0, 0, &x, &y,
                        &child);
  const FrameExtents frame = frame_extents(lock);
  const int frame_w = game_window.layout.window_w + frame.left + frame.right;
  const int frame_h = game_window.layout.window_h + frame.top + frame.bottom;
  return {x - frame.left + frame_w / 2, y - frame.top + frame_h / 2};
}

// Where to ask for a window of layout's size whose frame is centred on centre, kept inside the
// area. The manager puts the frame's corner where the window asks to be (north-west gravity).
WindowPlace place_around(WindowPlace centre, const PictureLayout& layout, const WorkArea& area,
                         const FrameExtents& frame) {
  auto fit = [](int centre, int size, int from, int room) {
    const int start = centre - size / 2;
    return size >= room ? from : std::clamp(start, from, from + room - size);
  };
  return {fit(centre.x, layout.window_w + frame.left + frame.right, area.x, area.w),
          fit(centre.y, layout.window_h + frame.top + frame.bottom, area.y, area.h)};
}

// Shows the picture at layout; at 1× when the window's pixels can't be scaled.
void show_at(const PictureLayout& layout, WindowPlace place) {
  PictureLayout shown = layout;
  {
    const XLock lock;
    size_window(lock, shown, place);
  }
  if (!set_window_presenting(shown)) {
    printf("The window's pixels are not 32-bit: the game shows its picture unscaled.\n");
    shown = window_layout(1.0);
    {
      const XLock lock;
      size_window(lock, shown, place);
    }
    set_window_presenting(shown);
  }
  game_window.layout = shown;
  fit_mouse_to_window();
}

}  // namespace

void ask_window_scale(double scale) { game_window.asked_scale = scale; }

double window_scale() { return game_window.scale; }

std::string display_depth_problem() {
  const int depth = desktop_color_depth();
  if (depth == 0 || depth >= MIN_DISPLAY_DEPTH) return "";
  return "Pipwold can't start: the display shows " + std::to_string(depth) + "-bit colour; the game needs at least " +
         std::to_string(MIN_DISPLAY_DEPTH) + "-bit colour (thousands of colours).";
}

bool open_game_window(bool fullscreen, double remembered_scale, bool sharp_fullscreen) {
  // A palette display would show the game's colours garbled: better no window than a wrong one.
  if (!display_depth_problem().empty()) return false;
  set_window_title(window_title);
  set_color_depth(COLOUR_DEPTH);
  // Full screen too opens a window: the game covers the desktop at its own resolution instead of
  // switching the monitor's mode.
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0) return false;
  install_lost_display_handler();
  if (!_xwin.display) return true;
  watch_x_connection();
  game_window.open = true;
  game_window.fullscreen = fullscreen;
  game_window.sharp_fullscreen = sharp_fullscreen;
  WorkArea area;
  {
    const XLock lock;
    set_class_and_icon(lock);
    area = fullscreen ? screen_area(lock) : work_area(lock);
  }
  if (fullscreen) {
    {
      const XLock lock;
      ask_for_fullscreen(lock);
    }
    game_window.scale = 0.0;
    show_at(fullscreen_layout(area.w, area.h, game_window.sharp_fullscreen), {0, 0});
    return true;
  }
  const FrameExtents frame = wait_for_frame_extents();
  const WorkArea room = room_inside(area, frame);
  if (room.w < SCREEN_WIDTH || room.h < SCREEN_HEIGHT)
    printf("The desktop's work area (%dx%d) is too small for the %dx%d window and its frame (%dx%d): "
           "pipwold-fullscreen plays on the whole screen.\n",
           area.w, area.h, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH + frame.left + frame.right,
           SCREEN_HEIGHT + frame.top + frame.bottom);
  game_window.scale = starting_window_scale(game_window.asked_scale, remembered_scale, room);
  const PictureLayout layout = window_layout(game_window.scale);
  PictureLayout framed = layout;  // the frame is centred; its corner is where the window asks to be
  framed.window_w += frame.left + frame.right;
  framed.window_h += frame.top + frame.bottom;
  show_at(layout, centred_window(framed, area));
  return true;
}

bool change_window_scale(int step) {
  if (!game_window.open || game_window.fullscreen) return false;
  WorkArea area;
  WindowPlace centre;
  FrameExtents frame;
  {
    const XLock lock;
    area = work_area(lock);
    centre = window_centre(lock);
    frame = frame_extents(lock);
  }
  const double scale = stepped_window_scale(game_window.scale, step, room_inside(area, frame));
  if (scale == game_window.scale) return false;
  game_window.scale = scale;
  const PictureLayout layout = window_layout(scale);
  show_at(layout, place_around(centre, layout, area, frame));
  return true;
}

bool change_fullscreen_picture() {
  if (!game_window.open || !game_window.fullscreen) return false;
  game_window.sharp_fullscreen = !game_window.sharp_fullscreen;
  WorkArea area;
  {
    const XLock lock;
    area = screen_area(lock);
  }
  show_at(fullscreen_layout(area.w, area.h, game_window.sharp_fullscreen), {0, 0});
  return true;
}

bool fullscreen_picture_sharp() { return game_window.sharp_fullscreen; }

void fit_mouse_to_window() {
  if (!game_window.open || !mouse_driver) return;
  set_mouse_range(0, 0, game_window.layout.window_w - 1, game_window.layout.window_h - 1);
}

void window_to_game(int window_x, int window_y, int& game_x, int& game_y) {
  layout_to_game(game_window.layout, window_x, window_y, game_x, game_y);
}

// keyboard_focus.cpp -- the keyboard's focus on the map and the hero screen: which keys move it,
// where a move takes it among the places a screen offers, and the frame that shows it.
#include <allegro.h>

#include <cstdlib>

#include "screens/screens.h"

namespace {

struct FocusKey {
  int scancode;
  FocusMove move;
};
constexpr FocusKey focus_keys[] = {
    {KEY_LEFT, FocusMove::Left}, {KEY_RIGHT, FocusMove::Right}, {KEY_UP, FocusMove::Up},
    {KEY_DOWN, FocusMove::Down}, {KEY_TAB, FocusMove::Next},
};

// How far a spot lies in the move's direction (along) and across it; false when it lies behind.
bool measured_along(const FocusSpot& from, const FocusSpot& to, FocusMove move, int& along, int& across) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  switch (move) {
    case FocusMove::Left: along = -dx, across = dy; break;
    case FocusMove::Right: along = dx, across = dy; break;
    case FocusMove::Up: along = -dy, across = dx; break;
    case FocusMove::Down: along = dy, across = dx; break;
    case FocusMove::Next: return false;
  }
  return along > 0;
}

// The white frame the battle draws round its focused die: white lines, a black one outside.
constexpr int FOCUS_FRAME_GAP = 2, FOCUS_FRAME_WIDTH = 3;

}  // namespace

bool focus_move_of_key(int key, FocusMove& move) {
  for (const FocusKey& row : focus_keys) {
    if (row.scancode != (key >> 8)) continue;
    move = row.move;
    return true;
  }
  return false;
}

bool is_enter_key(int key) { return (key >> 8) == KEY_ENTER || (key >> 8) == KEY_ENTER_PAD; }

int moved_focus_among(const std::vector<FocusSpot>& spots, int from, FocusMove move) {
  const int count = static_cast<int>(spots.size());
  if (count == 0) return -1;
  if (from < 0 || from >= count) return 0;
  if (move == FocusMove::Next) return (from + 1) % count;
  int best = from, best_distance = 0;
  for (int k = 0; k < count; ++k) {
    int along = 0, across = 0;
    if (k == from || !measured_along(spots[from], spots[k], move, along, across)) continue;
    const int distance = along + 2 * std::abs(across);  // a spot straight ahead beats one off to the side
    if (best == from || distance < best_distance) best = k, best_distance = distance;
  }
  return best;
}

void draw_focus_frame(BITMAP* buffer, int left, int top, int right, int bottom) {
  left -= FOCUS_FRAME_GAP, top -= FOCUS_FRAME_GAP, right += FOCUS_FRAME_GAP, bottom += FOCUS_FRAME_GAP;
  for (int k = 0; k <= FOCUS_FRAME_WIDTH; ++k)
    rect(buffer, left - k, top - k, right + k, bottom + k, k == FOCUS_FRAME_WIDTH ? makecol(0, 0, 0) : makecol(255, 255, 255));
}

// window_icon.cpp -- the game's icon for the window's _NET_WM_ICON property, in the three sizes
// title bars and task lists use.
#include <iterator>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr unsigned long icon_data[] = {
#include "platform/window_icon_pixels.inc"
};

}  // namespace

// Xlib takes 32-bit properties as longs, whatever the size of a long.
const std::vector<long>& window_icon_cardinals() {
  static const std::vector<long> cardinals(std::begin(icon_data), std::end(icon_data));
  return cardinals;
}

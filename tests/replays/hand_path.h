// hand_path.h -- the worst realistic hour of input for a recording: a hand that never rests, so
// the pointer moves on every frame at the speeds a hand moves it, with clicks and keys at a busy
// player's rate and now and then a late frame. Drawn from its own seeded source, not the game's.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/platform.h"

struct HandPath {
  std::mt19937 random{20240601u};
  double x = 400, y = 300;          // where the hand is, in game pixels
  int shown_x = 400, shown_y = 300;  // the pointer place the last frame read
  double from_x = 400, from_y = 300, to_x = 400, to_y = 300;
  int stroke_frames = 1, stroke_frame = 1;
  int drift_frames = 0;             // frames of slow drift before the next stroke
  int release_in = 0;               // frames until a held button is let go
  long long frame = 0;
};

namespace hand_path_detail {

inline double uniform(HandPath& hand, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(hand.random);
}

// A reach to a new place on the screen, as long as a hand takes for it (Fitts: longer reaches take
// longer, a 600-pixel one about 0.7 s), with the bell-shaped speed of a real reach.
inline void start_stroke(HandPath& hand) {
  hand.from_x = hand.x, hand.from_y = hand.y;
  hand.to_x = uniform(hand, 20, 780), hand.to_y = uniform(hand, 20, 580);
  const double distance = std::hypot(hand.to_x - hand.x, hand.to_y - hand.y);
  const double seconds = 0.2 + 0.1 * std::log2(distance / 16 + 1);
  hand.stroke_frames = std::max(6, static_cast<int>(seconds * 70));
  hand.stroke_frame = 0;
}

inline double minimum_jerk(double t) { return t * t * t * (10 - 15 * t + 6 * t * t); }

}  // namespace hand_path_detail

// The next frame's input: ticks of 1 but for a late frame in about every 150, and the pointer's
// place always different from the frame before.
inline FrameInput next_hand_frame(HandPath& hand) {
  using namespace hand_path_detail;
  FrameInput input;
  ++hand.frame;
  input.ticks = std::uniform_int_distribution<int>(0, 149)(hand.random) == 0 ? 2 : 1;
  if (hand.stroke_frame < hand.stroke_frames) {
    const double s = minimum_jerk(static_cast<double>(++hand.stroke_frame) / hand.stroke_frames);
    hand.x = hand.from_x + (hand.to_x - hand.from_x) * s;
    hand.y = hand.from_y + (hand.to_y - hand.from_y) * s;
    if (hand.stroke_frame == hand.stroke_frames) hand.drift_frames = static_cast<int>(uniform(hand, 10, 60));
  } else if (hand.drift_frames > 0) {
    --hand.drift_frames;  // the hand settles over its target, still trembling
    hand.x += uniform(hand, -1.5, 1.5);
    hand.y += uniform(hand, -1.5, 1.5);
    if (hand.drift_frames == 0) start_stroke(hand);
  } else {
    start_stroke(hand);
  }
  hand.x = std::clamp(hand.x, 0.0, 799.0), hand.y = std::clamp(hand.y, 0.0, 599.0);
  int px = static_cast<int>(std::lround(hand.x)), py = static_cast<int>(std::lround(hand.y));
  if (px == hand.shown_x && py == hand.shown_y) px += px < 799 ? 1 : -1;  // never a still frame
  hand.shown_x = input.mouse_x = px;
  hand.shown_y = input.mouse_y = py;

  // A click about every 1.5 s, held for a few frames; a key about every 4 s.
  if (hand.release_in > 0) {
    input.mouse_b = --hand.release_in > 0 ? 1 : 0;
  } else if (std::uniform_int_distribution<int>(0, 104)(hand.random) == 0) {
    input.mouse_b = 1;
    input.presses = 1;
    hand.release_in = std::uniform_int_distribution<int>(4, 10)(hand.random);
  }
  if (std::uniform_int_distribution<int>(0, 279)(hand.random) == 0) input.keys.push_back((75 << 8) | ' ');
  return input;
}

// An hour of it at 70 frames a second.
constexpr long long HAND_HOUR_FRAMES = 70LL * 60 * 60;

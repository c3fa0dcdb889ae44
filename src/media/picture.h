// picture.h -- the game's picture and clock as every part sees them: the picture's size and centre
// line, the mask colour, the key of what a drawing read, and the ticks per second every duration
// is counted in. Plain constants and one record: no fonts, no files, so the platform and the lower
// folders share them without the rest of media.
#pragma once

#include <string>
#include <type_traits>

// ---- The game's clock ---------------------------------------------------------------------

// Every timer counts ticks of the frame clock, and every duration is written in milliseconds and
// turned into ticks here, so the rate is written once.
constexpr int TICKS_PER_SECOND = 70;
// The whole ticks nearest to ms milliseconds.
constexpr int ticks_from_ms(long long ms) { return static_cast<int>((ms * TICKS_PER_SECOND + 500) / 1000); }

// ---- The game's picture -------------------------------------------------------------------

// Every screen is drawn into one picture of this size; centred headings and prompts stand on its
// centre line.
constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int SCREEN_CENTRE_X = SCREEN_WIDTH / 2;
// Magenta: pixels of this colour are transparent in masked blits and where a picture is keyed.
constexpr int MASK_RED = 255, MASK_GREEN = 0, MASK_BLUE = 255;
// The mask colour packed for bitmaps of the given colour depth, or of the current depth.
int mask_colour(int depth);
int mask_colour();

// ---- What a picture depends on ----------------------------------------------------------

// The values a drawing reads, as bytes: a screen appends each one and keeps its drawn picture
// while the bytes stay the same. Strings go in with their length, so "ab" + "c" is not "a" + "bc".
struct PictureKey {
  std::string bytes;
  template <typename T>
  PictureKey& add(const T& value) {
    static_assert(std::is_scalar<T>::value, "plain values only: a struct's padding has no fixed bytes");
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  PictureKey& add(const std::string& text) {
    add(text.size());
    bytes += text;
    return *this;
  }
  PictureKey& add_text(const char* text) { return add(std::string(text ? text : "")); }
  bool operator==(const PictureKey& other) const { return bytes == other.bytes; }
};

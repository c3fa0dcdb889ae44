// text_box.cpp -- longer texts drawn as a column of lines broken at spaces.
#include <allegro.h>

#include <cstring>

#include "media/media.h"

namespace {

// Length of the part of the text the box takes: all of it, or TEXT_BOX_MAX_TEXT bytes moved back to
// the start of a UTF-8 sequence so no character is cut in half.
size_t kept_length(const char* text) {
  size_t length = strnlen(text, TEXT_BOX_MAX_TEXT + 1);
  if (length <= static_cast<size_t>(TEXT_BOX_MAX_TEXT)) return length;
  size_t cut = TEXT_BOX_MAX_TEXT;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// The words of the text, split at the space character only; runs of spaces count as one.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  size_t start = text.find_first_not_of(' ');
  while (start != std::string::npos) {
    size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : text.find_first_not_of(' ', end);
  }
  return words;
}

}  // namespace

std::string bounded_text(const std::string& text, size_t max_bytes, bool& cut) {
  cut = text.size() > max_bytes;
  if (!cut) return text;
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::vector<std::string> wrap_text_lines(TtfFont* font, const char* text, int width) {
  std::vector<std::string> lines;
  if (!text) return lines;
  std::vector<std::string> words = split_words(std::string(text, kept_length(text)));
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    line += words[i];
    line += ' ';
    // The line closes once it is wider than the box, keeping the word that made it too wide.
    bool last = i + 1 == words.size();
    if (last || ttf_text_width(font, line.c_str()) > width) {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

void draw_text_box(BITMAP* bitmap, TtfFont* font, const char* text, int left, int top, int right,
                   int bottom, int colour) {
  (void)bottom;  // lines go on below the box for as long as there are words
  int y = top;
  for (const std::string& line : wrap_text_lines(font, text, right - left)) {
    ttf_draw(bitmap, font, line.c_str(), left, y, colour);
    y += ttf_height(font);
  }
}

void draw_text_at(BITMAP* bitmap, TtfFont* font, int height, const char* text, int x, int y, int colour) {
  if (!font) return;
  ttf_set_height(font, height);
  ttf_draw(bitmap, font, text, x, y, colour);
}

void draw_text_centred_at(BITMAP* bitmap, TtfFont* font, int height, const char* text, int x, int y, int colour) {
  if (!font) return;
  ttf_set_height(font, height);
  ttf_draw_centred(bitmap, font, text, x, y, colour);
}

void draw_text_box_at(BITMAP* bitmap, TtfFont* font, int height, const char* text, int left, int top, int right,
                      int colour) {
  if (!font) return;
  ttf_set_height(font, height);
  draw_text_box(bitmap, font, text, left, top, right, 0, colour);
}

int text_width_at(TtfFont* font, int height, const char* text) {
  if (!font) return 0;
  ttf_set_height(font, height);
  return ttf_text_width(font, text);
}

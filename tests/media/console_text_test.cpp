// console_text_test.cpp -- data's text on the console: control characters escaped, the rest kept.
#include <gtest/gtest.h>

#include <string>

#include "media/media.h"

namespace {

TEST(ConsoleSafe, ControlCharactersAreEscapedTextIsKept) {
  struct Row {
    const char* what;
    std::string text;
    bool keep_line_feeds;
    std::string printed;
  } rows[] = {
      {"plain text and UTF-8", "Ch\xc3\xa2telain \xc3\x86lfric", false, "Ch\xc3\xa2telain \xc3\x86lfric"},
      {"ESC sequences that clear and retitle", "a\x1b[2J\x1b]0;owned\x07z", false, "a\\x1b[2J\\x1b]0;owned\\x07z"},
      {"C1 control sequence introducer", "a\xc2\x9b" "2Jz", false, "a\\u009b2Jz"},
      {"a character just past C1 stays", "\xc2\xa0", false, "\xc2\xa0"},
      {"DEL, NUL-free CR and backspace", std::string("a\x7f\r\bz"), false, "a\\x7f\\x0d\\x08z"},
      {"a line feed in one line", "a\nb", false, "a\\x0ab"},
      {"line feeds kept where a bio prints its own", "a\nb\x1b", true, "a\nb\\x1b"},
      {"a tab stays", "a\tb", false, "a\tb"},
      {"a right-to-left override that reverses the rest", "evil\xe2\x80\xaetxt.exe", false, "evil\\u202etxt.exe"},
      {"every bidirectional embedding and override", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", false,
       "\\u202a\\u202b\\u202c\\u202d"},
      {"the bidirectional isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", false,
       "\\u2066\\u2067\\u2068\\u2069"},
      {"zero-width space, joiners and marks", "a\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d\xe2\x80\x8e\xe2\x80\x8fz", false,
       "a\\u200b\\u200c\\u200d\\u200e\\u200fz"},
      {"word joiner and byte order mark", "\xe2\x81\xa0x\xef\xbb\xbf", false, "\\u2060x\\ufeff"},
      {"line and paragraph separators", "a\xe2\x80\xa8\xe2\x80\xa9z", false, "a\\u2028\\u2029z"},
      {"the Arabic letter mark", "\xd8\x9c", false, "\\u061c"},
      {"neighbours that are plain text stay", "\xe2\x80\x90\xe2\x80\x94\xe2\x81\x9f\xe2\x82\xac", false,
       "\xe2\x80\x90\xe2\x80\x94\xe2\x81\x9f\xe2\x82\xac"},
      {"a four-byte character stays", "\xf0\x9f\x8e\xb2", false, "\xf0\x9f\x8e\xb2"},
      {"an override cut short is left as bytes", "a\xe2\x80", false, "a\xe2\x80"},
  };
  for (const Row& row : rows) EXPECT_EQ(console_safe(row.text, row.keep_line_feeds), row.printed) << row.what;
}

}  // namespace

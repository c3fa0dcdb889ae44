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
  };
  for (const Row& row : rows) EXPECT_EQ(console_safe(row.text, row.keep_line_feeds), row.printed) << row.what;
}

}  // namespace

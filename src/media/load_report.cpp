// load_report.cpp -- every loader's problems, one console line each, kept for the data checker.
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "media/media.h"

namespace {
// Has no lock: decode_pictures_ahead keeps its problems with each picture, and load_jpeg_for
// reports them on its caller's thread.
std::vector<LoadProblem> problems;
std::atomic<bool> start_up_stopped{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

// Relaxed order is enough because the flag publishes no other data; a loader only has to see it at
// some later check.
void cancel_start_up() { start_up_stopped.store(true, std::memory_order_relaxed); }
bool start_up_cancelled() { return start_up_stopped.load(std::memory_order_relaxed); }
void clear_start_up_cancel() { start_up_stopped.store(false, std::memory_order_relaxed); }

void report_load_problem(const std::string& file, int line, const std::string& what,
                         const std::string& consequence, LoadSeverity severity) {
  // Kept unescaped; only the printed copy goes through console_safe.
  problems.push_back({file, line, what, consequence, severity});
  printf("%s\n", console_safe(format_load_problem(problems.back())).c_str());
}

std::string format_load_problem(const LoadProblem& problem) {
  std::string text = problem.file;
  if (problem.line > 0) text += ":" + std::to_string(problem.line);
  text += ": " + problem.what;
  if (!problem.consequence.empty()) text += " \xe2\x80\x94 " + problem.consequence;  // an em dash
  return text;
}

namespace {

// Characters a terminal acts on or shows as nothing: C1 controls, and Unicode's bidirectional and
// zero-width controls, which can reorder or hide what the reader sees.
struct CodeRange {
  uint32_t first, last;
};
constexpr CodeRange hidden_characters[] = {
    {0x0080, 0x009F},  // C1 controls
    {0x061C, 0x061C},  // Arabic letter mark
    {0x180E, 0x180E},  // Mongolian vowel separator
    {0x200B, 0x200F},  // zero-width space, non-joiner and joiner; left-to-right and right-to-left marks
    {0x2028, 0x202E},  // line and paragraph separators; bidirectional embeddings and overrides
    {0x2060, 0x206F},  // word joiner, invisible operators, bidirectional isolates, deprecated formats
    {0xFEFF, 0xFEFF},  // zero-width no-break space (byte order mark)
    {0xFFF9, 0xFFFB},  // interlinear annotation
};

bool is_hidden(uint32_t code) {
  for (const CodeRange& range : hidden_characters)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

// The code point of a well-formed UTF-8 sequence of two to four bytes at text[at], and its length;
// 0 when there is none there.
size_t utf8_sequence(const std::string& text, size_t at, uint32_t& code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  return length;
}

}  // namespace

std::string console_safe(const std::string& text, bool keep_line_feeds) {
  std::string safe;
  safe.reserve(text.size());
  char escape[16];
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    const size_t length = c >= 0x80 ? utf8_sequence(text, i, code) : 0;
    if ((c < 0x20 && c != '\t' && !(c == '\n' && keep_line_feeds)) || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      safe += escape;
    } else if (length > 0 && is_hidden(code)) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
      safe += escape;
      i += length - 1;
    } else {
      safe += static_cast<char>(c);
    }
  }
  return safe;
}

// The live list: a later report may reallocate it and invalidate iterators.
const std::vector<LoadProblem>& load_problems() { return problems; }
void clear_load_problems() { problems.clear(); }

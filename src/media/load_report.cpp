// load_report.cpp -- every loader's problems, one console line each, kept for the data checker.
#include <atomic>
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

std::string console_safe(const std::string& text, bool keep_line_feeds) {
  std::string safe;
  safe.reserve(text.size());
  char escape[8];
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, or bytes from 0x80 up could compare as negative and pass for control bytes.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((c < 0x20 && c != '\t' && !(c == '\n' && keep_line_feeds)) || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      safe += escape;
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080..U+009F in UTF-8
      // The second UTF-8 byte equals the code point here: C2 9B is U+009B.
      std::snprintf(escape, sizeof escape, "\\u%04x", next);
      safe += escape;
      ++i;
    } else {
      safe += static_cast<char>(c);
    }
  }
  return safe;
}

// The live list: a later report may reallocate it and invalidate iterators.
const std::vector<LoadProblem>& load_problems() { return problems; }
void clear_load_problems() { problems.clear(); }

// load_report.cpp -- every loader's problems, one console line each, kept for the data checker.
#include <atomic>
#include <cstdio>

#include "media/media.h"

namespace {
std::vector<LoadProblem> problems;
std::atomic<bool> start_up_stopped{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

void cancel_start_up() { start_up_stopped.store(true, std::memory_order_relaxed); }
bool start_up_cancelled() { return start_up_stopped.load(std::memory_order_relaxed); }
void clear_start_up_cancel() { start_up_stopped.store(false, std::memory_order_relaxed); }

void report_load_problem(const std::string& file, int line, const std::string& what,
                         const std::string& consequence, LoadSeverity severity) {
  problems.push_back({file, line, what, consequence, severity});
  printf("%s\n", format_load_problem(problems.back()).c_str());
}

std::string format_load_problem(const LoadProblem& problem) {
  std::string text = problem.file;
  if (problem.line > 0) text += ":" + std::to_string(problem.line);
  text += ": " + problem.what;
  if (!problem.consequence.empty()) text += " \xe2\x80\x94 " + problem.consequence;  // an em dash
  return text;
}

const std::vector<LoadProblem>& load_problems() { return problems; }
void clear_load_problems() { problems.clear(); }

// recording_format.cpp -- a recording's text: the header, one line per frame that changed
// something ("t2 m410,215 b1 p1 k1c0d", "d30,-1" for a step of the pointer), ">cAc0bB" for frames
// that only moved the pointer a little (two characters a frame), "*N" for N frames that changed
// nothing, and the end line;
// written as the game goes, and read back only after the whole file has been checked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "replay/replay.h"

namespace {

const char* const magic = "Pipwold recording ";

// A whole decimal number in lo..hi, nothing else.
bool read_whole(const std::string& text, long long lo, long long hi, long long& value) {
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= start || text.size() > start + 12) return false;
  for (size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return value >= lo && value <= hi;
}

bool read_hex(const std::string& text, long long hi, long long& value) {
  if (text.empty() || text.size() > 8) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  value = std::strtoll(text.c_str(), nullptr, 16);
  return value <= hi;
}

std::string scale_text(double scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", scale);
  return text;
}

// The line that starts at `at`, without its newline; false when the text ends before a newline.
bool take_line(const std::string& text, size_t& at, std::string& line) {
  size_t end = text.find('\n', at);
  if (end == std::string::npos) return false;
  line = text.substr(at, end - at);
  at = end + 1;
  return true;
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at <= line.size()) {
    size_t space = line.find(' ', at);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

std::string at_line(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

void clear_events(FrameInput& frame) {
  frame.presses = 0;
  frame.keys.clear();
  frame.game_keys.clear();
  frame.escape = false;
  frame.close = false;
}

// A word of a damaged line as the console may show it: short, control bytes as '?'.
std::string shown(const std::string& word) {
  std::string text = word.substr(0, 40);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

// One axis of a small step as one character: '0', 'a'..'z' for 1..26, 'A'..'Z' for -1..-26.
char step_char(int step) {
  if (step == 0) return '0';
  return static_cast<char>(step > 0 ? 'a' + step - 1 : 'A' - step - 1);
}

bool step_of(char c, int& step) {
  if (c == '0') step = 0;
  else if (c >= 'a' && c <= 'z') step = c - 'a' + 1;
  else if (c >= 'A' && c <= 'Z') step = -(c - 'A' + 1);
  else return false;
  return true;
}

bool is_small(int step) { return step >= -SMALL_STEP && step <= SMALL_STEP; }

// Whether a frame changed nothing but the pointer's place, by a small step on each axis.
bool only_stepped(const FrameInput& frame, const FrameInput& before) {
  return frame.ticks == before.ticks && frame.mouse_b == before.mouse_b && frame.presses == 0 && frame.keys.empty() &&
         frame.game_keys.empty() && !frame.escape && !frame.close && is_small(frame.mouse_x - before.mouse_x) &&
         is_small(frame.mouse_y - before.mouse_y);
}

// Writes what the writer holds back: its line of small steps, then its frames that changed nothing.
void write_held_back(FrameWriter& writer, std::string& out) {
  if (!writer.steps.empty()) out += ">" + writer.steps + "\n";
  writer.steps.clear();
  if (writer.unchanged_run > 0) out += "*" + std::to_string(writer.unchanged_run) + "\n";
  writer.unchanged_run = 0;
}

void add_step(FrameWriter& writer, int dx, int dy, std::string& out) {
  writer.steps += step_char(dx);
  writer.steps += step_char(dy);
  if (writer.steps.size() >= 2 * STEPS_PER_LINE) write_held_back(writer, out);
}

// A frame that only moves a little joins the line of steps; a pause of a frame or two before it
// costs less written into that line as still steps than as a run of its own.
void write_step(FrameWriter& writer, const FrameInput& frame, std::string& out) {
  if (writer.unchanged_run > 2) write_held_back(writer, out);
  // Taken out of the run first: a full line of steps writes the run that is still held back.
  const long long still = writer.unchanged_run;
  writer.unchanged_run = 0;
  for (long long k = 0; k < still; ++k) add_step(writer, 0, 0, out);
  add_step(writer, frame.mouse_x - writer.previous.mouse_x, frame.mouse_y - writer.previous.mouse_y, out);
  writer.previous.mouse_x = frame.mouse_x;
  writer.previous.mouse_y = frame.mouse_y;
}

// The frames of a line of small steps, checked whole: false with the reason.
bool take_steps(FrameReader& reader, const std::string& line, size_t line_at, std::string& why) {
  const size_t count = line.size() - 1;
  if (count == 0 || count % 2 != 0 || count > 2 * STEPS_PER_LINE)
    return why = "a line of steps holds 1 to " + std::to_string(STEPS_PER_LINE) + " pairs of characters", false;
  int step = 0;
  for (size_t i = 1; i < line.size(); ++i)
    if (!step_of(line[i], step)) return why = "a step '" + shown(line.substr(i, 1)) + "' that is no step", false;
  reader.steps_at = line_at + 1;
  reader.steps_end = line_at + line.size();
  return true;
}

// The next frame of the line of steps being read.
bool next_step(FrameReader& reader, std::string& why) {
  const std::string& text = reader.recording->text;
  int dx = 0, dy = 0;
  step_of(text[reader.steps_at], dx);
  step_of(text[reader.steps_at + 1], dy);
  reader.steps_at += 2;
  FrameInput& state = reader.state;
  if (std::abs(state.mouse_x + dx) > RECORDED_MAX_POINTER || std::abs(state.mouse_y + dy) > RECORDED_MAX_POINTER)
    return why = "a pointer step that leaves the range", false;
  state.mouse_x += dx;
  state.mouse_y += dy;
  return true;
}

// What is wrong with the spaces of a frame line, or null: the recorder puts one space between
// words and none at the ends, so any other spacing is damage (or an editor's) and is named.
const char* spacing_fault(const std::string& line) {
  if (line.back() == '\r') return "a carriage return at the end of the line (saved with Windows line ends?)";
  if (line.back() == ' ') return "a space at the end of the line";
  if (line[0] == ' ') return "a space at the start of the line";
  if (line.find("  ") != std::string::npos) return "two spaces in a row";
  return nullptr;
}

// Applies one word of a frame line to frame; false with the reason.
bool apply_word(const std::string& raw_word, FrameInput& frame, std::string& why) {
  long long value = 0;
  const std::string word = shown(raw_word);
  if (word != raw_word) return why = "'" + word + "' is not part of a frame", false;
  const std::string rest = word.size() > 1 ? word.substr(1) : "";
  switch (word.empty() ? ' ' : word[0]) {
    case 't':
      if (!read_whole(rest, 0, RECORDED_MAX_TICKS, value)) return why = "a frame's ticks '" + word + "' out of range", false;
      frame.ticks = static_cast<int>(value);
      return true;
    case 'm':  // the pointer's place
    case 'd': {  // the pointer's step from where it was
      size_t comma = rest.find(',');
      long long x = 0, y = 0;
      if (comma == std::string::npos || !read_whole(rest.substr(0, comma), -RECORDED_MAX_POINTER, RECORDED_MAX_POINTER, x) ||
          !read_whole(rest.substr(comma + 1), -RECORDED_MAX_POINTER, RECORDED_MAX_POINTER, y))
        return why = "a pointer place '" + word + "' that is not two numbers in range", false;
      if (word[0] == 'd') x += frame.mouse_x, y += frame.mouse_y;
      if (x < -RECORDED_MAX_POINTER || x > RECORDED_MAX_POINTER || y < -RECORDED_MAX_POINTER || y > RECORDED_MAX_POINTER)
        return why = "a pointer step '" + word + "' that leaves the range", false;
      frame.mouse_x = static_cast<int>(x);
      frame.mouse_y = static_cast<int>(y);
      return true;
    }
    case 'b':
      if (!read_whole(rest, 0, 7, value)) return why = "buttons '" + word + "' out of range", false;
      frame.mouse_b = static_cast<int>(value);
      return true;
    case 'p':
      if (!read_whole(rest, 1, RECORDED_MAX_PRESSES, value)) return why = "presses '" + word + "' out of range", false;
      frame.presses = static_cast<int>(value);
      return true;
    case 'k':
      if (!read_hex(rest, 0xffff, value)) return why = "a key '" + word + "' that is no key value", false;
      if (frame.keys.size() >= RECORDED_MAX_KEYS) return why = "more than 64 keys in one frame", false;
      frame.keys.push_back(static_cast<int>(value));
      return true;
    case 'g':
      if (!read_whole(rest, 0, static_cast<int>(LAST_GAME_KEY), value)) return why = "a game key '" + word + "' the game lacks", false;
      if (frame.game_keys.size() >= RECORDED_MAX_KEYS) return why = "more than 64 game keys in one frame", false;
      frame.game_keys.push_back(static_cast<GameKey>(value));
      return true;
    default:
      if (word == "esc") return frame.escape = true;
      if (word == "close") return frame.close = true;
      return why = "'" + word + "' is not part of a frame", false;
  }
}

}  // namespace

std::string format_recording_header(const RecordingHeader& header) {
  return std::string(magic) + std::to_string(header.format) + "\n" + "game " + header.game_version + "\n" +
         "seed " + std::to_string(header.seed) + "\n" + "scale " + scale_text(header.scale) + "\n" + "pace " +
         (header.fast_pace ? "fast" : "normal") + "\n" + (header.gentle_start ? "start gentle\n" : "") + "frames\n";
}

void write_recorded_frame(FrameWriter& writer, const FrameInput& frame, std::string& out) {
  const bool moved = frame.mouse_x != writer.previous.mouse_x || frame.mouse_y != writer.previous.mouse_y;
  if (moved && only_stepped(frame, writer.previous)) {
    ++writer.frames;
    write_step(writer, frame, out);
    return;
  }
  std::string line;
  auto add = [&line](const std::string& word) { line += (line.empty() ? "" : " ") + word; };
  const FrameInput& before = writer.previous;
  if (frame.ticks != before.ticks) add("t" + std::to_string(frame.ticks));
  if (moved) {
    // A move by some pixels is shorter written as the step than as the place.
    const std::string place = "m" + std::to_string(frame.mouse_x) + "," + std::to_string(frame.mouse_y);
    const std::string step =
        "d" + std::to_string(frame.mouse_x - before.mouse_x) + "," + std::to_string(frame.mouse_y - before.mouse_y);
    add(step.size() < place.size() ? step : place);
  }
  if (frame.mouse_b != before.mouse_b) add("b" + std::to_string(frame.mouse_b));
  if (frame.presses > 0) add("p" + std::to_string(frame.presses));
  for (int key_value : frame.keys) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "k%x", key_value & 0xffff);
    add(hex);
  }
  for (GameKey game_key : frame.game_keys) add("g" + std::to_string(static_cast<int>(game_key)));
  if (frame.escape) add("esc");
  if (frame.close) add("close");
  ++writer.frames;
  if (line.empty()) {
    ++writer.unchanged_run;
    return;
  }
  write_held_back(writer, out);
  out += line + "\n";
  writer.previous = frame;
  clear_events(writer.previous);
}

void write_recording_end(FrameWriter& writer, const std::string& last_hash, std::string& out) {
  write_held_back(writer, out);
  out += "end " + std::to_string(writer.frames) + " " + last_hash + "\n";
}

FrameReader read_frames_of(const Recording& recording) {
  FrameReader reader;
  reader.recording = &recording;
  reader.at = recording.frames_at;
  reader.line = recording.frames_line - 1;
  return reader;
}

bool next_recorded_frame(FrameReader& reader, FrameInput& frame, std::string& why) {
  why.clear();
  clear_events(reader.state);
  if (reader.repeats_left > 0) {
    --reader.repeats_left;
    frame = reader.state;
    return true;
  }
  if (reader.steps_at < reader.steps_end) {
    if (!next_step(reader, why)) return why = at_line(reader.line, why), false;
    frame = reader.state;
    return true;
  }
  const std::string& text = reader.recording->text;
  if (reader.at >= text.size() || text.compare(reader.at, 4, "end ") == 0) return false;
  std::string line;
  ++reader.line;
  const size_t line_at = reader.at;
  if (!take_line(text, reader.at, line)) return why = at_line(reader.line, "cut short in the middle of the line"), false;
  if (line.empty()) return why = at_line(reader.line, "an empty line where a frame belongs"), false;
  if (const char* fault = spacing_fault(line)) return why = at_line(reader.line, fault), false;
  if (line[0] == '*') {
    long long run = 0;
    if (!read_whole(line.substr(1), 1, RECORDED_MAX_RUN, run))
      return why = at_line(reader.line, "a run of frames '" + shown(line) + "' out of range"), false;
    reader.repeats_left = run - 1;
    frame = reader.state;
    return true;
  }
  if (line[0] == '>') {
    if (!take_steps(reader, line, line_at, why) || !next_step(reader, why)) return why = at_line(reader.line, why), false;
    frame = reader.state;
    return true;
  }
  FrameInput next = reader.state;
  for (const std::string& word : split_words(line)) {
    if (!apply_word(word, next, why)) return why = at_line(reader.line, why), false;
  }
  reader.state = next;
  frame = next;
  return true;
}

bool parse_recording(std::string text, const std::string& game_version, Recording& recording, std::string& why) {
  recording = Recording{};
  recording.text = std::move(text);
  std::string& all = recording.text;
  if (all.empty()) return why = "an empty file, not a recording", false;
  if (all.compare(0, std::strlen(magic), magic) != 0) return why = "not a Pipwold recording", false;
  const size_t first_end = all.find('\n');
  if (first_end != std::string::npos && first_end > 0 && all[first_end - 1] == '\r')
    return why = "its lines end in CR LF, as saved on Windows; a recording's lines end in LF alone", false;
  // A crash or a full disk stops a recording mid-line: it plays up to its last whole line.
  const size_t last_end = all.rfind('\n');
  if (last_end != std::string::npos && last_end + 1 < all.size()) {
    all.resize(last_end + 1);
    recording.cut_short = true;
  }
  size_t at = 0;
  std::string line;
  const char* const keys[] = {"", "game ", "seed ", "scale ", "pace "};
  std::string values[5];
  bool gentle_start = false;
  int header_lines = 6;
  for (int number = 1; number <= header_lines; ++number) {
    if (!take_line(all, at, line)) return why = "cut short in its header", false;
    if (number == 6 && line == "start gentle") {
      gentle_start = true;
      header_lines = 7;
      continue;
    }
    if (number == header_lines) {
      if (line != "frames") return why = at_line(number, "the header should end with 'frames'"), false;
      break;
    }
    const std::string key = number == 1 ? magic : keys[number - 1];
    if (line.compare(0, key.size(), key) != 0)
      return why = at_line(number, "the header should give '" + key.substr(0, key.size() - 1) + "'"), false;
    values[number - 1] = line.substr(key.size());
  }
  long long number = 0;
  if (!read_whole(values[0], 1, 1000000, number)) return why = "not a Pipwold recording", false;
  if (number != RECORDING_FORMAT)
    return why = "recording format " + values[0] + "; this game reads format " + std::to_string(RECORDING_FORMAT), false;
  RecordingHeader& header = recording.header;
  header.format = static_cast<int>(number);
  header.game_version = values[1];
  if (header.game_version != game_version)
    return why = "recorded by Pipwold " + shown(header.game_version) + "; this is Pipwold " + game_version +
                 ", and a game replays only in the version that recorded it",
           false;
  if (!read_whole(values[2], 0, 4294967295LL, number)) return why = at_line(3, "a seed that is no 32-bit number"), false;
  header.seed = static_cast<unsigned>(number);
  char* end = nullptr;
  header.scale = std::strtod(values[3].c_str(), &end);
  if (values[3].empty() || *end || (header.scale != 0.0 && !is_window_scale(header.scale)))
    return why = at_line(4, "a window scale the game lacks"), false;
  if (values[4] != "normal" && values[4] != "fast") return why = at_line(5, "the pace is 'normal' or 'fast'"), false;
  header.fast_pace = values[4] == "fast";
  header.gentle_start = gentle_start;
  recording.frames_at = at;
  recording.frames_line = header_lines + 1;

  // Every frame once, before any is played: a damaged line refuses the whole recording.
  FrameReader reader = read_frames_of(recording);
  FrameInput frame;
  long long ticks = 0;
  while (next_recorded_frame(reader, frame, why)) {
    // A run of unchanged frames counts at once: a few lines may claim billions of frames.
    const long long frames = 1 + reader.repeats_left;
    reader.repeats_left = 0;
    recording.frame_count += frames;
    ticks += frame.ticks * frames;
    if (ticks > RECORDED_MAX_PLAY_TICKS)
      return why = at_line(reader.line, "the frames so far take " + std::to_string(ticks) + " ticks, more than a day of play (" +
                                            std::to_string(RECORDED_MAX_PLAY_TICKS) + ")"),
             false;
    // Checked at every line, so whatever part of a recording it accepts, it accepts what came before.
    if (recording.frame_count > 2 * ticks + 1)
      return why = at_line(reader.line, "the frames so far are " + std::to_string(recording.frame_count) + " in " +
                                            std::to_string(ticks) + " ticks, and a game runs at most two frames a tick"),
             false;
  }
  if (!why.empty()) return false;
  recording.ticks = ticks;
  if (reader.at >= all.size()) return true;  // no end line: the recording game stopped short
  if (!take_line(all, reader.at, line)) return why = at_line(reader.line + 1, "cut short in the end line"), false;
  std::vector<std::string> words = split_words(line);
  long long frames = 0;
  if (words.size() != 3 || !read_whole(words[1], 0, INT_MAX, frames) || words[2].size() != 16 ||
      words[2].find_first_not_of("0123456789abcdef") != std::string::npos)
    return why = at_line(reader.line + 1, "the end line should be 'end FRAMES HASH'"), false;
  if (frames != recording.frame_count)
    return why = "the end line counts " + words[1] + " frames, the file holds " + std::to_string(recording.frame_count),
           false;
  if (reader.at != all.size() || recording.cut_short) return why = at_line(reader.line + 2, "more after the end line"), false;
  recording.has_end = true;
  recording.end_hash = words[2];
  return true;
}

bool read_recording(const std::string& path, const std::string& game_version, Recording& recording,
                    std::string& why) {
  // Non-blocking: a FIFO given as the file must not hang the game in open().
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return why = std::strerror(errno), false;
  struct stat info;
  std::string text;
  bool read_all = false;
  if (fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
  } else if (info.st_size > RECORDING_MAX_BYTES) {
    why = "larger than " + std::to_string(RECORDING_MAX_BYTES / (1024 * 1024)) + " MB, more than a recording holds";
  } else {
    text.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < text.size()) {
      ssize_t n = read(fd, &text[got], text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    read_all = got == text.size();
    if (!read_all) why = "could not be read whole";
  }
  close(fd);
  return read_all && parse_recording(std::move(text), game_version, recording, why);
}

long long frames_in_lines(const std::string& lines) {
  long long frames = 0;
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    long long run = 0;
    if (lines[at] == '*' && read_whole(lines.substr(at + 1, end - at - 1), 1, RECORDED_MAX_RUN, run))
      frames += run;
    else if (lines[at] == '>')
      frames += static_cast<long long>(end - at - 1) / 2;
    else if (end > at && lines.compare(at, 4, "end ") != 0)
      ++frames;
    at = end + 1;
  }
  return frames;
}

namespace {

// Counts the lines of text and their frames onto the file as held by it.
void count_in(LineFile& file, const std::string& text, bool frames) {
  for (char c : text) file.lines += c == '\n';
  file.bytes += static_cast<long long>(text.size());
  if (frames) file.frames += frames_in_lines(text);
}

std::string no_write_reason(ssize_t written) {
  // A write that takes nothing sets no errno: the one left over would name another fault.
  return written == 0 ? "the file took no more bytes" : std::strerror(errno);
}

}  // namespace

bool write_lines(LineFile& file, const std::string& text, bool frames) {
  if (file.stopped || file.fd < 0) return false;
  auto write_bytes = file.write_bytes ? file.write_bytes : ::write;
  auto cut_to = file.cut_to ? file.cut_to : ::ftruncate;
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write_bytes(file.fd, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file.why_stopped = no_write_reason(n);
      break;
    }
    sent += static_cast<size_t>(n);
  }
  if (sent == text.size()) {
    count_in(file, text, frames);
    return true;
  }
  // What went out keeps its whole lines; a line cut in the middle is taken back off the file.
  const size_t whole = sent == 0 ? 0 : text.rfind('\n', sent - 1) + 1;  // npos + 1 is 0
  if (whole != sent && cut_to(file.fd, static_cast<off_t>(file.bytes + static_cast<long long>(whole))) != 0)
    file.why_stopped += std::string("; its last line stays cut short (") + std::strerror(errno) + ")";
  count_in(file, text.substr(0, whole), frames);
  file.stopped = true;
  return false;
}

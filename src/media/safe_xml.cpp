// safe_xml.cpp -- the one gate in front of TinyXML: the file is read here with a size cap, and only
// bytes that are valid UTF-8 without NULs and nested no deeper than XML_MAX_DEPTH reach the parser
// (TinyXML reads past its buffer on a truncated UTF-8 sequence and recurses once per nesting level).
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "media/media.h"

namespace {

// The whole file, or false when it cannot be read or is larger than XML_MAX_BYTES.
bool read_capped(const char* path, std::string& bytes) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  char block[4096];
  bool ok = true;
  size_t got;
  while ((got = fread(block, 1, sizeof block, file)) > 0) {
    if (bytes.size() + got > static_cast<size_t>(XML_MAX_BYTES)) {
      ok = false;
      break;
    }
    bytes.append(block, got);
  }
  if (ferror(file)) ok = false;
  fclose(file);
  return ok;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Strict UTF-8: no NUL, no stray continuation byte, no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short by the end of the file.
bool valid_utf8(const std::string& bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;  // overlong below U+0800
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;  // overlong below U+10000
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (n - i <= static_cast<size_t>(extra)) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (int k = 2; k <= extra; ++k)
      if (!is_continuation(p[i + k])) return false;
    i += extra + 1;
  }
  return true;
}

bool starts_with(const std::string& s, size_t at, const char* prefix) {
  return s.compare(at, strlen(prefix), prefix) == 0;
}

// Position just past the end of a start tag beginning at `at` ('>' outside quoted values), or npos.
size_t start_tag_end(const std::string& s, size_t at, bool& self_closing) {
  char quote = 0;
  for (size_t i = at + 1; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      self_closing = s[i - 1] == '/';
      return i + 1;
    }
  }
  return std::string::npos;
}

size_t past(const std::string& s, size_t from, const char* terminator) {
  size_t found = s.find(terminator, from);
  return found == std::string::npos ? found : found + strlen(terminator);
}

// Counts element nesting the way the parser will meet it. Comments and CDATA are skipped whole;
// declarations, processing instructions and other "<!" or "<?" items end at the first '>', which
// is never later than where the parser ends them, so nesting is never undercounted. False when
// the nesting is too deep, an end tag has no element to close, or an item is never closed.
bool nesting_ok(const std::string& s) {
  int depth = 0;
  size_t i = s.find('<');
  while (i != std::string::npos) {
    size_t next;
    if (starts_with(s, i, "<!--")) {
      next = past(s, i + 4, "-->");
    } else if (starts_with(s, i, "<![CDATA[")) {
      next = past(s, i + 9, "]]>");
    } else if (starts_with(s, i, "<!") || starts_with(s, i, "<?")) {
      next = past(s, i, ">");
    } else if (starts_with(s, i, "</")) {
      next = past(s, i, ">");
      if (--depth < 0) return false;
    } else {
      bool self_closing = false;
      next = start_tag_end(s, i, self_closing);
      if (!self_closing && ++depth > XML_MAX_DEPTH) return false;
    }
    if (next == std::string::npos) return false;
    i = s.find('<', next);
  }
  return true;
}

// Line ends as TinyXML's own file loader leaves them: CR LF and lone CR become LF.
std::string normalised_line_ends(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      out += bytes[i];
    } else {
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
  }
  return out;
}

bool parse_checked(const char* path, TiXmlDocument& document) {
  std::string bytes;
  if (!path || !read_capped(path, bytes)) return false;
  if (!valid_utf8(bytes) || !nesting_ok(bytes)) return false;
  document.SetValue(path);
  document.Parse(normalised_line_ends(bytes).c_str());
  return !document.Error() && document.RootElement() != nullptr;
}

}  // namespace

bool load_xml_file(const char* path, TiXmlDocument& document) {
  document.Clear();
  if (parse_checked(path, document)) return true;
  document.Clear();
  return false;
}

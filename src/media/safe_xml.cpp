// safe_xml.cpp -- the one gate in front of TinyXML: the file is read here with a size cap, its text
// made UTF-8 (a byte-order mark dropped, Latin-1 converted), and only text without NULs, with sound
// character references and nested no deeper than XML_MAX_DEPTH reaches the parser (TinyXML reads
// past its buffer on a truncated UTF-8 sequence and recurses once per nesting level).
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "media/media.h"

namespace {

constexpr const char* NOT_WELL_FORMED = "not well-formed XML";

bool refuse(XmlRefusal* refusal, int line, const std::string& what) {
  if (refusal) *refusal = {line, what};
  return false;
}

std::string malformed(const char* why) { return std::string(NOT_WELL_FORMED) + " (" + why + ")"; }

// 1-based line of a byte, counting LF, CR LF and a lone CR each as one line end.
int line_at(const std::string& s, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < s.size(); ++i) {
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++line;
  }
  return line;
}

// ---- Reading the bytes ---------------------------------------------------------------------

bool read_capped(const char* path, std::string& bytes, XmlRefusal* refusal) {
  std::string why;
  FILE* file = open_regular_stream(path, &why);
  if (!file) return refuse(refusal, 0, why == "missing" ? "missing or unreadable" : why);
  char block[4096];
  bool too_big = false;
  size_t got;
  while ((got = fread(block, 1, sizeof block, file)) > 0) {
    if (bytes.size() + got > static_cast<size_t>(XML_MAX_BYTES)) {
      too_big = true;
      break;
    }
    bytes.append(block, got);
  }
  const bool failed = ferror(file) != 0;
  fclose(file);
  if (too_big) return refuse(refusal, 0, "larger than " + std::to_string(XML_MAX_BYTES) + " bytes");
  if (failed) return refuse(refusal, 0, "missing or unreadable");
  return true;
}

// ---- Encodings -----------------------------------------------------------------------------

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Position of the first byte that breaks strict UTF-8 (a stray continuation byte, an overlong
// form, a surrogate, anything above U+10FFFF, a sequence cut short by the end), or npos.
size_t first_invalid_utf8(const std::string& bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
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
      return i;
    }
    if (n - i <= static_cast<size_t>(extra)) return i;
    if (p[i + 1] < lo || p[i + 1] > hi) return i;
    for (int k = 2; k <= extra; ++k)
      if (!is_continuation(p[i + k])) return i;
    i += extra + 1;
  }
  return std::string::npos;
}

// Windows-1252 code points of bytes 0x80..0x9F; the five bytes it leaves unassigned keep their
// Latin-1 meaning (C1 controls), as browsers read such files.
constexpr unsigned short CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Windows-1252 (a superset of Latin-1's printable characters) to UTF-8. True when any byte changed.
bool cp1252_to_utf8(const std::string& bytes, std::string& out) {
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 8);
  bool changed = false;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    changed = true;
    append_utf8(out, c < 0xA0 ? CP1252_HIGH[c - 0x80] : c);
  }
  return changed;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The encoding named by a leading <?xml ... encoding="..."?>, as written, or "".
std::string declared_encoding(const std::string& bytes) {
  size_t at = bytes.find_first_not_of(" \t\r\n");
  if (at == std::string::npos || bytes.compare(at, 5, "<?xml") != 0) return "";
  const size_t end = bytes.find("?>", at);
  if (end == std::string::npos) return "";
  const std::string declaration = bytes.substr(at, end - at);
  size_t key = declaration.find("encoding");
  if (key == std::string::npos) return "";
  size_t p = declaration.find_first_not_of(" \t\r\n", key + 8);
  if (p == std::string::npos || declaration[p] != '=') return "";
  p = declaration.find_first_not_of(" \t\r\n", p + 1);
  if (p == std::string::npos || (declaration[p] != '"' && declaration[p] != '\'')) return "";
  const size_t close = declaration.find(declaration[p], p + 1);
  if (close == std::string::npos) return "";
  return declaration.substr(p + 1, close - p - 1);
}

bool names_latin1(const std::string& encoding) {
  static const char* const NAMES[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1",
                                      "l1",         "windows-1252", "cp1252", "iso-ir-100"};
  const std::string lower = lower_ascii(encoding);
  for (const char* name : NAMES)
    if (lower == name) return true;
  return false;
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

// ---- The nesting gate ----------------------------------------------------------------------
//
// The gate reads the text as TinyXML's parser does wherever that decides where markup begins and
// ends, so that every element TinyXML opens is counted: comments and CDATA end at their own
// terminators; "<?xml" is read as TinyXML reads a declaration (its version, encoding and
// standalone values are quoted and may hold '>'); every other "<!", "<?", end tag and "<" that
// begins no name ends at the first '>' (TinyXML reads such an unknown item without quotes); only a
// start tag keeps '>' inside quoted values. Where the two readings could still part, the gate
// counts an element too many, never one too few.

bool starts_with(const std::string& s, size_t at, const char* prefix) {
  return s.compare(at, strlen(prefix), prefix) == 0;
}

bool starts_with_any_case(const std::string& s, size_t at, const char* prefix) {
  const size_t n = strlen(prefix);
  return s.size() - at >= n && lower_ascii(s.substr(at, n)) == prefix;
}

bool is_ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(unsigned char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// TinyXML takes any byte from 0x7F up for a letter, so such a byte after '<' opens an element.
bool opens_element(unsigned char c) { return is_ascii_letter(c) || c == '_' || c >= 0x7F; }
bool continues_name(unsigned char c) {
  return opens_element(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == ':';
}
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Blanks as TinyXML skips them, with the UTF-8 byte-order mark and U+FFFE, U+FFFF among them.
size_t skip_blanks(const std::string& s, size_t p) {
  while (p < s.size()) {
    if (starts_with(s, p, "\xef\xbb\xbf") || starts_with(s, p, "\xef\xbf\xbe") || starts_with(s, p, "\xef\xbf\xbf")) {
      p += 3;
    } else if (is_blank(static_cast<unsigned char>(s[p]))) {
      ++p;
    } else {
      break;
    }
  }
  return p;
}

// Which bytes from 0x80 up TinyXML takes for blanks depends on the C library's locale; outside
// quoted values the gate reads a declaration only where that cannot matter.
bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// End of name="value" in a declaration, read as TinyXML reads an attribute, or npos where TinyXML
// gives up (or the locale could make it read the bytes otherwise).
size_t attribute_end(const std::string& s, size_t p) {
  p = skip_blanks(s, p);
  if (p >= s.size() || !opens_element(static_cast<unsigned char>(s[p]))) return std::string::npos;
  while (p < s.size() && continues_name(static_cast<unsigned char>(s[p]))) {
    if (is_high(s[p])) return std::string::npos;
    ++p;
  }
  p = skip_blanks(s, p);
  if (p >= s.size() || s[p] != '=') return std::string::npos;
  p = skip_blanks(s, p + 1);
  if (p >= s.size()) return std::string::npos;
  if (s[p] == '"' || s[p] == '\'') {
    const size_t close = s.find(s[p], p + 1);
    return close == std::string::npos ? close : close + 1;
  }
  while (p < s.size() && !is_blank(static_cast<unsigned char>(s[p])) && s[p] != '/' && s[p] != '>') {
    if (s[p] == '"' || s[p] == '\'' || is_high(s[p])) return std::string::npos;
    ++p;
  }
  return p;
}

// Position just past a declaration whose "<?xml" begins at `at`, read as TinyXML reads it, or npos.
size_t declaration_end(const std::string& s, size_t at) {
  size_t p = at + 5;
  while (p < s.size()) {
    if (s[p] == '>') return p + 1;
    p = skip_blanks(s, p);
    if (p >= s.size()) break;
    if (starts_with_any_case(s, p, "version") || starts_with_any_case(s, p, "encoding") ||
        starts_with_any_case(s, p, "standalone")) {
      p = attribute_end(s, p);
      if (p == std::string::npos) break;
    } else {
      for (; p < s.size() && s[p] != '>' && !is_blank(static_cast<unsigned char>(s[p])); ++p)
        if (is_high(s[p])) return std::string::npos;
    }
  }
  return std::string::npos;
}

// Position just past the end of a start tag beginning at `at` ('>' outside quoted values), or npos.
// `attributes` counts the '=' outside quotes: every attribute TinyXML reads has one.
size_t start_tag_end(const std::string& s, size_t at, bool& self_closing, int& attributes) {
  char quote = 0;
  attributes = 0;
  for (size_t i = at + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      ++attributes;
    } else if (c == '>') {
      self_closing = s[i - 1] == '/';
      return i + 1;
    }
  }
  return std::string::npos;
}

size_t past(const std::string& s, size_t from, const char* terminator) {
  const size_t found = s.find(terminator, from);
  return found == std::string::npos ? found : found + strlen(terminator);
}

// TinyXML reads "&#" up to the next ';' wherever that is, so a broken reference could hide markup
// from the gate; every one must be digits (or x and hex digits) closed by ';'.
size_t first_broken_reference(const std::string& s) {
  for (size_t i = s.find("&#"); i != std::string::npos; i = s.find("&#", i + 2)) {
    size_t p = i + 2;
    const bool hex = p < s.size() && s[p] == 'x';
    if (hex) ++p;
    while (p < s.size() && (hex ? is_hex_digit(static_cast<unsigned char>(s[p]))
                                : is_ascii_digit(static_cast<unsigned char>(s[p]))))
      ++p;
    if (p >= s.size() || s[p] != ';') return i;
  }
  return std::string::npos;
}

struct Scan {
  int deepest = 0;
  size_t failed_at = std::string::npos;  // where the text was refused, or npos
  std::string why;
};

// Walks every item of the text, counting element nesting; stops at the first fault, or as soon as
// the nesting passes `cap`.
Scan scan_nesting(const std::string& s, int cap) {
  Scan scan;
  int depth = 0;
  for (size_t i = s.find('<'); i != std::string::npos;) {
    size_t next;
    const char* unclosed = "markup never closed";
    if (starts_with(s, i, "<!--")) {
      next = past(s, i + 4, "-->");
      unclosed = "comment never closed";
    } else if (starts_with(s, i, "<![CDATA[")) {
      next = past(s, i + 9, "]]>");
      unclosed = "CDATA section never closed";
    } else if (starts_with_any_case(s, i, "<?xml")) {
      next = declaration_end(s, i);
      unclosed = "XML declaration never closed, or with other than ASCII outside its quotes";
    } else if (starts_with(s, i, "</")) {
      next = past(s, i, ">");
      unclosed = "end tag never closed";
      if (--depth < 0) {
        scan.failed_at = i;
        scan.why = malformed("end tag without a start tag");
        return scan;
      }
    } else if (i + 1 < s.size() && opens_element(static_cast<unsigned char>(s[i + 1]))) {
      bool self_closing = false;
      int attributes = 0;
      next = start_tag_end(s, i, self_closing, attributes);
      unclosed = "tag never closed";
      // TinyXML looks for a repeated name through all earlier attributes of the element.
      if (attributes > XML_MAX_ATTRIBUTES) {
        scan.failed_at = i;
        scan.why = "an element with more than " + std::to_string(XML_MAX_ATTRIBUTES) + " attributes";
        return scan;
      }
      // An empty-element tag opens nothing, but TinyXML still reads it one level further down.
      scan.deepest = std::max(scan.deepest, depth + 1);
      if (!self_closing) ++depth;
      if (scan.deepest > cap) {
        scan.failed_at = i;
        scan.why = "elements nested deeper than " + std::to_string(cap);
        return scan;
      }
    } else {
      next = past(s, i, ">");
    }
    if (next == std::string::npos) {
      scan.failed_at = i;
      scan.why = malformed(unclosed);
      return scan;
    }
    i = s.find('<', next);
  }
  return scan;
}

// ---- Parsing -------------------------------------------------------------------------------

const char* tinyxml_error_reason(int id) {
  switch (id) {
    case TiXmlBase::TIXML_ERROR_PARSING_ELEMENT: return "bad element or repeated attribute";
    case TiXmlBase::TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME: return "element without a name";
    case TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE: return "element never closed";
    case TiXmlBase::TIXML_ERROR_READING_ATTRIBUTES: return "bad attribute";
    case TiXmlBase::TIXML_ERROR_PARSING_EMPTY: return "bad empty-element tag";
    case TiXmlBase::TIXML_ERROR_READING_END_TAG: return "mismatched tag";
    case TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN: return "unknown markup";
    case TiXmlBase::TIXML_ERROR_PARSING_COMMENT: return "bad comment";
    case TiXmlBase::TIXML_ERROR_PARSING_DECLARATION: return "bad XML declaration";
    case TiXmlBase::TIXML_ERROR_EMBEDDED_NULL: return "NUL byte";
    case TiXmlBase::TIXML_ERROR_PARSING_CDATA: return "bad CDATA section";
    default: return "parser error";
  }
}

}  // namespace

bool xml_text_from_bytes(const std::string& bytes, std::string& text, XmlRefusal* refusal,
                         XmlConversion* conversion) {
  if (conversion) *conversion = {};
  if (starts_with(bytes, 0, "\xff\xfe") || starts_with(bytes, 0, "\xfe\xff"))
    return refuse(refusal, 0, "UTF-16 text (save the file as UTF-8)");
  const std::string body = starts_with(bytes, 0, "\xef\xbb\xbf") ? bytes.substr(3) : bytes;
  const size_t nul = body.find('\0');
  if (nul != std::string::npos) return refuse(refusal, line_at(body, nul), "NUL byte");

  const std::string declared = declared_encoding(body);
  const size_t invalid = first_invalid_utf8(body);
  std::string utf8;
  if (invalid == std::string::npos) {
    utf8 = body;
    // An editor that saves UTF-8 keeps whatever declaration the file had: the text decides.
    bool non_ascii = false;
    for (char c : body) non_ascii = non_ascii || static_cast<unsigned char>(c) >= 0x80;
    if (names_latin1(declared) && non_ascii && conversion)
      *conversion = {0, "declares " + declared + " but its text is UTF-8", "read as UTF-8"};
  } else {
    cp1252_to_utf8(body, utf8);
    if (conversion) {
      if (names_latin1(declared))
        *conversion = {0, "text in " + declared, "converted to UTF-8"};
      else
        *conversion = {line_at(body, invalid), "not valid UTF-8",
                       "read as Windows-1252 (Latin-1) and converted to UTF-8"};
    }
  }
  text = normalised_line_ends(utf8);
  // Always true after the conversion above; kept as the parser's guard against a cut sequence.
  if (first_invalid_utf8(text) != std::string::npos) return refuse(refusal, 0, "not valid UTF-8");
  return true;
}

bool xml_text_passes_gate(const std::string& text, XmlRefusal* refusal) {
  const size_t broken = first_broken_reference(text);
  if (broken != std::string::npos)
    return refuse(refusal, line_at(text, broken), malformed("broken character reference"));
  const Scan scan = scan_nesting(text, XML_MAX_DEPTH);
  if (scan.failed_at != std::string::npos) return refuse(refusal, line_at(text, scan.failed_at), scan.why);
  return true;
}

int xml_nesting_bound(const std::string& text) {
  if (first_broken_reference(text) != std::string::npos) return -1;
  const Scan scan = scan_nesting(text, 1 << 30);
  return scan.failed_at == std::string::npos ? scan.deepest : -1;
}

namespace {

bool parse_gated(const std::string& bytes, const char* name, TiXmlDocument& document, XmlRefusal* refusal,
                 bool report_conversion, LoadProblem* unreported = nullptr) {
  document.Clear();
  std::string text;
  XmlConversion conversion;
  if (!xml_text_from_bytes(bytes, text, refusal, &conversion) || !xml_text_passes_gate(text, refusal))
    return false;
  document.SetValue(name ? name : "");
  // The declaration may still name Latin-1; the text is UTF-8 now whatever it says.
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) {
    if (document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
      refuse(refusal, 0, "no element in the file");
    else
      refuse(refusal, document.ErrorRow(), malformed(tinyxml_error_reason(document.ErrorId())));
    document.Clear();
    return false;
  }
  if (!document.RootElement()) {
    refuse(refusal, 0, "no element in the file");
    document.Clear();
    return false;
  }
  if (report_conversion && !conversion.what.empty())
    report_load_problem(name ? name : "", conversion.line, conversion.what, conversion.consequence);
  if (unreported)
    *unreported = {name ? name : "", conversion.line, conversion.what, conversion.consequence, LoadSeverity::Repaired};
  return true;
}

}  // namespace

bool parse_xml_bytes(const std::string& bytes, const char* name, TiXmlDocument& document,
                     XmlRefusal* refusal) {
  return parse_gated(bytes, name, document, refusal, true);
}

bool read_xml_file_quietly(const char* path, TiXmlDocument& document, LoadProblem* unreported) {
  document.Clear();
  std::string bytes;
  return read_capped(path, bytes, nullptr) && parse_gated(bytes, path, document, nullptr, false, unreported);
}

bool load_xml_file(const char* path, TiXmlDocument& document, XmlRefusal* refusal) {
  document.Clear();
  std::string bytes;
  if (!read_capped(path, bytes, refusal)) return false;
  return parse_xml_bytes(bytes, path, document, refusal);
}

// roster.cpp -- reads a roster file (root `pipset`, one `pipman` per fighter) into a Roster.
#include <tinyxml.h>
#include <allegro.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "characters/characters.h"
#include "media/media.h"

namespace {

constexpr const char* DEFAULT_BIO = "Little is known about him, other than he likes to beat people up.\n";
constexpr int PATH_BYTES = 1024;
constexpr int PORTRAIT_TOLERANCE = 70;
constexpr int MISSING_SIDES = 20;  // a die the file gives no faces gets twenty
constexpr int X_DIE_START_SIZE = 20;
constexpr int FILLER_SIDES = 6;    // slots the file leaves empty hold plain six-sided dice
constexpr int MIN_SIDES = 1;
constexpr int MAX_SIDES = 1000;
// Each different card is 200×200 32-bit pixels: a file of countless records, each drawn its own way,
// must not eat all memory, so the cards one file adds may take at most this much. Fighters drawn
// alike share a card and cost only their record.
constexpr size_t CARD_BYTES = 200 * 200 * 4;
constexpr size_t CARD_MEMORY_PER_FILE = 256u << 20;
constexpr size_t MAX_CARDS_PER_FILE = CARD_MEMORY_PER_FILE / CARD_BYTES;

struct Rgb8 {
  int r, g, b;
};
constexpr Rgb8 DEFAULT_TOP = {0, 0, 0};
constexpr Rgb8 DEFAULT_BOTTOM = {255, 255, 255};

// The identity of each picture file a roster file names, looked up once per file read (a modder's
// thousands of records name a few dozen pictures).
using PictureIdentities = std::map<std::string, std::string>;

// The file and record being read, for the messages, and the file's picture identities.
struct Reading {
  const char* path;
  std::string name;
  PictureIdentities* identities;
};

void warn(const Reading& at, const TiXmlElement* element, const std::string& what, const std::string& consequence) {
  report_load_problem(at.path, element->Row(), at.name + ": " + what, consequence);
}

int clamp_int(long long v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : static_cast<int>(v); }

// The run of leading decimal digits, as atoi reads it, but saturating instead of overflowing.
long long leading_number(const char* text) {
  long long n = 0;
  for (const char* p = text; isdigit(static_cast<unsigned char>(*p)) && n <= INT_MAX; ++p)
    n = n * 10 + (*p - '0');
  return n;
}

bool is_number(const char* text) { return text && isdigit(static_cast<unsigned char>(text[0])); }

std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

// Reads "%d,%d,%d" the way sscanf does (white space before each number, none before a comma);
// parts that are not read stay 0, and every part is clamped to 0..255. `exact` tells whether
// all three were read and none was clamped.
int parse_colour(const char* text, bool& exact) {
  int parts[3] = {0, 0, 0};
  int read = 0;
  bool clamped = false;
  const char* p = text;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (*p != ',') break;
      ++p;
    }
    char* end = nullptr;
    long v = strtol(p, &end, 10);
    if (end == p) break;
    parts[k] = clamp_int(v, 0, 255);
    clamped = clamped || parts[k] != v;
    ++read;
    p = end;
  }
  exact = read == 3 && !clamped;
  return makecol(parts[0], parts[1], parts[2]);
}

int rgb_colour(Rgb8 c) { return makecol(c.r, c.g, c.b); }

int read_colour(const Reading& at, const TiXmlElement* record, const char* attribute, Rgb8 fallback) {
  const char* text = record->Attribute(attribute);
  if (!text) return rgb_colour(fallback);
  bool exact = false;
  const int colour = parse_colour(text, exact);
  if (!exact) {
    warn(at, record, std::string(attribute) + " " + quoted(text) + " is not three numbers 0..255",
         "read as " + std::to_string(getr(colour)) + "," + std::to_string(getg(colour)) + "," +
             std::to_string(getb(colour)));
  }
  return colour;
}

// The picture's path inside gamedata with "." and ".." parts resolved; false when it is absolute,
// climbs out of gamedata or names no file.
bool path_inside_data_dir(const char* pic, std::string& inside) {
  if (pic[0] == '/') return false;
  std::vector<std::string> parts;
  for (const char* part = pic; part;) {
    const char* slash = strchr(part, '/');
    const std::string piece = slash ? std::string(part, slash) : std::string(part);
    if (piece == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    part = slash ? slash + 1 : nullptr;
  }
  if (parts.empty()) return false;
  inside.clear();
  for (const std::string& piece : parts) inside += (inside.empty() ? "" : "/") + piece;
  return true;
}

bool reported_about(const std::string& file, size_t since) {
  const std::vector<LoadProblem>& problems = load_problems();
  for (size_t i = since; i < problems.size(); ++i)
    if (problems[i].file == file) return true;
  return false;
}

bool file_exists(const char* path) { return regular_file_problem(path) != "missing"; }

constexpr const char* NO_PICTURE = "card drawn without a picture";

// The picture file a `pic` attribute names, or why it is refused.
bool portrait_path(const char* pic, std::string& full_path, std::string& refusal) {
  std::string inside;
  if (!path_inside_data_dir(pic, inside)) {
    refusal = "picture path " + quoted(pic) + (pic[0] ? " leaves gamedata" : " is empty");
    return false;
  }
  full_path = data_path(inside);
  if (full_path.size() >= static_cast<size_t>(PATH_BYTES)) {
    refusal = "picture path longer than " + std::to_string(PATH_BYTES - 1) + " bytes";
    return false;
  }
  return true;
}

// The fighter's picture from gamedata, or null (a plain card) when it can't be read.
BITMAP* load_portrait_picture(const Reading& at, const TiXmlElement* record, const std::string& full_path) {
  const char* path = full_path.c_str();
  const size_t before = load_problems().size();
  BITMAP* picture = load_jpeg_shared(path, PORTRAIT_TOLERANCE, PORTRAIT_PICTURE);
  // The picture loader names its own faults; say something only when it did not.
  if ((!picture || picture->w == 0) && !reported_about(path, before) && !start_up_cancelled())
    warn(at, record,
         std::string("picture ") + path + (file_exists(path) ? ": " + last_picture_problem() : " is missing"),
         NO_PICTURE);
  return picture;
}

std::string read_bio(const TiXmlElement* record) {
  const TiXmlElement* bio = record->FirstChildElement("bio");
  if (!bio) return DEFAULT_BIO;
  const TiXmlNode* first = bio->FirstChild();
  const TiXmlText* text = first ? first->ToText() : nullptr;
  return text ? text->Value() : "";
}

DieSpec plain_die(int sides) {
  DieSpec die = {};
  die.sides = sides;
  die.size = sides;
  return die;
}

// A number attribute of a die, clamped to lo..hi with a warning when it had to be.
int read_die_number(const Reading& at, const TiXmlElement* element, const std::string& label,
                    const char* text, int lo, int hi) {
  const long long written = leading_number(text);
  const int value = clamp_int(written, lo, hi);
  if (value != written)
    warn(at, element, label + " " + quoted(text) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi),
         "read as " + std::to_string(value));
  return value;
}

DieSpec read_die(const Reading& at, const TiXmlElement* element, int slot) {
  DieSpec die = {};
  const std::string label = "die " + std::to_string(slot);
  const char* sides = element->Attribute("sides");
  if (sides && sides[0] == 'X') {
    die.sides = X_DIE_SIDES;
    die.size = X_DIE_START_SIZE;
  } else if (is_number(sides)) {
    die = plain_die(read_die_number(at, element, label + " sides", sides, MIN_SIDES, MAX_SIDES));
  } else {
    if (sides) {
      warn(at, element, label + " sides " + quoted(sides) + " is not a number", "a 20-sided die");
    } else {
      printf("Warning: %s, die %d has no sides attr\n", console_safe(at.name).c_str(), slot);
      warn(at, element, label + " has no sides", "a 20-sided die");
    }
    die = plain_die(MISSING_SIDES);
  }
  const char* alt = element->Attribute("altsides");
  if (is_number(alt)) {
    die.alt_sides = read_die_number(at, element, label + " altsides", alt, 0, MAX_SIDES);
  } else {
    if (alt) warn(at, element, label + " altsides " + quoted(alt) + " is not a number", "no alternative size");
    die.alt_sides = 0;
  }
  const char* type = element->Attribute("type");
  die.shadow = type && strcmp(type, "shadow") == 0;
  return die;
}

// Every fighter holds a card, so every panel and battle can draw it; fighters drawn alike hold the
// same one. Without `pic` the colours are not read either: the card is the black-to-white gradient
// and the ring. A refused or missing picture leaves the gradient in the record's colours.
HeldCard hold_card(const Reading& at, const TiXmlElement* record) {
  const char* pic = record->Attribute("pic");
  if (!pic) return hold_portrait_card({"", rgb_colour(DEFAULT_TOP), rgb_colour(DEFAULT_BOTTOM)}, nullptr);
  const int top = read_colour(at, record, "ctop", DEFAULT_TOP);
  const int bottom = read_colour(at, record, "cbot", DEFAULT_BOTTOM);
  std::string full_path, refusal;
  if (!portrait_path(pic, full_path, refusal)) {
    warn(at, record, refusal, NO_PICTURE);
    return hold_portrait_card({"", top, bottom}, nullptr);
  }
  auto known = at.identities->find(full_path);
  if (known == at.identities->end()) known = at.identities->emplace(full_path, file_identity(full_path.c_str())).first;
  const std::string& identity = known->second;
  auto load = [&] { return load_portrait_picture(at, record, full_path); };
  if (identity.empty()) {  // no regular file: the loader says why for each fighter, and the card is plain
    BITMAP* picture = load();
    if (picture && picture->w > 0) return {make_portrait_card(picture, top, bottom), true, true};
    if (picture) destroy_bitmap(picture);
    return hold_portrait_card({"", top, bottom}, nullptr);
  }
  const HeldCard held = hold_portrait_card({identity, top, bottom}, load);
  // A picture that could not be drawn is named for every fighter that shows it, as for the first.
  if (!held.made && !held.picture_drawn)
    if (BITMAP* picture = load()) destroy_bitmap(picture);
  return held;
}

void read_dice(const Reading& at, const TiXmlElement* record, Fighter* fighter) {
  int slot = 0;
  const TiXmlElement* die = record->FirstChildElement("die");
  for (; die && slot < DICE_PER_FIGHTER; die = die->NextSiblingElement("die"), ++slot)
    fighter->dice[slot] = read_die(at, die, slot);
  if (die) warn(at, die, "more than five dice", "only the first five are used");
  if (slot < DICE_PER_FIGHTER)
    warn(at, record, slot == 0 ? "no dice" : "only " + std::to_string(slot) + " of 5 dice",
         (slot == 0 ? "all " : "the other ") + std::to_string(DICE_PER_FIGHTER - slot) + " are six-sided");
  for (; slot < DICE_PER_FIGHTER; ++slot) fighter->dice[slot] = plain_die(FILLER_SIDES);
}

Fighter* read_fighter(const Reading& at, const TiXmlElement* record, bool& new_card) {
  Fighter* fighter = new Fighter();
  fighter->name = at.name;
  bool cut = false;
  fighter->bio = bounded_text(read_bio(record), MAX_TEXT_BYTES, cut);
  if (cut) warn(at, record, "biography longer than " + std::to_string(MAX_TEXT_BYTES) + " bytes", "cut there");
  const HeldCard card = hold_card(at, record);
  fighter->portrait = card.card;
  new_card = card.made;
  read_dice(at, record, fighter);
  return fighter;
}

// A roster file that add_roster_pictures has read, kept for load_roster: each file is parsed once
// (a modder's file of thousands of records takes tens of milliseconds to parse).
struct ReadAhead {
  std::string path, identity;
  std::unique_ptr<TiXmlDocument> document;
  LoadProblem unreported;  // what load_xml_file would have said on reading it
};
std::mutex read_ahead_mutex;
std::vector<ReadAhead> read_ahead;

void keep_read_ahead(ReadAhead kept) {
  std::lock_guard<std::mutex> lock(read_ahead_mutex);
  for (ReadAhead& earlier : read_ahead)
    if (earlier.path == kept.path) {
      earlier = std::move(kept);
      return;
    }
  read_ahead.push_back(std::move(kept));
}

// The document read ahead for the file when the file is still the same, with what reading it would
// have reported now reported; null when there is none.
std::unique_ptr<TiXmlDocument> take_read_ahead(const char* path) {
  ReadAhead taken;
  {
    std::lock_guard<std::mutex> lock(read_ahead_mutex);
    for (auto it = read_ahead.begin(); it != read_ahead.end(); ++it)
      if (it->path == path) {
        taken = std::move(*it);
        read_ahead.erase(it);
        break;
      }
  }
  if (!taken.document || taken.identity.empty() || taken.identity != file_identity(path)) return nullptr;
  const LoadProblem& note = taken.unreported;
  if (!note.what.empty()) report_load_problem(note.file, note.line, note.what, note.consequence);
  return std::move(taken.document);
}

}  // namespace

void add_roster_pictures(const char* path, std::vector<PictureAhead>& pictures) {
  ReadAhead kept{path, file_identity(path), std::make_unique<TiXmlDocument>(), {}};
  if (!read_xml_file_quietly(path, *kept.document, &kept.unreported)) return;
  const TiXmlDocument& document = *kept.document;
  const TiXmlElement* set = document.FirstChildElement("pipset");
  std::set<std::string> asked;
  for (const TiXmlElement* record = set ? set->FirstChildElement("pipman") : nullptr;
       record && asked.size() < MAX_CARDS_PER_FILE; record = record->NextSiblingElement("pipman")) {
    std::string full_path, refusal;
    const char* pic = record->Attribute("pic");
    if (!record->Attribute("name") || !pic || !portrait_path(pic, full_path, refusal)) continue;
    if (asked.insert(full_path).second) pictures.push_back({full_path, PORTRAIT_TOLERANCE, &PORTRAIT_PICTURE});
  }
  keep_read_ahead(std::move(kept));
}

void load_roster(const char* path, Roster& list) {
  std::unique_ptr<TiXmlDocument> document = take_read_ahead(path);
  XmlRefusal refusal;
  // A file that is missing, refused by the gate or malformed yields no records.
  if (!document && !load_xml_file(path, *(document = std::make_unique<TiXmlDocument>()), &refusal)) {
    printf("ERR! Can't load %s\n", path);
    report_load_problem(path, refusal.line, refusal.what, "no fighters read from it", LoadSeverity::CannotStart);
    return;
  }
  const TiXmlElement* set = document->FirstChildElement("pipset");
  if (!set) return;
  size_t number = 0, cards = 0;
  PictureIdentities identities;
  for (const TiXmlElement* record = set->FirstChildElement("pipman"); record;
       record = record->NextSiblingElement("pipman")) {
    ++number;
    if (start_up_cancelled()) return;
    const char* name = record->Attribute("name");
    if (!name) {
      report_load_problem(path, record->Row(), "record " + std::to_string(number) + " has no name", "record skipped");
      continue;
    }
    bool cut = false;
    const std::string kept_name = bounded_text(name, MAX_NAME_BYTES, cut);
    if (cut)
      report_load_problem(path, record->Row(), kept_name + ": name longer than " + std::to_string(MAX_NAME_BYTES) + " bytes",
                          "cut there");
    bool new_card = false;
    Fighter* fighter = read_fighter({path, kept_name, &identities}, record, new_card);
    if (new_card && ++cards > MAX_CARDS_PER_FILE) {
      release_portrait_card(fighter->portrait);
      delete fighter;
      report_load_problem(path, record->Row(),
                          "more than " + std::to_string(MAX_CARDS_PER_FILE) + " different cards (they would take over " +
                              std::to_string(CARD_MEMORY_PER_FILE >> 20) + " MiB)",
                          "the rest are skipped");
      return;
    }
    list.push_back(fighter);
    printf("Name %s\nBio: %s\n", console_safe(fighter->name).c_str(), console_safe(fighter->bio, true).c_str());
  }
}

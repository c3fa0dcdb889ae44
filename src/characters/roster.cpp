// roster.cpp -- reads a roster file (root `pipset`, one `pipman` per fighter) into a Roster.
#include <tinyxml.h>
#include <allegro.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/characters.h"
#include "media/media.h"

namespace {

constexpr const char* DEFAULT_BIO = "Little is known about him, other than he likes to beat people up.\n";
constexpr const char* DATA_DIR = "gamedata/";
constexpr int PATH_BYTES = 1024;
constexpr int PORTRAIT_TOLERANCE = 70;
constexpr int MISSING_SIDES = 20;  // a die the file gives no faces gets twenty
constexpr int X_DIE_START_SIZE = 20;
constexpr int FILLER_SIDES = 6;    // slots the file leaves empty hold plain six-sided dice
constexpr int MIN_SIDES = 1;
constexpr int MAX_SIDES = 1000;
// Each fighter owns a 160 KB card: a roster of tiny records must not eat all memory.
constexpr size_t MAX_FIGHTERS_PER_FILE = 256;

struct Rgb8 {
  int r, g, b;
};
constexpr Rgb8 DEFAULT_TOP = {0, 0, 0};
constexpr Rgb8 DEFAULT_BOTTOM = {255, 255, 255};

int clamp_int(long long v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : static_cast<int>(v); }

// The run of leading decimal digits, as atoi reads it, but saturating instead of overflowing.
long long leading_number(const char* text) {
  long long n = 0;
  for (const char* p = text; isdigit(static_cast<unsigned char>(*p)) && n <= INT_MAX; ++p)
    n = n * 10 + (*p - '0');
  return n;
}

bool is_number(const char* text) { return text && isdigit(static_cast<unsigned char>(text[0])); }

// Reads "%d,%d,%d" the way sscanf does (white space before each number, none before a comma);
// parts that are not read stay 0, and every part is clamped to 0..255.
int parse_colour(const char* text) {
  int parts[3] = {0, 0, 0};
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
    p = end;
  }
  return makecol(parts[0], parts[1], parts[2]);
}

int rgb_colour(Rgb8 c) { return makecol(c.r, c.g, c.b); }

int read_colour(const TiXmlElement* record, const char* attribute, Rgb8 fallback) {
  const char* text = record->Attribute(attribute);
  return text ? parse_colour(text) : rgb_colour(fallback);
}

bool leaves_data_dir(const char* pic) {
  if (pic[0] == '/') return true;
  for (const char* part = pic; part; ) {
    const char* slash = strchr(part, '/');
    size_t len = slash ? static_cast<size_t>(slash - part) : strlen(part);
    if (len == 2 && part[0] == '.' && part[1] == '.') return true;
    part = slash ? slash + 1 : nullptr;
  }
  return false;
}

// The fighter's picture from gamedata, or null (a plain card) when the path is refused.
BITMAP* load_portrait_picture(const char* name, const char* pic) {
  if (leaves_data_dir(pic)) {
    printf("Warning: %s, picture %s refused: it must lie inside %s\n", name, pic, DATA_DIR);
    return nullptr;
  }
  if (strlen(DATA_DIR) + strlen(pic) >= static_cast<size_t>(PATH_BYTES)) {
    printf("Warning: %s, picture path refused: longer than %d bytes\n", name, PATH_BYTES - 1);
    return nullptr;
  }
  char path[PATH_BYTES];
  snprintf(path, sizeof path, "%s%s", DATA_DIR, pic);
  BITMAP* picture = load_jpeg_masked(path, PORTRAIT_TOLERANCE);
  if (!picture || picture->w == 0)
    report_load_problem(path, 0, PICTURE_UNREADABLE, std::string(name) + " is shown on a plain card");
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

DieSpec read_die(const TiXmlElement* element, const std::string& name, int slot) {
  DieSpec die = {};
  const char* sides = element->Attribute("sides");
  if (sides && sides[0] == 'X') {
    die.sides = X_DIE_SIDES;
    die.size = X_DIE_START_SIZE;
  } else if (is_number(sides)) {
    die = plain_die(clamp_int(leading_number(sides), MIN_SIDES, MAX_SIDES));
  } else {
    printf("Warning: %s, die %d has no sides attr\n", name.c_str(), slot);
    die = plain_die(MISSING_SIDES);
  }
  const char* alt = element->Attribute("altsides");
  die.alt_sides = is_number(alt) ? clamp_int(leading_number(alt), 0, MAX_SIDES) : 0;
  const char* type = element->Attribute("type");
  die.shadow = type && strcmp(type, "shadow") == 0;
  return die;
}

// Every fighter gets a card, so every panel and battle can draw it. Without `pic` the colours
// are not read either: the card is the black-to-white gradient and the ring. A refused or
// missing picture leaves the gradient in the record's colours.
BITMAP* make_card(const TiXmlElement* record, const std::string& name) {
  const char* pic = record->Attribute("pic");
  if (!pic) return make_portrait_card(nullptr, rgb_colour(DEFAULT_TOP), rgb_colour(DEFAULT_BOTTOM));
  const int top = read_colour(record, "ctop", DEFAULT_TOP);
  const int bottom = read_colour(record, "cbot", DEFAULT_BOTTOM);
  return make_portrait_card(load_portrait_picture(name.c_str(), pic), top, bottom);
}

Fighter* read_fighter(const TiXmlElement* record) {
  Fighter* fighter = new Fighter();
  const char* name = record->Attribute("name");
  fighter->name = name ? name : "";
  fighter->bio = read_bio(record);

  fighter->portrait = make_card(record, fighter->name);

  int slot = 0;
  for (const TiXmlElement* die = record->FirstChildElement("die"); die && slot < DICE_PER_FIGHTER;
       die = die->NextSiblingElement("die"), ++slot)
    fighter->dice[slot] = read_die(die, fighter->name, slot);
  for (; slot < DICE_PER_FIGHTER; ++slot) fighter->dice[slot] = plain_die(FILLER_SIDES);
  return fighter;
}

}  // namespace

void load_roster(const char* path, Roster& list) {
  TiXmlDocument document;
  // A file that is missing, rejected by the byte checks or malformed yields no records.
  if (!load_xml_file(path, document)) {
    printf("ERR! Can't load %s\n", path);
    return;
  }
  const TiXmlElement* set = document.FirstChildElement("pipset");
  if (!set) return;
  size_t read = 0;
  for (const TiXmlElement* record = set->FirstChildElement("pipman"); record;
       record = record->NextSiblingElement("pipman"), ++read) {
    if (read == MAX_FIGHTERS_PER_FILE) {
      printf("Warning: %s holds more than %zu fighters; the rest are ignored\n", path,
             MAX_FIGHTERS_PER_FILE);
      return;
    }
    Fighter* fighter = read_fighter(record);
    list.push_back(fighter);
    printf("Name %s\nBio: %s\n", fighter->name.c_str(), fighter->bio.c_str());
  }
}

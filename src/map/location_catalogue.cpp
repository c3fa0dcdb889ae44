// location_catalogue.cpp -- the catalogue of named places read from XML, and the map's image strips.
#include <allegro.h>
#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "map/world_map.h"
#include "media/media.h"

// Turns the "loc" elements of an XML file into the places a map is made from, and loads the
// pictures drawn for them. Places are read first, then the strips, and both land in globals that
// map generation and painting use directly. A faulty record is reported and then skipped or
// repaired, so the rest of the catalogue survives it. Reading appends, so loading twice without a
// reset between would list every place twice.
std::vector<Location> location_catalogue;
// Holds one entry per kind and owns the bitmaps. A strip that failed to load stays as a null
// entry, which keeps the later ones at their kind's index.
std::vector<BITMAP*> location_icons;
BITMAP* mountain_strip = nullptr;

namespace {

struct KindName {
  const char* bg;
  LocationKind kind;
  const char* icon_file;  // inside the data folder
};

// Indexed by LocationKind, so the strips land where a kind looks them up.
constexpr KindName KIND_NAMES[] = {
    {"forest", Forest, "mapicon_forest.bmp"},
    {"ruins", Ruins, "mapicon_ruins.bmp"},
    {"town", Town, "mapicon_town.bmp"},
};

constexpr const char* MOUNTAIN_STRIP_FILE = "map_mtns.bmp";
constexpr const char* DEFAULT_DESCRIPTION = "A mysterious (and violent) place.\n";

bool same_without_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    // The casts matter because tolower is undefined for negative values, which a plain char
    // holding a non-ASCII byte can be.
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  }
  // At least one string has ended here, so they match only if both have: "town" against "towns"
  // compares a terminator with 's' and fails.
  return *a == *b;
}

LocationKind kind_from_bg(const char* path, const TiXmlElement* loc, const char* name, const char* bg) {
  for (const KindName& k : KIND_NAMES) {
    if (same_without_case(bg, k.bg)) return k.kind;
  }
  printf("WARNING: Unknown location background %s\n", console_safe(bg).c_str());
  report_load_problem(path, loc->Row(), std::string(name) + ": bg \"" + bg + "\" is not forest, ruins or town",
                      "shown as a forest");
  return Forest;
}

// A place needs both a name and a landscape; an entry lacking either is left out.
void read_location(const char* path, const TiXmlElement* loc, int number) {
  const char* name = loc->Attribute("name");
  const char* bg = loc->Attribute("bg");
  if (!name || !bg) {
    const std::string record = "record " + std::to_string(number);
    bool cut = false;
    const std::string shown = name ? bounded_text(name, MAX_NAME_BYTES, cut) : "";
    report_load_problem(path, loc->Row(), name ? record + " (" + shown + ") has no bg" : record + " has no name",
                        "record skipped");
    return;
  }
  Location place;
  bool cut = false;
  // Shortened before the kind is looked up, so a report about the bg carries the bounded name too.
  place.name = bounded_text(name, MAX_NAME_BYTES, cut);
  if (cut)
    report_load_problem(path, loc->Row(), place.name + ": name longer than " + std::to_string(MAX_NAME_BYTES) + " bytes",
                        "cut there");
  place.kind = kind_from_bg(path, loc, place.name.c_str(), bg);
  // Only the first child node supplies the description; an element with no children gets the
  // default.
  const TiXmlNode* content = loc->FirstChild();
  place.description = bounded_text(content ? content->Value() : DEFAULT_DESCRIPTION, MAX_TEXT_BYTES, cut);
  if (cut)
    report_load_problem(path, loc->Row(), place.name + ": description longer than " + std::to_string(MAX_TEXT_BYTES) + " bytes",
                        "cut there");
  location_catalogue.push_back(place);
}

void read_locations(const std::string& path) {
  TiXmlDocument document;
  XmlRefusal refusal;
  if (!load_xml_file(path.c_str(), document, &refusal)) {
    printf("ERR! Can't load %s\n", path.c_str());
    report_load_problem(path, refusal.line, refusal.what, "no places read from it", LoadSeverity::CannotStart);
    return;
  }
  const TiXmlElement* locations = document.FirstChildElement("locations");
  // A document without this root leaves the catalogue as it was, with no report here; generate
  // reports a catalogue that is still empty.
  if (!locations) return;
  int number = 0;
  for (const TiXmlElement* loc = locations->FirstChildElement("loc"); loc;
       loc = loc->NextSiblingElement("loc")) {
    // Skipped records are counted too, so "record 3" is the third loc in the file.
    read_location(path.c_str(), loc, ++number);
  }
}

// The strips are read once; a catalogue read again (it was empty) keeps the ones it has.
void load_strips() {
  // Failed loads are pushed as well, so the list is no longer empty and they are not retried until
  // a reset.
  if (location_icons.empty()) {
    for (const KindName& k : KIND_NAMES) {
      location_icons.push_back(load_bmp_checked(data_path(k.icon_file).c_str()));
      if (!location_icons.back())
        report_load_problem(data_path(k.icon_file), 0, last_picture_problem(), "its sites are not drawn on the map");
    }
  }
  // Unlike the icons, a mountain strip that failed is tried again on the next load.
  if (!mountain_strip) mountain_strip = load_bmp_checked(data_path(MOUNTAIN_STRIP_FILE).c_str());
  if (!mountain_strip)
    report_load_problem(data_path(MOUNTAIN_STRIP_FILE), 0, last_picture_problem(), "the map shows no mountains");
}

}  // namespace

void load_location_catalogue(const std::string& path) {
  read_locations(path);
  load_strips();
}

void reset_location_catalogue() {
  location_catalogue.clear();
  for (BITMAP* strip : location_icons) {
    if (strip) destroy_bitmap(strip);
  }
  location_icons.clear();
  if (mountain_strip) destroy_bitmap(mountain_strip);
  mountain_strip = nullptr;
}

// gamedata_test.cpp -- the shipped game data: every roster, the catalogue and every picture they name
// load with the game's own loaders, at the sizes the game draws them, keyed where the game keys them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "media/media.h"
#include "support/headless.h"

namespace {

// ---- helpers -------------------------------------------------------------------------------

int luminance(const Rgb& c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

// Mean luminance of the pixels of a rectangle that are not the mask colour.
int mean_luminance(BITMAP* bmp, int x0, int y0, int x1, int y1) {
  long sum = 0, count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!is_mask_colour(bmp, x, y)) {
        sum += luminance(pixel_at(bmp, x, y));
        ++count;
      }
  return count ? static_cast<int>(sum / count) : -1;
}

// Pixels that look pink to the eye but escaped the key: the fringe a soft alpha edge leaves.
int pink_fringe(BITMAP* bmp) {
  int fringe = 0;
  for (int y = 0; y < bmp->h; ++y)
    for (int x = 0; x < bmp->w; ++x) {
      if (is_mask_colour(bmp, x, y)) continue;
      Rgb c = pixel_at(bmp, x, y);
      if (c.r > 180 && c.b > 180 && c.g < 110) ++fringe;
    }
  return fringe;
}

bool read_colour(const char* text, int rgb[3]) {
  return text && std::sscanf(text, "%d,%d,%d", &rgb[0], &rgb[1], &rgb[2]) == 3 && rgb[0] >= 0 &&
         rgb[0] <= 255 && rgb[1] >= 0 && rgb[1] <= 255 && rgb[2] >= 0 && rgb[2] <= 255;
}

// Sentences of a text: runs that end in '.', '!' or '?' followed by a blank or the end.
int sentences(const std::string& text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::strchr(".!?", text[i]) && (i + 1 == text.size() || text[i + 1] == ' ')) ++n;
  return n;
}

// Lines the game's word wrap makes of a text: a line closes once it, with its trailing space, has
// grown wider than the box, keeping the word that made it too wide.
int wrapped_lines(TtfFont* font, int height, int width, const std::string& text) {
  ttf_set_height(font, height);
  std::vector<std::string> words;
  size_t start = 0;
  while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
    size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  int lines = 0;
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    line += words[i] + " ";
    if (i + 1 == words.size() || ttf_text_width(font, line.c_str()) > width) {
      ++lines;
      line.clear();
    }
  }
  return lines;
}

const std::set<std::string> kDieSizes = {"4", "6", "8", "10", "12", "20"};

// ---- pictures ------------------------------------------------------------------------------

struct PictureCase {
  const char* file;
  int tolerance;  // -1: a BMP read with load_bmp_checked
  int width, height;
};

constexpr PictureCase kPictures[] = {
    {"gamedata/blank.jpg", 0, 800, 600},          {"gamedata/map.jpg", 0, 800, 600},
    {"gamedata/bg_temp.jpg", 0, 800, 600},        {"gamedata/ring.jpg", 60, 200, 200},
    {"gamedata/diceicon_normal.jpg", 80, 100, 100}, {"gamedata/diceicon_sel.jpg", 80, 100, 100},
    {"gamedata/diceicon_dead.jpg", 80, 100, 150}, {"gamedata/dice_sm.jpg", 80, 50, 50},
    {"gamedata/dice_sm_swing.jpg", 80, 50, 50},   {"gamedata/cursor.bmp", -1, 16, 16},
    {"gamedata/cursorX.bmp", -1, 16, 16},         {"gamedata/targetmark.bmp", -1, 28, 28},
    {"gamedata/map_mtns.bmp", -1, 96, 15},
};

BITMAP* load_picture(const char* file, int tolerance) {
  return tolerance < 0 ? load_bmp_checked(file) : load_jpeg_masked(file, tolerance);
}

TEST(ContentPictures, EveryFixedPictureLoadsAtItsDrawnSize) {
  for (const PictureCase& c : kPictures) {
    BITMAP* bmp = load_picture(c.file, c.tolerance);
    ASSERT_NE(bmp, nullptr) << c.file;
    EXPECT_EQ(bmp->w, c.width) << c.file;
    EXPECT_EQ(bmp->h, c.height) << c.file;
    destroy_bitmap(bmp);
  }
}

TEST(ContentPictures, IconStripsAreWholeFramesOf64) {
  for (const char* file : {"gamedata/mapicon_forest.bmp", "gamedata/mapicon_ruins.bmp", "gamedata/mapicon_town.bmp"}) {
    BITMAP* strip = load_bmp_checked(file);
    ASSERT_NE(strip, nullptr) << file;
    EXPECT_EQ(strip->h, 64) << file;
    EXPECT_GE(strip->w, 64) << file;
    EXPECT_EQ(strip->w % 64, 0) << file;
    // Every frame is an icon on a transparent ground: corners masked, something drawn in the middle.
    for (int f = 0; f < strip->w / 64; ++f) {
      EXPECT_TRUE(is_mask_colour(strip, 64 * f, 0)) << file << " frame " << f;
      EXPECT_GT(mean_luminance(strip, 64 * f + 16, 16, 64 * f + 48, 48), 0) << file << " frame " << f;
    }
    destroy_bitmap(strip);
  }
}

TEST(ContentPictures, SpritesAreMaskedAroundTheirShapes) {
  // The cursors' hot spot is the top-left pixel: the arrow starts there; its far corner is clear.
  BITMAP* arrow = load_bmp_checked("gamedata/cursor.bmp");
  ASSERT_NE(arrow, nullptr);
  EXPECT_FALSE(is_mask_colour(arrow, 0, 0));
  EXPECT_TRUE(is_mask_colour(arrow, 15, 0));
  destroy_bitmap(arrow);
  for (const char* file : {"gamedata/cursorX.bmp", "gamedata/targetmark.bmp"}) {
    BITMAP* bmp = load_bmp_checked(file);
    ASSERT_NE(bmp, nullptr) << file;
    EXPECT_TRUE(is_mask_colour(bmp, 0, 0)) << file;
    EXPECT_TRUE(is_mask_colour(bmp, 15, 15)) << file;
    destroy_bitmap(bmp);
  }
  BITMAP* mountains = load_bmp_checked("gamedata/map_mtns.bmp");
  ASSERT_NE(mountains, nullptr);
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(is_mask_colour(mountains, 16 * k, 0)) << "sprite " << k;
    EXPECT_FALSE(is_mask_colour(mountains, 16 * k + 8, 12)) << "sprite " << k;
  }
  destroy_bitmap(mountains);
}

// The target mark must catch the eye on the dark battlefield and on a die's gold rim: mostly bright
// colour, held together by a dark outline, and a shape of its own: a ring round an empty centre.
TEST(ContentPictures, TargetMarkIsBrightWithADarkOutline) {
  BITMAP* mark = load_bmp_checked("gamedata/targetmark.bmp");
  ASSERT_NE(mark, nullptr);
  int bright = 0, dark = 0, shown = 0;
  for (int y = 0; y < mark->h; ++y)
    for (int x = 0; x < mark->w; ++x) {
      if (is_mask_colour(mark, x, y)) continue;
      ++shown;
      const Rgb c = pixel_at(mark, x, y);
      const int top = std::max({c.r, c.g, c.b});
      bright += top >= 200;
      dark += top < 60;
    }
  EXPECT_GE(shown, 150) << "a mark that fills much of its square";
  EXPECT_TRUE(is_mask_colour(mark, mark->w / 2, mark->h / 2)) << "the centre shows the die";
  EXPECT_GE(bright * 2, shown) << "at least half of it bright";
  EXPECT_GE(dark, 30) << "an outline";
  destroy_bitmap(mark);
}

// A soft white glow in a source bust keyed into white blotches with ragged edges on the card. Near-
// white pixels that touch the key are what such blotches leave: the painted figures are outlined in
// dark ink, so a clean portrait has next to none.
constexpr int LIGHT_EDGE_LIMIT = 60;  // the cleanest busts show up to 40, the glow showed 150

int light_pixels_on_the_key(BITMAP* picture) {
  int n = 0;
  for (int y = 1; y + 1 < picture->h; ++y)
    for (int x = 1; x + 1 < picture->w; ++x) {
      if (is_mask_colour(picture, x, y)) continue;
      const Rgb c = pixel_at(picture, x, y);
      if (std::min({c.r, c.g, c.b}) < 200) continue;
      n += is_mask_colour(picture, x - 1, y) || is_mask_colour(picture, x + 1, y) ||
           is_mask_colour(picture, x, y - 1) || is_mask_colour(picture, x, y + 1);
    }
  return n;
}

TEST(ContentPictures, PortraitsHaveNoWhiteBlotchesOnTheKey) {
  std::vector<std::string> files;
  for (const char* roster : {"gamedata/heros.xml", "gamedata/enemy.xml"}) {
    TiXmlDocument doc;
    ASSERT_TRUE(load_xml_file(roster, doc)) << roster;
    for (const TiXmlElement* man = doc.FirstChildElement("pipset")->FirstChildElement("pipman"); man;
         man = man->NextSiblingElement("pipman"))
      files.push_back(std::string("gamedata/") + man->Attribute("pic"));
  }
  for (const std::string& file : files) {
    BITMAP* picture = load_jpeg_masked(file.c_str(), 70);
    ASSERT_EQ(picture->w, 200) << file;
    EXPECT_LT(light_pixels_on_the_key(picture), LIGHT_EDGE_LIMIT) << file;
    destroy_bitmap(picture);
  }
}

TEST(ContentPictures, RingCoversTheEdgeOfThePortraitDisc) {
  BITMAP* ring = load_jpeg_masked("gamedata/ring.jpg", 60);
  ASSERT_EQ(ring->w, 200);
  EXPECT_TRUE(is_mask_colour(ring, 0, 0));
  EXPECT_TRUE(is_mask_colour(ring, 100, 100));
  // Every pixel of the portrait disc near radius 95 lies under the band, and the face stays free.
  int uncovered_edge = 0, covered_face = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      int d2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
      if (d2 >= 91 * 91 && d2 <= 95 * 95 && is_mask_colour(ring, x, y)) ++uncovered_edge;
      if (d2 < 85 * 85 && !is_mask_colour(ring, x, y)) ++covered_face;
    }
  EXPECT_EQ(uncovered_edge, 0);
  EXPECT_EQ(covered_face, 0);
  EXPECT_EQ(pink_fringe(ring), 0);
  destroy_bitmap(ring);
}

// Where the game prints numbers on a die picture, and how bright the face must be there.
struct FaceCase {
  const char* file;
  int x0, y0, x1, y1;  // the area behind the printed number, in picture pixels
  bool dark;           // gold numbers need a dark face; the captured size is dark grey on light stone
};

constexpr FaceCase kFaces[] = {
    {"gamedata/diceicon_normal.jpg", 28, 40, 68, 85, true},
    {"gamedata/diceicon_sel.jpg", 28, 40, 68, 85, true},
    {"gamedata/diceicon_dead.jpg", 38, 6, 58, 28, false},
    {"gamedata/dice_sm.jpg", 12, 10, 38, 40, true},
    {"gamedata/dice_sm_swing.jpg", 15, 6, 35, 20, true},
    {"gamedata/dice_sm_swing.jpg", 15, 30, 35, 44, true},
};

TEST(ContentPictures, DieFacesLeaveTheirNumbersReadable) {
  for (const FaceCase& c : kFaces) {
    BITMAP* bmp = load_jpeg_masked(c.file, 80);
    ASSERT_GT(bmp->w, 0) << c.file;
    EXPECT_TRUE(is_mask_colour(bmp, 0, 0)) << c.file;  // rounded corners let the ground (or the green ring) show
    int lum = mean_luminance(bmp, c.x0, c.y0, c.x1, c.y1);
    if (c.dark) {
      EXPECT_LT(lum, 90) << c.file;
    } else {
      EXPECT_GT(lum, 100) << c.file;
    }
    EXPECT_EQ(pink_fringe(bmp), 0) << c.file;
    destroy_bitmap(bmp);
  }
}

TEST(ContentPictures, BackdropsSuitTheTextDrawnOnThem) {
  BITMAP* blank = load_jpeg_masked("gamedata/blank.jpg", 0);
  EXPECT_LT(mean_luminance(blank, 0, 0, 800, 600), 50);  // gold and white text on the title, hero, outcome screens
  destroy_bitmap(blank);
  BITMAP* battle = load_jpeg_masked("gamedata/bg_temp.jpg", 0);
  EXPECT_LT(mean_luminance(battle, 0, 0, 800, 600), 70);
  destroy_bitmap(battle);
  BITMAP* map = load_jpeg_masked("gamedata/map.jpg", 0);
  EXPECT_GT(mean_luminance(map, 170, 75, 678, 450), 150);  // the parchment where the sites stand
  EXPECT_LT(mean_luminance(map, 200, 530, 600, 600), 50);  // the site description is printed in white here
  destroy_bitmap(map);
}

// ---- rosters -------------------------------------------------------------------------------

struct RosterSummary {
  int records = 0, x_dice = 0, alt_dice = 0, shadow_dice = 0;
};

// max_bio_lines: the hero screen wraps a biography 300 pixels wide at height 30; the opponent's
// must end above the "Hero" heading (6 lines), the hero's above the Prev and Next buttons (5 lines).
void check_roster(const char* path, int max_bio_lines, RosterSummary& summary) {
  ASSERT_TRUE(load_test_fonts());
  TiXmlDocument doc;
  ASSERT_TRUE(load_xml_file(path, doc)) << path;
  const TiXmlElement* set = doc.FirstChildElement("pipset");
  ASSERT_NE(set, nullptr) << path;
  std::set<std::string> names;
  for (const TiXmlElement* man = set->FirstChildElement("pipman"); man; man = man->NextSiblingElement("pipman")) {
    ++summary.records;
    const char* name = man->Attribute("name");
    ASSERT_NE(name, nullptr) << path << " record " << summary.records;
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    // The panel centres the name over the 200-pixel card, its outline 2 pixels wider on each
    // side; the die column starts right of the card. The name must end at least 10 pixels before it.
    ttf_set_height(heading_font, 30);
    const int name_right = 100 + ttf_text_width(heading_font, name) / 2 + 2;
    EXPECT_LE(name_right, 190) << name << " ends " << 200 - name_right << " pixels before the dice";
    int top[3], bottom[3];
    EXPECT_TRUE(read_colour(man->Attribute("ctop"), top)) << name;
    EXPECT_TRUE(read_colour(man->Attribute("cbot"), bottom)) << name;
    const TiXmlNode* bio = man->FirstChild("bio");
    ASSERT_TRUE(bio && bio->FirstChild()) << name;
    int n = sentences(bio->FirstChild()->Value());
    EXPECT_TRUE(n >= 2 && n <= 3) << name << ": " << n << " sentences";
    EXPECT_LE(wrapped_lines(body_font, 30, 300, bio->FirstChild()->Value()), max_bio_lines) << name;

    const char* pic = man->Attribute("pic");
    ASSERT_NE(pic, nullptr) << name;
    BITMAP* picture = load_jpeg_masked(("gamedata/" + std::string(pic)).c_str(), 70);
    EXPECT_EQ(picture->w, 200) << pic;
    EXPECT_EQ(picture->h, 200) << pic;
    if (picture->w == 200 && picture->h == 200) {
      EXPECT_LT(pink_fringe(picture), 20) << pic;
    }
    destroy_bitmap(picture);

    int dice = 0;
    for (const TiXmlElement* die = man->FirstChildElement("die"); die; die = die->NextSiblingElement("die")) {
      ++dice;
      const char* sides = die->Attribute("sides");
      ASSERT_NE(sides, nullptr) << name << " die " << dice;
      bool x_die = std::string(sides) == "X";
      EXPECT_TRUE(x_die || kDieSizes.count(sides)) << name << " sides " << sides;
      summary.x_dice += x_die;
      if (const char* alt = die->Attribute("altsides")) {
        EXPECT_FALSE(x_die) << name;
        EXPECT_TRUE(kDieSizes.count(alt)) << name << " altsides " << alt;
        EXPECT_NE(std::string(alt), sides) << name;
        ++summary.alt_dice;
      }
      if (const char* type = die->Attribute("type")) {
        EXPECT_STREQ(type, "shadow") << name;
        ++summary.shadow_dice;
      }
    }
    EXPECT_EQ(dice, 5) << name;
  }
}

TEST(ContentRosters, HeroesAreCompleteAndUseEveryKindOfDie) {
  RosterSummary heroes;
  check_roster("gamedata/heros.xml", 5, heroes);
  EXPECT_GE(heroes.records, 12);
  EXPECT_GT(heroes.x_dice, 0);       // the equip screen's six-way choice
  EXPECT_GT(heroes.alt_dice, 0);     // its two-way choice
  EXPECT_GT(heroes.shadow_dice, 0);  // the shadow attack
}

TEST(ContentRosters, EnemiesAreCompleteAndIncludeShadowDice) {
  RosterSummary enemies;
  check_roster("gamedata/enemy.xml", 6, enemies);
  EXPECT_GE(enemies.records, 12);
  EXPECT_GT(enemies.shadow_dice, 0);
}

// ---- catalogue -----------------------------------------------------------------------------

TEST(ContentCatalogue, HoldsThirtyNamedPlacesOfAllThreeKinds) {
  ASSERT_TRUE(load_test_fonts());
  TiXmlDocument doc;
  ASSERT_TRUE(load_xml_file("gamedata/maplocs.xml", doc));
  const TiXmlElement* locations = doc.FirstChildElement("locations");
  ASSERT_NE(locations, nullptr);
  std::set<std::string> names;
  int per_kind[3] = {0, 0, 0};
  const char* kinds[3] = {"forest", "ruins", "town"};
  for (const TiXmlElement* loc = locations->FirstChildElement("loc"); loc; loc = loc->NextSiblingElement("loc")) {
    const char* name = loc->Attribute("name");
    const char* bg = loc->Attribute("bg");
    ASSERT_TRUE(name && bg);
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    int kind = -1;
    for (int k = 0; k < 3; ++k)
      if (std::string(bg) == kinds[k]) kind = k;
    ASSERT_GE(kind, 0) << name << " bg " << bg;
    ++per_kind[kind];
    ASSERT_NE(loc->FirstChild(), nullptr) << name;
    EXPECT_EQ(sentences(loc->FirstChild()->Value()), 1) << name;
    // The map screen wraps it 400 pixels wide at height 20 from y = 530: three lines fit the screen.
    EXPECT_LE(wrapped_lines(body_font, 20, 400, loc->FirstChild()->Value()), 3) << name;
  }
  EXPECT_GE(names.size(), 30u);
  // A Huge Map takes 20 distinct places; each kind has enough for a varied map.
  for (int k = 0; k < 3; ++k) EXPECT_GE(per_kind[k], 8) << kinds[k];
}

}  // namespace

namespace {

// ---- fixed texts ---------------------------------------------------------------------------

TEST(ContentFonts, BattlePromptsFitTheScreenAtTheirHeight) {
  ASSERT_TRUE(load_test_fonts());
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  const char* prompts[] = {
      "Select dice to attack with (or SPACE to pass).",
      "Attack with SHADOW ATTACK, or pick more dice for SPEED ATTACK",
      "Attack with STRENGTH ATTACK, pick more dice for SPEED ATTACK",
      "SPEED ATTACK (100): Attack now or add dice.",
      "Arrows or Tab: choose a die, Enter: pick it, SPACE: pass",
      "Enter on a marked die: SHADOW ATTACK, or pick more dice",
      "Enter on a marked die: STRENGTH ATTACK, or pick more dice",
      "SPEED ATTACK (100): Enter on a marked die, or pick more",
  };
  for (const char* prompt : prompts) EXPECT_LE(ttf_text_width(body_font, prompt), 800) << prompt;
  EXPECT_LE(ttf_text_width(body_font, "A pass answers a pass: the battle is a draw."), 800);
}

// A refusal stands centred at x 525 right of the hero's name, 24 pixels high: its widest texts
// stay between the name (x 260) and the screen's edge.
TEST(ContentFonts, RefusalsFitBesideTheHerosName) {
  ASSERT_TRUE(load_test_fonts());
  ASSERT_EQ(ttf_set_height(body_font, 24), 0);
  for (const char* text : {"Your shadow 20 takes only dice of 20 or more", "Your 20 takes only dice of 20 or less",
                           "These dice sum to 100, not 20"})
    EXPECT_LE(ttf_text_width(body_font, text), 2 * (525 - 260)) << text;
}

// The names of one roster, in file order.
std::vector<std::string> roster_names(const char* path) {
  std::vector<std::string> names;
  TiXmlDocument doc;
  if (!load_xml_file(path, doc)) return names;
  for (const TiXmlElement* man = doc.FirstChildElement("pipset")->FirstChildElement("pipman"); man;
       man = man->NextSiblingElement("pipman"))
    names.push_back(man->Attribute("name"));
  return names;
}

// The opponent's announcements, with every enemy's name, fit the battle screen beside its band's
// 10-pixel margins; the turn prompt with the longest name fits too.
TEST(ContentFonts, AnnouncementsWithEveryEnemyNameFitTheScreen) {
  ASSERT_TRUE(load_test_fonts());
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  const char* patterns[] = {"%s makes a SPEED ATTACK! 5 dice take your 20", "%s makes a SHADOW ATTACK! takes your 20",
                            "%s makes a STRENGTH ATTACK! takes your 20", "%s passes.", "%s is making his move...",
                            "%s wins the battle!"};
  std::vector<std::string> names = roster_names("gamedata/enemy.xml");
  for (const std::string& hero : roster_names("gamedata/heros.xml")) names.push_back(hero);
  for (const std::string& name : names)
    for (const char* pattern : patterns) {
      char text[256];
      snprintf(text, sizeof text, pattern, name.c_str());
      EXPECT_LE(ttf_text_width(body_font, text) + 2 * 10, 800) << text;
    }
}

// The wrapped texts of the hero, outcome and map screens: draw_text_box keeps on a line the word
// that makes it too wide, so a line may run past the box's right edge by that word. Every line of
// the shipped texts must still end inside the backdrop's inner frame line at x 783.
TEST(ContentText, WrappedLinesEndInsideTheFrame) {
  ASSERT_TRUE(load_test_fonts());
  struct Box {
    const char* what;
    std::vector<std::string> texts;
    int height, left, right;
  };
  std::vector<std::string> bios, outcomes, places;
  for (const char* roster : {"gamedata/heros.xml", "gamedata/enemy.xml"}) {
    TiXmlDocument doc;
    ASSERT_TRUE(load_xml_file(roster, doc));
    for (const TiXmlElement* man = doc.FirstChildElement("pipset")->FirstChildElement("pipman"); man;
         man = man->NextSiblingElement("pipman"))
      bios.push_back(man->FirstChild("bio")->FirstChild()->Value());
  }
  for (const std::string& hero : roster_names("gamedata/heros.xml"))
    for (const std::string& enemy : roster_names("gamedata/enemy.xml")) {
      outcomes.push_back(hero + " defeats the pathetic " + enemy + ", woot.  Impressed with your prowess, " +
                         hero + " offers to join your party!");
      outcomes.push_back(hero + " defeats the pathetic " + enemy +
                         ", woot.   You've explored the entire map! Congratulations, you've won the game!\n");
      outcomes.push_back(hero + " is no match for " + enemy + ". You're all out of heros. You lost the damn game!");
      outcomes.push_back(hero + " is no match for " + enemy + ". You have one less hero in your party, loser.");
    }
  TiXmlDocument catalogue;
  ASSERT_TRUE(load_xml_file("gamedata/maplocs.xml", catalogue));
  for (const TiXmlElement* loc = catalogue.FirstChildElement("locations")->FirstChildElement("loc"); loc;
       loc = loc->NextSiblingElement("loc"))
    places.push_back(loc->FirstChild()->Value());
  const Box boxes[] = {
      {"biography on the hero screen", bios, 30, 350, 650},
      {"outcome sentence", outcomes, 30, 200, 600},
      {"place description on the map", places, 20, 200, 600},
  };
  for (const Box& box : boxes) {
    ttf_set_height(body_font, box.height);
    for (const std::string& text : box.texts)
      for (const std::string& line : wrap_text_lines(body_font, text.c_str(), box.right - box.left))
        EXPECT_LT(box.left + ttf_text_width(body_font, line.c_str()), 783) << box.what << ": " << line;
  }
  // The outcome sentence starts at y 200 in lines of 30 and must end above the panel's name at 330.
  ttf_set_height(body_font, 30);
  for (const std::string& text : outcomes)
    EXPECT_LE(200 + 30 * static_cast<int>(wrap_text_lines(body_font, text.c_str(), 400).size()), 330) << text;
}

}  // namespace

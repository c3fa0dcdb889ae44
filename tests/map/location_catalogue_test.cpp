// location_catalogue_test.cpp -- reading the catalogue of places: kinds, descriptions, order, and
// the entries and files it refuses.
#include <gtest/gtest.h>

#include "map/map_test_support.h"
#include "support/headless.h"

namespace {

class Catalogue : public FreshCatalogue<> {};

struct Expected {
  const char* name;
  LocationKind kind;
  const char* description;
};

TEST_F(Catalogue, ReadsLocEntriesInFileOrder) {
  testing::internal::CaptureStdout();
  use_fixture_catalogue("cases.xml");
  const std::string console = testing::internal::GetCapturedStdout();

  // Entries without a name or a bg are left out; loc outside the catalogue, a <location>, and a
  // loc nested in another child are not read; two entries of one name are both kept.
  const Expected expected[] = {
      {"Oakhollow", Forest, "Dark woods, ferns & owls."},
      {"Old Keep", Ruins, "Broken walls."},
      {"Brightmarket", Town, "Stalls and bells."},
      {"Bog", Forest, "Wet."},
      {"Blank", Forest, "Nothing."},
      {"Quiet", Town, "A mysterious (and violent) place.\n"},
      {"Oakhollow", Forest, "The same name again."},
  };
  ASSERT_EQ(location_catalogue.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(location_catalogue[i].name, expected[i].name);
    EXPECT_EQ(location_catalogue[i].kind, expected[i].kind);
    EXPECT_EQ(location_catalogue[i].description, expected[i].description);
  }
  EXPECT_EQ(console,
            "WARNING: Unknown location background swamp\n"
            "WARNING: Unknown location background \n");
}

TEST_F(Catalogue, UnreadableFileSaysSoAndKeepsWhatItHad) {
  const char* files[] = {"no_such_file.xml", "broken.xml"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    use_fixture_catalogue("single_place.xml");
    const std::string path = fixture_path(std::string("map/") + file);
    testing::internal::CaptureStdout();
    load_location_catalogue(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERR! Can't load " + path + "\n");
    ASSERT_EQ(location_catalogue.size(), 1u);
    EXPECT_EQ(location_catalogue[0].name, "Lonely Tor");
  }
}

TEST_F(Catalogue, FileWithoutLocationsAddsNothingSilently) {
  testing::internal::CaptureStdout();
  use_fixture_catalogue("no_locations.xml");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(location_catalogue.empty());
}

TEST_F(Catalogue, StripsAreReadOnceAcrossReloads) {
  reset_location_catalogue();
  load_location_catalogue(fixture_path("map/no_such_file.xml"));
  load_location_catalogue(fixture_path("map/no_such_file.xml"));
  // One slot per kind, however often an empty catalogue is read again.
  EXPECT_EQ(location_icons.size(), 3u);
  reset_location_catalogue();
  EXPECT_TRUE(location_icons.empty());
  EXPECT_EQ(mountain_strip, nullptr);
}

}  // namespace

// location_catalogue_test.cpp -- reading the catalogue of places: kinds, descriptions, order, and
// the entries and files it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "map/map_test_support.h"
#include "support/headless.h"

namespace {

// Reads small XML catalogues and compares the resulting entries, and the exact lines printed, with
// the expected ones. The files are either checked-in fixtures or bytes that write_catalogue puts
// in the temporary folder. All loads fill the same global location_catalogue, and a failed load
// leaves its contents alone, so a test that counts entries has to know what was there before.
// Where console text is compared, capturing starts just before the load in question, since the
// messages are printed during it.
class Catalogue : public FreshCatalogue<> {};

// One entry as it should stand in the catalogue. Its place in the array is checked too.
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
  // The loop below indexes the catalogue by the expected count, so a shorter catalogue has to stop
  // the test here.
  ASSERT_EQ(location_catalogue.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(location_catalogue[i].name, expected[i].name);
    EXPECT_EQ(location_catalogue[i].kind, expected[i].kind);
    EXPECT_EQ(location_catalogue[i].description, expected[i].description);
  }
  // The design's warning, then the line naming the file and what the game does; a skipped entry
  // gets its own line.
  const std::string file = fixture_path("map/cases.xml");
  // An unknown bg, even an empty one, keeps the entry as a forest, while a missing bg drops it.
  // Skipped entries still count in the record numbers: the nameless one is record 7, and the one
  // after it is record 8, not 7 again.
  EXPECT_EQ(console,
            "WARNING: Unknown location background swamp\n" +
            file + ":7: Bog: bg \"swamp\" is not forest, ruins or town \xe2\x80\x94 shown as a forest\n"
            "WARNING: Unknown location background \n" +
            file + ":8: Blank: bg \"\" is not forest, ruins or town \xe2\x80\x94 shown as a forest\n" +
            file + ":10: record 7 has no name \xe2\x80\x94 record skipped\n" +
            file + ":11: record 8 (No kind) has no bg \xe2\x80\x94 record skipped\n");
}

TEST_F(Catalogue, UnreadableFileSaysSoAndKeepsWhatItHad) {
  const std::pair<const char*, std::string> files[] = {
      {"no_such_file.xml", ": missing or unreadable"},
      {"broken.xml", ":5: not well-formed XML (mismatched tag)"},
  };
  for (const auto& [file, why] : files) {
    SCOPED_TRACE(file);
    // Gives the failed load something to keep. It also has to clear out the round before, or the
    // second round would find two places instead of one.
    use_fixture_catalogue("single_place.xml");
    const std::string path = fixture_path(std::string("map/") + file);
    // Capturing starts after the good load, so just the failing load's two lines are compared.
    testing::internal::CaptureStdout();
    load_location_catalogue(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERR! Can't load " + path + "\n" + path + why +
                                                          " \xe2\x80\x94 no places read from it\n");
    ASSERT_EQ(location_catalogue.size(), 1u);
    EXPECT_EQ(location_catalogue[0].name, "Lonely Tor");
  }
}

// Writes the bytes unchanged, which the encoding tests depend on. An ASSERT cannot be used in a
// function that returns a value, so after a failed open the path is still returned and the
// caller's own checks fail.
std::string write_catalogue(const std::string& name, const std::string& bytes) {
  const std::string path = testing::TempDir() + "pipwold_catalogue_" + name;
  FILE* file = fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  return path;
}

// Catalogues as modders' editors write them: what is loaded and the line printed.
TEST_F(Catalogue, ModdersFilesInEveryEncoding) {
  struct Row {
    const char* what;
    std::string bytes;
    // With 0 places, the name and description of the row are not looked at.
    size_t places;
    std::string name, description;
    std::string console;  // "{path}" for the file
  };
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  const Row rows[] = {
      {"UTF-8 with a byte-order mark", "\xef\xbb\xbf<locations><loc name=\"Ch\xc3\xa2teau\" bg=\"town\">Caf\xc3\xa9s.</loc></locations>",
       1, "Ch\xc3\xa2teau", "Caf\xc3\xa9s.", ""},
      {"Latin-1 with its declaration", latin1 + "<locations><loc name=\"Ch\xe2teau\" bg=\"town\">Caf\xe9s.</loc></locations>", 1,
       "Ch\xc3\xa2teau", "Caf\xc3\xa9s.", "{path}: text in ISO-8859-1 \xe2\x80\x94 converted to UTF-8\n"},
      {"Latin-1 without a declaration", "<locations>\n\n<loc name=\"Ch\xe2teau\" bg=\"town\">Caf\xe9s.</loc></locations>", 1,
       "Ch\xc3\xa2teau", "Caf\xc3\xa9s.",
       "{path}:3: not valid UTF-8 \xe2\x80\x94 read as Windows-1252 (Latin-1) and converted to UTF-8\n"},
      {"bad XML", "<locations>\n<loc name=\"A\" bg=\"town\">x</loc\n</locations>", 0, "", "",
       "ERR! Can't load {path}\n{path}:3: not well-formed XML (mismatched tag) \xe2\x80\x94 no places read from it\n"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A failed load keeps the old entries, so without this the bad XML row would find the place
    // from the row before it instead of none.
    reset_location_catalogue();
    const std::string path = write_catalogue(std::to_string(n++) + ".xml", row.bytes);
    testing::internal::CaptureStdout();
    load_location_catalogue(path);
    std::string expected = row.console;
    // The bad XML row names the file twice, so the search goes on after a replacement. It ends
    // because the path itself does not contain the marker.
    for (size_t at = expected.find("{path}"); at != std::string::npos; at = expected.find("{path}", at))
      expected.replace(at, 6, path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    ASSERT_EQ(location_catalogue.size(), row.places);
    if (row.places) {
      EXPECT_EQ(location_catalogue[0].name, row.name);
      EXPECT_EQ(location_catalogue[0].description, row.description);
    }
  }
}

// No cap on entries: a thousand places all load, in order.
TEST_F(Catalogue, AThousandPlacesLoad) {
  std::string xml = "<locations>\n";
  for (int i = 0; i < 1000; ++i) xml += "<loc name=\"P" + std::to_string(i) + "\" bg=\"ruins\">Stones.</loc>\n";
  reset_location_catalogue();
  testing::internal::CaptureStdout();
  load_location_catalogue(write_catalogue("thousand.xml", xml + "</locations>\n"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(location_catalogue.size(), 1000u);
  // The names run from P0 to P999, so the last one at index 999, with the size checked above,
  // shows that nothing was dropped from the end.
  EXPECT_EQ(location_catalogue[999].name, "P999");
  EXPECT_EQ(location_catalogue[999].kind, Ruins);
}

// A readable file without a list of places is not an error: unlike an unreadable one, it prints
// nothing.
TEST_F(Catalogue, FileWithoutLocationsAddsNothingSilently) {
  testing::internal::CaptureStdout();
  use_fixture_catalogue("no_locations.xml");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(location_catalogue.empty());
}

TEST_F(Catalogue, StripsAreReadOnceAcrossReloads) {
  // Starts from no slots, so the count below comes from the two loads. Both fail to find their
  // file, and the picture slots are set up all the same.
  reset_location_catalogue();
  load_location_catalogue(fixture_path("map/no_such_file.xml"));
  load_location_catalogue(fixture_path("map/no_such_file.xml"));
  // One slot per kind, however often an empty catalogue is read again.
  EXPECT_EQ(location_icons.size(), 3u);
  // A reset forgets the pictures as well as the places.
  reset_location_catalogue();
  EXPECT_TRUE(location_icons.empty());
  EXPECT_EQ(mountain_strip, nullptr);
}

}  // namespace

// map_test_support.h -- helpers for the world map tests: a fixture catalogue, the graph steps of a
// generation without a picture, r values that give a wanted result, and a map printed as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "map/world_map.h"

// Tests that change the catalogue leave it empty again, so that a later generation elsewhere
// reads the game's own catalogue.
template <typename Base = testing::Test>
class FreshCatalogue : public Base {
 protected:
  void TearDown() override { reset_location_catalogue(); }
};

// A map that frees its picture when the test is done with it.
struct OwnedMap : WorldMap {
  ~OwnedMap();
};

// Empties the catalogue (and its strips) and reads tests/fixtures/map/<name> instead.
void use_fixture_catalogue(const std::string& name);

// What generate does up to the picture: locations, positions, roads thinned to a tree, with the
// mountain chains' random numbers drawn where generate draws them.
void build_graph(WorldMap& map, int count, float min_distance);

// The r that makes random_int(lo, hi) return value.
int r_for(int lo, int hi, int value);

// Sites (slot, name, kind, position) and roads (higher slot first), one per line.
std::string describe_map(const WorldMap& map);

int road_count(const WorldMap& map);

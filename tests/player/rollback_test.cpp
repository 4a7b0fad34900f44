#include "player/rollback.h"

#include <gtest/gtest.h>

namespace {

GameSnapshot PlaceAt(int index) {
  GameSnapshot place;
  place.sceneName = "scene\\scn001.txt";
  place.commandIndex = index;
  return place;
}

// Read on from a place stepped back to: the new place is found by its id,
// next to the one stepped back to, and a step back from where the story
// moved on returns to it.
TEST(RollbackTest, ANewPlaceAfterAStepBackIsFoundByItsId) {
  Rollback rollback;
  for (int index = 0; index < 5; ++index) EXPECT_TRUE(rollback.Note(PlaceAt(index)));
  const int second = rollback.BackTarget(true) - 1;
  rollback.Arrived(second);
  EXPECT_EQ(rollback.PlacesBack(), 2);
  EXPECT_FALSE(rollback.Note(PlaceAt(2))) << "resting again where the step back took it";
  EXPECT_TRUE(rollback.Note(PlaceAt(9)));
  EXPECT_EQ(rollback.PlacesBack(), 0);
  ASSERT_NE(rollback.Find(rollback.NewestId()), nullptr);
  EXPECT_EQ(rollback.Find(rollback.NewestId())->commandIndex, 9);
  EXPECT_EQ(rollback.BackTarget(false), rollback.NewestId());
  EXPECT_EQ(rollback.Find(rollback.BackTarget(true))->commandIndex, 2);
}

// Arriving somewhere else than asked (the rebuilt story moved on at once)
// is a new place, not the one stepped back to.
TEST(RollbackTest, AnotherPlaceThanTheOneSteppedBackToIsNew) {
  Rollback rollback;
  for (int index = 0; index < 3; ++index) rollback.Note(PlaceAt(index));
  rollback.Arrived(0);
  EXPECT_TRUE(rollback.Note(PlaceAt(5)));
  EXPECT_EQ(rollback.Find(rollback.BackTarget(true))->commandIndex, 0);
}

TEST(RollbackTest, TheOldestPlacesGoBeyondTheKeptNumber) {
  Rollback rollback;
  const int count = static_cast<int>(Rollback::kKeptPlaces) + 5;
  for (int index = 0; index < count; ++index) rollback.Note(PlaceAt(index));
  EXPECT_EQ(rollback.Find(4), nullptr);
  ASSERT_NE(rollback.Find(5), nullptr);
  EXPECT_EQ(rollback.Find(5)->commandIndex, 5);
  rollback.Arrived(5);
  EXPECT_EQ(rollback.PlacesBack(), static_cast<int>(Rollback::kKeptPlaces) - 1);
  EXPECT_EQ(rollback.BackTarget(true), -1) << "past the oldest kept";
  rollback.Clear();
  EXPECT_EQ(rollback.BackTarget(false), -1);
  EXPECT_EQ(rollback.PlacesBack(), 0);
}

}  // namespace

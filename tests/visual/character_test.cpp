/*
 * Checks the figures Yr, Hr and Em with bitmaps painted in flat colours, so that counting a colour
 * in the finished frame tells which part was copied and how much of it. The parameterised tests
 * run once for Yr and once for Hr, against the numbers a Kind expects. Drawing tests write the
 * bitmaps, load a figure, set its public face fields, draw over a cleared frame and read pixels
 * back; tests of the clock call Update on a figure that was not loaded. Em, the random sequence
 * and the names have tests of their own.
 */
#include "visual/character.h"

#include <climits>

#include "render/graphics_fixture.h"

namespace graphics_test {
namespace {

// Background, body, eye and mouth colours must differ from each other and from the green key, or
// the counts below would mix parts up.
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kBody = kBlue;
constexpr uint32_t kBodyLeft = kMagenta;  // the body's first 60 columns
constexpr uint32_t kEyeFrames[3] = {kRed, kYellow, kWhite};
constexpr uint32_t kMouthFrames[3] = {kCyan, 0x800000, 0x008000};

struct Kind {
  const char* label;
  // A factory rather than an object, since the kinds are different classes and a test needs a
  // fresh figure whose clock and face are untouched.
  std::function<std::unique_ptr<Character>()> make;
  const char* stem;
  int bodyWidth, bodyHeight;
  // Width and height of one overlay cell, not of the three-cell bitmap, then its offset from the
  // body's top left corner.
  int eyeWidth, eyeHeight, eyeX, eyeY;
  int mouthWidth, mouthHeight, mouthX, mouthY;
  // Calls of Update from one mouth step to the next.
  int mouthPeriod;
};

// GoogleTest finds this by argument lookup, so it must stay in Kind's namespace; without it a
// failure would print the struct's raw bytes.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.label; }

const Kind kYr{"Yr", [] { return std::make_unique<YrCharacter>(); }, "yr", 169, 420, 76, 31, 42, 49, 26, 20, 58, 89, 8};
const Kind kHr{"Hr", [] { return std::make_unique<HrCharacter>(); }, "hr", 272, 400, 81, 32, 101, 61, 25, 21, 129, 103,
               10};

// Body: magenta left part, blue elsewhere, with a full-green corner at its
// bottom right that the key makes transparent.
void WriteKindBitmaps(const Kind& kind) {
  const std::string stem = std::string("data/") + kind.stem;
  WriteBitmap(stem + ".bmp", kind.bodyWidth, kind.bodyHeight, [&](int x, int y) {
    if (x >= kind.bodyWidth - 10 && y >= kind.bodyHeight - 10) return kGreen;
    return x < 60 ? kBodyLeft : kBody;
  });
  // Three cells side by side, one colour each. Yr's sheet is 3 * 76 = 228 wide, and column 76 is
  // the first of cell 1.
  WriteBitmap(stem + "_e.bmp", 3 * kind.eyeWidth, kind.eyeHeight,
              [&](int x, int) { return kEyeFrames[x / kind.eyeWidth]; });
  WriteBitmap(stem + "_m.bmp", 3 * kind.mouthWidth, kind.mouthHeight,
              [&](int x, int) { return kMouthFrames[x / kind.mouthWidth]; });
}

class CharacterTest : public GraphicsTest, public ::testing::WithParamInterface<Kind> {
 protected:
  // The bitmaps must be on disk before Load reads them. The check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  std::unique_ptr<Character> LoadKind() {
    WriteKindBitmaps(GetParam());
    std::unique_ptr<Character> character = GetParam().make();
    EXPECT_EQ(character->Load(Device()), 0);
    return character;
  }

  // The clear comes first, so what is not background afterwards was copied by this one Draw.
  Image DrawOverBackground(Character& character) {
    Clear(kBackground);
    EXPECT_EQ(character.Draw(Device()), 0);
    return Frame();
  }
};

TEST_P(CharacterTest, LoadTakesTheKindsSizes) {
  const Kind& kind = GetParam();
  std::unique_ptr<Character> character = LoadKind();
  EXPECT_EQ(character->bodyWidth, kind.bodyWidth);
  EXPECT_EQ(character->bodyHeight, kind.bodyHeight);
  EXPECT_EQ(character->eyeWidth, kind.eyeWidth);
  EXPECT_EQ(character->mouthHeight, kind.mouthHeight);
  EXPECT_NE(character->eyeSurface, nullptr);
  EXPECT_NE(character->mouthSurface, nullptr);
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_P(CharacterTest, BodyStandsOnTheBottomEdgeWithOverlaysAtTheirOffsets) {
  const Kind& kind = GetParam();
  std::unique_ptr<Character> character = LoadKind();
  character->x = 300;
  character->eyePhase = 1;
  character->talking = 1;
  // Mouth frames count from 1, with 0 for no overlay: frame 3 shows cell 2. The eye phase is the
  // cell number itself, so phase 1 shows cell 1.
  character->mouthFrame = 3;
  const Image frame = DrawOverBackground(*character);
  const int top = 480 - kind.bodyHeight;
  // Draw works out y from the body's height: 480 - 420 = 60 for Yr and 480 - 400 = 80 for Hr.
  EXPECT_EQ(character->y, top);
  EXPECT_EQ(frame.At(300, top), kBodyLeft);
  EXPECT_EQ(frame.At(300, top - 1), kBackground);
  EXPECT_EQ(frame.At(300 + kind.bodyWidth - 1, top + 5), kBody);
  EXPECT_EQ(frame.At(300 + kind.bodyWidth, top + 5), kBackground);
  EXPECT_EQ(frame.At(300 + kind.bodyWidth - 1, 479), kBackground) << "green is transparent";

  const int eyeX = 300 + kind.eyeX, eyeY = top + kind.eyeY;
  EXPECT_EQ(frame.At(eyeX, eyeY), kEyeFrames[1]);
  EXPECT_EQ(frame.At(eyeX + kind.eyeWidth - 1, eyeY + kind.eyeHeight - 1), kEyeFrames[1]);
  EXPECT_NE(frame.At(eyeX - 1, eyeY), kEyeFrames[1]);
  EXPECT_NE(frame.At(eyeX + kind.eyeWidth, eyeY), kEyeFrames[1]);
  // The full cell is counted because the mouth lies below the eyes and hides none of them: Yr's
  // eyes end at body row 79 and its mouth begins at row 89.
  EXPECT_EQ(frame.Count(kEyeFrames[1]), kind.eyeWidth * kind.eyeHeight);

  const int mouthX = 300 + kind.mouthX, mouthY = top + kind.mouthY;
  EXPECT_EQ(frame.At(mouthX, mouthY), kMouthFrames[2]);
  EXPECT_EQ(frame.Count(kMouthFrames[2]), kind.mouthWidth * kind.mouthHeight);
}

TEST_P(CharacterTest, OverlaysShowOnlyWhenTheirPhasesSaySo) {
  std::unique_ptr<Character> character = LoadKind();
  // Phases 0 to 2 have a cell; from 3 on no eye overlay is drawn. The mouth frame is a valid one
  // here, so only talking being 0 keeps the mouth away.
  character->eyePhase = 3;
  character->mouthFrame = 2;
  character->talking = 0;
  Image frame = DrawOverBackground(*character);
  for (uint32_t colour : kEyeFrames) EXPECT_EQ(frame.Count(colour), 0);
  for (uint32_t colour : kMouthFrames) EXPECT_EQ(frame.Count(colour), 0);

  character->eyePhase = 0;
  character->talking = 1;
  character->mouthFrame = 0;
  frame = DrawOverBackground(*character);
  EXPECT_GT(frame.Count(kEyeFrames[0]), 0);
  for (uint32_t colour : kMouthFrames) EXPECT_EQ(frame.Count(colour), 0);
}

TEST_P(CharacterTest, LeftCutFigureKeepsItsOverlaysInPlace) {
  const Kind& kind = GetParam();
  std::unique_ptr<Character> character = LoadKind();
  character->x = -50;
  character->eyePhase = 2;
  const Image frame = DrawOverBackground(*character);
  const int top = 480 - kind.bodyHeight;
  // Body columns 50..59 are the last magenta ones.
  EXPECT_EQ(frame.At(9, top), kBodyLeft);
  EXPECT_EQ(frame.At(10, top), kBody);
  // Fifty columns are cut off and the 10 by 10 green corner is see-through: for Yr (169 - 50) *
  // 420 - 100 = 49880. The eye overlay covers body pixels without adding any, so the three colours
  // are summed.
  EXPECT_EQ(frame.Count(kBodyLeft) + frame.Count(kBody) + frame.Count(kEyeFrames[2]),
            (kind.bodyWidth - 50) * kind.bodyHeight - 100);
  // Yr's eyes start at -50 + 42 = -8, so 8 of their 76 columns are lost and 68 remain; Hr's start
  // at 51 and stay whole.
  const int eyeLeft = std::max(-50 + kind.eyeX, 0);
  const int eyeRight = -50 + kind.eyeX + kind.eyeWidth;
  EXPECT_EQ(frame.Count(kEyeFrames[2]), (eyeRight - eyeLeft) * kind.eyeHeight);
  EXPECT_EQ(frame.At(eyeRight - 1, top + kind.eyeY), kEyeFrames[2]);
  EXPECT_NE(frame.At(eyeRight, top + kind.eyeY), kEyeFrames[2]);
}

TEST_P(CharacterTest, MouthStepsOnItsPeriodOnlyWhileTalking) {
  const int period = GetParam().mouthPeriod;
  std::unique_ptr<Character> character = GetParam().make();
  character->talking = 1;
  std::vector<int> steps;
  for (int call = 0; call < 4 * period; ++call) {
    const int before = character->mouthFrame;
    character->Update();
    // The counter is read after Update has moved it on, so a step shows up when counter + 1 is a
    // multiple of the period: 7, 15, 23 and 31 for Yr.
    if (character->mouthFrame != before) steps.push_back(character->frameCounter);
  }
  EXPECT_EQ(steps, (std::vector<int>{period - 1, 2 * period - 1, 3 * period - 1, 4 * period - 1}));
  EXPECT_EQ(character->mouthFrame, 0) << "3 wraps to 0";

  character->mouthFrame = 2;
  character->talking = 0;
  for (int call = 0; call < 3 * period; ++call) character->Update();
  EXPECT_EQ(character->mouthFrame, 2);
}

TEST_P(CharacterTest, FrameCounterWrapsAfter601AndEyePhaseAfter150) {
  std::unique_ptr<Character> character = GetParam().make();
  // The counter runs from 0 to 601, so a full round takes 602 calls.
  character->frameCounter = 600;
  character->Update();
  EXPECT_EQ(character->frameCounter, 601);
  character->Update();
  EXPECT_EQ(character->frameCounter, 0);
  character->Update();
  EXPECT_EQ(character->frameCounter, 1);

  character->frameCounter = 3;
  character->eyePhase = 150;
  character->Update();
  EXPECT_EQ(character->frameCounter, 4);
  EXPECT_EQ(character->eyePhase, 0);
  // The eyes step on every fifth count, when the counter reaches 4, 9 and so on. These four calls
  // bring it to 8 without a step, and the next one makes it 9.
  for (int i = 0; i < 4; ++i) character->Update();
  EXPECT_EQ(character->eyePhase, 0);
  character->Update();
  EXPECT_EQ(character->eyePhase, 1);
}

// A face given from outside, at the int's ends, never steps past them:
// above their last values they wrap to the first ones as the last ones do;
// below 0 the clock counts up and nothing else moves.
TEST_P(CharacterTest, AFaceAtTheIntsEndsStepsWithoutOverflow) {
  const struct {
    int mouth, eyes, clock;
  } faces[] = {{INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, 0}, {INT_MIN, INT_MIN, INT_MIN}};
  for (const auto& face : faces) {
    SCOPED_TRACE(face.clock);
    std::unique_ptr<Character> character = LoadKind();
    character->talking = 1;
    character->mouthFrame = face.mouth;
    character->eyePhase = face.eyes;
    character->frameCounter = face.clock;
    // Enough calls for several steps of both overlays: for Yr 80 calls, ten mouth periods and
    // sixteen eye periods. Drawing after each one also puts the out-of-range frames through Draw.
    for (int step = 0; step < 2 * 5 * GetParam().mouthPeriod; ++step) {
      character->Update();
      DrawOverBackground(*character);
    }
    // With a negative clock the mouth keeps its INT_MIN, so the range checks below do not apply.
    if (face.clock < 0) {
      EXPECT_EQ(character->mouthFrame, INT_MIN);
      continue;
    }
    EXPECT_GE(character->mouthFrame, 0);
    EXPECT_LE(character->mouthFrame, 3);
    EXPECT_GE(character->eyePhase, 0);
    EXPECT_LE(character->eyePhase, 150);
  }
}

// Release clears the surfaces, sizes, position and visible flag but keeps talking, the counter and
// the name. Draw still returns 0 with no surfaces.
TEST_P(CharacterTest, ReleaseThenDrawCopiesNothing) {
  std::unique_ptr<Character> character = LoadKind();
  character->x = 10;
  character->visible = 1;
  character->talking = 1;
  character->frameCounter = 77;
  character->SetName("yr");
  character->Release();
  EXPECT_EQ(character->bodySurface, nullptr);
  EXPECT_EQ(character->eyeSurface, nullptr);
  EXPECT_EQ(character->mouthSurface, nullptr);
  EXPECT_EQ(character->x, 0);
  EXPECT_EQ(character->visible, 0);
  EXPECT_EQ(character->bodyWidth, 0);
  EXPECT_EQ(character->talking, 1);
  EXPECT_EQ(character->frameCounter, 77);
  EXPECT_STREQ(character->name, "yr");
  EXPECT_EQ(DrawOverBackground(*character).Count(kBackground), 640 * 480);
}

TEST_P(CharacterTest, RestoreRefillsLostSurfaces) {
  std::unique_ptr<Character> character = LoadKind();
  EXPECT_EQ(character->Restore(Device()), 0);
  MarkAllSurfacesLost();
  // The back buffer was lost too, and the test restores it itself because the figure is drawn into
  // it next.
  Device().backBuffer->Restore();
  EXPECT_EQ(character->Restore(Device()), 0);
  // The constructor seeds the eye phase at random, and most phases show no eyes, so it is set
  // before they are counted.
  character->eyePhase = 0;
  const Image frame = DrawOverBackground(*character);
  EXPECT_GT(frame.Count(kBody), 0);
  EXPECT_EQ(frame.Count(kEyeFrames[0]), GetParam().eyeWidth * GetParam().eyeHeight);

  MarkAllSurfacesLost();
  // Restoring reads the bitmaps again, and here a missing overlay is an error, though Load puts up
  // with one.
  std::filesystem::remove(std::string("data/") + GetParam().stem + "_e.bmp");
  EXPECT_EQ(character->Restore(Device()), E_FAIL);
}

TEST_P(CharacterTest, MissingOverlaysDoNotFailTheLoad) {
  const Kind& kind = GetParam();
  WriteKindBitmaps(kind);
  std::filesystem::remove(std::string("data/") + kind.stem + "_m.bmp");
  std::unique_ptr<Character> character = kind.make();
  EXPECT_EQ(character->Load(Device()), 0);
  EXPECT_EQ(character->mouthSurface, nullptr);
  // The missing mouth is reported in one message box, yet Load returns 0.
  EXPECT_EQ(host_.boxes.size(), 1u);
  character->talking = 1;
  character->mouthFrame = 1;
  EXPECT_GT(DrawOverBackground(*character).Count(kBody), 0);
}

TEST_P(CharacterTest, MissingBodyFailsTheLoad) {
  // No bitmaps are written in this test, so the body's file is absent.
  std::unique_ptr<Character> character = GetParam().make();
  EXPECT_EQ(character->Load(Device()), E_FAIL);
  EXPECT_EQ(character->bodySurface, nullptr);
  EXPECT_EQ(DrawOverBackground(*character).Count(kBackground), 640 * 480);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CharacterTest, ::testing::Values(kYr, kHr),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GraphicsTest, EmIsDrawn197WideAtRow114AndNeverAnimates) {
  // The bitmap's last column is red and must not appear, as one column less than the loaded width
  // is drawn.
  WriteBitmap("data/em.bmp", 198, 366, [](int x, int) { return x == 197 ? kRed : kBlue; });
  EmCharacter character;
  ASSERT_EQ(character.Load(Device()), 0);
  EXPECT_EQ(character.bodyWidth, 198);
  EXPECT_EQ(character.bodyHeight, 366);
  EXPECT_EQ(character.eyeSurface, nullptr);
  character.x = 100;
  character.y = 5;
  const int phase = character.eyePhase;
  character.talking = 1;
  for (int i = 0; i < 50; ++i) character.Update();
  EXPECT_EQ(character.frameCounter, 0);
  EXPECT_EQ(character.eyePhase, phase);
  EXPECT_EQ(character.mouthFrame, 0);

  Clear(kBackground);
  EXPECT_EQ(character.Draw(Device()), 0);
  const Image frame = Frame();
  EXPECT_EQ(character.y, 5) << "not written";
  EXPECT_EQ(frame.Count(kBlue), 197 * 366);
  EXPECT_EQ(frame.Count(kRed), 0);
  // Row 114 puts the feet on the bottom edge, 114 + 366 = 480, whatever y holds. The last column
  // drawn is 100 + 197 - 1 = 296.
  EXPECT_EQ(frame.At(100, 114), kBlue);
  EXPECT_EQ(frame.At(100, 113), kBackground);
  EXPECT_EQ(frame.At(296, 479), kBlue);

  EXPECT_EQ(character.Restore(Device()), 0);
  character.Release();
  EXPECT_EQ(character.bodySurface, nullptr);
  Clear(kBackground);
  EXPECT_EQ(character.Draw(Device()), 0);
  EXPECT_EQ(Frame().Count(kBackground), 640 * 480);
}

TEST(ClassicRandTest, FollowsTheClassicSequenceAndSeedsTheEyes) {
  ClassicSrand(1);
  EXPECT_EQ(ClassicRand(), 41);
  EXPECT_EQ(ClassicRand(), 18467);
  EXPECT_EQ(ClassicRand(), 6334);
  // Each constructor takes one value and keeps it modulo 150, so the order of the three lines
  // matters: 41, then 18467 % 150 = 17, then 6334 % 150 = 34.
  ClassicSrand(1);
  EXPECT_EQ(YrCharacter().eyePhase, 41);
  EXPECT_EQ(HrCharacter().eyePhase, 18467 % 150);
  EXPECT_EQ(EmCharacter().eyePhase, 6334 % 150);
}

TEST(CharacterNameTest, NameIsCutAtACharacterBoundaryToFit) {
  YrCharacter character;
  EXPECT_STREQ(character.name, "");
  std::string text(510, 'a');
  text += "\xC7\xD1";  // 한, would end at byte 512
  // The text is 512 bytes before its terminating zero. Dropping only the last byte would leave
  // half of a two-byte character, so both its bytes go and 510 remain.
  character.SetName(text.c_str());
  EXPECT_EQ(std::string(character.name), std::string(510, 'a'));
  character.SetName("\xC7\xD1\xB1\xDB");
  EXPECT_STREQ(character.name, "\xC7\xD1\xB1\xDB");
}

}  // namespace
}  // namespace graphics_test

// Character portraits on the bottom edge of the game screen: a colour-keyed
// body, and for two kinds blinking eyes and a talking mouth.
#pragma once

#include <cstdint>

#include "base/frame_look.h"
#include "base/game_numbers.h"
#include "platform/ddraw.h"

class RenderDevice;

// The C library's classic rand(): state from 1, never seeded, so the start
// phases of the eyes are the same on every run.
int ClassicRand();
void ClassicSrand(unsigned seed);  // for tests, and to put the sequence back
unsigned ClassicRandState();

class Character {
 public:
  Character();
  virtual ~Character();
  virtual int Load(RenderDevice& device) = 0;
  virtual void Update() = 0;
  virtual int Restore(RenderDevice& device) = 0;
  virtual int Draw(RenderDevice& device) = 0;
  // Adds what Draw shows of the character.
  virtual void AddLook(FrameLook* look) const;
  virtual void Release();

  // Copies a display name, cut at a character boundary to fit.
  void SetName(const char* text);

  int mouthFrame = 0;
  int eyePhase = 0;
  int frameCounter = 0;
  int x = 0;
  int y = 0;
  int bodyWidth = 0;
  int bodyHeight = 0;
  int eyeWidth = 0;
  int eyeHeight = 0;
  int mouthWidth = 0;
  int mouthHeight = 0;
  char name[kSceneLineBytes];
  int visible = 0;
  int talking = 0;
  IDirectDrawSurface7* bodySurface = nullptr;
  IDirectDrawSurface7* eyeSurface = nullptr;
  IDirectDrawSurface7* mouthSurface = nullptr;

 protected:
  // Load steps shared by the kinds: the colour-keyed body of the given
  // size; 0, or E_FAIL when the bitmap or its key fails.
  int LoadBody(RenderDevice& device, const char* fileName, int width, int height);
};

// The layout of an animated kind.
struct FaceLayout {
  const char* bodyFile;
  int bodyWidth, bodyHeight;
  const char* eyeFile;
  int eyeWidth, eyeHeight, eyeX, eyeY;
  const char* mouthFile;
  int mouthWidth, mouthHeight, mouthX, mouthY;
  int mouthPeriod;
};

class AnimatedCharacter : public Character {
 public:
  explicit AnimatedCharacter(const FaceLayout& layout) : layout_(layout) {}
  int Load(RenderDevice& device) override;
  void Update() override;
  int Restore(RenderDevice& device) override;
  int Draw(RenderDevice& device) override;
  void AddLook(FrameLook* look) const override;

 private:
  const FaceLayout& layout_;
};

class YrCharacter : public AnimatedCharacter {
 public:
  YrCharacter();
};

class HrCharacter : public AnimatedCharacter {
 public:
  HrCharacter();
};

class EmCharacter : public Character {
 public:
  int Load(RenderDevice& device) override;
  void Update() override;
  int Restore(RenderDevice& device) override;
  int Draw(RenderDevice& device) override;
};

// A character of the given kind: 1 the hr portrait, 2 em, any other yr.
Character* NewCharacter(uint16_t type);

/*
 * Holds what the portrait kinds share: random eye phases, the body loaded by LoadBody and reported
 * by AddLook, the release of all three surfaces, and the factory that picks a kind by number.
 */
#include "visual/character.h"

#include <new>

#include "base/reference.h"
#include "render/bitmap_surface.h"
#include "render/render_device.h"
#include "visual/text_field.h"

namespace {

uint32_t g_randState = 1;

constexpr int kEyeCycle = 150;

}  // namespace

int ClassicRand() {
  // The product wraps modulo 2^32 as unsigned arithmetic; from state 1 the new state is 2745024,
  // whose bits 16 to 30 give 41.
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void ClassicSrand(unsigned seed) { g_randState = seed; }

unsigned ClassicRandState() { return g_randState; }

Character::Character() : eyePhase(ClassicRand() % kEyeCycle) { name[0] = '\0'; }

Character::~Character() { Character::Release(); }

void Character::Release() {
  mouthFrame = 0;
  eyePhase = 0;
  x = 0;
  y = 0;
  bodyWidth = 0;
  bodyHeight = 0;
  eyeWidth = 0;
  eyeHeight = 0;
  mouthWidth = 0;
  mouthHeight = 0;
  visible = 0;
  ReleaseReference(bodySurface);
  ReleaseReference(eyeSurface);
  ReleaseReference(mouthSurface);
}

void Character::AddLook(FrameLook* look) const { look->Add(x, bodyWidth, bodyHeight, bodySurface); }

void Character::SetName(const char* text) { CopyToTextField(name, sizeof name, text); }

int Character::LoadBody(RenderDevice& device, const char* fileName, int width, int height) {
  // The old body is replaced before the check, so a failed load leaves none; the size is set only
  // once the key is in place.
  ReplaceReference(bodySurface, LoadBitmapSurface(device.ddraw, fileName));
  if (!bodySurface) return E_FAIL;
  if (device.SetGreenColourKey(bodySurface) < 0) return E_FAIL;
  bodyWidth = width;
  bodyHeight = height;
  return 0;
}

Character* NewCharacter(uint16_t type) {
  if (type == 1) return new (std::nothrow) HrCharacter;
  if (type == 2) return new (std::nothrow) EmCharacter;
  return new (std::nothrow) YrCharacter;
}

/*
 * Draws a textured square through Direct3D with its own place, angle, scale, blend factors and
 * alpha. Load keeps the file name beside the texture, so that Restore can read the file again
 * after the surface is lost. Alpha lives in the colours of the four corners, which DrawSquare
 * hands to the device. The frame-window rule is a free function, shared with elements that are not
 * quads.
 */
#include "visual/sprite.h"

#include <cmath>

#include "base/reference.h"
#include "render/render_device.h"
#include "render/texture.h"
#include "visual/text_field.h"

namespace {

constexpr DWORD kQuadAlphaRef = 8;

constexpr D3DLVERTEX Corner(float x, float y, float z, float u, float v) {
  return D3DLVERTEX{x, y, z, 0, 0xFFFFFFFF, 0, u, v};
}

// Laid out for row vectors, as Direct3D multiplies them, so the move sits in the last row and is
// not scaled. The angle is in radians: at a quarter turn and scale 2 the point (1, 0) lands on (x,
// y + 2).
D3DMATRIX WorldMatrix(float x, float y, float z, float angle, float scale) {
  const float c = std::cos(angle) * scale;
  const float s = std::sin(angle) * scale;
  return D3DMATRIX{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

}  // namespace

Sprite::Sprite() { name[0] = '\0'; }

void Sprite::SetName(const char* text) { CopyToTextField(name, sizeof name, text); }

// Bottom left, top left, bottom right, top right: the order in which a strip of two triangles
// fills the square.
QuadSprite::QuadSprite()
    : corners{Corner(-1, -1, 0, 0, 1), Corner(-1, 1, 0, 0, 0), Corner(1, -1, 0, 1, 1), Corner(1, 1, 0, 1, 0)} {}

QuadSprite::~QuadSprite() { QuadSprite::Release(); }

int QuadSprite::Load(RenderDevice& device, const char* fileName) {
  SetName(fileName);
  ReplaceTexture(LoadTexture(device.device, fileName));
  return 0;
}

void QuadSprite::SetAlpha(int value) {
  alpha = value < 0 ? 0 : value > 255 ? 255 : value;
  SetCornerAlpha(alpha);
}

void QuadSprite::SetBlendMode(int code) {
  struct Preset {
    int code;
    D3DBLEND source;
    D3DBLEND dest;
  };
  static constexpr Preset kPresets[] = {
      {1, D3DBLEND_ONE, D3DBLEND_ONE},
      {101, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {105, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA},
      {106, D3DBLEND_DESTALPHA, D3DBLEND_DESTALPHA},
      {107, D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA},
      {108, D3DBLEND_INVDESTALPHA, D3DBLEND_INVDESTALPHA},
      {109, D3DBLEND_SRCALPHA, D3DBLEND_DESTALPHA},
      {110, D3DBLEND_SRCALPHA, D3DBLEND_INVDESTALPHA},
      {201, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
      {202, D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR},
      {203, D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCCOLOR},
      {204, D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR},
      {205, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR},
      {206, D3DBLEND_DESTCOLOR, D3DBLEND_DESTCOLOR},
      {208, D3DBLEND_INVDESTCOLOR, D3DBLEND_INVDESTCOLOR},
  };
  // A code that is not in the table keeps ONE and ZERO, which overwrites what is behind the
  // square.
  srcBlend = D3DBLEND_ONE;
  destBlend = D3DBLEND_ZERO;
  for (const Preset& preset : kPresets) {
    if (preset.code != code) continue;
    srcBlend = preset.source;
    destBlend = preset.dest;
    return;
  }
}

int QuadSprite::Draw(RenderDevice& device) {
  DrawSquare(device, kQuadAlphaRef, true);
  return 0;
}

void QuadSprite::Release() { ReplaceTexture(nullptr); }

int QuadSprite::Restore(RenderDevice& device) {
  // A quad without a texture counts as not lost and returns 0 here.
  if (!TextureLost()) return 0;
  ReplaceTexture(nullptr);
  return ReplaceTexture(LoadTexture(device.device, name));
}

void QuadSprite::SetCornerAlpha(int value) {
  // Alpha is the top byte: 128 gives 0x80FFFFFF. The cast comes before the shift, so that 128 and
  // above do not shift into a sign bit.
  const DWORD colour = (static_cast<DWORD>(value & 0xFF) << 24) | 0x00FFFFFF;
  for (D3DLVERTEX& corner : corners) corner.color = colour;
}

void QuadSprite::DrawSquare(RenderDevice& device, DWORD alphaRef, bool setWorld) {
  IDirect3DDevice7* d3d = device.device;
  if (!d3d) return;
  d3d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  d3d->SetRenderState(D3DRENDERSTATE_SRCBLEND, static_cast<DWORD>(srcBlend));
  d3d->SetRenderState(D3DRENDERSTATE_DESTBLEND, static_cast<DWORD>(destBlend));
  d3d->SetTexture(0, texture);
  d3d->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
  d3d->SetRenderState(D3DRENDERSTATE_ALPHAREF, alphaRef);
  d3d->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Without setWorld the square is drawn under the world transform the device already has, as
  // ScreenFader::Draw asks.
  if (setWorld) {
    D3DMATRIX world = WorldMatrix(x, y, z, angle, scale);
    d3d->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
  }
  d3d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, corners, 4, 0);
  // Both are switched off again so that they do not carry over to what is drawn next.
  d3d->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  d3d->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
}

bool QuadSprite::TextureLost() { return texture && texture->IsLost() == DDERR_SURFACELOST; }

int QuadSprite::ReplaceTexture(IDirectDrawSurface7* fresh) {
  ReplaceReference(texture, fresh);
  return fresh ? 0 : E_FAIL;
}

int AdvanceFrameWindow(int frame, int startFrame, int endFrame, int& activeFrames, int& visible) {
  // Both ends are excluded: a window from 10 to 13 is active on frames 11 and 12.
  if (startFrame < frame && frame < endFrame) {
    ++activeFrames;
    visible = 1;
    return 1;
  }
  visible = 0;
  return 0;
}

int TimedQuadSprite::Advance(int frame) {
  return AdvanceFrameWindow(frame, startFrame, endFrame, activeFrames, visible);
}

// Textures for the Direct3D quads: a 16-bit opaque texture from a bitmap
// and a 256x256 solid colour with alpha.
#pragma once

#include "platform/d3d.h"

IDirectDrawSurface7* LoadTexture(IDirect3DDevice7* device, const char* fileName);
IDirectDrawSurface7* CreateTextureFromBitmap(IDirect3DDevice7* device, HBITMAP bitmap);
IDirectDrawSurface7* CreateSolidTexture(IDirect3DDevice7* device, DWORD colour);

// Texture format enumeration callbacks; context is the DDPIXELFORMAT to fill.
// The first takes 16-bit RGB without alpha, the second A4R4G4B4.
HRESULT PickTextureFormat(DDPIXELFORMAT* format, void* context);
HRESULT PickAlphaTextureFormat(DDPIXELFORMAT* format, void* context);
// The A4R4G4B4 texel of an ARGB colour: the top four bits of each channel.
uint16_t SolidTexel(DWORD colour);

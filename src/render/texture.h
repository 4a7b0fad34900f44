// Textures for the Direct3D quads: a 16-bit opaque texture from a bitmap
// and a 256x256 solid colour with alpha.
#pragma once

#include "platform/d3d.h"

IDirectDrawSurface7* LoadTexture(IDirect3DDevice7* device, const char* fileName);
IDirectDrawSurface7* CreateTextureFromBitmap(IDirect3DDevice7* device, HBITMAP bitmap);
IDirectDrawSurface7* CreateSolidTexture(IDirect3DDevice7* device, DWORD colour);

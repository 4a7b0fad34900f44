/*
 * Turns a target's format, the render settings and a triangle's setup into the plan its spans are
 * drawn by. Tests and factors that cannot vary across the triangle are worked out here, so the
 * pixel loops need not repeat them. Blending takes the first form that fits: one colour with a
 * constant share, fixed factors over varying colours, or factors found per pixel.
 */
#include "platform/raster/span_plan.h"

namespace raster {

namespace {

bool IsPlain32(const DDPIXELFORMAT& f) {
  return f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF &&
         (!(f.dwFlags & DDPF_ALPHAPIXELS) || f.dwRGBAlphaBitMask == 0xFF000000u);
}

}  // namespace

SpanPlan PlanSpans(const RasterTarget& target, const RasterSettings& settings, const TriangleSetup& setup,
                   std::optional<PixelCodec>& codec) {
  const DDPIXELFORMAT& format = target.colour.format;
  const bool destAlpha = (format.dwFlags & DDPF_ALPHAPIXELS) != 0;
  SpanPlan p;
  p.plain32 = IsPlain32(format);
  p.colourBytes = BytesPerPixel(format);
  if (!p.plain32) codec.emplace(format);
  // Copies of the plan share this pointer into the caller's optional, which must not be moved or
  // refilled while one is in use.
  p.codec = codec ? &*codec : nullptr;
  p.destAlphaFill = Splat(destAlpha ? 0 : 0xFF000000u);
  p.destKeep = Splat(destAlpha ? ~0u : 0x00FFFFFFu);
  p.depthTest = settings.zTest && target.depth.pixels;
  // Without zTest the z-buffer is left alone, even when zWrite is on.
  p.depthWrite = p.depthTest && settings.zWrite;
  p.depthBytes = p.depthTest ? BytesPerPixel(target.depth.format) : 0;
  p.depthFunc = ComparisonRecipe(settings.zFunc);
  p.alphaTest = settings.alphaTest && !setup.constantAlpha;
  p.alphaFunc = ComparisonRecipe(settings.alphaFunc);
  p.alphaRef = Splat(settings.alphaRef & 0xFF);
  p.blend = settings.blend;
  p.sourceFactor = FactorRecipe(settings.srcBlend);
  p.destFactor = FactorRecipe(settings.destBlend);
  p.constantBlend = settings.blend && setup.constantColour && !FactorReadsDest(settings.srcBlend, destAlpha) &&
                    !FactorReadsDest(settings.destBlend, destAlpha);
  if (p.constantBlend) {
    const U16x8 s = Widen(Splat(setup.colour)).lo;
    const U16x8 opaque = Widen(Splat(0xFF000000u)).lo;  // stands in for a destination that is never read
    // With source alpha 128 under SRCALPHA and INVSRCALPHA, a channel of 255 gives a share of 128,
    // and the destination's factor is 127.
    p.constantShare = Div255(s * p.sourceFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque)));
    p.constantFactor = p.destFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque));
    const U16x8 factor = p.constantFactor;
    p.addShare = true;
    // All eight lanes must be 255, since the add drops the multiplication for every channel: 255 *
    // d / 255 is d.
    for (int i = 0; i < 8; ++i) p.addShare = p.addShare && factor[i] == 255;
    p.sharePixels = Narrow(p.constantShare, p.constantShare);
    ConstantBlend& wide = p.wideBlend;
    for (int i = 0; i < 8; ++i) {
      wide.share[i] = p.constantShare[i];
      wide.factor[i] = factor[i];
    }
    wide.alphaFill = p.destAlphaFill[0];
    wide.keep = p.destKeep[0];
    wide.add = p.addShare;
  }
  // The source terms must be zero because the colour may vary here from pixel to pixel, and a
  // factor taken from it would too.
  p.fixedFactors = settings.blend && !p.constantBlend && setup.constantAlpha &&
                   !FactorReadsDest(settings.srcBlend, destAlpha) && !FactorReadsDest(settings.destBlend, destAlpha) &&
                   p.sourceFactor.source[0] == 0 && p.destFactor.source[0] == 0;
  if (p.fixedFactors) {
    // Only the source's alpha counts, the same for every pixel.
    const U16x8 s = Widen(Splat(setup.colour)).lo;
    const U16x8 opaque = Widen(Splat(0xFF000000u)).lo;
    p.fixedSourceFactor = p.sourceFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque));
    p.fixedDestFactor = p.destFactor.For(s, AlphaOf(s), opaque, AlphaOf(opaque));
    FixedBlend& wide = p.wideFixedBlend;
    for (int i = 0; i < 8; ++i) {
      wide.sourceFactor[i] = p.fixedSourceFactor[i];
      wide.destFactor[i] = p.fixedDestFactor[i];
    }
    wide.alphaFill = p.destAlphaFill[0];
    wide.keep = p.destKeep[0];
  }
  // A depth test is not ruled out here: DrawPixels checks for it before it uses the wide blend.
  p.wideFixed = p.fixedFactors && p.plain32 && !p.alphaTest;
  return p;
}

}  // namespace raster

#include "blend/blend.h"
#include "blend/blend_kernels.h"

namespace {

// The fast path's, indexed by mode, then 0 for 1-byte and 1 for 3-byte
// pixels.
const BlendRowKernel kKernels[kBlendModeCount][2] = {
    {BlendNormalRow1, BlendNormalRow3},         // BlendNormal
    {BlendDarkenRow1, BlendDarkenRow3},         // BlendDarken
    {BlendLightenRow1, BlendLightenRow3},       // BlendLighten
    {nullptr, BlendHueRow3},                    // BlendHue
    {nullptr, BlendSaturationRow3},             // BlendSaturation
    {nullptr, BlendColorRow3},                  // BlendColor
    {nullptr, BlendLuminanceRow3},              // BlendLuminance
    {BlendMultiplyRow1, BlendMultiplyRow3},     // BlendMultiply
    {BlendScreenRow1, BlendScreenRow3},         // BlendScreen
    {BlendDissolveRow1, BlendDissolveRow3},     // BlendDissolve
    {BlendOverlayRow1, BlendOverlayRow3},       // BlendOverlay
    {BlendHardLightRow1, BlendHardLightRow3},   // BlendHardLight
    {BlendSoftLightRow1, BlendSoftLightRow3},   // BlendSoftLight
    {BlendDifferenceRow1, BlendDifferenceRow3}, // BlendDifference
    {BlendDodgeRow1, BlendDodgeRow3},           // BlendDodge
    {BlendBurnRow1, BlendBurnRow3},             // BlendBurn
    {BlendExclusionRow1, BlendExclusionRow3},   // BlendExclusion
};

// The reference path's: the separable modes pixel by pixel.
const BlendRowKernel kReferenceKernels[kBlendModeCount][2] = {
    {BlendNormalReferenceRow1, BlendNormalReferenceRow3},         // BlendNormal
    {BlendDarkenReferenceRow1, BlendDarkenReferenceRow3},         // BlendDarken
    {BlendLightenReferenceRow1, BlendLightenReferenceRow3},       // BlendLighten
    {nullptr, BlendHueRow3},                                      // BlendHue
    {nullptr, BlendSaturationRow3},                               // BlendSaturation
    {nullptr, BlendColorRow3},                                    // BlendColor
    {nullptr, BlendLuminanceRow3},                                // BlendLuminance
    {BlendMultiplyReferenceRow1, BlendMultiplyReferenceRow3},     // BlendMultiply
    {BlendScreenReferenceRow1, BlendScreenReferenceRow3},         // BlendScreen
    {BlendDissolveRow1, BlendDissolveRow3},                       // BlendDissolve
    {BlendOverlayReferenceRow1, BlendOverlayReferenceRow3},       // BlendOverlay
    {BlendHardLightReferenceRow1, BlendHardLightReferenceRow3},   // BlendHardLight
    {BlendSoftLightReferenceRow1, BlendSoftLightReferenceRow3},   // BlendSoftLight
    {BlendDifferenceReferenceRow1, BlendDifferenceReferenceRow3}, // BlendDifference
    {BlendDodgeRow1, BlendDodgeRow3},                             // BlendDodge
    {BlendBurnRow1, BlendBurnRow3},                               // BlendBurn
    {BlendExclusionReferenceRow1, BlendExclusionReferenceRow3},   // BlendExclusion
};

} // namespace

BlendRowKernel SelectBlendKernel(uint32_t mode, uint32_t bytesPerPixel, EDecodePath path) {
    const uint32_t modeByte = mode & 0xFFu;
    if (modeByte >= static_cast<uint32_t>(kBlendModeCount)) {
        return nullptr;
    }
    const auto& kernels = path == EDecodePath::kReference ? kReferenceKernels : kKernels;
    return kernels[modeByte][(bytesPerPixel & 0xFFu) == 3 ? 1 : 0];
}

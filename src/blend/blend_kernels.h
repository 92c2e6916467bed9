// The row kernels that SelectBlendKernel hands out, one per mode and pixel
// size (Row1: 1-byte grey pixels, Row3: blue, green, red). The ReferenceRow
// kernels are the reference path's: the same bytes, pixel by pixel where
// the others go sixteen pixels at a time.
#pragma once

#include "blend/blend.h"

void BlendNormalRow1(const SBlendRow* row);
void BlendNormalRow3(const SBlendRow* row);
void BlendNormalReferenceRow1(const SBlendRow* row);
void BlendNormalReferenceRow3(const SBlendRow* row);
// The 3-byte Normal kernel without its opaque fast loop: the per-pixel
// path for every row. Gives the same bytes as BlendNormalRow3.
void BlendNormalRow3General(const SBlendRow* row);

void BlendDarkenRow1(const SBlendRow* row);
void BlendDarkenRow3(const SBlendRow* row);
void BlendDarkenReferenceRow1(const SBlendRow* row);
void BlendDarkenReferenceRow3(const SBlendRow* row);
void BlendLightenRow1(const SBlendRow* row);
void BlendLightenRow3(const SBlendRow* row);
void BlendLightenReferenceRow1(const SBlendRow* row);
void BlendLightenReferenceRow3(const SBlendRow* row);
void BlendMultiplyRow1(const SBlendRow* row);
void BlendMultiplyRow3(const SBlendRow* row);
void BlendMultiplyReferenceRow1(const SBlendRow* row);
void BlendMultiplyReferenceRow3(const SBlendRow* row);
void BlendScreenRow1(const SBlendRow* row);
void BlendScreenRow3(const SBlendRow* row);
void BlendScreenReferenceRow1(const SBlendRow* row);
void BlendScreenReferenceRow3(const SBlendRow* row);
void BlendOverlayRow1(const SBlendRow* row);
void BlendOverlayRow3(const SBlendRow* row);
void BlendOverlayReferenceRow1(const SBlendRow* row);
void BlendOverlayReferenceRow3(const SBlendRow* row);
void BlendHardLightRow1(const SBlendRow* row);
void BlendHardLightRow3(const SBlendRow* row);
void BlendHardLightReferenceRow1(const SBlendRow* row);
void BlendHardLightReferenceRow3(const SBlendRow* row);
void BlendDifferenceRow1(const SBlendRow* row);
void BlendDifferenceRow3(const SBlendRow* row);
void BlendDifferenceReferenceRow1(const SBlendRow* row);
void BlendDifferenceReferenceRow3(const SBlendRow* row);
void BlendExclusionRow1(const SBlendRow* row);
void BlendExclusionRow3(const SBlendRow* row);
void BlendExclusionReferenceRow1(const SBlendRow* row);
void BlendExclusionReferenceRow3(const SBlendRow* row);
void BlendSoftLightRow1(const SBlendRow* row);
void BlendSoftLightRow3(const SBlendRow* row);
void BlendSoftLightReferenceRow1(const SBlendRow* row);
void BlendSoftLightReferenceRow3(const SBlendRow* row);
void BlendDodgeRow1(const SBlendRow* row);
void BlendDodgeRow3(const SBlendRow* row);
void BlendBurnRow1(const SBlendRow* row);
void BlendBurnRow3(const SBlendRow* row);

void BlendHueRow3(const SBlendRow* row);
void BlendSaturationRow3(const SBlendRow* row);
void BlendColorRow3(const SBlendRow* row);
void BlendLuminanceRow3(const SBlendRow* row);

void BlendDissolveRow1(const SBlendRow* row);
void BlendDissolveRow3(const SBlendRow* row);

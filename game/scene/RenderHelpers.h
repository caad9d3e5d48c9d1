// Small services below the renderer: the mipmap bias of the first two texture stages, one
// depth-buffer value at a screen point, a gamma offset for fades and dazzle, and a flush of
// the back buffer.
#pragma once

#include <cstdint>

#include "engine/render/d3d/NiD3DCommon.h"

class NiRender;

// Sets the mipmap level-of-detail bias of stages 0 and 1; other renderers are left alone.
void SetMipLodBias(NiRender* pkRenderer, float fBias);
// The depth value at (x, y) (0..1 from the left and from the bottom; 1 reads the last row
// or column), masked with the depth bits; 0 without a depth buffer or when it cannot be
// read.
uint32_t SampleDepthBuffer(NiRender* pkRenderer, float fX, float fY);
// Shifts the display's gamma ramp by the offset from the ramp found at the first use.
// The same offset twice does nothing.
void SetGammaOffset(NiRender* pkRenderer, int32_t iOffset);
// Forgets the remembered ramp and offset (a new display).
void ForgetGammaBase();
// Locks the back buffer (waiting for the drawing queued on it) and unlocks it: the lock's
// error, else the unlock's result.
HRESULT FlushBackBuffer(NiRender* pkRenderer);

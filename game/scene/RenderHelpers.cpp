#include "game/scene/RenderHelpers.h"

#include <algorithm>
#include <cstring>

#include "engine/render/d3d/NiD3DRender.h"

namespace {

struct GammaState {
    int32_t m_iOffset = 0;
    bool m_bHaveBase = false;
    DDGAMMARAMP m_kBase{};
};

GammaState& Gamma() {
    static GammaState s_kState;
    return s_kState;
}

}  // namespace

void SetMipLodBias(NiRender* pkRenderer, float fBias) {
    auto* pkD3D = NiCastTo<NiD3DRender>(pkRenderer);
    if (!pkD3D || !pkD3D->GetDirect3DDevice()) return;
    for (DWORD dwStage = 0; dwStage < 2; ++dwStage)
        pkD3D->GetDirect3DDevice()->SetTextureStageState(dwStage, D3DTSS_MIPMAPLODBIAS, NiD3DFloatBits(fBias));
}

uint32_t SampleDepthBuffer(NiRender* pkRenderer, float fX, float fY) {
    auto* pkD3D = NiCastTo<NiD3DRender>(pkRenderer);
    IDirectDrawSurface7* pkZ = pkD3D ? pkD3D->GetDepthSurface() : nullptr;
    if (!pkZ) return 0;
    DDSURFACEDESC2 kDesc{};
    kDesc.dwSize = sizeof kDesc;
    if (FAILED(pkZ->GetSurfaceDesc(&kDesc)) || !kDesc.dwWidth || !kDesc.dwHeight) return 0;
    // Clamped to the surface: 1.0 reads the last column and 0.0 the last row.
    const int iColumn = std::clamp(static_cast<int>(kDesc.dwWidth * fX), 0, static_cast<int>(kDesc.dwWidth) - 1);
    const int iRow = std::clamp(static_cast<int>((1.0f - fY) * kDesc.dwHeight), 0, static_cast<int>(kDesc.dwHeight) - 1);
    // A lock of that one pixel: the depth read back is one value, not the whole buffer.
    RECT kPixel{iColumn, iRow, iColumn + 1, iRow + 1};
    if (FAILED(pkZ->Lock(&kPixel, &kDesc, 0, nullptr))) return 0;
    const DWORD dwBits = kDesc.ddpfPixelFormat.dwZBufferBitDepth;
    const uint32_t uiBytes = dwBits == 16 ? 2 : dwBits == 24 ? 3 : dwBits == 32 ? 4 : 0;
    uint32_t uiValue = 0;
    if (uiBytes) {
        std::memcpy(&uiValue, kDesc.lpSurface, uiBytes);  // little-endian: the low bytes
        uiValue &= kDesc.ddpfPixelFormat.dwZBitMask;
    }
    pkZ->Unlock(&kPixel);
    return uiValue;
}

void ForgetGammaBase() { Gamma() = GammaState{}; }

void SetGammaOffset(NiRender* pkRenderer, int32_t iOffset) {
    GammaState& kState = Gamma();
    if (iOffset == kState.m_iOffset) return;
    kState.m_iOffset = iOffset;
    auto* pkD3D = NiCastTo<NiD3DRender>(pkRenderer);
    IDirectDrawSurface7* pkFront = pkD3D ? pkD3D->GetFrontSurface() : nullptr;
    IDirectDrawGammaControl* pkGamma = nullptr;
    if (!pkFront || FAILED(pkFront->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&pkGamma))) ||
        !pkGamma)
        return;
    if (!kState.m_bHaveBase) {
        if (FAILED(pkGamma->GetGammaRamp(0, &kState.m_kBase))) {
            pkGamma->Release();
            return;
        }
        kState.m_bHaveBase = true;
    }
    DDGAMMARAMP kRamp;
    auto kShift = [iOffset](const WORD* pwBase, WORD* pwOut) {
        for (int i = 0; i < 256; ++i) pwOut[i] = static_cast<WORD>(std::clamp<int32_t>(pwBase[i] + iOffset, 0, 65535));
    };
    kShift(kState.m_kBase.red, kRamp.red);
    kShift(kState.m_kBase.green, kRamp.green);
    kShift(kState.m_kBase.blue, kRamp.blue);
    pkGamma->SetGammaRamp(0, &kRamp);
    pkGamma->Release();  // on every path, whether the ramp was taken or not
}

HRESULT FlushBackBuffer(NiRender* pkRenderer) {
    auto* pkD3D = NiCastTo<NiD3DRender>(pkRenderer);
    auto* pkBack = pkD3D ? NiCastTo<NiDDBufferImage>(pkD3D->GetBufferImage(NiRender::BUFFER_BACK)) : nullptr;
    IDirectDrawSurface7* pkSurface = pkBack ? pkBack->GetSurface() : nullptr;
    if (!pkSurface) return DDERR_INVALIDOBJECT;
    DDSURFACEDESC2 kDesc{};
    kDesc.dwSize = sizeof kDesc;
    if (HRESULT hr = pkSurface->Lock(nullptr, &kDesc, DDLOCK_WAIT, nullptr); FAILED(hr)) return hr;
    return pkSurface->Unlock(nullptr);
}

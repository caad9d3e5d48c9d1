#include "engine/render/d3d/NiD3DCommon.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/NiSystem.h"

namespace {

char g_acLastError[256] = "";

void Emit(const char* pcForm, bool bError, const char* pcFormat, va_list args) {
    char acText[1024];
    std::vsnprintf(acText, sizeof acText, pcFormat, args);
    char acLine[255];
    std::snprintf(acLine, sizeof acLine, pcForm, acText);
    NiOutputDebugString(acLine);
    if (bError) {
        std::strncpy(g_acLastError, acText, sizeof g_acLastError - 1);
        g_acLastError[sizeof g_acLastError - 1] = 0;
    }
}

uint8_t CountBits(uint32_t uiMask, uint8_t& rucShift) {
    rucShift = 0;
    if (!uiMask) return 0;
    while (!((uiMask >> rucShift) & 1)) ++rucShift;
    uint8_t n = 0;
    while (rucShift + n < 32 && ((uiMask >> (rucShift + n)) & 1)) ++n;
    return n;
}

std::vector<NiD3DTextureFormat>& Registry() {
    static std::vector<NiD3DTextureFormat> s_kEntries(1);  // id 0 is never used
    return s_kEntries;
}

}  // namespace

void NiD3DInfo(const char* pcFormat, ...) {
    va_list args;
    va_start(args, pcFormat);
    Emit("NI D3D Renderer: %s\n", false, pcFormat, args);
    va_end(args);
}

void NiD3DWarning(const char* pcFormat, ...) {
    va_list args;
    va_start(args, pcFormat);
    Emit("NI D3D Renderer WARNING: %s\n", false, pcFormat, args);
    va_end(args);
}

void NiD3DError(const char* pcFormat, ...) {
    va_list args;
    va_start(args, pcFormat);
    Emit("NI D3D Renderer ERROR: %s\n", true, pcFormat, args);
    va_end(args);
}

const char* NiD3DGetLastError() { return g_acLastError; }
void NiD3DClearLastError() { g_acLastError[0] = 0; }

NiD3DTextureFormat NiD3DTextureFormat::FromPixelFormat(const DDPIXELFORMAT& kFormat) {
    NiD3DTextureFormat kOut;
    kOut.m_ucBitsPerPixel = static_cast<uint8_t>(kFormat.dwRGBBitCount);
    if (kFormat.dwFlags & DDPF_PALETTEINDEXED8) {
        kOut.m_ucPalettized = 1;
        kOut.m_ucBitsPerPixel = 8;
        return kOut;
    }
    kOut.m_ucPalettized = 0;
    kOut.m_auiMask[0] = kFormat.dwRBitMask;
    kOut.m_auiMask[1] = kFormat.dwGBitMask;
    kOut.m_auiMask[2] = kFormat.dwBBitMask;
    kOut.m_auiMask[3] = (kFormat.dwFlags & DDPF_ALPHAPIXELS) ? kFormat.dwRGBAlphaBitMask : 0;
    for (int i = 0; i < 4; ++i) {
        kOut.m_aucBits[i] = CountBits(kOut.m_auiMask[i], kOut.m_aucShift[i]);
        kOut.m_aucLoss[i] = static_cast<uint8_t>(kOut.m_aucBits[i] ? 8 - kOut.m_aucBits[i] : 8);
    }
    return kOut;
}

DDPIXELFORMAT NiD3DTextureFormat::ToPixelFormat() const {
    DDPIXELFORMAT kOut{};
    kOut.dwSize = sizeof kOut;
    if (m_ucPalettized) {
        kOut.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        kOut.dwRGBBitCount = 8;
        return kOut;
    }
    kOut.dwFlags = DDPF_RGB | (m_auiMask[3] ? DDPF_ALPHAPIXELS : 0);
    kOut.dwRGBBitCount = m_ucBitsPerPixel;
    kOut.dwRBitMask = m_auiMask[0];
    kOut.dwGBitMask = m_auiMask[1];
    kOut.dwBBitMask = m_auiMask[2];
    kOut.dwRGBAlphaBitMask = m_auiMask[3];
    return kOut;
}

NiPixelLayout NiD3DTextureFormat::ToLayout() const {
    NiPixelLayout kOut{};
    kOut.m_ucPalettized = m_ucPalettized;
    kOut.m_ucBitsPerPixel = m_ucBitsPerPixel;
    kOut.m_uiRedMask = m_auiMask[0];
    kOut.m_uiGreenMask = m_auiMask[1];
    kOut.m_uiBlueMask = m_auiMask[2];
    kOut.m_uiAlphaMask = m_auiMask[3];
    kOut.m_ucRedBits = m_aucBits[0];
    kOut.m_ucGreenBits = m_aucBits[1];
    kOut.m_ucBlueBits = m_aucBits[2];
    kOut.m_ucAlphaBits = m_aucBits[3];
    kOut.m_ucRedLoss = m_aucLoss[0];
    kOut.m_ucGreenLoss = m_aucLoss[1];
    kOut.m_ucBlueLoss = m_aucLoss[2];
    kOut.m_ucAlphaLoss = m_aucLoss[3];
    kOut.m_ucRedShift = m_aucShift[0];
    kOut.m_ucGreenShift = m_aucShift[1];
    kOut.m_ucBlueShift = m_aucShift[2];
    kOut.m_ucAlphaShift = m_aucShift[3];
    kOut.m_uiSpare = m_uiWord;
    return kOut;
}

uint32_t NiD3DTextureFormat::Register(NiD3DTextureFormat& kFormat) {
    if (kFormat.m_uiId) return kFormat.m_uiId;
    auto& kEntries = Registry();
    for (uint32_t i = 1; i < kEntries.size(); ++i) {
        const NiD3DTextureFormat& kEntry = kEntries[i];
        const bool bSame = (kEntry.m_ucPalettized && kFormat.m_ucPalettized) ||
                           (!kEntry.m_ucPalettized && !kFormat.m_ucPalettized &&
                            !std::memcmp(kEntry.m_auiMask, kFormat.m_auiMask, sizeof kEntry.m_auiMask));
        if (bSame) return kFormat.m_uiId = i;
    }
    kFormat.m_uiId = static_cast<uint32_t>(kEntries.size());
    kEntries.push_back(kFormat);
    return kFormat.m_uiId;
}

const NiD3DTextureFormat* NiD3DTextureFormat::Registered(uint32_t uiId) {
    auto& kEntries = Registry();
    return uiId && uiId < kEntries.size() ? &kEntries[uiId] : nullptr;
}

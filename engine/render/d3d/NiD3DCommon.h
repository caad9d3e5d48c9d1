// What the renderer's parts share: the three forms of its debug-output lines with the
// process-wide last-error text, and the pixel-format record with its process-wide registry.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/NiPixelLayout.h"
#include "platform/d3d7/d3d.h"

// The platform headers define TRANSPARENT (a GDI background mode) as a macro; it would
// replace the engine's transparent-property type name.
#undef TRANSPARENT

// "NI D3D Renderer: %s\n" (info), "... WARNING: %s\n", "... ERROR: %s\n"; each line is cut
// to 254 characters. An error also becomes the last-error text (at most 255 characters);
// an error without text empties it.
void NiD3DInfo(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
void NiD3DWarning(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
void NiD3DError(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
const char* NiD3DGetLastError();
void NiD3DClearLastError();

// A pixel format as the renderer's images and textures use it. Masks, bit counts, losses
// (8 - count; 8 for a missing channel) and shifts (lowest mask bit) per channel; the word
// holds the texture manager's format index; the id is the registry's (0 = unregistered).
struct NiD3DTextureFormat {
    uint8_t m_ucPalettized = 1;
    uint8_t m_ucBitsPerPixel = 0;
    uint32_t m_auiMask[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    uint8_t m_aucBits[4] = {0, 0, 0, 0};
    uint8_t m_aucLoss[4] = {8, 8, 8, 8};
    uint8_t m_aucShift[4] = {0, 0, 0, 0};
    uint32_t m_uiWord = 0;
    uint32_t m_uiId = 0;

    static NiD3DTextureFormat FromPixelFormat(const DDPIXELFORMAT& kFormat);
    DDPIXELFORMAT ToPixelFormat() const;
    NiPixelLayout ToLayout() const;
    bool HasAlpha() const { return !m_ucPalettized && m_auiMask[3] != 0; }

    // The format's id: kept when it has one; else the first registered entry that is
    // palettised like it (both) or has its four masks; else a new id (from 1 up).
    static uint32_t Register(NiD3DTextureFormat& kFormat);
    // The registered record of an id, or null.
    static const NiD3DTextureFormat* Registered(uint32_t uiId);
};

// The bit pattern of a float, as render states carry floats.
inline uint32_t NiD3DFloatBits(float f) {
    uint32_t u;
    __builtin_memcpy(&u, &f, 4);
    return u;
}

// A colour channel as a byte: x 255 and truncated, after clamping to 0..1 (a value outside,
// or not a number, would spill into the neighbouring channels of a packed colour).
inline uint32_t NiD3DColourByte(float f) {
    const float fIn = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
    return static_cast<uint32_t>(fIn * 255.0f);
}
// Red, green and blue packed as 0x00RRGGBB.
inline uint32_t NiD3DPackRgb(float fR, float fG, float fB) {
    return NiD3DColourByte(fR) << 16 | NiD3DColourByte(fG) << 8 | NiD3DColourByte(fB);
}

// A release that reports how many references remain (0 for null).
template <class T>
unsigned long NiD3DRelease(T*& rpkObject) {
    if (!rpkObject) return 0;
    unsigned long ulLeft = rpkObject->Release();
    rpkObject = nullptr;
    return ulLeft;
}

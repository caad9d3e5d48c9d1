// The movie layout that matches a DirectDraw surface's pixel format.
#include "platform/bink/bink.h"

#include "platform/d3d7/ddraw.h"

int32_t BinkDDSurfaceType(IDirectDrawSurface7* surface) {
    if (!surface) return BINKSURFACEUNKNOWN;
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(format);
    if (surface->GetPixelFormat(&format) != DD_OK || !(format.dwFlags & DDPF_RGB)) {
        return BINKSURFACEUNKNOWN;
    }
    const bool bgr8 = format.dwRBitMask == 0xFF0000u && format.dwGBitMask == 0xFF00u &&
                      format.dwBBitMask == 0xFFu;
    switch (format.dwRGBBitCount) {
    case 32: return bgr8 ? BINKSURFACE32 : BINKSURFACEUNKNOWN;
    case 24: return bgr8 ? BINKSURFACE24 : BINKSURFACEUNKNOWN;
    case 16:
        if (format.dwRBitMask == 0xF800u && format.dwGBitMask == 0x7E0u && format.dwBBitMask == 0x1Fu)
            return BINKSURFACE565;
        if (format.dwRBitMask == 0x7C00u && format.dwGBitMask == 0x3E0u && format.dwBBitMask == 0x1Fu)
            return BINKSURFACE555;
        return BINKSURFACEUNKNOWN;
    default: return BINKSURFACEUNKNOWN;
    }
}

// Movie playback with the calls the game's movie player makes: open a movie, decode its
// frames one after the other, copy each into a locked surface, wait until the next one
// is due. Decoding is done by FFmpeg, so any file it reads plays (see README.md).
#pragma once

#include <cstdint>

struct IDirectDrawSurface7;
struct BinkDecoder;

// An open movie. The fields are what callers read; the decoder is private to the layer.
struct BINK {
    uint32_t Width = 0;     // frame size in pixels
    uint32_t Height = 0;
    uint32_t Frames = 0;    // number of frames in the movie (at least 1 once open)
    uint32_t FrameNum = 0;  // 0-based number of the current frame: the last one is
                            // Frames - 1, so "FrameNum + 1 == Frames" after it is shown
    uint32_t FrameRate = 0; // frames per FrameRateDiv seconds
    uint32_t FrameRateDiv = 1;
    BinkDecoder* decoder = nullptr;
};
using HBINK = BINK*;

// Sound output chooser passed to BinkSetSoundSystem; the layer plays no movie sound.
using BINKSNDSYSOPEN = void* (*)(uintptr_t param);
void* BinkOpenDirectSound(uintptr_t param);

// Surface layouts BinkCopyToBuffer writes (BinkDDSurfaceType answers one of them, or
// BINKSURFACEUNKNOWN for a layout it cannot write).
constexpr int32_t BINKSURFACEUNKNOWN = -1;
constexpr int32_t BINKSURFACE24 = 1;     // B, G, R bytes
constexpr int32_t BINKSURFACE32 = 3;     // B, G, R, X bytes (XRGB/ARGB 8888, alpha 255)
constexpr int32_t BINKSURFACE555 = 9;    // X1 R5 G5 B5
constexpr int32_t BINKSURFACE565 = 10;   // R5 G6 B5
constexpr uint32_t BINKSURFACEMASK = 0x0000000Fu;
// Copy flags: the whole frame is copied (the only mode the layer has), and the copy may
// not be skipped when the caller is behind. Both are accepted and change nothing.
constexpr uint32_t BINKCOPYALL = 0x80000000u;
constexpr uint32_t BINKNOSKIP = 0x40000000u;

int BinkSetSoundSystem(BINKSNDSYSOPEN open, uintptr_t param);

// Opens a movie; null when the file is missing or holds no decodable video stream. The
// first frame is ready for BinkDoFrame.
HBINK BinkOpen(const char* name, uint32_t flags);

// Decodes the current frame (FrameNum). Answers 0, or 1 when the frame could not be
// decoded (the last good picture stays; the movie then counts as ended, FrameNum is set
// to the last frame so a caller's loop stops).
int BinkDoFrame(HBINK bink);

// Moves on to the next frame; the first BinkDoFrame after it decodes that frame.
void BinkNextFrame(HBINK bink);

// Non-zero while the next frame is not yet due (timed from the first frame shown).
int BinkWait(HBINK bink);

// Copies the decoded frame into memory laid out as `flags & BINKSURFACEMASK` with the
// given pitch and height, at (x, y), clipped to the destination. 0 on success, non-zero
// for an unknown layout, a null destination, or a pitch too small for one pixel.
int BinkCopyToBuffer(HBINK bink, void* dest, int32_t destPitch, uint32_t destHeight,
                     uint32_t destX, uint32_t destY, uint32_t flags);

void BinkClose(HBINK bink);

// The layout of a surface, from its pixel format.
int32_t BinkDDSurfaceType(IDirectDrawSurface7* surface);

// The last error text of BinkOpen/BinkDoFrame, for logs.
const char* BinkGetError();

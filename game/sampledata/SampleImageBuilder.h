// Images drawn by code for the sample data: a small RGBA canvas with the few drawing
// operations the generated textures need (fills, noise, stripes, discs, digits), and the
// writers of the two image files the game reads: uncompressed TGA files and scene files
// whose single top-level object is the raw image data. Everything is deterministic, so
// a second run of the data builder writes the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NiRawImageData.h"
#include "engine/core/NiRef.h"

struct SampleColour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A colour from components in 0..1 (clamped).
SampleColour SampleRgb(float r, float g, float b, float a = 1.0f);
// Linear mix of two colours (t in 0..1).
SampleColour SampleMix(const SampleColour& a, const SampleColour& b, float t);

class SampleCanvas {
public:
    SampleCanvas(uint32_t uiWidth, uint32_t uiHeight, const SampleColour& kFill = {});

    uint32_t Width() const { return m_uiWidth; }
    uint32_t Height() const { return m_uiHeight; }
    SampleColour Get(int x, int y) const;
    // Out-of-range pixels are ignored.
    void Set(int x, int y, const SampleColour& kColour);
    void Fill(const SampleColour& kColour);
    void FillRect(int x0, int y0, int x1, int y1, const SampleColour& kColour);
    // Every pixel darkened or lightened by a deterministic value noise of the seed:
    // factor in 1 ± fAmount, with cells of iCell pixels (wrapping, so the result tiles).
    void Noise(uint32_t uiSeed, float fAmount, int iCell);
    // Vertical blend from the top colour to the bottom colour.
    void VerticalGradient(const SampleColour& kTop, const SampleColour& kBottom);
    // A disc with a soft edge: colour blended in by its alpha times the coverage.
    void Disc(float cx, float cy, float fRadius, const SampleColour& kColour, float fSoftness = 1.0f);
    // A radial glow: alpha falls from the centre to the radius (colour kept).
    void RadialAlpha(float fPower);
    // A digit 0-9 drawn as seven segments in the rectangle.
    void Digit(int iDigit, int x0, int y0, int x1, int y1, const SampleColour& kColour);

    // RGBA raw image data (the image as it is) or RGB when bAlpha is false.
    NiRef<NiRawImageData> ToRaw(bool bAlpha = true) const;
    // An uncompressed 32-bit TGA file (bottom-up rows, as the format stores them).
    std::vector<uint8_t> ToTga() const;

private:
    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
    std::vector<SampleColour> m_kPixels;
};

// A deterministic hash of the integers to 0..1.
float SampleHash(uint32_t a, uint32_t b = 0, uint32_t c = 0);

// Writes a TGA file unless it already holds the same bytes. False when it cannot be written.
bool WriteSampleTga(const std::string& kFile, const SampleCanvas& kCanvas);
// Writes a scene file whose single top-level object is the canvas's raw image data.
bool WriteSampleImageNif(const std::string& kFile, const SampleCanvas& kCanvas, bool bAlpha = true);

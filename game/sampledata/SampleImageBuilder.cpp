#include "game/sampledata/SampleImageBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiStream.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

uint8_t ToByte(float f)
{
    return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

SampleColour SampleRgb(float r, float g, float b, float a)
{
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

SampleColour SampleMix(const SampleColour& a, const SampleColour& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    auto Mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
    };
    return {Mix(a.r, b.r), Mix(a.g, b.g), Mix(a.b, b.b), Mix(a.a, b.a)};
}

float SampleHash(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

SampleCanvas::SampleCanvas(uint32_t uiWidth, uint32_t uiHeight, const SampleColour& kFill)
    : m_uiWidth(uiWidth), m_uiHeight(uiHeight), m_kPixels(size_t(uiWidth) * uiHeight, kFill)
{
}

SampleColour SampleCanvas::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= static_cast<int>(m_uiWidth) || y >= static_cast<int>(m_uiHeight))
        return {};
    return m_kPixels[size_t(y) * m_uiWidth + size_t(x)];
}

void SampleCanvas::Set(int x, int y, const SampleColour& kColour)
{
    if (x < 0 || y < 0 || x >= static_cast<int>(m_uiWidth) || y >= static_cast<int>(m_uiHeight))
        return;
    m_kPixels[size_t(y) * m_uiWidth + size_t(x)] = kColour;
}

void SampleCanvas::Fill(const SampleColour& kColour)
{
    std::fill(m_kPixels.begin(), m_kPixels.end(), kColour);
}

void SampleCanvas::FillRect(int x0, int y0, int x1, int y1, const SampleColour& kColour)
{
    for (int y = std::max(y0, 0); y < std::min(y1, static_cast<int>(m_uiHeight)); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, static_cast<int>(m_uiWidth)); ++x)
            m_kPixels[size_t(y) * m_uiWidth + size_t(x)] = kColour;
    }
}

void SampleCanvas::Noise(uint32_t uiSeed, float fAmount, int iCell)
{
    iCell = std::max(iCell, 1);
    const int iCellsX = std::max(1, static_cast<int>(m_uiWidth) / iCell);
    const int iCellsY = std::max(1, static_cast<int>(m_uiHeight) / iCell);
    for (uint32_t y = 0; y < m_uiHeight; ++y) {
        for (uint32_t x = 0; x < m_uiWidth; ++x) {
            // Bilinear value noise over a wrapping lattice, plus a fine grain.
            const float fx = static_cast<float>(x) / iCell;
            const float fy = static_cast<float>(y) / iCell;
            const int x0 = static_cast<int>(fx) % iCellsX;
            const int y0 = static_cast<int>(fy) % iCellsY;
            const int x1 = (x0 + 1) % iCellsX;
            const int y1 = (y0 + 1) % iCellsY;
            const float tx = fx - std::floor(fx);
            const float ty = fy - std::floor(fy);
            const float a = SampleHash(uiSeed, x0, y0), b = SampleHash(uiSeed, x1, y0);
            const float c = SampleHash(uiSeed, x0, y1), d = SampleHash(uiSeed, x1, y1);
            const float v = (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
            const float g = SampleHash(uiSeed + 7, x, y);
            const float f = 1.0f + fAmount * ((v - 0.5f) * 1.4f + (g - 0.5f) * 0.6f);
            SampleColour& k = m_kPixels[size_t(y) * m_uiWidth + x];
            k.r = ToByte(k.r / 255.0f * f);
            k.g = ToByte(k.g / 255.0f * f);
            k.b = ToByte(k.b / 255.0f * f);
        }
    }
}

void SampleCanvas::VerticalGradient(const SampleColour& kTop, const SampleColour& kBottom)
{
    for (uint32_t y = 0; y < m_uiHeight; ++y) {
        const float t = m_uiHeight > 1 ? static_cast<float>(y) / (m_uiHeight - 1) : 0.0f;
        const SampleColour k = SampleMix(kTop, kBottom, t);
        for (uint32_t x = 0; x < m_uiWidth; ++x)
            m_kPixels[size_t(y) * m_uiWidth + x] = k;
    }
}

void SampleCanvas::Disc(float cx, float cy, float fRadius, const SampleColour& kColour, float fSoftness)
{
    const int x0 = static_cast<int>(cx - fRadius - 2), x1 = static_cast<int>(cx + fRadius + 2);
    const int y0 = static_cast<int>(cy - fRadius - 2), y1 = static_cast<int>(cy + fRadius + 2);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float fCover = std::clamp((fRadius - d) / std::max(fSoftness, 0.01f) + 0.5f, 0.0f, 1.0f);
            if (fCover <= 0.0f)
                continue;
            SampleColour k = Get(x, y);
            const float t = fCover * kColour.a / 255.0f;
            k = SampleMix(k, {kColour.r, kColour.g, kColour.b, 255}, t);
            k.a = static_cast<uint8_t>(std::max<int>(Get(x, y).a, ToByte(t)));
            Set(x, y, k);
        }
    }
}

void SampleCanvas::RadialAlpha(float fPower)
{
    const float cx = m_uiWidth * 0.5f, cy = m_uiHeight * 0.5f;
    const float r = std::min(cx, cy);
    for (uint32_t y = 0; y < m_uiHeight; ++y) {
        for (uint32_t x = 0; x < m_uiWidth; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            const float a = std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), fPower);
            SampleColour& k = m_kPixels[size_t(y) * m_uiWidth + x];
            k.a = ToByte(a * k.a / 255.0f);
        }
    }
}

void SampleCanvas::Digit(int iDigit, int x0, int y0, int x1, int y1, const SampleColour& kColour)
{
    // Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left),
    // f (top left), g (middle).
    static const uint8_t SEGMENTS[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const uint8_t s = SEGMENTS[std::clamp(iDigit, 0, 9)];
    const int t = std::max(1, (x1 - x0) / 5);
    const int ym = (y0 + y1) / 2;
    if (s & 0x01) FillRect(x0, y0, x1, y0 + t, kColour);
    if (s & 0x02) FillRect(x1 - t, y0, x1, ym, kColour);
    if (s & 0x04) FillRect(x1 - t, ym, x1, y1, kColour);
    if (s & 0x08) FillRect(x0, y1 - t, x1, y1, kColour);
    if (s & 0x10) FillRect(x0, ym, x0 + t, y1, kColour);
    if (s & 0x20) FillRect(x0, y0, x0 + t, ym, kColour);
    if (s & 0x40) FillRect(x0, ym - t / 2, x1, ym - t / 2 + t, kColour);
}

NiRef<NiRawImageData> SampleCanvas::ToRaw(bool bAlpha) const
{
    NiRef<NiRawImageData> spRaw = new NiRawImageData(
        bAlpha ? NiRawImageData::FORMAT_RGBA : NiRawImageData::FORMAT_RGB, m_uiWidth, m_uiHeight);
    uint8_t* pRows = spRaw->GetPixels();
    if (!pRows)
        return nullptr;
    for (uint32_t y = 0; y < m_uiHeight; ++y) {
        uint8_t* p = pRows + size_t(y) * spRaw->GetRowStride();
        for (uint32_t x = 0; x < m_uiWidth; ++x) {
            const SampleColour& k = m_kPixels[size_t(y) * m_uiWidth + x];
            *p++ = k.r;
            *p++ = k.g;
            *p++ = k.b;
            if (bAlpha)
                *p++ = k.a;
        }
    }
    return spRaw;
}

std::vector<uint8_t> SampleCanvas::ToTga() const
{
    std::vector<uint8_t> kBytes(18, 0);
    kBytes[2] = 2;  // uncompressed true colour
    kBytes[12] = static_cast<uint8_t>(m_uiWidth & 0xFF);
    kBytes[13] = static_cast<uint8_t>(m_uiWidth >> 8);
    kBytes[14] = static_cast<uint8_t>(m_uiHeight & 0xFF);
    kBytes[15] = static_cast<uint8_t>(m_uiHeight >> 8);
    kBytes[16] = 32;
    kBytes[17] = 8;  // eight alpha bits, rows from the bottom up
    kBytes.reserve(18 + m_kPixels.size() * 4);
    for (uint32_t row = m_uiHeight; row-- > 0;) {
        for (uint32_t x = 0; x < m_uiWidth; ++x) {
            const SampleColour& k = m_kPixels[size_t(row) * m_uiWidth + x];
            kBytes.push_back(k.b);
            kBytes.push_back(k.g);
            kBytes.push_back(k.r);
            kBytes.push_back(k.a);
        }
    }
    return kBytes;
}

bool WriteSampleTga(const std::string& kFile, const SampleCanvas& kCanvas)
{
    return WriteFileIfChanged(kFile, kCanvas.ToTga());
}

bool WriteSampleImageNif(const std::string& kFile, const SampleCanvas& kCanvas, bool bAlpha)
{
    NiRef<NiRawImageData> spRaw = kCanvas.ToRaw(bAlpha);
    if (!spRaw)
        return false;
    NiStream kStream;
    kStream.AddTopLevelObject(spRaw);
    std::vector<uint8_t> kBytes;
    return kStream.SaveToMemory(kBytes) && WriteFileIfChanged(kFile, kBytes);
}

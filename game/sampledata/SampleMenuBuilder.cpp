// The menus' pictures: font pages, pointer, buttons, backgrounds, loading screens, the
// alert box and the parts of lists and text boxes.
#include "game/sampledata/SampleMenuBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "game/gui/MenuFontGlyphs.h"
#include "game/sampledata/SampleGuiBuilder.h"

namespace {

constexpr float PI = 3.14159265f;
// Pixel height the menu font's glyphs are drawn at: a line fits the 35-texel rows.
constexpr int MENU_FONT_PIXELS = 27;

float Clamp01(float f)
{
    return std::clamp(f, 0.0f, 1.0f);
}

// Blends a colour over a pixel by coverage; the pixel's alpha grows to cover it.
void Blend(SampleCanvas& rkCanvas, int x, int y, const SampleColour& kColour, float fCover)
{
    if (x < 0 || y < 0 || x >= static_cast<int>(rkCanvas.Width()) || y >= static_cast<int>(rkCanvas.Height()))
        return;
    const float t = Clamp01(fCover) * kColour.a / 255.0f;
    if (t <= 0.0f)
        return;
    const SampleColour kOld = rkCanvas.Get(x, y);
    SampleColour kNew = SampleMix(kOld, {kColour.r, kColour.g, kColour.b, 255}, t);
    const float fAlpha = kOld.a / 255.0f + t * (1.0f - kOld.a / 255.0f);
    kNew.a = static_cast<uint8_t>(std::lround(Clamp01(fAlpha) * 255.0f));
    rkCanvas.Set(x, y, kNew);
}

// Signed distance to a rounded rectangle (negative inside).
float RoundedDistance(float px, float py, float x0, float y0, float x1, float y1, float r)
{
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
    const float dx = std::fabs(px - cx) - hx, dy = std::fabs(py - cy) - hy;
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(dx, dy), 0.0f) - r;
}

// A rounded rectangle filled by a colour function of the row fraction, with a border.
template <class Fill>
void RoundedPanel(SampleCanvas& rkCanvas, float x0, float y0, float x1, float y1, float fRadius, Fill kFill,
                  const SampleColour& kBorder, float fBorder)
{
    for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y) {
        for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x) {
            const float d = RoundedDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, fRadius);
            const float fInside = Clamp01(0.5f - d);
            if (fInside <= 0.0f)
                continue;
            Blend(rkCanvas, x, y, kFill((y + 0.5f - y0) / std::max(y1 - y0, 1.0f), (x + 0.5f - x0) / std::max(x1 - x0, 1.0f)),
                  fInside);
            if (fBorder > 0.0f)
                Blend(rkCanvas, x, y, kBorder, fInside * Clamp01(fBorder + 0.5f + d));
        }
    }
}

// A thick line with round ends.
void Line(SampleCanvas& rkCanvas, float x0, float y0, float x1, float y1, float fWidth, const SampleColour& kColour)
{
    const float fHalf = fWidth * 0.5f;
    const int ix0 = static_cast<int>(std::min(x0, x1) - fHalf - 2), ix1 = static_cast<int>(std::max(x0, x1) + fHalf + 2);
    const int iy0 = static_cast<int>(std::min(y0, y1) - fHalf - 2), iy1 = static_cast<int>(std::max(y0, y1) + fHalf + 2);
    const float dx = x1 - x0, dy = y1 - y0;
    const float fLength2 = std::max(dx * dx + dy * dy, 0.0001f);
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            const float t = Clamp01((px * dx + py * dy) / fLength2);
            const float d = std::hypot(px - t * dx, py - t * dy);
            Blend(rkCanvas, x, y, kColour, Clamp01(fHalf - d + 0.5f));
        }
    }
}

// A filled polygon (even-odd, 4x4 samples per pixel).
void Polygon(SampleCanvas& rkCanvas, const std::vector<std::pair<float, float>>& kPoints, const SampleColour& kColour)
{
    float fMinX = 1e9f, fMaxX = -1e9f, fMinY = 1e9f, fMaxY = -1e9f;
    for (const auto& [x, y] : kPoints) {
        fMinX = std::min(fMinX, x);
        fMaxX = std::max(fMaxX, x);
        fMinY = std::min(fMinY, y);
        fMaxY = std::max(fMaxY, y);
    }
    auto Inside = [&](float px, float py) {
        bool bIn = false;
        for (size_t i = 0, j = kPoints.size() - 1; i < kPoints.size(); j = i++) {
            const auto [xi, yi] = kPoints[i];
            const auto [xj, yj] = kPoints[j];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                bIn = !bIn;
        }
        return bIn;
    };
    for (int y = static_cast<int>(fMinY) - 1; y <= static_cast<int>(fMaxY) + 1; ++y) {
        for (int x = static_cast<int>(fMinX) - 1; x <= static_cast<int>(fMaxX) + 1; ++x) {
            int iHits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    iHits += Inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
            if (iHits)
                Blend(rkCanvas, x, y, kColour, iHits / 16.0f);
        }
    }
}

// Text of the glyph page drawn at a place (top-left), in a colour; its width in pixels.
int DrawText(SampleCanvas& rkCanvas, const std::string& kText, int iPixels, bool bBold, int x, int y,
             const SampleColour& kColour, bool bMeasureOnly = false)
{
    SampleCanvas kPage(1, 1);
    std::vector<SampleGlyphBox> kBoxes;
    std::string kError;
    std::string kUnique;
    for (char c : kText)
        if (kUnique.find(c) == std::string::npos)
            kUnique += c;
    if (!BuildSampleGlyphPage(bBold ? SampleGuiMonoFontPath() : SampleGuiFontPath(), iPixels, kUnique, kPage, kBoxes,
                              kError))
        return 0;
    int iX = x;
    for (char c : kText) {
        const SampleGlyphBox* pkBox = nullptr;
        for (const SampleGlyphBox& kBox : kBoxes)
            if (kBox.m_iCode == static_cast<unsigned char>(c))
                pkBox = &kBox;
        if (!pkBox)
            continue;
        if (!bMeasureOnly)
            for (int py = pkBox->m_iTop; py <= pkBox->m_iBottom; ++py)
                for (int px = pkBox->m_iLeft; px <= pkBox->m_iRight; ++px)
                    Blend(rkCanvas, iX + px - pkBox->m_iLeft, y + py - pkBox->m_iTop, kColour,
                          kPage.Get(px, py).a / 255.0f);
        iX += pkBox->m_iRight - pkBox->m_iLeft + 1;
    }
    return iX - x;
}

// Text with a dark shadow, centred on a column.
void DrawTitle(SampleCanvas& rkCanvas, const std::string& kText, int iPixels, int cx, int y, const SampleColour& kColour)
{
    const int iWidth = DrawText(rkCanvas, kText, iPixels, true, 0, 0, kColour, true);
    DrawText(rkCanvas, kText, iPixels, true, cx - iWidth / 2 + 3, y + 3, SampleRgb(0.0f, 0.0f, 0.0f, 0.7f));
    DrawText(rkCanvas, kText, iPixels, true, cx - iWidth / 2, y, kColour);
}

// A checkered band between two rows, squares of a side.
void Checkers(SampleCanvas& rkCanvas, int y0, int y1, int iSide, float fAlpha)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < static_cast<int>(rkCanvas.Width()); ++x) {
            const bool bWhite = ((x / iSide) + ((y - y0) / iSide)) % 2 == 0;
            Blend(rkCanvas, x, y, bWhite ? SampleRgb(0.95f, 0.95f, 0.95f) : SampleRgb(0.05f, 0.05f, 0.06f), fAlpha);
        }
}

// A soft round light: full at the centre, gone at the radius.
void Glow(SampleCanvas& rkCanvas, float cx, float cy, float fRadius, const SampleColour& kColour)
{
    for (int y = 0; y < static_cast<int>(rkCanvas.Height()); ++y)
        for (int x = 0; x < static_cast<int>(rkCanvas.Width()); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / fRadius;
            if (d < 1.0f)
                Blend(rkCanvas, x, y, kColour, (1.0f - d) * (1.0f - d));
        }
}

// Darker corners.
void Vignette(SampleCanvas& rkCanvas, float fAmount)
{
    const float cx = rkCanvas.Width() * 0.5f, cy = rkCanvas.Height() * 0.5f;
    const float fMax = std::hypot(cx, cy);
    for (int y = 0; y < static_cast<int>(rkCanvas.Height()); ++y)
        for (int x = 0; x < static_cast<int>(rkCanvas.Width()); ++x) {
            const float d = std::hypot(x - cx, y - cy) / fMax;
            Blend(rkCanvas, x, y, SampleRgb(0.0f, 0.0f, 0.0f), fAmount * d * d);
        }
}

// Slanted speed streaks across the picture.
void SpeedStreaks(SampleCanvas& rkCanvas, uint32_t uiSeed, const SampleColour& kColour, int iCount)
{
    const float fW = static_cast<float>(rkCanvas.Width()), fH = static_cast<float>(rkCanvas.Height());
    for (int i = 0; i < iCount; ++i) {
        const float y = SampleHash(uiSeed, i, 1) * fH;
        const float x = SampleHash(uiSeed, i, 2) * fW;
        const float fLength = 60.0f + SampleHash(uiSeed, i, 3) * 200.0f;
        SampleColour kStreak = kColour;
        kStreak.a = static_cast<uint8_t>(kColour.a * (0.3f + 0.7f * SampleHash(uiSeed, i, 4)));
        Line(rkCanvas, x, y, x + fLength, y - fLength * 0.18f, 1.5f + 3.0f * SampleHash(uiSeed, i, 5), kStreak);
    }
}

// A racing circuit seen from above: asphalt ribbon with red and white kerbs.
void TrackLoop(SampleCanvas& rkCanvas, float cx, float cy, float rx, float ry, float fWidth, float fTwist)
{
    constexpr int STEPS = 180;
    std::vector<std::pair<float, float>> kPath;
    for (int i = 0; i <= STEPS; ++i) {
        const float a = 2.0f * PI * i / STEPS;
        const float r = 1.0f + fTwist * std::sin(3.0f * a);
        kPath.emplace_back(cx + rx * r * std::cos(a), cy + ry * r * std::sin(a));
    }
    for (int i = 0; i < STEPS; ++i)
        Line(rkCanvas, kPath[i].first, kPath[i].second, kPath[i + 1].first, kPath[i + 1].second, fWidth + 6.0f,
             (i / 3) % 2 ? SampleRgb(0.85f, 0.1f, 0.1f) : SampleRgb(0.95f, 0.95f, 0.95f));
    for (int i = 0; i < STEPS; ++i)
        Line(rkCanvas, kPath[i].first, kPath[i].second, kPath[i + 1].first, kPath[i + 1].second, fWidth,
             SampleRgb(0.22f, 0.23f, 0.26f));
    for (int i = 0; i < STEPS; i += 4)
        Line(rkCanvas, kPath[i].first, kPath[i].second, kPath[i + 1].first, kPath[i + 1].second, 1.5f,
             SampleRgb(0.9f, 0.85f, 0.6f, 0.8f));
}

SampleColour Transparent()
{
    return SampleColour{255, 255, 255, 0};
}

// The button's body at a brightness, with a light sweep at a fraction (none below 0).
SampleCanvas ButtonPicture(float fBright, float fGlow, float fSweep)
{
    SampleCanvas kCanvas(128, 64, Transparent());
    if (fGlow > 0.0f) {
        // A cyan halo around the frame.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) {
                const float d = RoundedDistance(x + 0.5f, y + 0.5f, 6, 6, 122, 58, 12);
                if (d > 0.0f)
                    Blend(kCanvas, x, y, SampleRgb(0.3f, 0.85f, 1.0f), fGlow * Clamp01(1.0f - d / 6.0f));
            }
    }
    const SampleColour kTop = SampleRgb(0.20f * fBright, 0.32f * fBright, 0.55f * fBright);
    const SampleColour kBottom = SampleRgb(0.05f * fBright, 0.08f * fBright, 0.20f * fBright);
    RoundedPanel(
        kCanvas, 6, 6, 122, 58, 12,
        [&](float fRow, float) {
            SampleColour k = SampleMix(kTop, kBottom, fRow);
            // The upper half catches the light.
            if (fRow < 0.45f)
                k = SampleMix(k, SampleRgb(0.6f, 0.75f, 1.0f), 0.18f * (1.0f - fRow / 0.45f));
            return k;
        },
        fGlow > 0.0f ? SampleRgb(0.45f, 0.9f, 1.0f) : SampleRgb(1.0f, 0.62f, 0.12f), 2.5f);
    if (fSweep >= 0.0f) {
        const float fX = -40.0f + fSweep * 210.0f;
        for (int y = 8; y < 57; ++y)
            for (int x = 8; x < 121; ++x) {
                const float d = std::fabs((x - fX) + (y - 32) * 0.6f);
                if (d < 14.0f && RoundedDistance(x + 0.5f, y + 0.5f, 8, 8, 120, 56, 10) < 0.0f)
                    Blend(kCanvas, x, y, SampleRgb(1.0f, 1.0f, 1.0f), 0.35f * (1.0f - d / 14.0f));
            }
    }
    return kCanvas;
}

// A framed translucent panel (list backgrounds, the alert box, text fields).
SampleCanvas Panel(int iWidth, int iHeight, float fRadius, const SampleColour& kTop, const SampleColour& kBottom,
                   const SampleColour& kBorder, float fBorder)
{
    SampleCanvas kCanvas(static_cast<uint32_t>(iWidth), static_cast<uint32_t>(iHeight), Transparent());
    RoundedPanel(
        kCanvas, 2, 2, static_cast<float>(iWidth - 2), static_cast<float>(iHeight - 2), fRadius,
        [&](float fRow, float) { return SampleMix(kTop, kBottom, fRow); }, kBorder, fBorder);
    return kCanvas;
}

// An arrow in a disc, pointing up or down.
SampleCanvas ArrowPicture(bool bUp, bool bOver)
{
    SampleCanvas kCanvas(32, 32, Transparent());
    kCanvas.Disc(16.0f, 16.0f, 14.0f, bOver ? SampleRgb(0.25f, 0.55f, 0.85f) : SampleRgb(0.10f, 0.16f, 0.35f), 1.2f);
    const float fTip = bUp ? 8.0f : 24.0f, fBase = bUp ? 21.0f : 11.0f;
    Polygon(kCanvas, {{16.0f, fTip}, {24.0f, fBase}, {8.0f, fBase}},
            bOver ? SampleRgb(1.0f, 1.0f, 1.0f) : SampleRgb(1.0f, 0.65f, 0.15f));
    return kCanvas;
}

bool Write(const std::filesystem::path& kPath, const SampleCanvas& kCanvas, bool bAlpha, std::string& rkError)
{
    if (WriteSampleImageNif(kPath.string(), kCanvas, bAlpha))
        return true;
    rkError = "cannot write " + kPath.string();
    return false;
}

}  // namespace

SampleCanvas BuildSampleMenuBackground()
{
    SampleCanvas kCanvas(640, 480);
    kCanvas.VerticalGradient(SampleRgb(0.03f, 0.05f, 0.16f), SampleRgb(0.20f, 0.06f, 0.22f));
    kCanvas.Noise(31, 0.05f, 16);
    // A warm glow behind the title area and a cool one low on the right.
    Glow(kCanvas, 120.0f, 60.0f, 330.0f, SampleRgb(0.95f, 0.45f, 0.10f, 0.30f));
    Glow(kCanvas, 560.0f, 420.0f, 380.0f, SampleRgb(0.10f, 0.55f, 0.95f, 0.30f));
    SpeedStreaks(kCanvas, 5, SampleRgb(1.0f, 0.6f, 0.2f, 0.35f), 26);
    SpeedStreaks(kCanvas, 9, SampleRgb(0.4f, 0.8f, 1.0f, 0.25f), 20);
    // A circuit in the lower right corner and a chequered band along the bottom.
    TrackLoop(kCanvas, 520.0f, 380.0f, 150.0f, 70.0f, 14.0f, 0.12f);
    Checkers(kCanvas, 456, 480, 12, 0.85f);
    Line(kCanvas, 0, 455, 640, 455, 2.0f, SampleRgb(1.0f, 0.62f, 0.12f));
    Vignette(kCanvas, 0.45f);
    return kCanvas;
}

SampleCanvas BuildSampleLoadingBackground(int iTheme)
{
    SampleCanvas kCanvas(640, 480);
    switch (iTheme) {
    case 1:  // Sunset over a road running to the horizon.
        kCanvas.VerticalGradient(SampleRgb(0.10f, 0.05f, 0.25f), SampleRgb(0.95f, 0.45f, 0.15f));
        kCanvas.Disc(320.0f, 280.0f, 90.0f, SampleRgb(1.0f, 0.8f, 0.3f), 2.0f);
        kCanvas.FillRect(0, 290, 640, 480, SampleRgb(0.12f, 0.08f, 0.10f));
        for (int y = 290; y < 480; ++y) {
            const int iHalf = 6 + (y - 290) * 2;
            kCanvas.FillRect(320 - iHalf, y, 320 + iHalf, y + 1, SampleRgb(0.25f, 0.24f, 0.27f));
            if (((y - 290) / 10) % 2 == 0)
                kCanvas.FillRect(318, y, 322, y + 1, SampleRgb(1.0f, 0.95f, 0.7f));
        }
        break;
    case 2:  // A night circuit with floodlights.
        kCanvas.VerticalGradient(SampleRgb(0.01f, 0.02f, 0.08f), SampleRgb(0.05f, 0.10f, 0.25f));
        kCanvas.Noise(41, 0.08f, 8);
        for (int i = 0; i < 7; ++i)
            kCanvas.Disc(60.0f + i * 87.0f, 120.0f + 20.0f * std::sin(i * 1.3f), 10.0f,
                         SampleRgb(1.0f, 0.95f, 0.7f), 6.0f);
        TrackLoop(kCanvas, 320.0f, 300.0f, 250.0f, 100.0f, 22.0f, 0.08f);
        SpeedStreaks(kCanvas, 17, SampleRgb(0.5f, 0.8f, 1.0f, 0.3f), 18);
        break;
    default:  // Green hills and the chequered flag.
        kCanvas.VerticalGradient(SampleRgb(0.35f, 0.60f, 0.95f), SampleRgb(0.80f, 0.90f, 1.0f));
        for (int x = 0; x < 640; ++x) {
            const int iHill = 300 + static_cast<int>(40.0f * std::sin(x * 0.012f) + 20.0f * std::sin(x * 0.031f));
            kCanvas.FillRect(x, iHill, x + 1, 480, SampleRgb(0.20f, 0.55f + 0.1f * std::sin(x * 0.05f), 0.18f));
        }
        kCanvas.Noise(53, 0.06f, 6);
        // A flag on a pole.
        Line(kCanvas, 470, 140, 470, 330, 5.0f, SampleRgb(0.3f, 0.3f, 0.3f));
        for (int y = 140; y < 220; ++y)
            for (int x = 472; x < 590; ++x) {
                const int iWave = static_cast<int>(6.0f * std::sin((x - 472) * 0.08f));
                const bool bWhite = (((x - 472) / 15) + ((y + iWave - 140) / 15)) % 2 == 0;
                kCanvas.Set(x, y + iWave, bWhite ? SampleRgb(0.97f, 0.97f, 0.97f) : SampleRgb(0.05f, 0.05f, 0.05f));
            }
        break;
    }
    Vignette(kCanvas, 0.4f);
    DrawTitle(kCanvas, "LOADING", 56, 320, 36, SampleRgb(1.0f, 0.75f, 0.2f));
    // The groove the progress bar runs in (see the loading screen's bar place).
    const SampleColour kGroove = SampleRgb(0.0f, 0.0f, 0.0f, 0.75f);
    RoundedPanel(
        kCanvas, 10.0f, 456.0f, 630.0f, 470.0f, 6.0f, [&](float, float) { return kGroove; },
        SampleRgb(1.0f, 0.62f, 0.12f), 1.5f);
    return kCanvas;
}

SampleCanvas BuildSampleMenuButton(int iFrame, bool bOver)
{
    if (bOver) {
        // The pointer-over look pulses: brighter body and a halo that swells and fades.
        const float fPhase = 2.0f * PI * (iFrame - 1) / 12.0f;
        return ButtonPicture(1.55f + 0.25f * std::sin(fPhase), 0.55f + 0.35f * std::sin(fPhase), -1.0f);
    }
    // At rest a glint runs across the button now and then (frames 1-10; 0 is still).
    return ButtonPicture(1.0f, 0.0f, iFrame == 0 ? -1.0f : (iFrame - 1) / 9.0f);
}

SampleCanvas BuildSampleCursor(int iFrame)
{
    SampleCanvas kCanvas(32, 32, Transparent());
    // An arrow with its tip at the top-left corner; a warm glow pulses over it and the
    // last picture is the calm one the pointer rests on.
    const float fPulse = iFrame >= 30 ? 0.0f : 0.5f + 0.5f * std::sin(2.0f * PI * iFrame / 15.0f);
    const std::vector<std::pair<float, float>> kArrow = {{1, 1}, {1, 25}, {7.5f, 19}, {12, 29}, {16.5f, 27},
                                                         {12, 17.5f}, {21, 17.5f}};
    std::vector<std::pair<float, float>> kShadow;
    for (const auto& [x, y] : kArrow)
        kShadow.emplace_back(x + 1.5f, y + 1.5f);
    Polygon(kCanvas, kShadow, SampleRgb(0.0f, 0.0f, 0.0f, 0.55f));
    Polygon(kCanvas, kArrow, SampleRgb(0.05f, 0.05f, 0.1f));
    std::vector<std::pair<float, float>> kInner = {{2.8f, 4.5f}, {2.8f, 21}, {8, 16.2f}, {12.8f, 26.5f}, {14.3f, 25.8f},
                                                   {9.6f, 15.8f}, {17, 15.8f}};
    Polygon(kCanvas, kInner, SampleMix(SampleRgb(1.0f, 1.0f, 1.0f), SampleRgb(1.0f, 0.65f, 0.1f), fPulse));
    return kCanvas;
}

bool BuildSampleMenuFontPage(int iPage, SampleCanvas& rkPage, std::string& rkError)
{
    rkPage = SampleCanvas(256, 256, Transparent());
    std::vector<SampleGlyphBox> kBoxes;
    for (const menufont::GlyphBox& kBox : menufont::GLYPHS)
        if (kBox.m_iPage == iPage)
            kBoxes.push_back({kBox.m_iCode, kBox.m_iLeft, kBox.m_iTop, kBox.m_iRight, kBox.m_iBottom});
    if (!DrawSampleGlyphsIntoBoxes(SampleGuiFontPath(), MENU_FONT_PIXELS, kBoxes, rkPage, rkError))
        return false;
    // A dark rim inside each box keeps the coloured texts readable on busy pictures (the
    // texts' colour multiplies the page, so black stays black).
    for (const SampleGlyphBox& kBox : kBoxes) {
        const SampleCanvas kCopy = rkPage;
        for (int y = kBox.m_iTop; y <= kBox.m_iBottom; ++y)
            for (int x = kBox.m_iLeft; x <= kBox.m_iRight; ++x) {
                if (kCopy.Get(x, y).a >= 128)
                    continue;
                int iNear = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= kBox.m_iLeft && nx <= kBox.m_iRight && ny >= kBox.m_iTop && ny <= kBox.m_iBottom)
                            iNear = std::max<int>(iNear, kCopy.Get(nx, ny).a);
                    }
                if (iNear < 128)
                    continue;
                const SampleColour kOld = kCopy.Get(x, y);
                const float fOld = kOld.a / 255.0f;
                const float fRim = 0.85f * iNear / 255.0f;
                const float fAlpha = fOld + fRim * (1.0f - fOld);
                const uint8_t ucLevel = static_cast<uint8_t>(std::lround(255.0f * fOld / std::max(fAlpha, 0.001f)));
                rkPage.Set(x, y, SampleColour{ucLevel, ucLevel, ucLevel, static_cast<uint8_t>(std::lround(fAlpha * 255.0f))});
            }
    }
    return true;
}

bool WriteSampleMenuData(const std::string& kRoot, std::string& rkError)
{
    namespace fs = std::filesystem;
    const fs::path kMenus = fs::path(kRoot) / "data" / "menus";
    const fs::path kFonts = fs::path(kRoot) / "data" / "fonts";
    std::error_code kCode;
    fs::create_directories(kMenus, kCode);
    fs::create_directories(kFonts, kCode);
    char acName[64];

    for (int iPage = 0; iPage < 2; ++iPage) {
        SampleCanvas kPage(1, 1);
        if (!BuildSampleMenuFontPage(iPage, kPage, rkError) ||
            !Write(kFonts / (iPage == 0 ? "font.nif" : "font2.nif"), kPage, true, rkError))
            return false;
    }
    for (int i = 1; i <= 30; ++i) {
        std::snprintf(acName, sizeof acName, "cursor%02d.nif", i);
        if (!Write(kMenus / acName, BuildSampleCursor(i), true, rkError))
            return false;
    }
    if (!Write(kMenus / "i_bouton.nif", BuildSampleMenuButton(0, false), true, rkError))
        return false;
    for (int i = 1; i <= 10; ++i) {
        std::snprintf(acName, sizeof acName, "i_bouton%02d.nif", i);
        if (!Write(kMenus / acName, BuildSampleMenuButton(i, false), true, rkError))
            return false;
    }
    for (int i = 1; i <= 12; ++i) {
        std::snprintf(acName, sizeof acName, "i_bouton_select%02d.nif", i);
        if (!Write(kMenus / acName, BuildSampleMenuButton(i, true), true, rkError))
            return false;
    }
    for (int i = 1; i <= 3; ++i) {
        std::snprintf(acName, sizeof acName, "i_bg_loading%d.nif", i);
        if (!Write(kMenus / acName, BuildSampleLoadingBackground(i), false, rkError))
            return false;
    }
    if (!Write(kMenus / "i_bg_principal_640_0.nif", BuildSampleMenuBackground(), false, rkError))
        return false;

    // The progress bar: a warm gradient with slanted stripes.
    SampleCanvas kBar(128, 16, Transparent());
    RoundedPanel(
        kBar, 1, 1, 127, 15, 6.0f,
        [](float fRow, float fColumn) {
            SampleColour k = SampleMix(SampleRgb(1.0f, 0.85f, 0.3f), SampleRgb(0.95f, 0.35f, 0.05f), fRow);
            const bool bStripe = static_cast<int>(fColumn * 128.0f + fRow * 14.0f) / 8 % 2 == 0;
            return bStripe ? SampleMix(k, SampleRgb(1.0f, 1.0f, 1.0f), 0.25f) : k;
        },
        SampleRgb(1.0f, 0.95f, 0.8f), 1.0f);
    // The alert box, lists' and text fields' frames, the caret, arrows and slider.
    const std::pair<const char*, SampleCanvas> kParts[] = {
        {"i_loading_progress.nif", kBar},
        {"i_carre_pop_up.nif", Panel(256, 128, 14.0f, SampleRgb(0.10f, 0.16f, 0.34f, 0.96f),
                                     SampleRgb(0.03f, 0.05f, 0.14f, 0.96f), SampleRgb(1.0f, 0.62f, 0.12f), 3.0f)},
        {"i_panneau.nif", Panel(256, 256, 12.0f, SampleRgb(0.05f, 0.08f, 0.20f, 0.78f),
                                SampleRgb(0.02f, 0.03f, 0.10f, 0.78f), SampleRgb(0.30f, 0.60f, 0.95f), 2.0f)},
        {"i_champ_texte.nif", Panel(256, 32, 8.0f, SampleRgb(0.02f, 0.03f, 0.08f, 0.9f),
                                    SampleRgb(0.06f, 0.09f, 0.20f, 0.9f), SampleRgb(0.35f, 0.85f, 1.0f), 2.0f)},
        {"i_caret.nif", Panel(8, 32, 2.0f, SampleRgb(1.0f, 1.0f, 1.0f), SampleRgb(0.6f, 0.9f, 1.0f),
                              SampleRgb(1.0f, 1.0f, 1.0f), 0.0f)},
        {"i_fleche_haut.nif", ArrowPicture(true, false)},
        {"i_fleche_haut_select.nif", ArrowPicture(true, true)},
        {"i_fleche_bas.nif", ArrowPicture(false, false)},
        {"i_fleche_bas_select.nif", ArrowPicture(false, true)},
        {"i_slider.nif", Panel(16, 64, 6.0f, SampleRgb(1.0f, 0.70f, 0.25f), SampleRgb(0.85f, 0.40f, 0.08f),
                               SampleRgb(1.0f, 0.9f, 0.7f), 1.0f)},
        {"i_slider_select.nif", Panel(16, 64, 6.0f, SampleRgb(0.6f, 0.9f, 1.0f), SampleRgb(0.2f, 0.6f, 0.95f),
                                      SampleRgb(1.0f, 1.0f, 1.0f), 1.0f)},
        {"i_slider_fond.nif", Panel(16, 128, 6.0f, SampleRgb(0.02f, 0.03f, 0.08f, 0.85f),
                                    SampleRgb(0.05f, 0.07f, 0.16f, 0.85f), SampleRgb(0.25f, 0.45f, 0.8f), 1.0f)},
        {"i_marque.nif", Panel(64, 8, 3.0f, SampleRgb(0.45f, 0.9f, 1.0f), SampleRgb(0.2f, 0.6f, 0.95f),
                               SampleRgb(1.0f, 1.0f, 1.0f), 0.0f)},
    };
    for (const auto& [pcName, kCanvas] : kParts)
        if (!Write(kMenus / pcName, kCanvas, true, rkError))
            return false;
    return true;
}

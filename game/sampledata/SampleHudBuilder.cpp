// The race HUD's pictures, drawn by code.
#include "game/sampledata/SampleHudBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr float PI = 3.14159265f;
// The needle sweeps from this angle (the lowest mark, lower left) clockwise over the dial.
constexpr float NEEDLE_START = 225.0f;
constexpr float NEEDLE_SWEEP = 270.0f;

const SampleColour CLEAR{0, 0, 0, 0};

float Clamp01(float f)
{
    return std::clamp(f, 0.0f, 1.0f);
}

// A line of the width with soft edges, blended over the canvas.
void Line(SampleCanvas& rkCanvas, float x0, float y0, float x1, float y1, float fWidth, const SampleColour& kColour)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float fLength2 = std::max(dx * dx + dy * dy, 0.0001f);
    const int ix0 = static_cast<int>(std::min(x0, x1) - fWidth - 2), ix1 = static_cast<int>(std::max(x0, x1) + fWidth + 2);
    const int iy0 = static_cast<int>(std::min(y0, y1) - fWidth - 2), iy1 = static_cast<int>(std::max(y0, y1) + fWidth + 2);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            const float t = Clamp01((px * dx + py * dy) / fLength2);
            const float fDistance = std::hypot(px - t * dx, py - t * dy);
            const float fCover = Clamp01(fWidth * 0.5f + 0.5f - fDistance);
            if (fCover <= 0.0f)
                continue;
            const SampleColour kOld = rkCanvas.Get(x, y);
            SampleColour kNew = SampleMix(kOld, {kColour.r, kColour.g, kColour.b, 255}, fCover * kColour.a / 255.0f);
            kNew.a = static_cast<uint8_t>(std::max<int>(kOld.a, static_cast<int>(fCover * kColour.a)));
            rkCanvas.Set(x, y, kNew);
        }
}

// A point on the dial's circle at the needle position f (0..1) and radius.
void DialPoint(float f, float fRadius, float& x, float& y)
{
    const float fAngle = (NEEDLE_START - f * NEEDLE_SWEEP) * PI / 180.0f;
    x = 64.0f + std::cos(fAngle) * fRadius;
    y = 64.0f - std::sin(fAngle) * fRadius;
}

SampleCanvas Dial()
{
    SampleCanvas kCanvas(128, 128, CLEAR);
    kCanvas.Disc(64.0f, 64.0f, 62.0f, SampleRgb(0.75f, 0.78f, 0.82f), 1.5f);
    kCanvas.Disc(64.0f, 64.0f, 58.0f, SampleRgb(0.07f, 0.08f, 0.11f, 0.92f), 1.5f);
    for (int i = 0; i <= 18; ++i) {
        const float f = i / 18.0f;
        float x0, y0, x1, y1;
        DialPoint(f, i % 2 == 0 ? 44.0f : 50.0f, x0, y0);
        DialPoint(f, 55.0f, x1, y1);
        const SampleColour kTick = f > 0.8f ? SampleRgb(0.95f, 0.2f, 0.15f) : SampleRgb(0.9f, 0.9f, 0.9f);
        Line(kCanvas, x0, y0, x1, y1, i % 2 == 0 ? 2.5f : 1.5f, kTick);
    }
    return kCanvas;
}

SampleCanvas Panel(float fRed, float fGreen, float fBlue, float fAlpha)
{
    SampleCanvas kCanvas(256, 128, CLEAR);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool bBorder = x < 3 || y < 3 || x > 252 || y > 124;
            const float fShade = 1.0f - 0.35f * y / 127.0f;
            kCanvas.Set(x, y, bBorder ? SampleRgb(0.9f, 0.75f, 0.2f, 0.95f)
                                      : SampleRgb(fRed * fShade, fGreen * fShade, fBlue * fShade, fAlpha));
        }
    return kCanvas;
}

// The map's frame: a rounded border around the inner 60 % where the track is drawn. The
// race position is written beside the frame, not on it, so the frame carries no plate.
SampleCanvas MapFrame()
{
    constexpr float INNER_LOW = 40.0f;
    constexpr float INNER_HIGH = 215.0f;
    constexpr float BORDER = 17.0f;
    static_assert(INNER_LOW - BORDER == MAP_FRAME_LOW && INNER_HIGH + BORDER + 1 == MAP_FRAME_HIGH);
    SampleCanvas kCanvas(256, 256, CLEAR);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float dx = std::max({INNER_LOW - x, 0.0f, x - INNER_HIGH});
            const float dy = std::max({INNER_LOW - y, 0.0f, y - INNER_HIGH});
            const float d = std::hypot(dx, dy);
            if (d > 0.0f && d < 14.0f)
                kCanvas.Set(x, y, SampleRgb(0.05f, 0.1f, 0.2f, 0.75f));
            else if (d >= 14.0f && d < BORDER)
                kCanvas.Set(x, y, SampleRgb(0.9f, 0.75f, 0.2f, 0.95f));
        }
    return kCanvas;
}

SampleCanvas Marker(const SampleColour& kColour)
{
    SampleCanvas kCanvas(16, 16, CLEAR);
    kCanvas.Disc(8.0f, 8.0f, 7.5f, SampleRgb(0.0f, 0.0f, 0.0f), 1.0f);
    kCanvas.Disc(8.0f, 8.0f, 5.5f, kColour, 1.0f);
    return kCanvas;
}

// A replay button's picture: a round plate with the symbol of its command.
SampleCanvas ReplayButton(const std::string& kName, bool bOver)
{
    SampleCanvas kCanvas(32, 32, CLEAR);
    kCanvas.Disc(16.0f, 16.0f, 15.0f, bOver ? SampleRgb(1.0f, 0.8f, 0.2f) : SampleRgb(0.55f, 0.6f, 0.7f), 1.0f);
    kCanvas.Disc(16.0f, 16.0f, 13.0f, SampleRgb(0.08f, 0.1f, 0.16f), 1.0f);
    const SampleColour kInk = bOver ? SampleRgb(1.0f, 0.9f, 0.4f) : SampleRgb(0.95f, 0.95f, 0.95f);
    auto Triangle = [&](float x0, bool bRight) {
        for (int y = 9; y <= 22; ++y) {
            const float fHalf = 7.0f - std::fabs(y + 0.5f - 16.0f);
            const float fSpan = fHalf * 1.2f;
            for (int x = 0; x < 32; ++x) {
                const float fx = x + 0.5f;
                if (bRight ? (fx >= x0 && fx <= x0 + fSpan) : (fx <= x0 && fx >= x0 - fSpan))
                    kCanvas.Set(x, y, kInk);
            }
        }
    };
    if (kName == "play") {
        Triangle(12.0f, true);
    } else if (kName == "pause") {
        kCanvas.FillRect(11, 9, 14, 23, kInk);
        kCanvas.FillRect(18, 9, 21, 23, kInk);
    } else if (kName == "stop") {
        kCanvas.FillRect(10, 10, 22, 22, kInk);
    } else if (kName == "rewind") {
        Triangle(16.0f, false);
        Triangle(24.0f, false);
    } else if (kName == "fastfoward") {
        Triangle(8.0f, true);
        Triangle(16.0f, true);
    } else if (kName == "camera") {
        kCanvas.FillRect(8, 11, 20, 21, kInk);
        Triangle(20.0f, true);
    } else if (kName == "player") {
        kCanvas.Disc(16.0f, 12.0f, 4.0f, kInk, 1.0f);
        kCanvas.FillRect(10, 17, 22, 23, kInk);
    } else {
        Line(kCanvas, 10.0f, 10.0f, 22.0f, 22.0f, 3.0f, kInk);
        Line(kCanvas, 22.0f, 10.0f, 10.0f, 22.0f, 3.0f, kInk);
    }
    return kCanvas;
}

bool Write(const std::filesystem::path& kPath, const SampleCanvas& kCanvas, std::string& rkError)
{
    if (WriteSampleImageNif(kPath.string(), kCanvas, true))
        return true;
    rkError = "cannot write " + kPath.string();
    return false;
}

}  // namespace

SampleCanvas BuildSampleSpeedoNeedle(int iIndex)
{
    SampleCanvas kCanvas(128, 128, CLEAR);
    float x = 0.0f, y = 0.0f;
    DialPoint(std::clamp(iIndex, 0, 9) / 9.0f, 50.0f, x, y);
    Line(kCanvas, 64.0f, 64.0f, x, y, 3.0f, SampleRgb(1.0f, 0.35f, 0.1f));
    kCanvas.Disc(64.0f, 64.0f, 5.0f, SampleRgb(0.8f, 0.8f, 0.8f), 1.0f);
    return kCanvas;
}

SampleCanvas BuildSampleFlag(int iType)
{
    SampleCanvas kCanvas(64, 64, CLEAR);
    if (iType <= 0)
        return kCanvas;
    // A flag on a pole.
    kCanvas.FillRect(6, 4, 9, 60, SampleRgb(0.85f, 0.85f, 0.85f));
    for (int y = 6; y < 36; ++y)
        for (int x = 9; x < 58; ++x) {
            SampleColour kColour;
            switch (iType) {
            case 1: kColour = SampleRgb(0.15f, 0.35f, 0.95f); break;   // close behind: blue
            case 2: kColour = ((x / 7 + y / 7) % 2) ? SampleRgb(1, 1, 1) : SampleRgb(0, 0, 0); break;
            case 3: kColour = SampleRgb(1.0f, 0.85f, 0.1f); break;     // standing still: yellow
            case 4: kColour = SampleRgb(0.05f, 0.05f, 0.05f); break;   // disqualified: black
            case 5: kColour = (x - 9 < y - 6 + 10) ? SampleRgb(0.95f, 0.15f, 0.1f) : SampleRgb(1.0f, 0.85f, 0.1f); break;
            default: kColour = SampleRgb(0.1f, 0.8f, 0.25f); break;    // race started: green
            }
            kCanvas.Set(x, y, kColour);
        }
    return kCanvas;
}

bool WriteSampleHudData(const std::string& kRoot, std::string& rkError)
{
    const std::filesystem::path kInterface = std::filesystem::path(kRoot) / "data" / "interface";
    const std::filesystem::path kMenus = std::filesystem::path(kRoot) / "data" / "menus";
    std::error_code kCode;
    std::filesystem::create_directories(kInterface, kCode);
    std::filesystem::create_directories(kMenus, kCode);
    bool bOk = Write(kInterface / "ig_speedo_dial.nif", Dial(), rkError);
    for (int i = 0; i < 10 && bOk; ++i) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "ig_needle%02d.nif", i);
        bOk = Write(kInterface / acName, BuildSampleSpeedoNeedle(i), rkError);
    }
    bOk = bOk && Write(kInterface / "ig_time_panel.nif", Panel(0.05f, 0.1f, 0.2f, 0.7f), rkError);
    bOk = bOk && Write(kInterface / "ig_time_panel_replay.nif", Panel(0.12f, 0.12f, 0.12f, 0.45f), rkError);
    bOk = bOk && Write(kInterface / "ig_map_field.nif", MapFrame(), rkError);
    bOk = bOk && Write(kInterface / "ig_map_solo.nif", MapFrame(), rkError);
    bOk = bOk && Write(kInterface / "ig_marker_player.nif", Marker(SampleRgb(1.0f, 0.85f, 0.1f)), rkError);
    bOk = bOk && Write(kInterface / "ig_marker_kart.nif", Marker(SampleRgb(0.2f, 0.6f, 1.0f)), rkError);
    for (int i = 0; i <= 6 && bOk; ++i)
        bOk = Write(kInterface / ("ig_flag" + std::to_string(i) + ".nif"), BuildSampleFlag(i), rkError);
    SampleCanvas kStrip(256, 64, CLEAR);
    for (int y = 4; y < 60; ++y)
        for (int x = 0; x < 256; ++x)
            kStrip.Set(x, y, SampleRgb(0.05f, 0.08f, 0.15f, 0.8f - 0.3f * std::fabs(y - 32.0f) / 28.0f));
    bOk = bOk && Write(kMenus / "ig_replay_background.nif", kStrip, rkError);
    for (const char* pcName : {"rewind", "stop", "play", "pause", "fastfoward", "camera", "player", "quit"}) {
        if (!bOk)
            break;
        bOk = Write(kMenus / (std::string("ig_") + pcName + ".nif"), ReplayButton(pcName, false), rkError) &&
              Write(kMenus / (std::string("ig_") + pcName + "_over.nif"), ReplayButton(pcName, true), rkError);
    }
    return bOk;
}

// The menus' track cards, drawn by code from the layouts' centre lines.
#include "game/sampledata/SampleTrackImageBuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/career/CTrackInfo.h"
#include "game/sampledata/SampleCircuitLayout.h"

namespace {

constexpr int W = SAMPLE_TRACK_IMAGE_WIDTH;
constexpr int H = SAMPLE_TRACK_IMAGE_HEIGHT;
// The outline's box: a margin all round.
constexpr float BOX_X0 = 12.0f, BOX_X1 = W - 12.0f, BOX_Y0 = 12.0f, BOX_Y1 = H - 12.0f;

const SampleColour ROAD = SampleRgb(0.92f, 0.92f, 0.9f);
const SampleColour CASING = SampleRgb(0.08f, 0.08f, 0.1f);
const SampleColour FRAME = SampleRgb(0.9f, 0.75f, 0.2f);

SampleColour Colour(const NiRgb& k, float fScale = 1.0f)
{
    return SampleRgb(k.r * fScale, k.g * fScale, k.b * fScale);
}

void Frame(SampleCanvas& rkCanvas)
{
    rkCanvas.FillRect(0, 0, W, 3, FRAME);
    rkCanvas.FillRect(0, H - 3, W, H, FRAME);
    rkCanvas.FillRect(0, 0, 3, H, FRAME);
    rkCanvas.FillRect(W - 3, 0, W, H, FRAME);
}

// The ground plane of the layout fitted into the outline's box, keeping its proportions:
// seen from above as the race's mini-map shows it (x across, z down the picture).
struct Fit {
    float fScale = 1.0f, fX = 0.0f, fY = 0.0f, fMinX = 0.0f, fMinZ = 0.0f;
    explicit Fit(const CircuitLayout& kLayout)
    {
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (const CrossSection& k : kLayout.m_kSections) {
            x0 = std::min(x0, k.c.x);
            x1 = std::max(x1, k.c.x);
            z0 = std::min(z0, k.c.z);
            z1 = std::max(z1, k.c.z);
        }
        const float dx = std::max(x1 - x0, 1.0f), dz = std::max(z1 - z0, 1.0f);
        fScale = std::min((BOX_X1 - BOX_X0) / dx, (BOX_Y1 - BOX_Y0) / dz);
        fX = BOX_X0 + ((BOX_X1 - BOX_X0) - dx * fScale) * 0.5f;
        fY = BOX_Y0 + ((BOX_Y1 - BOX_Y0) - dz * fScale) * 0.5f;
        fMinX = x0;
        fMinZ = z0;
    }
    float X(const NiVec3& p) const { return fX + (p.x - fMinX) * fScale; }
    float Y(const NiVec3& p) const { return fY + (p.z - fMinZ) * fScale; }
};

}  // namespace

SampleCanvas BuildSampleTrackMenuImage(int iSite, bool bLong)
{
    const CircuitParams kParams = MakeSiteCircuit(iSite, bLong);
    const CircuitLayout kLayout = MakeCircuitLayout(kParams);
    SampleCanvas kCanvas(W, H);
    kCanvas.VerticalGradient(Colour(kParams.m_kGround, 0.75f), Colour(kParams.m_kGround, 0.4f));
    kCanvas.Noise(static_cast<uint32_t>(iSite * 2 + (bLong ? 1 : 0)), 0.06f, 8);
    const Fit kFit(kLayout);
    // A dark casing first, then the road over it, so the outline reads on any ground.
    for (int iPass = 0; iPass < 2; ++iPass)
        for (const CrossSection& k : kLayout.m_kSections)
            kCanvas.Disc(kFit.X(k.c), kFit.Y(k.c), iPass == 0 ? 4.5f : 2.5f, iPass == 0 ? CASING : ROAD);
    const CrossSection& kStart = kLayout.m_kSections.front();
    kCanvas.Disc(kFit.X(kStart.c), kFit.Y(kStart.c), 5.0f, Colour(kParams.m_kKerbA));
    Frame(kCanvas);
    return kCanvas;
}

void SampleTrackImageStart(int iSite, bool bLong, int& rx, int& ry)
{
    const CircuitLayout kLayout = MakeCircuitLayout(MakeSiteCircuit(iSite, bLong));
    const Fit kFit(kLayout);
    rx = static_cast<int>(kFit.X(kLayout.m_kSections.front().c));
    ry = static_cast<int>(kFit.Y(kLayout.m_kSections.front().c));
}

SampleCanvas BuildSampleEmptyTrackImage()
{
    SampleCanvas kCanvas(W, H);
    kCanvas.VerticalGradient(SampleRgb(0.22f, 0.22f, 0.26f), SampleRgb(0.1f, 0.1f, 0.12f));
    // A dashed loop where a layout would be: nothing chosen yet.
    for (int i = 0; i < 48; i += 2)
        for (int j = 0; j < 3; ++j) {
            const float a = (i + j / 3.0f) / 48.0f * 6.2831853f;
            kCanvas.Disc(112.0f + 80.0f * std::cos(a), 64.0f + 40.0f * std::sin(a), 2.5f,
                         SampleRgb(0.55f, 0.55f, 0.6f));
        }
    Frame(kCanvas);
    return kCanvas;
}

std::string SampleTrackImageFile(int iSite, bool bLong)
{
    const CTrackInfo* pkTrack = GetTrackInfo(iSite);
    std::string kName = pkTrack ? pkTrack->MenuImage : "";
    const size_t uiSlash = kName.find_last_of("\\/");
    if (uiSlash != std::string::npos)
        kName.erase(0, uiSlash + 1);
    return kName + (bLong ? "_long.nif" : "_court.nif");
}

bool WriteSampleTrackImages(const std::string& kMenusFolder, std::string& rkError)
{
    std::error_code kCode;
    std::filesystem::create_directories(kMenusFolder, kCode);
    for (int iSite = 0; iSite < TRACK_COUNT; ++iSite)
        for (bool bLong : {false, true}) {
            const std::string kFile = kMenusFolder + "/" + SampleTrackImageFile(iSite, bLong);
            if (!WriteSampleImageNif(kFile, BuildSampleTrackMenuImage(iSite, bLong), false)) {
                rkError = kFile + ": cannot be written";
                return false;
            }
        }
    const std::string kEmpty = kMenusFolder + "/" + SAMPLE_EMPTY_TRACK_IMAGE_FILE;
    if (!WriteSampleImageNif(kEmpty, BuildSampleEmptyTrackImage(), false)) {
        rkError = kEmpty + ": cannot be written";
        return false;
    }
    return true;
}

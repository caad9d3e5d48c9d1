// Fuzz target of the two text files beside a track: the first byte picks the file (even:
// "<track>.TUNE", odd: "<track>.CFG"), the rest is its text. The sample track (four
// sectors) is written once into a folder of the target's own.
//
// A ".TUNE" is loaded by the track as a race loads it, then used: the visibility lists
// are built, the camera goes twice round the ring (sections shown and hidden, every
// sector asked for), the sizes of the sector it stands in are changed as the debug keys
// change them (which writes the file again), and a second track loading the written file
// gets the same sizes. Every size stays within the track's sector count.
//
// A ".CFG" is loaded into the track environment, then used as the race scene uses it: the
// fog property and the packed fog and clear colours, the renderer's fog scale, and every
// ambient sound point.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiFogProperty.h"
#include "engine/render/d3d/NiD3DCommon.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/scene/CTrackScene.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

namespace {

const std::string TRACK = "data/circuits/test";

bool EnterWorkFolder()
{
    static int s_iState = 0;
    if (s_iState == 0) {
        s_iState = -1;
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        std::string kError;
        if (chdir(win32_testing::ProcessScratchFolder("track_files_fuzz").c_str()) == 0) {
            std::filesystem::create_directories("data/circuits");
            if (WriteSampleTrack("data/circuits", "test", kError))
                s_iState = 1;
        }
    }
    return s_iState == 1;
}

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

void CheckSizes(const CTrackScene& kTrack)
{
    const int n = kTrack.GetSectorCount();
    for (const auto* pkSizes : {&kTrack.GetForwardSizes(), &kTrack.GetBackwardSizes()}) {
        Check(static_cast<int>(pkSizes->size()) == n);
        for (int iSize : *pkSizes)
            Check(iSize >= 0 && iSize <= n);
    }
}

NiVec3 SectorMiddle(TSectorData& kData, int i)
{
    const int n = kData.m_kInnerPoints.GetCount();
    const ScriptVec3& a = kData.m_kInnerPoints[i % n];
    const ScriptVec3& b = kData.m_kOuterPoints[i % kData.m_kOuterPoints.GetCount()];
    return NiVec3((a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f + 1.0f, (a[2] + b[2]) * 0.5f);
}

void UseTune(unsigned uiSteps)
{
    NiRef<NiNode> spRoot = new NiNode();
    CTrackScene kTrack;
    kTrack.SetSceneRoot(spRoot);
    if (!kTrack.LoadModel(TRACK, spRoot))
        std::abort();
    kTrack.Load();
    CheckSizes(kTrack);
    NiRef<NiNode> spCamera = new NiNode();
    kTrack.StartWith(nullptr, spCamera);
    const int n = kTrack.GetSectorCount();
    TSectorData& kData = kTrack.GetSectorData();
    for (int k = 0; k < 4 * n * 2; ++k) {
        // Four points along each sector, from its middle to the next one's.
        const NiVec3 a = SectorMiddle(kData, k / 4), b = SectorMiddle(kData, k / 4 + 1);
        spCamera->m_worldTranslate = a + (b - a) * (static_cast<float>(k % 4) / 4.0f);
        kTrack.TrackSector(spCamera->m_worldTranslate);
        for (int s = -1; s <= n; ++s)
            kTrack.IsSectorVisible(0, s, false);
    }
    kTrack.RequestSectorRecompute();
    kTrack.Update(0.5f);
    // The debug keys: two steps each way of either list, from the sizes in the file.
    for (unsigned i = 0; i < 4; ++i)
        kTrack.AdjustSectorSizes(((uiSteps >> i) & 1) ? 1 : -1, (i & 1) != 0);
    CheckSizes(kTrack);

    // The second track reads the sectors alone: the sizes do not depend on the model.
    CTrackScene kAgain;
    kAgain.LoadModel(TRACK, nullptr);
    kAgain.Load();
    Check(kAgain.GetForwardSizes() == kTrack.GetForwardSizes());
    Check(kAgain.GetBackwardSizes() == kTrack.GetBackwardSizes());
    kAgain.Unload();
    kTrack.Unload();
}

void UseEnvironment()
{
    CTrackEnvironment kEnvironment;
    kEnvironment.m_kTrackPath = TRACK;
    kEnvironment.Load();
    NiRef<NiFogProperty> spFog = new NiFogProperty();
    spFog->SetFog(true);
    spFog->SetDepth(kEnvironment.m_fFogDepth < 0.0f ? 0.0f : kEnvironment.m_fFogDepth);
    spFog->SetFogColor(kEnvironment.m_kFogColour);
    spFog->SetFogFunction(static_cast<NiFogProperty::FogFunction>(kEnvironment.m_iFogFunc & 3));
    const NiRgb& kFog = spFog->GetFogColor();
    const NiRgb& kClear = kEnvironment.m_kClearColour;
    Check(NiD3DPackRgb(kFog.r, kFog.g, kFog.b) <= 0xFFFFFFu);
    Check(NiD3DPackRgb(kClear.r, kClear.g, kClear.b) <= 0xFFFFFFu);
    NiRef<NiRecordingRender> spRender = new NiRecordingRender();
    spRender->SetFogScale(kEnvironment.m_fFogFactor);
    const int iPoints = kEnvironment.GetSoundPointCount();
    for (int i = -1; i <= iPoints; ++i) {
        NiVec3 kAt;
        float fScale = 0.0f;
        int iSample = 0, iStyle = 0;
        Check(kEnvironment.GetSoundPoint(i, kAt, fScale, iSample, iStyle) == (i >= 0 && i < iPoints));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uiSize)
{
    if (!EnterWorkFolder())
        std::abort();
    if (uiSize == 0)
        return 0;
    const bool bTune = (pucData[0] & 1) == 0;
    const std::string kFile = TRACK + (bTune ? ".TUNE" : ".CFG");
    std::FILE* pkFile = std::fopen(kFile.c_str(), "wb");
    if (!pkFile)
        return 0;
    std::fwrite(pucData + 1, 1, uiSize - 1, pkFile);
    std::fclose(pkFile);
    if (bTune)
        UseTune(pucData[0] >> 1);
    else
        UseEnvironment();
    std::remove(kFile.c_str());
    return 0;
}

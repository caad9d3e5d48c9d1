// wheelbench: the race's effects at full emission: eight karts' wheel effects (a tire
// track and a surface effect at each wheel, and the exhaust smoke) loaded by the wheel
// effects from the sample files, plus the rain overlay, while the karts drive in circles.
// Every system emits all the time. Prints, per frame, the wheel effects' update (their
// simulation with the geometry fill), the geometry fill alone, the simulation (the
// difference) and the rain's update, for a dry race (dirt) and a wet one (rain spray).
//
//   wheelbench [frames] [data folder]
#include "engine/core/NiCoreRegistration.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/render/NiRenderRegistration.h"
#include "game/scene/CRainEffect.h"
#include "game/scene/CWheelEffects.h"
#include "game/scene/ParticleSystem.h"
#include "game/scene/TraceParticleSystem.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int KARTS = 8;
constexpr float STEP = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration kTime)
{
    return std::chrono::duration<double, std::micro>(kTime).count();
}

NiVec3 WheelOffset(int p)
{
    return NiVec3(p < 2 ? 0.6f : -0.6f, 0.0f, (p == 0 || p == 3) ? 0.5f : -0.5f);
}

// Eight karts driving round a circle of 30 units, each with its node, wheels and ground
// points under the scene root.
struct BenchKarts : IKartSet {
    std::array<NiRef<NiNode>, KARTS> m_aspKarts;
    std::array<std::array<NiRef<NiNode>, 4>, KARTS> m_aaspWheels;
    std::array<std::array<NiVec3, 4>, KARTS> m_aakGround;

    explicit BenchKarts(NiNode* pkRoot)
    {
        for (int k = 0; k < KARTS; ++k) {
            m_aspKarts[k] = new NiNode;
            m_aspKarts[k]->AssignName(("Kart #" + std::to_string(k)).c_str());
            pkRoot->InsertChild(m_aspKarts[k]);
            for (int p = 0; p < 4; ++p) {
                m_aaspWheels[k][p] = new NiNode;
                m_aspKarts[k]->InsertChild(m_aaspWheels[k][p]);
                m_aaspWheels[k][p]->m_localTranslate = WheelOffset(p);
            }
        }
        Drive(0.0f);
        for (auto& akWheels : m_aaspWheels)
            for (auto& spWheel : akWheels)
                spWheel->m_worldBound = NiBoundSphere(spWheel->m_worldTranslate, 0.15f);
    }
    void Drive(float fTime)
    {
        for (int k = 0; k < KARTS; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / KARTS + 0.5f * fTime;
            NiNode* pkKart = m_aspKarts[k];
            pkKart->m_localTranslate = NiVec3(30.0f * std::cos(a), 0.3f, 30.0f * std::sin(a));
            pkKart->m_localRotate.MakeYRotation(-a);
            pkKart->UpdateSubtree(fTime);
            for (int p = 0; p < 4; ++p) {
                const NiVec3& w = m_aaspWheels[k][p]->m_worldTranslate;
                m_aakGround[k][p] = NiVec3(w.x, 0.0f, w.z);
            }
        }
    }
    int GetKartCount() const override { return KARTS; }
    void SetKartCount(int) override {}
    NiNode* GetKartNode(int i) const override { return i >= 0 && i < KARTS ? m_aspKarts[i].Get() : nullptr; }
    NiNode* GetWheelNode(int i, int p) const override { return m_aaspWheels[i][p]; }
    void GetWheelOffsets(int, NiVec3* pkFour) const override
    {
        for (int p = 0; p < 4; ++p)
            pkFour[p] = WheelOffset(p);
    }
    const NiVec3* GetShadowPoints(int i) const override { return m_aakGround[i].data(); }
    void Update(float) override {}
};

struct BenchHost : IWheelEffectsHost {
    NiNode* m_pkRoot = nullptr;
    IKartSet* m_pkKarts = nullptr;
    std::string m_kData;
    bool m_bWet = false;
    NiNode* GetSceneRoot() const override { return m_pkRoot; }
    IKartSet* GetKartSet() const override { return m_pkKarts; }
    std::string GetTireTrackFile() const override
    {
        return m_kData + (m_bWet ? "/tiretracks_raining.psys" : "/tiretracks.psys");
    }
    std::string GetSmokeFile() const override { return m_kData + "/smoke.psys"; }
    std::string GetEnvironmentFile() const override { return m_kData + (m_bWet ? "/rain.psys" : "/dirt.psys"); }
    int GetWeather() const override { return m_bWet ? 2 : 0; }
    int GetKartResolution() const override { return 0; }
};

int Run(const std::string& kData, bool bWet, int iFrames)
{
    CrtSrand(1);
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->AssignName("SeenGraphNode");
    BenchKarts kKarts(spRoot);
    BenchHost kHost;
    kHost.m_pkRoot = spRoot;
    kHost.m_pkKarts = &kKarts;
    kHost.m_kData = kData;
    kHost.m_bWet = bWet;
    ParticleSystemManager& kManager = ParticleSystemManager::Get();
    CWheelEffects kEffects(kHost, kManager);
    kEffects.Load();
    kEffects.Start();
    if (!kEffects.GetTireTrack(0, 0) || !kEffects.GetSmoke(0)) {
        std::fprintf(stderr, "wheelbench: the particle files in %s did not load\n", kData.c_str());
        return 1;
    }
    CRainEffect kRain(nullptr);

    // Full emission: every trace, surface effect and smoke of every kart.
    int iSurfaces = 0;
    for (int k = 0; k < KARTS; ++k) {
        kEffects.StartKartSmoke(k, 1.0f);
        for (int i = 0; i < 4; ++i) {
            kEffects.StartTireTrack(k, i, 1.0f);
            kEffects.StartWheelSpray(k, i, 1.0f);
            iSurfaces += kEffects.GetWheelSystem(k, i) ? 1 : 0;
        }
    }

    double dUpdate = 0.0, dFill = 0.0, dRain = 0.0;
    long long llParticles = 0;
    const int iWarmUp = 420;  // 7 s: the longest-lived traces reach their steady count
    float fTime = 0.0f;
    for (int iFrame = 0; iFrame < iWarmUp + iFrames; ++iFrame) {
        fTime += STEP;
        kKarts.Drive(fTime);
        const Clock::time_point kStart = Clock::now();
        kEffects.Update(fTime);
        const Clock::time_point kUpdated = Clock::now();
        kRain.Update(STEP);
        const Clock::time_point kRained = Clock::now();
        // The geometry fill again, alone, for every drawn system with particles.
        for (BaseParticleSystem* p = kManager.GetHead(); p; p = p->m_pNextSystem) {
            if (p->GetClassId() == 1 || p->GetLiveCount() == 0)
                continue;
            auto* pkDrawn = static_cast<ParticleSystem*>(p);
            if (!pkDrawn->GetGeometry())
                continue;
            pkDrawn->GetGeometry()->SetActiveCount(p->GetLiveCount());
            pkDrawn->GetGeometry()->Fill(p->GetLiveHead());
        }
        const Clock::time_point kFilled = Clock::now();
        if (iFrame < iWarmUp)
            continue;
        dUpdate += Micros(kUpdated - kStart);
        dRain += Micros(kRained - kUpdated);
        dFill += Micros(kFilled - kRained);
        for (BaseParticleSystem* p = kManager.GetHead(); p; p = p->m_pNextSystem)
            llParticles += p->GetLiveCount();
    }
    const double n = iFrames;
    std::printf("wheelbench %s: %d karts x (4 traces + smoke), %d surface systems (%s), %u systems "
                "in all, rain of %d streaks, %d frames at 60 Hz\n",
                bWet ? "wet" : "dry", KARTS, iSurfaces, bWet ? "rain spray" : "dirt",
                kManager.GetSystemCount(), CRainEffect::STREAK_COUNT, iFrames);
    std::printf("  live particles per frame       %10.0f\n", static_cast<double>(llParticles) / n);
    std::printf("  wheel effects update per frame %10.1f us (simulation and fill)\n", dUpdate / n);
    std::printf("  fill per frame                 %10.1f us\n", dFill / n);
    std::printf("  simulation per frame           %10.1f us\n", (dUpdate - dFill) / n);
    std::printf("  rain update per frame          %10.1f us\n", dRain / n);
    std::printf("  total per frame                %10.1f us\n", (dUpdate + dRain) / n);
    kEffects.Unload();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int iFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1200;
    const std::string kData = argc > 2 ? argv[2] : KART_PARTICLE_DATA_DIR;
    NiRegisterCoreClasses();
    NiRegisterGeometryClasses();
    NiRegisterRenderClasses();
    KartSetDebugOutputSink([](const char*) {});
    if (Run(kData, false, iFrames) != 0)
        return 1;
    return Run(kData, true, iFrames);
}

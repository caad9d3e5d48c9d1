// particlebench: eight karts' wheel effects (four tire tracks, four dirt sprays and an
// exhaust smoke each, from the sample effect files) and a rain-sized system of 300
// streaks, all emitting, simulated frame by frame while the karts drive in circles.
// Prints the time per frame of the whole update, of the geometry fill alone, and of the
// simulation (the difference).
//
//   particlebench [frames] [data folder]
#include "engine/core/NiCoreRegistration.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/render/NiRenderRegistration.h"
#include "game/scene/ParticleSystem.h"
#include "game/scene/ParticleSystemManager.h"
#include "game/scene/TraceParticleSystem.h"
#include "game/shell/GlobalScriptManager.h"
#include "platform/win32/Crt.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int KARTS = 8;
constexpr int WHEELS = 4;
constexpr float STEP = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration kTime)
{
    return std::chrono::duration<double, std::micro>(kTime).count();
}

struct KartEffects {
    std::vector<ParticleSystem*> m_kSystems;  // wheels' traces and sprays, then the smoke
    NiVec3 m_kGround;
    float m_fPhase = 0.0f;
};

} // namespace

int main(int argc, char** argv)
{
    const int iFrames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1200;
    const std::string kData = argc > 2 ? argv[2] : KART_PARTICLE_DATA_DIR;
    NiRegisterCoreClasses();
    NiRegisterGeometryClasses();
    NiRegisterRenderClasses();
    CrtSrand(1);

    NiRef<NiNode> spRoot = new NiNode;
    spRoot->AssignName("SeenGraphNode");
    ParticleSystemManager& kManager = ParticleSystemManager::Get();
    kManager.Init(spRoot);

    // The placement variables the wheel effects provide while they load.
    float fX = 0, fY = 0, fZ = 0, fWidth = 0.35f;
    int iKart = 0, iWheel = 1;
    GlobalScriptManager* pkScript = GetGlobalScriptManager();
    pkScript->AddProperty("current_kart", ScriptBinding::BindInt(&iKart));
    pkScript->AddProperty("current_whell", ScriptBinding::BindInt(&iWheel));
    pkScript->AddProperty("current_kart_X_ajust", ScriptBinding::BindFloat(&fX));
    pkScript->AddProperty("current_kart_Y_ajust", ScriptBinding::BindFloat(&fY));
    pkScript->AddProperty("current_kart_Z_ajust", ScriptBinding::BindFloat(&fZ));
    pkScript->AddProperty("current_wheel_width", ScriptBinding::BindFloat(&fWidth));

    auto Load = [&](const char* pcFile) -> ParticleSystem* {
        int iCount = 0;
        const std::string kPath = kData + "/" + pcFile;
        auto* pkSystem = dynamic_cast<ParticleSystem*>(kManager.LoadFile(kPath.c_str(), iCount));
        if (!pkSystem) {
            std::fprintf(stderr, "particlebench: cannot load %s\n", kPath.c_str());
            std::exit(1);
        }
        return pkSystem;
    };

    std::vector<KartEffects> kKarts(KARTS);
    const NiVec3 akWheel[WHEELS] = {{0.5f, 0, 0.4f}, {0.5f, 0, -0.4f}, {-0.5f, 0, -0.4f}, {-0.5f, 0, 0.4f}};
    for (int k = 0; k < KARTS; ++k) {
        iKart = k;
        KartEffects& kKart = kKarts[static_cast<size_t>(k)];
        kKart.m_fPhase = 6.2831853f * static_cast<float>(k) / KARTS;
        for (int w = 0; w < WHEELS; ++w) {
            iWheel = w + 1;
            fX = akWheel[w].x;
            fY = akWheel[w].y;
            fZ = akWheel[w].z;
            TraceParticleSystem* pkTrace = AsTraceSystem(Load("tiretracks.psys"));
            if (!pkTrace) {
                std::fprintf(stderr, "particlebench: tiretracks.psys holds no trace first\n");
                return 1;
            }
            pkTrace->m_pkGroundPoint = &kKart.m_kGround;
            pkTrace->m_iUpdateParentNode = 0;
            kKart.m_kSystems.push_back(pkTrace);
            ParticleSystem* pkDirt = Load("dirt.psys");
            pkDirt->m_iUpdateParentNode = 0;
            kKart.m_kSystems.push_back(pkDirt);
        }
        iWheel = 5;
        fX = -0.7f;
        fY = 0.3f;
        fZ = 0.0f;
        ParticleSystem* pkSmoke = Load("smoke.psys");
        pkSmoke->m_iUpdateParentNode = 0;
        kKart.m_kSystems.push_back(pkSmoke);
    }
    for (const char* pcName : {"current_kart", "current_whell", "current_kart_X_ajust",
                               "current_kart_Y_ajust", "current_kart_Z_ajust", "current_wheel_width"})
        pkScript->RemoveProperty(pcName);

    // Rain-sized: 300 streaks falling around the camera, respawned as they die.
    auto* pkRain = new ParticleSystem(kManager);
    pkRain->m_kName = "RainStreaks";
    pkRain->m_iPoolSize = 300;
    pkRain->m_iShape = SHAPE_LINE;
    pkRain->m_fYaw = -1.5707963f;
    pkRain->m_fPitchSpread = 3.1415926f;
    pkRain->m_fYawSpread = 0.1f;
    pkRain->m_fSpeed = 20.0f;
    pkRain->m_fLife = 0.9f;
    pkRain->m_fLifeSpread = 0.1f;
    pkRain->m_iCreationRate = 330;
    pkRain->m_kStartColour = pkRain->m_kEndColour = NiRgba(0.7f, 0.75f, 0.9f, 0.5f);
    pkRain->m_fStartSize = pkRain->m_fEndSize = 0.6f;
    pkRain->GetNode()->m_localTranslate = NiVec3(0, 15, 0);
    kManager.Add(pkRain);
    pkRain->FinishLoad();

    for (BaseParticleSystem* p = kManager.GetHead(); p; p = p->m_pNextSystem)
        p->StartEmitting();

    double dUpdate = 0.0, dFill = 0.0;
    long long llParticles = 0;
    const int iWarmUp = 120;
    float fTime = 0.0f;
    for (int iFrame = 0; iFrame < iWarmUp + iFrames; ++iFrame) {
        fTime += STEP;
        // The karts drive round a circle of 30 units; their systems follow.
        for (KartEffects& kKart : kKarts) {
            const float a = kKart.m_fPhase + 0.5f * fTime;
            const NiVec3 kPlace(30.0f * std::cos(a), 0.3f, 30.0f * std::sin(a));
            kKart.m_kGround = NiVec3(kPlace.x, 0.0f, kPlace.z);
            for (ParticleSystem* pkSystem : kKart.m_kSystems) {
                NiNode* pkNode = pkSystem->GetNode();
                pkNode->m_localTranslate = kPlace;
                pkNode->UpdateWorldTransform();
            }
        }
        const Clock::time_point kStart = Clock::now();
        kManager.UpdateAll(fTime);
        const Clock::time_point kUpdated = Clock::now();
        // The geometry fill again, alone, for every system with particles.
        for (BaseParticleSystem* p = kManager.GetHead(); p; p = p->m_pNextSystem) {
            auto* pkDrawn = static_cast<ParticleSystem*>(p);
            if (p->GetLiveCount() == 0 || !pkDrawn->GetGeometry())
                continue;
            pkDrawn->GetGeometry()->SetActiveCount(p->GetLiveCount());
            pkDrawn->GetGeometry()->Fill(p->GetLiveHead());
        }
        const Clock::time_point kFilled = Clock::now();
        if (iFrame < iWarmUp)
            continue;
        dUpdate += Micros(kUpdated - kStart);
        dFill += Micros(kFilled - kUpdated);
        for (BaseParticleSystem* p = kManager.GetHead(); p; p = p->m_pNextSystem)
            llParticles += p->GetLiveCount();
    }
    const double n = iFrames;
    std::printf("particlebench: %d karts x (%d traces + %d dirt sprays + smoke) + rain of %d, "
                "%u systems, %d frames at 60 Hz\n",
                KARTS, WHEELS, WHEELS, pkRain->m_iPoolSize, kManager.GetSystemCount(), iFrames);
    std::printf("  live particles per frame  %10.0f\n", static_cast<double>(llParticles) / n);
    std::printf("  update per frame          %10.1f us (simulation and fill)\n", dUpdate / n);
    std::printf("  fill per frame            %10.1f us\n", dFill / n);
    std::printf("  simulation per frame      %10.1f us\n", (dUpdate - dFill) / n);
    kManager.Clear();
    kManager.RemoveConstants();
    return 0;
}

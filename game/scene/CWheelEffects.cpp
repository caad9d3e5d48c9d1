#include "game/scene/CWheelEffects.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/NiNode.h"
#include "engine/core/NiSystem.h"
#include "game/scene/IRaceSceneContext.h"
#include "game/scene/ParticleSystem.h"
#include "game/scene/ParticleSystemFactory.h"
#include "game/scene/TraceParticleSystem.h"
#include "game/shell/GlobalScriptManager.h"
#include "platform/win32/Win32Debug.h"

namespace {

// Smoke emission offsets, kart class x 3 + kart resolution.
const NiVec3 s_akSmokeOffsets[9] = {
    {0.157f, -0.02f, -0.434f},   {0.1598f, -0.005f, -0.41f}, {0.1412f, -0.03f, -0.4083f},
    {0.1528f, -0.07f, -0.43f},   {0.1528f, -0.1f, -0.4f},    {0.149f, -0.055f, -0.35f},
    {0.1628f, -0.07f, -0.43f},   {0.1528f, -0.08f, -0.4f},   {0.142f, -0.0625f, -0.35f},
};

// The system with a scene node (drawn or trace), else null.
ParticleSystem* AsDrawn(BaseParticleSystem* pkSystem)
{
    if (!pkSystem)
        return nullptr;
    const int iId = pkSystem->GetClassId();
    return iId == PARTICLE_ID_DRAWN || iId == PARTICLE_ID_TRACE ? static_cast<ParticleSystem*>(pkSystem)
                                                                : nullptr;
}

void StartIfStopped(BaseParticleSystem* pkSystem)
{
    if (pkSystem && !pkSystem->IsEmitting())
        pkSystem->StartEmitting();
}

void Stop(BaseParticleSystem* pkSystem)
{
    if (pkSystem)
        pkSystem->StopEmitting();
}

void KeepParentNode(BaseParticleSystem* pkSystem)
{
    if (ParticleSystem* pkDrawn = AsDrawn(pkSystem))
        pkDrawn->m_iUpdateParentNode = 0;
}

int ScaledRate(int iBase, float fFactor)
{
    const double dRate = static_cast<double>(iBase) * static_cast<double>(fFactor);
    // Negative or non-finite factors emit nothing; huge ones stay within the file limit.
    if (!(dRate > 0.0))
        return 0;
    return static_cast<int>(std::min(dRate, static_cast<double>(PARTICLE_RATE_MAX)));
}

bool ValidKart(int k) { return k >= 0 && k < CWheelEffects::KART_COUNT; }
bool ValidWheel(int i) { return i >= 0 && i < CWheelEffects::WHEEL_COUNT; }

}  // namespace

NiVec3 CWheelEffects::GetSmokeOffset(int iKartClass, int iResolution)
{
    // Both come from outside (the kart entry, the settings file): kept inside the table.
    iKartClass = std::clamp(iKartClass, 0, 2);
    iResolution = std::clamp(iResolution, 0, 2);
    return s_akSmokeOffsets[iKartClass * 3 + iResolution];
}

CWheelEffects::CWheelEffects(const IWheelEffectsHost& kHost, ParticleSystemManager& kManager)
    : m_kHost(kHost), m_kManager(kManager)
{
}

CWheelEffects::~CWheelEffects()
{
    // The table points into the manager's list; a scene torn down without Unload leaves
    // no system behind either.
    bool bAny = false;
    for (auto& akKart : m_apkSystems)
        for (BaseParticleSystem* pkSystem : akKart)
            bAny = bAny || pkSystem;
    if (bAny)
        Unload();
}

void CWheelEffects::Load()
{
    m_kManager.Init(m_kHost.GetSceneRoot());
    m_kManager.SetTextureSource(m_kHost.GetTextureSource());
}

void CWheelEffects::ReportFile(const std::string& kFile)
{
    // Every wheel of every kart loads the same files: a bad one is told once.
    if (!m_kReportedFiles.insert(kFile).second)
        return;
    char acText[512];
    std::snprintf(acText, sizeof(acText),
                  "Error occured while loading config file '%s' \nVerify content of this file.",
                  kFile.c_str());
    NiMessageBox(acText, "ERROR");
}

BaseParticleSystem* CWheelEffects::LoadFirst(const std::string& kFile, bool bReport)
{
    int iCount = 0;
    BaseParticleSystem* pkFirst = m_kManager.LoadFile(kFile.c_str(), iCount);
    if (!pkFirst && bReport)
        ReportFile(kFile);
    return pkFirst;
}

void CWheelEffects::Start()
{
    // The placement variables the particle files read while the karts' systems load; one
    // table, so that every variable bound here is removed again below.
    const std::pair<const char*, ScriptBinding> akVariables[] = {
        {"current_kart", ScriptBinding::BindInt(&m_iCurrentKart)},
        {"current_whell", ScriptBinding::BindInt(&m_iCurrentWheel)},
        {"current_kart_X_ajust", ScriptBinding::BindFloat(&m_fAdjustX)},
        {"current_kart_Y_ajust", ScriptBinding::BindFloat(&m_fAdjustY)},
        {"current_kart_Z_ajust", ScriptBinding::BindFloat(&m_fAdjustZ)},
        {"current_wheel_width", ScriptBinding::BindFloat(&m_fWheelWidth)},
        {"leftWheels", ScriptBinding::BindInt(&m_iLeftWheels)}};
    GlobalScriptManager* pkScript = GetGlobalScriptManager();
    for (const auto& [pcName, kBinding] : akVariables)
        pkScript->AddProperty(pcName, kBinding);

    if (IKartSet* pkKarts = m_kHost.GetKartSet()) {
        // The table holds eight karts: any further kart has no effects.
        const int iKarts = std::min(pkKarts->GetKartCount(), KART_COUNT);
        const int iClass = pkKarts->GetKartClass(0);
        for (int k = 0; k < iKarts; ++k)
            LoadKart(k, *pkKarts, iClass);
    }

    for (const auto& kVariable : akVariables)
        pkScript->RemoveProperty(kVariable.first);

    BaseParticleSystem* pkEnvironment = m_apkSystems[0][WHEEL_COUNT];
    m_iEnvironmentBaseRate = pkEnvironment ? pkEnvironment->m_iCreationRate : 0;
    BaseParticleSystem* pkSmoke = m_apkSystems[0][SMOKE_SLOT];
    m_iSmokeBaseRate = pkSmoke ? pkSmoke->m_iCreationRate : 0;
}

void CWheelEffects::LoadKart(int k, IKartSet& kKarts, int iKartClass)
{
    NiVec3 akWheels[WHEEL_COUNT];
    kKarts.GetWheelOffsets(k, akWheels);
    const NiVec3* pkGround = kKarts.GetShadowPoints(k);
    const std::string kTrace = m_kHost.GetTireTrackFile();
    const std::string kEnvironment = m_kHost.GetEnvironmentFile();
    const bool bRain = m_kHost.GetWeather() == 2;
    m_iCurrentKart = k;
    for (int w = 1; w <= WHEEL_COUNT; ++w) {
        m_iCurrentWheel = w;
        NiNode* pkWheel = kKarts.GetWheelNode(k, w - 1);
        if (!pkWheel) {
            // Without its wheel node the wheel's size and place are unknown: no effects.
            char acText[96];
            std::snprintf(acText, sizeof(acText), "Kart %d has no wheel %d: no wheel effects there.\n", k, w);
            OutputDebugStringA(acText);
            continue;
        }
        const float R = pkWheel->m_worldBound.radius;
        m_fAdjustX = akWheels[w - 1].x;
        m_fAdjustY = akWheels[w - 1].y;
        m_fAdjustZ = akWheels[w - 1].z - 1.1f * R;
        m_fWheelWidth = 1.5f * R;
        m_iLeftWheels = (w == 1 || w == 4) ? 1 : 0;

        // A file whose first system is not a trace is refused like one that yields no
        // system: reported, and the wheel has no trace (the control operations skip it).
        BaseParticleSystem* pkFirst = LoadFirst(kTrace, false);
        TraceParticleSystem* pkTrace = AsTraceSystem(pkFirst);
        if (!pkTrace) {
            if (pkFirst)
                pkFirst->StopEmitting();
            ReportFile(kTrace);
        } else {
            pkTrace->StopEmitting();
            pkTrace->m_iUpdateParentNode = 0;
            // Without the shadow's ground points the trace lies at the wheel's height.
            pkTrace->m_pkGroundPoint = pkGround ? &pkGround[w - 1] : nullptr;
        }
        m_apkSystems[k][w - 1] = pkTrace;

        // In rain only the first kart splashes from its front wheels.
        if (!kEnvironment.empty() && !(bRain && k != 0 && (w == 1 || w == 2))) {
            m_fAdjustX = akWheels[w - 1].x;
            m_fAdjustY = akWheels[w - 1].y - 0.75f * R;
            m_fAdjustZ = akWheels[w - 1].z;
            BaseParticleSystem* pkSurface = LoadFirst(kEnvironment, false);
            if (pkSurface) {
                pkSurface->StopEmitting();
                KeepParentNode(pkSurface);
            }
            m_apkSystems[k][WHEEL_COUNT + w - 1] = pkSurface;
        }
    }

    m_iCurrentWheel = 5;
    const NiVec3 kSmoke = GetSmokeOffset(iKartClass, m_kHost.GetKartResolution());
    m_fAdjustX = kSmoke.x;
    m_fAdjustY = kSmoke.y;
    m_fAdjustZ = kSmoke.z;
    BaseParticleSystem* pkSmoke = LoadFirst(m_kHost.GetSmokeFile(), true);
    if (pkSmoke) {
        pkSmoke->StopEmitting();
        KeepParentNode(pkSmoke);
    }
    m_apkSystems[k][SMOKE_SLOT] = pkSmoke;
}

void CWheelEffects::Update(float fRaceClock)
{
    m_kManager.UpdateAll(fRaceClock);
}

void CWheelEffects::Unload()
{
    m_kReportedFiles.clear();
    m_kManager.Clear();
    for (auto& akKart : m_apkSystems)
        for (BaseParticleSystem*& pkSystem : akKart)
            pkSystem = nullptr;
    m_kManager.RemoveConstants();
}

BaseParticleSystem* CWheelEffects::Slot(int iKart, int iSlot) const
{
    return ValidKart(iKart) ? m_apkSystems[iKart][iSlot] : nullptr;
}

TraceParticleSystem* CWheelEffects::GetTireTrack(int iKart, int iWheel) const
{
    return ValidWheel(iWheel) ? static_cast<TraceParticleSystem*>(Slot(iKart, iWheel)) : nullptr;
}

BaseParticleSystem* CWheelEffects::GetWheelSystem(int iKart, int iWheel) const
{
    return ValidWheel(iWheel) ? Slot(iKart, WHEEL_COUNT + iWheel) : nullptr;
}

BaseParticleSystem* CWheelEffects::GetSmoke(int iKart) const
{
    return Slot(iKart, SMOKE_SLOT);
}

void CWheelEffects::StartTireTrack(int iKart, int iWheel, float fIntensity)
{
    if (TraceParticleSystem* pkTrace = GetTireTrack(iKart, iWheel)) {
        pkTrace->m_fIntensity = fIntensity;
        StartIfStopped(pkTrace);
    }
}

void CWheelEffects::StopTireTrack(int iKart, int iWheel)
{
    Stop(GetTireTrack(iKart, iWheel));
}

void CWheelEffects::StartKartSmoke(int iKart, float fFactor)
{
    if (BaseParticleSystem* pkSmoke = GetSmoke(iKart)) {
        pkSmoke->m_iCreationRate = ScaledRate(m_iSmokeBaseRate, fFactor);
        StartIfStopped(pkSmoke);
    }
}

void CWheelEffects::StopKartSmoke(int iKart)
{
    Stop(GetSmoke(iKart));
}

void CWheelEffects::StartWheelSpray(int iKart, int iWheel, float fFactor)
{
    if (BaseParticleSystem* pkSurface = GetWheelSystem(iKart, iWheel)) {
        pkSurface->m_iCreationRate = ScaledRate(m_iEnvironmentBaseRate, fFactor);
        StartIfStopped(pkSurface);
    }
}

void CWheelEffects::StopWheelSpray(int iKart, int iWheel)
{
    Stop(GetWheelSystem(iKart, iWheel));
}

void CWheelEffects::StopKart(int iKart)
{
    Stop(GetSmoke(iKart));
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        Stop(GetTireTrack(iKart, i));
        Stop(GetWheelSystem(iKart, i));
    }
}

void CWheelEffects::ResetKart(int iKart)
{
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        if (BaseParticleSystem* pkSurface = GetWheelSystem(iKart, i))
            pkSurface->KillAll();
        if (TraceParticleSystem* pkTrace = GetTireTrack(iKart, i))
            pkTrace->KillAll();
    }
    if (BaseParticleSystem* pkSmoke = GetSmoke(iKart))
        pkSmoke->KillAll();
}

void CWheelEffects::SetKartVelocity(int iKart, const NiVec3& kVelocity)
{
    if (ParticleSystem* pkSmoke = AsDrawn(GetSmoke(iKart)))
        pkSmoke->m_kExtraVelocity = kVelocity;
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        if (ParticleSystem* pkSurface = AsDrawn(GetWheelSystem(iKart, i)))
            pkSurface->m_kExtraVelocity = kVelocity;
    }
}

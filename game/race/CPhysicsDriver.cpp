// CPhysicsDriver: settings, building a race's physics, the race frame and its reports.
#include "game/race/CPhysicsDriver.h"

#include "engine/core/NiNode.h"
#include "engine/geometry/NiTriBasedGeom.h"
#include "platform/win32/Win32Debug.h"

// After the engine headers: the window layer's GDI names (OPAQUE, TRANSPARENT) are macros
// that clash with engine names.
#include "game/io/CKartInputDriver.h"
#include "game/shell/DebugTextOverlay.h"
#include "platform/win32/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool CPhysicsDriver::s_bBadWeather = false;

namespace {

void LogLoadError(const std::string& kText)
{
    OutputDebugStringA(("LOAD ERROR: " + kText + "\n").c_str());
}

struct SettingKey {
    const char* pcName;
    float CPhysicsSettings::*pfMember;
    float fDefault;
};

// Defaults used for a key the file does not give: earth gravity, grippy tarmac, slippery
// grass and sand, the wheel sizes of the sample karts.
const SettingKey s_akKeys[CPhysicsSettings::KEY_COUNT] = {
    {"gravity_x", &CPhysicsSettings::gravity_x, 0.0f},
    {"gravity_y", &CPhysicsSettings::gravity_y, -9.81f},
    {"gravity_z", &CPhysicsSettings::gravity_z, 0.0f},
    {"collision_tolerance", &CPhysicsSettings::collision_tolerance, 0.01f},
    {"ground_friction", &CPhysicsSettings::ground_friction, 1.0f},
    {"ground_elasticity", &CPhysicsSettings::ground_elasticity, 0.1f},
    {"borders_friction", &CPhysicsSettings::borders_friction, 0.3f},
    {"borders_elasticity", &CPhysicsSettings::borders_elasticity, 0.3f},
    {"bumpers_friction", &CPhysicsSettings::bumpers_friction, 0.8f},
    {"bumpers_elasticity", &CPhysicsSettings::bumpers_elasticity, 0.1f},
    {"grass_friction", &CPhysicsSettings::grass_friction, 0.45f},
    {"grass_elasticity", &CPhysicsSettings::grass_elasticity, 0.0f},
    {"sand_friction", &CPhysicsSettings::sand_friction, 0.35f},
    {"sand_elasticity", &CPhysicsSettings::sand_elasticity, 0.0f},
    {"snow_friction", &CPhysicsSettings::snow_friction, 0.3f},
    {"snow_elasticity", &CPhysicsSettings::snow_elasticity, 0.0f},
    {"soil_friction", &CPhysicsSettings::soil_friction, 0.5f},
    {"soil_elasticity", &CPhysicsSettings::soil_elasticity, 0.0f},
    {"bad_weather_factor", &CPhysicsSettings::bad_weather_factor, 0.85f},
    {"rainy_weather_factor", &CPhysicsSettings::rainy_weather_factor, 0.7f},
    {"wheel_size_front", &CPhysicsSettings::wheel_size_front, 0.13f},
    {"wheel_size_rear", &CPhysicsSettings::wheel_size_rear, 0.14f},
};

NiAVObject* FindNodeByName(NiAVObject* pkObject, const char* pcName)
{
    if (!pkObject)
        return nullptr;
    if (pkObject->GetNameText() && std::strcmp(pkObject->GetNameText(), pcName) == 0)
        return pkObject;
    if (NiNode* pkNode = NiCastTo<NiNode>(pkObject))
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            if (NiAVObject* pk = FindNodeByName(pkNode->GetChildAt(i), pcName))
                return pk;
    return nullptr;
}

void CollectNodesByName(NiAVObject* pkObject, const char* pcText, std::vector<NiAVObject*>& kOut)
{
    if (!pkObject)
        return;
    if (pkObject->GetNameText() && std::strstr(pkObject->GetNameText(), pcText)) {
        kOut.push_back(pkObject);
        return;
    }
    if (NiNode* pkNode = NiCastTo<NiNode>(pkObject))
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            CollectNodesByName(pkNode->GetChildAt(i), pcText, kOut);
}

// Every vertex of the object's triangles in world coordinates minus the origin.
// World vertices of every shape under the object, in the kart node's own axes (relative to
// its world place and turn): the body is built in those axes and then placed as the node is.
void CollectVertices(const NiAVObject* pkObject, const NiAVObject& kKart, std::vector<NiVec3>& kOut)
{
    if (const NiTriBasedGeom* pkShape = NiCastTo<NiTriBasedGeom>(pkObject)) {
        const NiTriBasedGeomData* pkData = pkShape->DrawnTriData();
        const uint16_t usCount = pkData ? pkData->ActiveTriangleCount() : 0;
        for (uint16_t t = 0; t < usCount; ++t) {
            NiVec3* apk[3] = {};
            pkShape->ModelTriangle(t, apk[0], apk[1], apk[2]);
            for (NiVec3* pk : apk)
                if (pk) {
                    const NiVec3 kWorld =
                        (pkShape->m_worldRotate * pk->Scale(pkShape->m_worldScale)).Add(pkShape->m_worldTranslate);
                    kOut.push_back(kKart.m_worldRotate.Transpose() * kWorld.Minus(kKart.m_worldTranslate));
                }
        }
    } else if (const NiNode* pkNode = NiCastTo<NiNode>(pkObject)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            CollectVertices(pkNode->GetChildAt(i), kKart, kOut);
    }
}

// Takes a collision-only node out of the visible scene, keeping its place.
NiRef<NiAVObject> Detach(NiAVObject* pkObject)
{
    NiRef<NiAVObject> sp = pkObject;
    if (NiNode* pkParent = pkObject->GetParent()) {
        pkObject->m_localTranslate = pkObject->m_worldTranslate;
        pkParent->RemoveChild(pkObject);
    }
    return sp;
}

} // namespace

CPhysicsSettings::CPhysicsSettings()
{
    for (const SettingKey& k : s_akKeys)
        AddProperty(k.pcName, ScriptBinding::BindFloat(&(this->*k.pfMember)));
    SetDefaults();
}

void CPhysicsSettings::SetDefaults()
{
    for (const SettingKey& k : s_akKeys)
        this->*k.pfMember = k.fDefault;
}

bool CPhysicsSettings::Load(const std::string& kPath)
{
    for (const SettingKey& k : s_akKeys)
        this->*k.pfMember = NAN;
    const int iResult = LoadFile(kPath.c_str(), false);
    bool bComplete = iResult == SCRIPT_FILE_OK;
    if (iResult == SCRIPT_FILE_CANNOT_OPEN)
        LogLoadError("physics settings \"" + kPath + "\" cannot be opened; defaults used");
    else if (iResult != SCRIPT_FILE_OK)
        LogLoadError("physics settings \"" + kPath + "\": line " +
                     std::to_string(GetReader().GetLineNumber()) + " cannot be read");
    for (const SettingKey& k : s_akKeys) {
        float& f = this->*k.pfMember;
        if (std::isfinite(f))
            continue;
        if (iResult != SCRIPT_FILE_CANNOT_OPEN)
            LogLoadError("physics settings \"" + kPath + "\" lack " + k.pcName + "; default " +
                         std::to_string(k.fDefault) + " used");
        f = k.fDefault;
        bComplete = false;
    }
    return bComplete;
}

CPhysicsDriver::CPhysicsDriver() : CDriver("CPhysicsDriver") {}

CPhysicsDriver::~CPhysicsDriver()
{
    Stop();
}

void CPhysicsDriver::SetInput(InputDriver* pkInput, IKartForceFeedback* pkForceFeedback)
{
    if (m_bListening && m_pkInput && pkInput != m_pkInput) {
        m_pkInput->RemoveListener(&m_kIgnoringListener);
        m_bListening = false;
    }
    m_pkInput = pkInput;
    m_pkForceFeedback = pkForceFeedback;
    if (!pkForceFeedback || pkForceFeedback != m_pkOwnForceFeedback.get())
        m_pkOwnForceFeedback.reset();
}

void CPhysicsDriver::SetInput(CKartInputDriver* pkDriver)
{
    auto pkOwn = pkDriver ? std::make_unique<KartInputForceFeedback>(*pkDriver) : nullptr;
    SetInput(pkDriver, pkOwn.get());
    m_pkOwnForceFeedback = std::move(pkOwn);
}

void CPhysicsDriver::SetRaceSetup(const CPhysicsRaceSetup& kSetup)
{
    m_pkPendingSetup = std::make_unique<CPhysicsRaceSetup>(kSetup);
}

bool CPhysicsDriver::Start()
{
    m_kLastError.clear();
    if (!m_pkPendingSetup) {
        m_kLastError = "physics: no race setup was given";
        return false;
    }
    return Start(*m_pkPendingSetup, m_kLastError);
}

bool CPhysicsDriver::Load()
{
    m_kLastError.clear();
    return Load(m_kLastError);
}

void CPhysicsDriver::StopForceFeedback()
{
    if (m_pkForceFeedback)
        m_pkForceFeedback->StopForceFeedback();
}

float CPhysicsDriver::WeatherFactor() const
{
    switch (m_kSetup.m_iWeather) {
    case 1: return m_kSettings.bad_weather_factor;
    case 2: return m_kSettings.rainy_weather_factor;
    default: return 1.0f;
    }
}

bool CPhysicsDriver::Start(const CPhysicsRaceSetup& kSetup, std::string& kError)
{
    // A listener set before the start (the race mode sets it on entering the race) stays.
    EndRace();
    m_kSetup = kSetup;
    m_fCameraRadius = -1.0f;
    m_pkProbe = std::make_unique<CCameraProbe>();
    if (DebugTextOverlay* pkOverlay = GetDebugTextOverlay()) {
        pkOverlay->SetFaceName("arial");
        pkOverlay->SetFontSize(12);
        pkOverlay->SetTextColor(0xffffff);
        pkOverlay->SetBackColor(0xff0000);
        pkOverlay->SetBackMode(OPAQUE);
    }
    m_pkStore = std::make_unique<CKitObjectStore>();
    m_fTime = 0.0f;
    m_bPaused = false;
    int iCount = kSetup.m_iKartCount;
    if (iCount < 0 || iCount > MAX_KARTS) {
        LogLoadError("physics: kart count " + std::to_string(iCount) + " outside 0-8");
        iCount = std::clamp(iCount, 0, MAX_KARTS);
    }
    if (m_pkInput) {
        m_pkInput->AddListener(&m_kIgnoringListener, InputEvent::KIND_KEYBOARD_2);
        m_bListening = true;
    }
    m_kSettings.Load(kSetup.m_kSettingsPath);

    KitWorldDesc kDesc;
    kDesc.fStep = STEP;
    kDesc.fRotationLimit = ROTATION_LIMIT;
    kDesc.kGravity = {m_kSettings.gravity_x, m_kSettings.gravity_y, m_kSettings.gravity_z};
    kDesc.fCollisionTolerance = m_kSettings.collision_tolerance;
    m_pkWorld = std::make_unique<KitWorld>(kDesc);
    auto pkFilter = std::make_unique<CKartCollisionFilter>();
    m_pkFilter = pkFilter.get();
    m_pkWorld->SetCollisionFilter(std::move(pkFilter));
    s_bBadWeather = kSetup.m_iWeather == 1 || kSetup.m_iWeather == 2;
    const float w = WeatherFactor();

    // Ground: every node named with "sol"; a few tracks' special meshes grip more.
    std::vector<std::string> kSpecial;
    if (kSetup.m_iTrackIndex == 4)
        kSpecial = {"sol 01"};
    else if (kSetup.m_iTrackIndex == 8)
        kSpecial = kSetup.m_bLongLayout ? std::vector<std::string>{"sol 01", "sol 02"}
                                        : std::vector<std::string>{"sol 05", "sol 06"};
    std::vector<NiAVObject*> kGroundNodes;
    CollectNodesByName(kSetup.m_pkSceneRoot, "sol", kGroundNodes);
    for (NiAVObject* pkNode : kGroundNodes) {
        const bool bSpecial = std::find(kSpecial.begin(), kSpecial.end(),
                                        pkNode->GetNameText()) != kSpecial.end();
        const float fFriction = m_kSettings.ground_friction * (bSpecial ? 1.25f : w);
        if (KitObject* pk = CreateGroundObject(*m_pkWorld, *m_pkStore, *pkNode, fFriction,
                                               m_kSettings.ground_elasticity))
            m_kGround.push_back(pk);
        m_kDetached.push_back(Detach(pkNode));
    }
    std::vector<const KitObject*> kGround(m_kGround.begin(), m_kGround.end());

    // Karts.
    m_kKarts.resize(iCount);
    m_kLastGoodFrame.assign(iCount, CReplayFrame());
    m_kHasGoodFrame.assign(iCount, false);
    for (int i = 0; i < iCount; ++i) {
        CKartBuildSpec kSpec;
        kSpec.m_iIndex = i;
        kSpec.m_iCategory = kSetup.m_iCategory;
        kSpec.m_bAI = (i < static_cast<int>(kSetup.m_kAI.size()) && kSetup.m_kAI[i]) ||
                      kSetup.m_iGameType == 7;
        kSpec.m_pkRecord = i < static_cast<int>(kSetup.m_kRecords.size()) ? kSetup.m_kRecords[i] : nullptr;
        if (!kSpec.m_pkRecord && i < static_cast<int>(kSetup.m_kKartRecords.size()) &&
            kSetup.m_kKartRecords[i]) {
            m_kRecordParts.push_back(std::make_unique<CKartRecordParts>(*kSetup.m_kKartRecords[i]));
            kSpec.m_pkRecord = m_kRecordParts.back().get();
        }
        kSpec.m_bCareer = kSetup.m_iGameType == 2 && i == 0;
        kSpec.m_bBadWeather = s_bBadWeather;
        kSpec.m_iPreferredPrebuilt = kSetup.m_iPreferredPrebuilt;
        kSpec.m_iJoystickType = kSetup.m_iJoystickType;
        kSpec.m_kPropertiesFolder = kSetup.m_kPropertiesFolder;
        kSpec.m_kShadowLight = kSetup.m_kShadowLight;
        kSpec.m_kGround = kGround;
        kSpec.m_afWheelSize[0] = kSpec.m_afWheelSize[1] = m_kSettings.wheel_size_front;
        kSpec.m_afWheelSize[2] = kSpec.m_afWheelSize[3] = m_kSettings.wheel_size_rear;
        if (i < static_cast<int>(kSetup.m_kWheelPositions.size())) {
            for (int k = 0; k < 4; ++k)
                kSpec.m_akWheelPosition[k] = kSetup.m_kWheelPositions[i][k];
        } else {
            kSpec.m_akWheelPosition[0] = {-0.55f, -0.12f, 0.5f};
            kSpec.m_akWheelPosition[2] = {-0.6f, -0.12f, -0.55f};
        }
        char acName[32];
        std::snprintf(acName, sizeof(acName), "Kart #%d", i);
        NiAVObject* pkKart = FindNodeByName(kSetup.m_pkSceneRoot, acName);
        NiAVObject* pkBox = pkKart ? FindNodeByName(pkKart, "kartboundbox") : nullptr;
        NiAVObject* pkVolume = pkKart ? FindNodeByName(pkKart, "kartvolume") : nullptr;
        kSpec.m_kBoxSize = {DEFAULT_BOX[0], DEFAULT_BOX[1], DEFAULT_BOX[2]};
        if (pkKart) {
            kSpec.m_kPosition = pkKart->m_worldTranslate;
            kSpec.m_kRotation.FromRotation(pkKart->m_worldRotate);
        } else {
            kSpec.m_kPosition = {3.0f * static_cast<float>(i), 1.0f, 0.0f};
        }
        if (!pkKart || !pkBox) {
            LogLoadError(std::string("physics: \"") + acName + (pkKart ? "\" has no \"kartboundbox\"" : "\" is missing") +
                         "; a default box is used");
        } else {
            std::vector<NiVec3> kVertices;
            CollectVertices(pkBox, *pkKart, kVertices);
            if (!kVertices.empty()) {
                NiVec3 kMin = kVertices[0], kMax = kVertices[0];
                for (const NiVec3& v : kVertices) {
                    kMin = {std::min(kMin.x, v.x), std::min(kMin.y, v.y), std::min(kMin.z, v.z)};
                    kMax = {std::max(kMax.x, v.x), std::max(kMax.y, v.y), std::max(kMax.z, v.z)};
                }
                kSpec.m_kBoxSize = kMax.Minus(kMin);
            }
            CollectVertices(pkVolume ? pkVolume : pkBox, *pkKart, kSpec.m_kHullPoints);
            m_kDetached.push_back(Detach(pkBox));
            pkBox->SetAppCulledFlag(true);
            if (pkVolume)
                pkVolume->SetAppCulledFlag(true);
        }
        auto pkPhysics = std::make_unique<CKartPhysics>(*m_pkWorld);
        pkPhysics->SetGhostSwitch(m_pkFilter);
        if (!pkPhysics->Build(*m_pkStore, kSpec, kError))
            return false;
        // Resting on the ground under its grid position.
        pkPhysics->SetPose(kSpec.m_kPosition, kSpec.m_kRotation, true);
        pkPhysics->SetState(i != 0 && kSetup.m_iNetworkRole != 0 ? CKartPhysics::STATE_RECEIVED
                                                                 : CKartPhysics::STATE_DRIVEN);
        if (i < static_cast<int>(kSetup.m_kShadowQuads.size()))
            pkPhysics->SetShadowTarget(kSetup.m_kShadowQuads[i]);
        m_kKarts[i] = std::move(pkPhysics);
    }

    m_pkBumpers = kSetup.m_pkSceneRoot
                      ? CreateBumperObject(*m_pkWorld, *m_pkStore, *kSetup.m_pkSceneRoot,
                                           m_kSettings.bumpers_friction, m_kSettings.bumpers_elasticity)
                      : nullptr;
    m_pkFilter->SetSwitch(CKartCollisionFilter::BODY_BUMPER, true);
    m_pkFilter->SetSwitch(CKartCollisionFilter::WHEEL_WHEEL, true);
    m_pkFilter->SetSwitch(CKartCollisionFilter::BODY_STRIP, true);
    m_pkFilter->SetSwitch(CKartCollisionFilter::WHEEL_BORDER, false);
    m_pkFilter->SetSwitch(CKartCollisionFilter::CAMERA_KART, true);
    return true;
}

bool CPhysicsDriver::Load(std::string& kError)
{
    if (!m_pkWorld) {
        kError = "physics: the race is loaded before it is started";
        return false;
    }
    float fFriction = 0.0f;
    float fElasticity = 0.0f;
    switch (m_kSetup.m_iGroundKind) {
    case SURFACE_GRASS:
    case SURFACE_LEAVES:
        fFriction = m_kSettings.grass_friction;
        fElasticity = m_kSettings.grass_elasticity;
        break;
    case SURFACE_SAND:
        fFriction = m_kSettings.sand_friction;
        fElasticity = m_kSettings.sand_elasticity;
        break;
    case SURFACE_SNOW:
        fFriction = m_kSettings.snow_friction;
        fElasticity = m_kSettings.snow_elasticity;
        break;
    case SURFACE_SOIL:
        fFriction = m_kSettings.soil_friction;
        fElasticity = m_kSettings.soil_elasticity;
        break;
    default:
        break;
    }
    // A damaged border file is reported by the track collision; the race goes on without it.
    std::string kBorderError;
    m_kTrack.Build(*m_pkWorld, *m_pkStore, m_kSettings.borders_friction, m_kSettings.borders_elasticity,
                   fFriction * WeatherFactor(), fElasticity, m_kSetup.m_iGroundKind, m_kSetup.m_kTrackPath,
                   kBorderError);
    if (!m_kKarts.empty() && m_kKarts[0]) {
        m_fRpmScale = m_kKarts[0]->GetRpmScale();
        m_iGearCount = m_kKarts[0]->GetGearCount();
    }
    std::vector<const KitObject*> kKartObjects;
    for (auto& pk : m_kKarts) {
        if (!pk || !pk->GetBody())
            continue;
        kKartObjects.push_back(pk->GetBody());
        for (int w = 0; w < 4; ++w)
            kKartObjects.push_back(pk->GetWheel(w));
    }
    m_pkProbe->SetIgnored(kKartObjects);
    m_pkProbe->SetWorld(m_pkWorld.get());
    return true;
}

void CPhysicsDriver::Stop()
{
    EndRace();
    m_pkStateListener = nullptr;
}

void CPhysicsDriver::EndRace()
{
    if (m_bListening && m_pkInput)
        m_pkInput->RemoveListener(&m_kIgnoringListener);
    m_bListening = false;
    const bool bHadRace = m_pkWorld != nullptr;
    for (auto& pk : m_kKarts)
        if (pk)
            pk->Remove();
    m_kKarts.clear();
    m_kRecordParts.clear();
    m_kGround.clear();
    m_pkBumpers = nullptr;
    if (m_pkProbe)
        m_pkProbe->SetWorld(nullptr);
    m_pkWorld.reset();
    m_pkFilter = nullptr;
    m_pkStore.reset();
    m_pkProbe.reset();
    m_kDetached.clear();
    if (bHadRace)
        StopForceFeedback();
}

bool CPhysicsDriver::IsFrameSane(const CReplayFrame& f)
{
    const float af[7] = {f.m_kPosition.x, f.m_kPosition.y, f.m_kPosition.z, f.m_kRotation.w,
                         f.m_kRotation.x, f.m_kRotation.y, f.m_kRotation.z};
    for (float v : af)
        if (!std::isfinite(v))
            return false;
    return f.m_kPosition.y > -10.0f && f.m_kPosition.y < 20.0f;
}

void CPhysicsDriver::ReportFrame(int j)
{
    CKartPhysics& k = *m_kKarts[j];
    bool bSane = IsFrameSane(k.GetFrame());
    // A kart that follows the frames another machine sends is that machine's to put back:
    // its next frame places it again.
    const bool bReceived =
        k.GetState() == CKartPhysics::STATE_RECEIVED || k.GetState() == CKartPhysics::STATE_RECEIVED_GHOST;
    if (!bSane && !bReceived && m_bRaceRunning && m_kResetOntoLine && m_kResetOntoLine(j)) {
        k.PostStep(0.0f);
        bSane = IsFrameSane(k.GetFrame());
    }
    if (bSane) {
        m_kLastGoodFrame[j] = k.GetFrame();
        m_kHasGoodFrame[j] = true;
        m_pkStateListener->OnKartState(j, k.GetFrame());
    } else if (m_kHasGoodFrame[j]) {
        // A failed frame never leaves the physics: the last good one stands in for it.
        m_pkStateListener->OnKartState(j, m_kLastGoodFrame[j]);
    }
}

void CPhysicsDriver::Update(float t)
{
    if (m_bPaused || !m_pkWorld)
        return;
    for (size_t i = 0; i < m_kKarts.size(); ++i) {
        auto& pk = m_kKarts[i];
        if (!pk)
            continue;
        if (pk->GetState() == CKartPhysics::STATE_REMOVED) {
            pk.reset();
            if (m_pkSink) {
                for (int w = 0; w < 4; ++w) {
                    const SKartWheelContact kQuiet{0.0f, 0.0f, 0, w, SURFACE_GROUND};
                    m_pkSink->OnKartSkid(static_cast<int>(i), kQuiet);
                    m_pkSink->OnKartBumper(static_cast<int>(i), kQuiet);
                }
            }
            if (i == 0)
                StopForceFeedback();
            continue;
        }
        pk->PreStep(t);
    }
    EndGhostsApart();
    m_fTime += t;
    m_pkWorld->Step(t);
    for (size_t j = 0; j < m_kKarts.size(); ++j) {
        if (!m_kKarts[j])
            continue;
        CKartPhysics& k = *m_kKarts[j];
        const int iSlot = static_cast<int>(j);
        k.PostStep(t);
        if (m_pkStateListener && k.GetState() != CKartPhysics::STATE_FROZEN &&
            k.GetState() != CKartPhysics::STATE_REMOVED)
            ReportFrame(iSlot);
        std::vector<SKartBodyCollision>& kBody = k.GetContacts().GetBodyRecords();
        if (!kBody.empty() && m_pkSink) {
            float fSum = 0.0f;
            for (const SKartBodyCollision& r : kBody)
                fSum += r.fStrength;
            SKartBodyCollision kFirst = kBody[0];
            kFirst.fStrength = fSum / static_cast<float>(kBody.size());
            m_pkSink->OnKartCollision(iSlot, kFirst);
        }
        if (m_pkSink) {
            for (const SKartWheelContact& r : k.GetContacts().GetWheelRecords()) {
                if (r.iSurfaceKind == SURFACE_BUMPERS)
                    m_pkSink->OnKartBumper(iSlot, r);
                else
                    m_pkSink->OnKartSkid(iSlot, r);
            }
            m_pkSink->OnKartWheelEffect(iSlot, k.GetVibrationLevel());
        }
        if (j == 0 && m_pkForceFeedback && m_pkForceFeedback->HasForceFeedback())
            m_pkForceFeedback->SetEngineVibration(k.GetVibrationLevel() > 0.0f, k.GetVibrationLevel());
        k.GetContacts().ClearRecords();
    }
}

void CPhysicsDriver::EndGhostsApart()
{
    // Bounding spheres of the karts' boxes with a margin for the wheels: apart when they do
    // not meet. Karts that are ghosts for good (replays, received ghosts) and karts taken off
    // the physics meet nothing.
    auto Radius = [](const CKartPhysics& k) {
        const NiVec3 b = k.GetBoxSize();
        return 0.5f * std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z) + 0.25f;
    };
    for (auto& pkGhost : m_kKarts) {
        if (!pkGhost || !pkGhost->IsGhostUntilApart())
            continue;
        const KitVec3 a = pkGhost->GetBody()->GetPose().position;
        bool bApart = true;
        for (const auto& pkOther : m_kKarts) {
            if (!pkOther || pkOther == pkGhost || pkOther->IsFrozen())
                continue;
            const int iState = pkOther->GetState();
            if (iState == CKartPhysics::STATE_DIRECT_GHOST || iState == CKartPhysics::STATE_RECEIVED_GHOST ||
                iState == CKartPhysics::STATE_REMOVED || iState == CKartPhysics::STATE_FROZEN)
                continue;
            const KitVec3 b = pkOther->GetBody()->GetPose().position;
            const float r = Radius(*pkGhost) + Radius(*pkOther);
            if ((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z) < r * r) {
                bApart = false;
                break;
            }
        }
        if (bApart)
            pkGhost->EndGhostAfterReset();
    }
}

CKartPhysics* CPhysicsDriver::GetKart(int iSlot) const
{
    return iSlot >= 0 && iSlot < static_cast<int>(m_kKarts.size()) ? m_kKarts[iSlot].get() : nullptr;
}

void CPhysicsDriver::EnableKarts(bool bEnable)
{
    for (auto& pk : m_kKarts)
        if (pk)
            pk->SetHeld(!bEnable);
}

void CPhysicsDriver::ApplyAspiration(int iSlot, float fDistance, bool bActive)
{
    if (CKartPhysics* pk = GetKart(iSlot))
        pk->ApplyAspiration(fDistance, bActive);
}

bool CPhysicsDriver::IsKartFrozen(int iSlot) const
{
    const CKartPhysics* pk = GetKart(iSlot);
    return pk && pk->GetState() == CKartPhysics::STATE_FROZEN;
}

void CPhysicsDriver::AdjustCamera(double adCamera[3], const double adTarget[3]) const
{
    if (m_pkProbe)
        m_pkProbe->Adjust(adCamera, adTarget);
}

void CPhysicsDriver::SetCameraRadius(const CCameraProbe::Frustum& kFrustum)
{
    if (!m_pkProbe)
        return;
    m_pkProbe->SetRadius(kFrustum);
    m_fCameraRadius = m_pkProbe->GetRadius();
}

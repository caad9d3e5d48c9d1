#include "tools/raceview/CRaceViewer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/render/NiCamera.h"
#include "engine/render/NiFrustum.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CPilotProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/KartSceneLinks.h"
#include "game/scene/RaceEffects.h"
#include "game/scene/RaceKartSet.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CRenderSettings.h"
#include "game/io/CSoundDriver.h"
#include "game/race/CRacingLine.h"
// The window layer after the engine headers: its GDI names clash with engine names.
#include "game/io/CKartInputDriver.h"
#include "platform/dinput/dinput.h"
#include "platform/win32/Win32Window.h"

namespace {

constexpr const char* WINDOW_CLASS = "raceview";
// The menu key map's back action, given to Escape (scan code 1).
constexpr uint8_t ACTION_BACK = 10;
constexpr uint8_t SCAN_ESCAPE = 1;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The physics driver as the race's event router reaches it: each kart's control side.
class CViewerPhysics : public CPhysicsDriver, public IPhysicsLink {
public:
    CViewerPhysics()
    {
        for (int i = 0; i < MAX_KARTS; ++i)
            m_akControls[size_t(i)] = Control(this, i);
    }
    IKartControl* GetKartControl(int iSlot) override
    {
        return GetKart(iSlot) ? &m_akControls[size_t(iSlot)] : nullptr;
    }
    void ApplyAspiration(int iSlot, float fDistance, bool bActive) override
    {
        CPhysicsDriver::ApplyAspiration(iSlot, fDistance, bActive);
    }
    void EnableKarts(bool bEnable) override { CPhysicsDriver::EnableKarts(bEnable); }
    void SetPaused(bool bPaused) override { CPhysicsDriver::SetPaused(bPaused); }

private:
    class Control : public IKartControl {
    public:
        Control() = default;
        Control(CPhysicsDriver* pkOwner, int iSlot) : m_pkOwner(pkOwner), m_iSlot(iSlot) {}
        void SetControls(const CReplayFrame&) override {}
        void Notify(const CReplayFrame& kFrame, bool bHold) override
        {
            if (CKartPhysics* pk = m_pkOwner->GetKart(m_iSlot))
                pk->Reset(kFrame, bHold);
        }
        void SetState(int iState) override
        {
            if (CKartPhysics* pk = m_pkOwner->GetKart(m_iSlot))
                pk->SetState(iState);
        }
        void OnInputEvent(const InputEvent* pkEvent) override
        {
            if (CKartPhysics* pk = m_pkOwner->GetKart(m_iSlot))
                pk->OnInputEvent(pkEvent);
        }

    private:
        CPhysicsDriver* m_pkOwner = nullptr;
        int m_iSlot = 0;
    };
    std::array<Control, MAX_KARTS> m_akControls;
};

// The race game's contestants as the event router reads them (laps into the lap table).
class CViewerRoster : public IRaceRoster {
public:
    explicit CViewerRoster(CRaceGame& kGame) : m_kGame(kGame) {}
    int GetContestantCount() const override { return m_kGame.GetContestantCount(); }
    int KartOfSlot(int iSlot) const override { return m_kGame.KartOfSlot(iSlot); }
    int SlotOfKart(int iKart) const override { return m_kGame.SlotOfKart(iKart); }
    void SetContestantLapCount(int iSlot, int iLap) override
    {
        if (CRaceContestant* pk = m_kGame.GetContestant(iSlot))
            pk->m_iLapCount = iLap;
    }
    int GetCircuitKartCategory() const override
    {
        return m_kGame.GetCurrentCircuit() ? m_kGame.GetCurrentCircuit()->KartCategory : 0;
    }
    int GetEndStatus(int iKart) const override { return GetRaceStatus(m_kGame.GetContestantByKart(iKart)); }
    void SetEndStatus(int iKart, int iStatus) override { SetRaceStatus(m_kGame.GetContestantByKart(iKart), iStatus); }
    std::string GetContestantName(int iSlot) const override
    {
        const CRaceContestant* pk = m_kGame.GetContestant(iSlot);
        return pk ? pk->m_kPilot.Name : std::string();
    }
    int GetContestantRole(int iSlot) const override
    {
        const CRaceContestant* pk = m_kGame.GetContestant(iSlot);
        return pk ? pk->m_iRole : 0;
    }

private:
    CRaceGame& m_kGame;
};

}  // namespace

// Everything the viewer answers to the parts it puts together: the scene's context,
// the sound driver's game context, the physics' listener and event sink, the karts'
// links and the cameras' obstacle query.
class CRaceViewer::Links : public IRaceSceneContext,
                           public ISoundGameContext,
                           public KartStateListener,
                           public IPhysicsEventSink,
                           public IKartSounds,
                           public IKartPhysicsQuery,
                           public IKartTextureCache,
                           public ICameraQuery,
                           public ITrackSectorLink,
                           public InputListener {
public:
    explicit Links(CRaceViewer& kViewer) : m_kViewer(kViewer)
    {
        m_kSettings.m_bFullScreen = false;
        m_kSettings.m_b32Bits = true;
        m_kSettings.m_iWidth = WIDTH;
        m_kSettings.m_iHeight = HEIGHT;
    }

    // IRaceSceneContext
    int GetWeather() const override { return m_kViewer.m_kOptions.m_iWeather; }
    int GetTrackIndex() const override { return m_kViewer.m_iSite; }
    bool IsLongLayout() const override { return m_kViewer.m_bLong; }
    const CRenderSettings& GetRenderSettings() const override { return m_kSettings; }
    const char* GetTracksFolder() const override { return TRACKS_FOLDER; }
    bool IsRenderDriverPaused() const override { return false; }
    int GetRaceKartCount() const override { return KART_COUNT; }
    void BindListenerToCamera(NiCamera* pkCamera) const override
    {
        if (m_kViewer.m_pkSound)
            m_kViewer.m_pkSound->SetListenerTarget(pkCamera);
    }
    void ReleaseKartSounds(int iKart) const override
    {
        if (m_kViewer.m_pkSound)
            m_kViewer.m_pkSound->ReleaseKartSounds(iKart);
    }

    // ISoundGameContext
    void* GetWindowHandle() override { return m_kViewer.m_kWindow.GetHandle(); }
    const char* GetMusicFolder() override { return nullptr; }
    int GetWeather() override { return m_kViewer.m_kOptions.m_iWeather; }
    int GetKartCategory() override { return m_kViewer.m_iClass; }
    int GetKartCount() override { return KART_COUNT; }
    bool GetKartFrame(int iSlot, SoundKartFrame& rFrame) override
    {
        if (iSlot < 0 || iSlot >= KART_COUNT || !m_kViewer.m_abHasFrame[static_cast<size_t>(iSlot)])
            return false;
        const CReplayFrame& f = m_kViewer.m_akFrames[static_cast<size_t>(iSlot)];
        rFrame.fRpm = f.m_fRpm;
        rFrame.fSpeed = KartSpeed(f);  // the record holds twice the speed
        return true;
    }
    // The sound points of the track's environment file (position, scale, sample, style).
    int GetSoundPointCount() override { return m_kViewer.m_kScene.GetEnvironment().GetSoundPointCount(); }
    bool GetSoundPoint(int iIndex, SoundPoint& rPoint) override
    {
        return m_kViewer.m_kScene.GetEnvironment().GetSoundPoint(iIndex, rPoint.kPosition, rPoint.fScale,
                                                                  rPoint.iSampleId, rPoint.iStyle);
    }

    // KartStateListener
    void OnKartState(int iSlot, const CReplayFrame& kFrame) override
    {
        if (iSlot < 0 || iSlot >= KART_COUNT)
            return;
        m_kViewer.m_akFrames[static_cast<size_t>(iSlot)] = kFrame;
        m_kViewer.m_abHasFrame[static_cast<size_t>(iSlot)] = true;
        if (m_kViewer.m_pkRaceGame)
            m_kViewer.m_pkRaceGame->SetKartFrame(iSlot, kFrame);
    }

    // IPhysicsEventSink: contacts to the sounds, skids to the wheel effects.
    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override
    {
        if (m_kViewer.m_pkSound)
            m_kViewer.m_pkSound->OnKartCollision(iSlot, kRecord);
        if (m_kViewer.m_pkLinker)
            m_kViewer.m_pkLinker->OnKartCollision(iSlot, kRecord);
        // Owner 8: the track's walls and objects.
        if (kRecord.iOtherOwner == 8 && iSlot >= 0 && iSlot < KART_COUNT)
            ++m_kViewer.m_aiWallHits[static_cast<size_t>(iSlot)];
    }
    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override
    {
        if (m_kViewer.m_pkSound)
            m_kViewer.m_pkSound->OnKartSkid(iSlot, kRecord);
        if (m_kViewer.m_pkLinker)
            m_kViewer.m_pkLinker->OnKartSkid(iSlot, kRecord);
        CRaceScene& kScene = m_kViewer.m_kScene;
        kScene.SetKartWheelEffect(1, kRecord.iSlipping != 0, iSlot, kRecord.iWheel, kRecord.fSlip);
        // Dirt off the track, spray on a wet one.
        const bool bDirt = kRecord.iSurfaceKind > 5 || m_kViewer.m_kOptions.m_iWeather == 2;
        kScene.SetKartWheelEffect(2, bDirt, iSlot, kRecord.iWheel, kRecord.fSpinRatio);
    }
    void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) override
    {
        if (m_kViewer.m_pkSound)
            m_kViewer.m_pkSound->OnKartBumper(iSlot, kRecord);
    }
    void OnKartWheelEffect(int iSlot, float fLevel) override
    {
        m_kViewer.m_kScene.SetKartWheelEffect(0, fLevel > 0.0f, iSlot, 0, fLevel);
    }

    // IKartSounds
    void AttachKartSounds(int iSlot, NiNode* pkKartRoot) override
    {
        if (m_kViewer.m_pkSound)
            m_kViewer.m_pkSound->AttachKartSounds(iSlot, pkKartRoot);
    }
    void ReleaseKartSounds(int iSlot) override
    {
        if (m_kViewer.m_pkSound)
            m_kViewer.m_pkSound->ReleaseKartSounds(iSlot);
    }

    // IKartPhysicsQuery
    bool IsKartFrozen(int iSlot) const override { return m_kViewer.m_pkPhysics->IsKartFrozen(iSlot); }

    // IKartTextureCache
    NiImage* GetTexture(const char* pcFileName) override { return CTextureCache::Get().GetTexture(pcFileName); }

    // ICameraQuery: the physics keeps race cameras out of the scenery.
    void SetFrustum(const NiFrustum& f) override
    {
        m_kViewer.m_pkPhysics->SetCameraRadius({f.m_fLeft, f.m_fRight, f.m_fTop, f.m_fBottom, f.m_fNear, f.m_fFar});
    }
    NiVec3 CorrectEye(const NiVec3& kEye, const NiVec3& kTarget) override
    {
        double adEye[3] = {kEye.x, kEye.y, kEye.z};
        const double adTarget[3] = {kTarget.x, kTarget.y, kTarget.z};
        m_kViewer.m_pkPhysics->AdjustCamera(adEye, adTarget);
        return NiVec3(static_cast<float>(adEye[0]), static_cast<float>(adEye[1]), static_cast<float>(adEye[2]));
    }

    // ITrackSectorLink: hidden karts are those outside the sectors the camera sees.
    int FindSector(const NiVec3& kPoint) override { return m_kViewer.m_kScene.FindSector(kPoint, false); }
    bool IsSectorVisible(int iSector) override { return m_kViewer.m_kScene.IsSectorVisible(0, iSector, false); }

    // InputListener: Escape ends the viewer.
    void OnInputEvent(const InputEvent* pkEvent) override
    {
        if (pkEvent && pkEvent->action == ACTION_BACK && pkEvent->state == InputEvent::PRESSED)
            m_bEscape = true;
    }

    CRaceViewer& m_kViewer;
    CRenderSettings m_kSettings;
    KartSceneLinks m_kKartLinks;
    std::unique_ptr<CViewerRoster> m_pkRoster;
    bool m_bEscape = false;
};

CRaceViewer::CRaceViewer(const RaceViewOptions& kOptions) : m_kOptions(kOptions)
{
    m_pkLinks = std::make_unique<Links>(*this);
    m_pkDrivers = std::make_unique<CDriverSet>([this](int iIndex) -> CDriver* {
        if (iIndex == CDriverSet::PHYSICS)
            return m_pkPhysics = new CViewerPhysics();
        if (iIndex == CDriverSet::AI)
            return m_pkAI = new CAIDriver();
        return nullptr;
    });
}

CRaceViewer::~CRaceViewer()
{
    Close();
    m_pkDrivers.reset();
}

const CReplayFrame& CRaceViewer::GetKartFrame(int i) const
{
    if (m_pkRaceGame && i >= 0 && i < m_pkRaceGame->GetContestantCount())
        return m_pkRaceGame->GetContestant(i)->m_kFrame;
    return m_akFrames[static_cast<size_t>(i)];
}

bool CRaceViewer::HasSound() const
{
    return m_pkSound && m_pkSound->IsAvailable();
}

bool CRaceViewer::Open(std::string& kError)
{
    // The site and layout of the stem, for the weather, the ground beside the track and
    // the track's special cases; a stem outside the table is raced as site 0.
    m_iSite = 0;
    m_bLong = false;
    m_iGroundKind = GetTrackInfo(0)->GroundKind;
    for (int i = 0; i < TRACK_COUNT; ++i) {
        const CTrackInfo* pkInfo = GetTrackInfo(i);
        if (m_kOptions.m_kTrack == pkInfo->ShortStem || m_kOptions.m_kTrack == pkInfo->LongStem) {
            m_iSite = i;
            m_bLong = m_kOptions.m_kTrack == pkInfo->LongStem;
            m_iGroundKind = pkInfo->GroundKind;
        }
    }
    m_iClass = 0;
    for (int c = KART_CATEGORY_COUNT - 1; c >= 0; --c) {
        if (GetTrackInfo(m_iSite)->InCategory[c])
            m_iClass = c;
    }
    const std::string kModel = "data/circuits/" + m_kOptions.m_kTrack + ".SECTO";
    if (!std::filesystem::exists(kModel)) {
        kError = "no track \"" + m_kOptions.m_kTrack + "\": " + kModel +
                 " is missing (run from the build folder that holds data/)";
        return false;
    }
    if (!CreateWindowAndDevice(kError))
        return false;
    return LoadRace(kError);
}

bool CRaceViewer::CreateWindowAndDevice(std::string& kError)
{
    if (!m_kWindow.Create(WINDOW_CLASS, "raceview - " + m_kOptions.m_kTrack, WIDTH, HEIGHT)) {
        kError = "the window cannot be created";
        return false;
    }
    if (m_kOptions.IsWindowed())
        m_kWindow.Show();
    CRenderDevice* pkDevice = m_kScene.GetRenderDevice();
    pkDevice->SetWidth(WIDTH);
    pkDevice->SetHeight(HEIGHT);
    pkDevice->SetFullScreen(0);
    pkDevice->Set32BitColour(1);
    pkDevice->Create(m_kWindow.GetHandle());
    if (!pkDevice->GetRenderer()) {
        kError = "the renderer cannot be created";
        return false;
    }
    return true;
}

bool CRaceViewer::LoadRace(std::string& kError)
{
    Links& k = *m_pkLinks;
    // Sound first: the karts hang their engine sounds on their nodes while they load. No
    // sound device leaves the driver silent, which the race does not mind.
    m_pkSound = std::make_unique<CSoundDriver>(&k);
    if (m_pkSound->Start())
        m_pkSound->Load();
    m_pkSound->LoadRaceSounds();

    // The input layer the kart input driver opens, registered as the game registers it.
    RegisterDirectInputModule();
    m_pkInput = std::make_unique<CKartInputDriver>();
    m_pkInput->SetGameWindow(nullptr, m_kWindow.GetHandle());
    m_pkInput->SetActiveQuery([] { return true; });
    if (m_pkInput->Start()) {
        m_pkInput->SetKeyMap(InputKeyMap{{SCAN_ESCAPE, ACTION_BACK}}, InputEvent::KIND_KEYBOARD_2);
        m_pkInput->AddListener(&k, InputEvent::KIND_KEYBOARD_2);
        m_pkInput->Resume();
        m_pkPhysics->SetInput(m_pkInput.get());
    } else {
        OutputDebugStringA("raceview WARNING: the keyboard cannot be read, so Escape does not end the race: "
                           "close the window instead\n");
    }

    m_kScene.SetContext(&k);
    k.m_kKartLinks.pkTextures = &k;
    k.m_kKartLinks.pkPhysics = &k;
    k.m_kKartLinks.pkSounds = &k;
    k.m_kKartLinks.pkSettings = &k.m_kSettings;
    k.m_kKartLinks.iKartClass = m_iClass;
    m_kScene.SetKartSet(CreateRaceKartSet(m_kScene, k.m_kKartLinks));
    InstallRaceEffects(m_kScene);
    m_kScene.SetTrackPath((std::string(TRACKS_FOLDER) + m_kOptions.m_kTrack).c_str());
    m_kScene.SetKartCount(KART_COUNT);
    m_bSceneLoading = true;
    // Eight karts of the site's first class, each in a colour of its own with its number.
    for (int i = 0; i < KART_COUNT; ++i) {
        CPilotProfile kPilot;
        kPilot.TypeSkin = i;
        m_kScene.SetKartEntry(i, GetKartModelPath(m_iClass, 0).c_str(), kPilot.GetKartSkinPath(m_iClass).c_str(),
                              kPilot.GetPilotSkinPath(m_iClass).c_str(), i + 1, m_iClass);
    }
    if (!m_kScene.Load()) {
        kError = "the race scene cannot load the track \"" + m_kOptions.m_kTrack + "\" with its karts";
        return false;
    }
    m_kScene.GetCameraManager()->SetCameraQuery(&k);
    m_kScene.Start();
    NiNode* pkRoot = m_kScene.GetRenderDevice()->GetSceneRoot();
    // Every kart on its grid place.
    for (int i = 0; i < m_kScene.GetKartCount(); ++i) {
        const NiVec3 kAt = m_kScene.GetGridPosition(i);
        m_kScene.SetKartPosition(i, kAt.x, kAt.y, kAt.z);
        m_kScene.SetKartRotation(i, m_kScene.GetGridRotation(i));
    }
    pkRoot->UpdateSubtree(0.0f);
    m_kScript.LoadLine(pkRoot);

    CPhysicsRaceSetup kSetup;
    kSetup.m_pkSceneRoot = pkRoot;
    kSetup.m_iKartCount = KART_COUNT;
    kSetup.m_iWeather = m_kOptions.m_iWeather;
    kSetup.m_iTrackIndex = m_iSite;
    kSetup.m_bLongLayout = m_bLong;
    kSetup.m_iGroundKind = m_iGroundKind;
    kSetup.m_iCategory = m_iClass;
    kSetup.m_kTrackPath = std::string(TRACKS_FOLDER) + m_kOptions.m_kTrack;
    kSetup.m_kShadowLight = m_kScene.GetSunPosition();
    for (int i = 0; i < m_kScene.GetKartCount() && i < KART_COUNT; ++i) {
        std::array<NiVec3, 4> akWheels;
        m_kScene.GetKartWheelPositions(i, akWheels.data());
        bool bAny = false;
        for (const NiVec3& v : akWheels)
            bAny = bAny || v.SqrLength() > 0.0f;
        if (!bAny)
            break;  // the kart set gives no wheels: the physics' own
        kSetup.m_kWheelPositions.push_back(akWheels);
    }
    // The physics writes each kart's shadow corners where the kart set draws them from.
    if (auto* pkKarts = dynamic_cast<CRaceKartSet*>(m_kScene.GetKartSet())) {
        for (int i = 0; i < KART_COUNT; ++i)
            kSetup.m_kShadowQuads.push_back(pkKarts->GetShadowQuad(i));
    }
    // Karts 1-7 take their pilots' controls; kart 0 too when a pilot drives it.
    for (int i = 0; i < KART_COUNT; ++i)
        kSetup.m_kAI.push_back(i > 0 || m_kOptions.m_bAutopilot);
    CreateRaceGame();
    m_pkPhysics->SetLinker(static_cast<IPhysicsEventSink*>(&k));
    // The state listener set before the start is kept by it.
    m_pkPhysics->SetKartStateListener(&k);
    if (!m_pkPhysics->Start(kSetup, kError) || !m_pkPhysics->Load(kError))
        return false;
    for (int i = 0; i < KART_COUNT; ++i) {
        if (CKartPhysics* pkKart = m_pkPhysics->GetKart(i)) {
            m_akFrames[static_cast<size_t>(i)] = pkKart->GetFrame();
            m_abHasFrame[static_cast<size_t>(i)] = true;
            m_pkRaceGame->SetKartFrame(i, pkKart->GetFrame());
        }
    }
    // The race starts at once: every kart is released.
    if (!LoadPilots()) {
        kError = "the computer pilots cannot load the race";
        return false;
    }
    m_pkPhysics->EnableKarts(true);
    m_pkSound->StartAmbientSounds();
    m_bLoaded = true;
    return true;
}

void CRaceViewer::CreateRaceGame()
{
    CMenuGame kMenu;
    kMenu.NewGame(GAME_ARCADE_SINGLE);
    kMenu.GetEntry(0).Name = "kart 0";
    const std::uint8_t aucStats[5] = {};
    for (int i = 1; i < KART_COUNT; ++i) {
        CPilotProfile kPilot;
        kPilot.Name = "kart " + std::to_string(i);
        kPilot.PlayerId = static_cast<std::uint8_t>(KART_COUNT - 1 - i);
        kPilot.TypeSkin = i;
        kMenu.AddNetPlayer(kPilot, aucStats);
    }
    CircuitInstance kCircuit;
    kCircuit.TrackIndex = m_iSite;
    kCircuit.LongTrack = m_bLong ? 1 : 0;
    kCircuit.KartCategory = m_iClass;
    kCircuit.Weather = m_kOptions.m_iWeather;
    kCircuit.Laps = LAPS;
    CGameDescription* pkDescription = kMenu.GetDescription();
    pkDescription->AddCircuit(kCircuit);
    for (int i = 0; i < KART_COUNT; ++i)
        pkDescription->Ranking[i] = static_cast<std::uint8_t>(kMenu.KartOfSlot(i));
    m_pkRaceGame = std::make_unique<CRaceGame>(kMenu);
    // Pilots of mixed levels and temper, the same in every run.
    for (int i = 0; i < KART_COUNT; ++i) {
        CRaceContestant* pk = m_pkRaceGame->GetContestant(i);
        pk->SetKartFactor1(0.3f + 0.1f * static_cast<float>(i % 5));
        pk->SetKartFactor2(1.0f - 0.05f * static_cast<float>(i));
    }
}

bool CRaceViewer::LoadPilots()
{
    m_pkLinks->m_pkRoster = std::make_unique<CViewerRoster>(*m_pkRaceGame);
    SetRaceRoster(m_pkLinks->m_pkRoster.get());
    SetRacingKartCount(m_pkRaceGame->GetContestantCount());
    m_pkLinker = std::make_unique<CDriverLinker>(*m_pkDrivers);
    m_pkLinker->CreateKartHandles(m_pkRaceGame->GetContestantCount());
    m_pkAI->SetSceneRoot(m_kScene.GetRenderDevice()->GetSceneRoot());
    m_pkAI->SetTracksFolder(TRACKS_FOLDER);
    m_pkAI->SetTrackSectors(m_pkLinks.get());
    m_pkAI->SetPlayerAutopilot(m_kOptions.m_bAutopilot);
    m_pkAI->SetUseTables(m_kOptions.m_bAITables);
    if (!m_pkAI->Start() || !m_pkAI->Load())
        return false;
    m_pkRaceGame->m_fRaceClock = 0.0f;
    m_pkRaceGame->m_bClockRunning = true;
    m_pkAI->StartRace();
    return true;
}

void CRaceViewer::Step()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::now();
    // The computer pilots first, as in the game's race frame.
    if (m_pkAI->IsRaceLoaded())
        m_pkAI->UpdateRace(FRAME_TIME);
    const Clock::time_point tAI = Clock::now();
    CKartPhysics* pkKart0 = m_kOptions.m_bAutopilot ? nullptr : m_pkPhysics->GetKart(0);
    if (CKartPhysics* pkKart = pkKart0) {
        // A kart standing still for a while (in a wall, off the track) is put back onto
        // the line, as the player's back-on-line key does.
        const CReplayFrame& kFrame = m_akFrames[0];
        m_fStuckTime = kFrame.m_kVelocity.Length() < STUCK_SPEED ? m_fStuckTime + FRAME_TIME : 0.0f;
        NiVec3 kAt;
        NiQuat kFacing;
        if (m_fStuckTime > STUCK_TIME && m_kScript.GetReturnPose(kFrame.m_kPosition, kAt, kFacing)) {
            CReplayFrame kReturn = kFrame;
            kReturn.Reset();
            kReturn.m_kPosition = kAt;
            kReturn.m_kRotation = kFacing;
            pkKart->Reset(kReturn, true);
            m_fStuckTime = 0.0f;
            ++m_iReturns;
        }
        InputEvent akEvents[2];
        CScriptedInput::MakeEvents(m_kScript.Steer(m_akFrames[0]), akEvents);
        for (const InputEvent& e : akEvents)
            pkKart->OnInputEvent(&e);
    }
    m_pkPhysics->Update(FRAME_TIME);
    if (m_pkRaceGame)
        m_pkRaceGame->AdvanceClock(FRAME_TIME);
    const Clock::time_point t1 = Clock::now();

    // The race's poses: the physics' frames, and hidden karts where their pilots moved them.
    for (int i = 0; i < KART_COUNT; ++i) {
        if (m_abHasFrame[static_cast<size_t>(i)])
            m_kScene.ApplyKartFrame(i, GetKartFrame(i));
    }
    if (m_pkInput && m_pkInput->HasStarted())
        m_pkInput->Update(FRAME_TIME);
    if (m_pkSound)
        m_pkSound->Update(FRAME_TIME);
    m_kScene.Update(FRAME_TIME);
    const Clock::time_point t2 = Clock::now();
    m_kScene.Render();
    const Clock::time_point t3 = Clock::now();

    m_kTimes.m_dPhysics += Seconds(t0, t1);
    m_kTimes.m_dAI += Seconds(t0, tAI);
    m_kTimes.m_dScene += Seconds(t1, t2);
    m_kTimes.m_dRender += Seconds(t2, t3);
    ++m_kTimes.m_iFrames;
}

bool CRaceViewer::RunFrame()
{
    // Activation acquires the keyboard again, as the game's message loop does it. A key
    // pressed in the window is offered to the race scene's debug keys once the race is
    // loaded (Escape, the viewer's own key, is none of them).
    const bool bOpen = m_kWindow.PumpMessages([this](UINT uiMessage, WPARAM wParam, LPARAM lParam) {
        if (m_pkInput)
            m_pkInput->OnWindowMessage(uiMessage, wParam, lParam);
        if ((uiMessage == WM_KEYDOWN || uiMessage == WM_SYSKEYDOWN) && m_bLoaded && wParam > 0 && wParam <= 255)
            m_kScene.OnDebugKey(static_cast<uint8_t>(wParam));
    });
    if (!bOpen || m_pkLinks->m_bEscape || !m_bLoaded)
        return false;
    Step();
    return true;
}

bool CRaceViewer::RunFrameAndWriteShot(const std::string& kFile, std::string& kError)
{
    // The scene's screenshot writer writes the frame straight to the name asked for.
    m_kScene.RequestScreenshot(kFile);
    if (!RunFrame()) {
        kError = "the race is not running";
        return false;
    }
    if (m_kScene.GetLastScreenshot().empty()) {
        kError = "the frame could not be captured or written to \"" + kFile + "\"";
        return false;
    }
    return true;
}

void CRaceViewer::Close()
{
    // The pilots let go of the race before the physics and the race game go.
    m_pkAI->Stop();
    m_pkLinker.reset();
    if (m_pkLinks->m_pkRoster) {
        SetRaceRoster(nullptr);
        m_pkLinks->m_pkRoster.reset();
    }
    SetRacingKartCount(0);
    m_pkRaceGame.reset();
    // A scene whose load failed half-way is unloaded too.
    m_pkPhysics->Stop();
    if (m_bSceneLoading)
        m_kScene.Unload();
    m_bSceneLoading = false;
    m_bLoaded = false;
    if (m_pkSound) {
        m_pkSound->Stop();
        m_pkSound.reset();
    }
    if (m_pkInput) {
        m_pkInput->RemoveListener(m_pkLinks.get());
        m_pkInput->Stop();
        m_pkPhysics->SetInput(static_cast<InputDriver*>(nullptr), nullptr);
        m_pkInput.reset();
    }
    m_kScene.GetRenderDevice()->ReleaseRenderer();
    m_kWindow.Destroy();
}

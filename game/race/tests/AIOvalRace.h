// A race on a synthetic oval for the computer-pilot tests and the AI fuzz target: a stadium
// track (two straights joined by half circles) with its racing line as a path animation,
// its borders and finish marker; a race game of a few karts; a plain kart physics that
// integrates the controls it is sent (no walls beyond a push back at the borders); the race
// events and roster the driver linker needs; and the AI driver over them.
#pragma once

#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiPathController.h"
#include "engine/animation/NiPosData.h"
#include "engine/animation/NiPosKey.h"
#include "engine/core/NiNode.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CNetRaceResults.h"
#include "game/race/CAIDriver.h"
#include "game/race/CRacingLine.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/tests/NetworkDoubles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ai_test {

constexpr float PI = 3.14159265f;

// The stadium: points at distance R from the segment (0, 0)-(0, S) in the ground plane,
// driven from (R, 0) towards +z first (turning towards -x).
struct Oval {
    float S = 80.0f;      // straight length
    float R = 15.0f;      // radius of the half circles
    float W = 5.0f;       // half width of the road
    float fStep = 4.0f;   // metres between racing-line nodes

    float Length() const { return 2.0f * S + 2.0f * PI * R; }
    int NodeCount() const { return static_cast<int>(std::lround(Length() / fStep)); }

    // The point at arc length s, moved by u towards the inside of the curves; and the
    // direction of travel there.
    NiVec3 Point(float s, float u = 0.0f, NiVec3* pkDirection = nullptr) const
    {
        const float L = Length();
        s = std::fmod(s, L);
        if (s < 0.0f)
            s += L;
        float x, z, dx, dz;
        const float fArc = PI * R;
        if (s < S) {
            x = R; z = s; dx = 0; dz = 1;
        } else if (s < S + fArc) {
            const float phi = (s - S) / R;
            x = R * std::cos(phi); z = S + R * std::sin(phi); dx = -std::sin(phi); dz = std::cos(phi);
        } else if (s < 2 * S + fArc) {
            x = -R; z = S - (s - S - fArc); dx = 0; dz = -1;
        } else {
            const float phi = PI + (s - 2 * S - fArc) / R;
            x = R * std::cos(phi); z = R * std::sin(phi); dx = -std::sin(phi); dz = std::cos(phi);
        }
        // Inside is the travel direction turned towards -x on the first straight.
        const float nx = -dz, nz = dx;
        if (pkDirection)
            *pkDirection = NiVec3(dx, 0.0f, dz);
        return NiVec3(x + u * nx, 0.0f, z + u * nz);
    }
    // Distance from the road's centre line, positive outside.
    float Offset(const NiVec3& p) const
    {
        const float zc = std::clamp(p.z, 0.0f, S);
        return std::sqrt(p.x * p.x + (p.z - zc) * (p.z - zc)) - R;
    }
    std::vector<NiVec3> Line(float u, float fSpacing) const
    {
        const int n = static_cast<int>(std::lround(Length() / fSpacing));
        std::vector<NiVec3> k;
        for (int i = 0; i < n; ++i)
            k.push_back(Point(Length() * static_cast<float>(i) / static_cast<float>(n), u));
        return k;
    }
};

// A path animation through the points, one a second, closed.
inline void AttachPath(NiAVObject* pkTarget, std::vector<NiVec3> kPoints, float fDuration)
{
    kPoints.push_back(kPoints.front());
    const uint32_t n = static_cast<uint32_t>(kPoints.size());
    auto** ppkKeys = new NiPosKey*[n];
    for (uint32_t i = 0; i < n; ++i)
        ppkKeys[i] = new NiLinPosKey(static_cast<float>(i) / static_cast<float>(n - 1), kPoints[i]);
    NiRef<NiPosData> spPositions = new NiPosData();
    spPositions->ReplaceKeys(ppkKeys, n, NiAnimationKey::KEY_LINEAR);
    auto** ppkPercent = new NiFloatKey*[2];
    ppkPercent[0] = new NiLinFloatKey(0.0f, 0.0f);
    ppkPercent[1] = new NiLinFloatKey(fDuration, 1.0f);
    NiRef<NiFloatData> spPercent = new NiFloatData();
    spPercent->ReplaceKeys(ppkPercent, 2, NiAnimationKey::KEY_LINEAR);
    auto* pkPath = new NiPathController();
    pkPath->SetPathData(spPositions);
    pkPath->SetPercentageData(spPercent);
    pkPath->SetKeyTimes(0.0f, fDuration);
    pkPath->SetOpenPath(false);
    pkPath->AttachToTarget(pkTarget);
}

// The track's scene: the racing line node and the finish marker a node ahead of node 0.
inline NiRef<NiNode> BuildOvalScene(const Oval& o, bool bFinish = true)
{
    NiRef<NiNode> spRoot = new NiNode();
    spRoot->AssignName("Scene Root");
    const int n = o.NodeCount();
    std::vector<NiVec3> kLine = o.Line(0.0f, o.Length() / static_cast<float>(n));
    auto* pkLine = new NiNode();
    pkLine->AssignName("position depart 01");
    AttachPath(pkLine, kLine, static_cast<float>(n));
    spRoot->InsertChild(pkLine);
    if (bFinish) {
        auto* pkFinish = new NiNode();
        pkFinish->AssignName("arrivee dummy 01");
        pkFinish->m_localTranslate = o.Point(o.fStep);
        spRoot->InsertChild(pkFinish);
    }
    spRoot->UpdateSubtree(0.0f);
    return spRoot;
}

// A scene of any closed racing line (one node a second), its finish marker on node 1; and
// the line moved sideways by u (positive to the left of the direction of travel).
inline NiRef<NiNode> BuildLineScene(const std::vector<NiVec3>& kLine)
{
    NiRef<NiNode> spRoot = new NiNode();
    auto* pkLine = new NiNode();
    pkLine->AssignName("position depart 01");
    AttachPath(pkLine, kLine, static_cast<float>(kLine.size()));
    spRoot->InsertChild(pkLine);
    auto* pkFinish = new NiNode();
    pkFinish->AssignName("arrivee dummy 01");
    pkFinish->m_localTranslate = kLine[1];
    spRoot->InsertChild(pkFinish);
    spRoot->UpdateSubtree(0.0f);
    return spRoot;
}

inline std::vector<NiVec3> OffsetLine(const std::vector<NiVec3>& kLine, float u)
{
    const size_t n = kLine.size();
    std::vector<NiVec3> k;
    for (size_t i = 0; i < n; ++i) {
        NiVec3 d = kLine[(i + 1) % n] - kLine[(i + n - 1) % n];
        d.y = 0.0f;
        d = d / std::max(d.Length(), 1e-6f);
        k.push_back(kLine[i] + NiVec3(d.z, 0.0f, -d.x) * u);
    }
    return k;
}

inline NiQuat Facing(const NiVec3& d)
{
    NiQuat q;
    q.FromAngleAxis(std::atan2(d.x, d.z), NiVec3(0.0f, 1.0f, 0.0f));
    return q;
}

// One kart of the plain physics: steering turns it like a kart of 4 m turning radius at
// full lock, throttle accelerates at up to 6 m/s², braking decelerates at up to 15 m/s².
struct FakeKart : public IKartControl {
    NiVec3 kPosition;
    float fHeading = 0.0f;  // angle about +y: the kart faces (sin, 0, cos)
    float fRoll = 0.0f;     // angle about its forward axis (radians; pi on its roof)
    float fSpeed = 0.0f;
    float fSteering = 0.0f;  // the AI's first axis
    float fThrottle = 0.0f;
    int iState = 0;
    bool bHeld = false;
    int iNotifies = 0;
    int iHeldNotifies = 0;
    int iWallHits = 0;
    std::vector<InputEvent> kEvents;

    void SetControls(const CReplayFrame&) override {}
    void Notify(const CReplayFrame& f, bool bHold) override
    {
        kPosition = f.m_kPosition;
        const NiVec3 h = f.m_kRotation.ToRotation().GetColumn(2);
        fHeading = std::atan2(h.x, h.z);
        fSpeed = KartSpeed(f);
        ++iNotifies;
        if (bHold)
            ++iHeldNotifies;
    }
    void SetState(int i) override { iState = i; }
    void OnInputEvent(const InputEvent* e) override
    {
        kEvents.push_back(*e);
        if (kEvents.size() > 64)
            kEvents.erase(kEvents.begin());
        fSteering = e->axisX;
        fThrottle = e->axisY;
    }
    bool IsFrozen() const { return iState == 2; }
    NiVec3 Heading() const { return NiVec3(std::sin(fHeading), 0.0f, std::cos(fHeading)); }
};

class FakePhysics : public CDriver, public IPhysicsLink {
public:
    static constexpr float MAX_SPEED = 20.0f;
    FakePhysics() : CDriver("CPhysicsDriver") {}
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    IKartControl* GetKartControl(int iSlot) override
    {
        return iSlot >= 0 && iSlot < static_cast<int>(karts.size()) ? &karts[size_t(iSlot)] : nullptr;
    }
    void ApplyAspiration(int, float, bool) override {}
    void SetPaused(bool) override {}
    void EnableKarts(bool bEnable) override
    {
        for (FakeKart& k : karts)
            k.bHeld = !bEnable;
    }
    // One step; every kart not frozen reports its frame to the race game.
    void Step(float dt, CRaceGame& kGame)
    {
        for (size_t i = 0; i < karts.size(); ++i) {
            FakeKart& k = karts[i];
            if (k.IsFrozen() || scripted.count(int(i)))
                continue;
            const float a = k.fThrottle >= 0.0f ? k.fThrottle * 6.0f - 0.05f * k.fSpeed : k.fThrottle * 15.0f;
            k.fSpeed = k.bHeld ? 0.0f : std::clamp(k.fSpeed + a * dt, 0.0f, MAX_SPEED);
            // Negative first axis turns towards the kart's +x side (its heading angle grows).
            k.fHeading += -std::clamp(k.fSteering, -1.0f, 1.0f) * k.fSpeed / 4.0f * dt;
            k.kPosition += k.Heading() * (k.fSpeed * dt);
            const float u = oval.Offset(k.kPosition);
            if (bWalls && std::fabs(u) > oval.W) {
                // A wall: back inside, most of the speed lost.
                const float zc = std::clamp(k.kPosition.z, 0.0f, oval.S);
                NiVec3 kRadial(k.kPosition.x, 0.0f, k.kPosition.z - zc);
                kRadial = kRadial / kRadial.Length();
                const float fTo = oval.R + (u > 0 ? oval.W : -oval.W);
                k.kPosition = NiVec3(kRadial.x * fTo, 0.0f, zc + kRadial.z * fTo);
                k.fSpeed *= 0.3f;
                ++k.iWallHits;
            }
        }
        Report(kGame);
    }
    void Report(CRaceGame& kGame)
    {
        for (size_t i = 0; i < karts.size(); ++i) {
            FakeKart& k = karts[i];
            if (k.IsFrozen())
                continue;
            CReplayFrame f = kGame.GetContestant(int(i))->m_kFrame;
            f.m_kPosition = k.kPosition;
            f.m_kRotation = Facing(k.Heading());
            if (k.fRoll != 0.0f) {
                NiMat3 kYaw, kRoll;
                kYaw = f.m_kRotation.ToRotation();
                kRoll.MakeZRotation(k.fRoll);
                f.m_kRotation.FromRotation(kYaw * kRoll);
            }
            // As the kart physics writes it: twice the forward speed.
            f.m_fSpeed = k.fSpeed / FRAME_SPEED_TO_MPS;
            f.m_fPedal = k.fThrottle;
            f.m_kVelocity = k.Heading() * k.fSpeed;
            kGame.SetKartFrame(int(i), f);
        }
    }
    Oval oval;
    bool bWalls = true;  // the oval's walls (a race on another line has none)
    std::vector<FakeKart> karts;
    // Karts a test moves itself.
    std::map<int, bool> scripted;
};

// The race game's contestants as the linker reads them.
class GameRoster : public IRaceRoster {
public:
    explicit GameRoster(CRaceGame& g) : m_kGame(g) {}
    int GetContestantCount() const override { return m_kGame.GetContestantCount(); }
    int KartOfSlot(int i) const override { return m_kGame.KartOfSlot(i); }
    int SlotOfKart(int k) const override { return m_kGame.SlotOfKart(k); }
    void SetContestantLapCount(int i, int iLap) override
    {
        if (CRaceContestant* pk = m_kGame.GetContestant(i))
            pk->m_iLapCount = iLap;
    }
    int GetCircuitKartCategory() const override
    {
        return m_kGame.GetCurrentCircuit() ? m_kGame.GetCurrentCircuit()->KartCategory : 0;
    }
    int GetEndStatus(int k) const override
    {
        const CRaceContestant* pk = m_kGame.GetContestantByKart(k);
        return pk ? GetRaceStatus(pk) : 0;
    }
    void SetEndStatus(int k, int s) override { SetRaceStatus(m_kGame.GetContestantByKart(k), s); }
    std::string GetContestantName(int) const override { return {}; }
    int GetContestantRole(int i) const override { return m_kGame.GetContestant(i)->m_iRole; }

private:
    CRaceGame& m_kGame;
};

// The game flow's side of the race events: race ends, results, and everything recorded.
class RaceEvents : public IRaceEvents {
public:
    explicit RaceEvents(CRaceGame& g) : m_kGame(g) {}
    void OnKartLeft(int) override {}
    void OnRaceResults(const CNetRaceResults* pk) override
    {
        ++iResults;
        if (pk)
            kResults = *pk;
    }
    void OnRaceLoaded() override {}
    void OnLocalReady() override {}
    void OnStartSignal() override {}
    void OnDialogAnswer(int) override {}
    void RequestRace() override {}
    void OnCountdown(float) override {}
    void OnKartRaceEnd(int k, int s) override
    {
        CRaceContestant* pk = m_kGame.GetContestantByKart(k);
        if (!pk || GetRaceStatus(pk) != 0)
            return;
        if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
            if (auto* pkHandle = pkLinker->GetKartHandle(m_kGame.SlotOfKart(k)))
                pkHandle->SetState(7);
        SetRacingKartCount(GetRacingKartCount() - 1);
        SetRaceStatus(pk, s);
        kEnds.push_back({k, s});
    }
    bool IsDialogOpen() override { return bDialog; }
    void OnKartLap(int iSlot, int iLap, float fTime) override { kLaps.push_back({iSlot, iLap, fTime}); }
    void ClearFlags() override {}
    float GetFlowClock() override { return 0.0f; }
    bool IsReplayAllowed() override { return false; }
    IKartPreview* GetKartPreview() override { return nullptr; }

    struct Lap {
        int iSlot, iLap;
        float fTime;
    };
    std::vector<Lap> kLaps;
    std::vector<std::pair<int, int>> kEnds;
    int iResults = 0;
    CNetRaceResults kResults;
    bool bDialog = false;

private:
    CRaceGame& m_kGame;
};

// A network driver double whose role a test sets; it records the laps and the results it
// is told of (a host's results go to the network first).
class FakeNetwork : public RoleNetwork {
public:
    void OnKartLap(int iSlot, int iLap, float fTime, bool bCounted) override { kLaps.push_back({iSlot, iLap, bCounted, fTime}); }
    void OnRaceResults(const CNetRaceResults* pk) override
    {
        ++iResults;
        if (pk)
            kResults = *pk;
    }
    struct Lap {
        int iSlot, iLap;
        bool bCounted;
        float fTime;
    };
    std::vector<Lap> kLaps;
    int iResults = 0;
    CNetRaceResults kResults;
};

// The pilot animation's side: carburettor and pilot-action events, and every kart status.
class RecordingPilots : public CDriver, public IPilotLink, public IPilotActionListener {
public:
    RecordingPilots() : CDriver("PilotAnimator") {}
    IPilotActionListener* GetPilotActionListener() override { return this; }
    void SetAspiration(int iSlot, bool bOn) override { kAspiration.push_back({iSlot, bOn}); }
    void SetPaused(bool) override {}
    void SetGhostKart(CKartVisual*) override {}
    int GetCurrentAnimation(int) const override { return -1; }
    float GetAnimationTime(int) const override { return 0.0f; }
    void PlayAnimation(int, int) override {}
    void SetAnimationTime(int, float) override {}
    void SetPedalAnimation(int, float) override {}
    void LiftTimeLimit(int) override {}
    void OnCarburettorBlock(int iSlot, bool bOn) override { kCarburettor.push_back({iSlot, bOn}); }
    void OnPilotAction(int iSlot) override { kActions.push_back(iSlot); }
    void OnKartStatus(int iSlot, int iCode) override { kStatus.push_back({iSlot, iCode}); }
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    int Count(int iSlot, int iCode) const
    {
        return static_cast<int>(std::count(kStatus.begin(), kStatus.end(), std::make_pair(iSlot, iCode)));
    }
    std::vector<std::pair<int, bool>> kAspiration, kCarburettor;
    std::vector<int> kActions;
    std::vector<std::pair<int, int>> kStatus;
};

// Sectors: one per 20 m of the line's x (any point); the test says which are seen.
class Sectors : public ITrackSectorLink {
public:
    int FindSector(const NiVec3& p) override { return static_cast<int>(std::floor(p.z / 20.0f)) + 10; }
    bool IsSectorVisible(int s) override { return !hidden(s); }
    std::function<bool(int)> hidden = [](int) { return false; };
};

// Everything of one race on the oval.
struct OvalRaceOptions {
    int iKarts = 4;
    int iLaps = 2;
    int iGameType = GAME_ARCADE_SINGLE;
    int iCategory = 0;
    int iTrack = 0;
    int iRole = 0;          // network role
    bool bLine = true;      // the scene has a racing line
    // Grid: metres behind the line of the first kart, and between rows.
    float fGridStart = 6.0f;
    float fGridStep = 3.0f;
    std::string kTracksFolder;
    std::vector<float> kLevels;  // KartFactor2 per slot (default 1)
    // A racing line other than the oval's (borders at the oval's half width from it).
    std::vector<NiVec3> kLine;
    // The description's eight start-order bytes (empty: the karts in slot order, then what
    // a new description holds).
    std::vector<std::uint8_t> kStartOrder;
};

class OvalRace {
public:
    static constexpr float DT = 1.0f / 60.0f;

    explicit OvalRace(const OvalRaceOptions& o = OvalRaceOptions()) : opt(o)
    {
        scene = o.kLine.empty() ? BuildOvalScene(oval) : BuildLineScene(o.kLine);
        if (!o.bLine)
            scene = new NiNode();
        auto pkMenu = std::make_unique<CMenuGame>();
        pkMenu->NewGame(o.iGameType == GAME_MULTIPLAYER ? GAME_ARCADE_SINGLE : o.iGameType);
        pkMenu->GetDescription()->GameType = o.iGameType;
        const std::uint8_t aucStats[5] = {};
        for (int i = 1; i < o.iKarts; ++i) {
            CPilotProfile p;
            p.Name = "pilot " + std::to_string(i);
            p.PlayerId = static_cast<std::uint8_t>(7 - i);
            pkMenu->AddNetPlayer(p, aucStats);
        }
        CircuitInstance c;
        // A game type may plan circuits of its own: the race is on the oval alone.
        pkMenu->GetDescription()->Circuits.clear();
        c.Laps = o.iLaps;
        c.TrackIndex = o.iTrack;
        c.KartCategory = o.iCategory;
        // The oval is the one circuit (a game type may have set its own up).
        pkMenu->GetDescription()->Circuits.clear();
        pkMenu->GetDescription()->AddCircuit(c);
        // Grid order: slot order, unless the test gives one.
        for (int i = 0; i < o.iKarts; ++i)
            pkMenu->GetDescription()->Ranking[i] = static_cast<std::uint8_t>(pkMenu->KartOfSlot(i));
        for (std::size_t i = 0; i < o.kStartOrder.size() && i < MAX_KARTS; ++i)
            pkMenu->GetDescription()->Ranking[i] = o.kStartOrder[i];
        game = std::make_unique<CRaceGame>(*pkMenu);
        pkMenu.reset();
        for (int i = 0; i < game->GetContestantCount(); ++i) {
            CRaceContestant* pk = game->GetContestant(i);
            if (o.iRole != 0 && i > 0)
                pk->m_iRole = ROLE_REMOTE;
            const float fLevel = size_t(i) < o.kLevels.size() ? o.kLevels[size_t(i)] : 1.0f;
            pk->SetKartFactor1(0.5f);
            pk->SetKartFactor2(fLevel);
        }
        roster = std::make_unique<GameRoster>(*game);
        events = std::make_unique<RaceEvents>(*game);
        SetRaceRoster(roster.get());
        SetRaceEvents(events.get());
        SetRacingKartCount(game->GetContestantCount());

        drivers = std::make_unique<CDriverSet>([this](int i) -> CDriver* {
            if (i == CDriverSet::AI)
                return ai = new CAIDriver();
            if (i == CDriverSet::PHYSICS)
                return physics = new FakePhysics();
            if (i == CDriverSet::NETWORK)
                return network = new FakeNetwork();
            if (i == CDriverSet::PILOT)
                return pilots = new RecordingPilots();
            return nullptr;
        });
        network->role = o.iRole;
        physics->oval = oval;
        physics->bWalls = o.kLine.empty();
        physics->karts.resize(size_t(game->GetContestantCount()));
        for (int i = 0; i < game->GetContestantCount(); ++i) {
            FakeKart& k = physics->karts[size_t(i)];
            NiVec3 d;
            const float s = -(o.fGridStart + o.fGridStep * static_cast<float>(i / 2));
            if (o.kLine.empty()) {
                k.kPosition = oval.Point(s, i % 2 ? -1.5f : 1.5f, &d);
            } else {
                // Behind node 0 along the line's last segment.
                const NiVec3& a = o.kLine.back();
                const NiVec3& b = o.kLine.front();
                d = (b - a) / std::max((b - a).Length(), 1e-6f);
                k.kPosition = b + d * s + NiVec3(d.z, 0.0f, -d.x) * (i % 2 ? -1.5f : 1.5f);
            }
            k.fHeading = std::atan2(d.x, d.z);
            k.bHeld = true;
        }
        physics->Report(*game);
        linker = std::make_unique<CDriverLinker>(*drivers);
        linker->CreateKartHandles(game->GetContestantCount());
        ai->SetSceneRoot(scene);
        ai->SetKartMetrics(NiVec3(1.0f, 0.4f, 1.6f), FakePhysics::MAX_SPEED);
        ai->SetTracksFolder(o.kTracksFolder);
        ai->SetTrackSectors(&sectors);
        for (float u : {oval.W, -oval.W}) {
            std::vector<NiVec3>& kList = ai->GetBorderList(u > 0 ? 0 : 1);
            kList = o.kLine.empty() ? oval.Line(u, 1.0f) : OffsetLine(o.kLine, u);
        }
    }
    ~OvalRace()
    {
        if (ai)
            ai->Stop();
        linker.reset();
        drivers.reset();
        SetRaceRoster(nullptr);
        SetRaceEvents(nullptr);
        SetRacingKartCount(0);
        game.reset();
    }

    void Load()
    {
        ai->Start();
        ai->Load();
    }
    // The countdown's last seconds and the start.
    void Start(float fCountdown = 4.0f)
    {
        game->m_bClockRunning = true;
        game->m_fRaceClock = -fCountdown;
        while (game->m_fRaceClock < 0.0f)
            Frame();
        ai->StartRace();
        physics->EnableKarts(true);
    }
    void Frame()
    {
        ai->UpdateRace(DT);
        physics->Step(DT, *game);
        game->AdvanceClock(DT);
    }
    // Frames until the condition holds or the time runs out; whether it held.
    bool RunUntil(const std::function<bool()>& kDone, float fSeconds)
    {
        for (float t = 0.0f; t < fSeconds; t += DT) {
            if (kDone())
                return true;
            Frame();
        }
        return kDone();
    }
    CRaceContestant* Contestant(int iSlot) { return game->GetContestant(iSlot); }
    FakeKart& Kart(int iSlot) { return physics->karts[size_t(iSlot)]; }
    CRacingLine& Line() { return CRacingLine::GetInstance(); }
    // Places a kart the test moves itself at arc length s (lateral u), facing along the
    // line or against it; the race game sees it there at once.
    void Place(int iSlot, float s, float u = 0.0f, bool bBackwards = false)
    {
        physics->scripted[iSlot] = true;
        NiVec3 d;
        FakeKart& k = Kart(iSlot);
        k.kPosition = oval.Point(s, u, &d);
        if (bBackwards)
            d = -d;
        k.fHeading = std::atan2(d.x, d.z);
        physics->Report(*game);
    }

    OvalRaceOptions opt;
    Oval oval;
    NiRef<NiNode> scene;
    std::unique_ptr<CRaceGame> game;
    std::unique_ptr<GameRoster> roster;
    std::unique_ptr<RaceEvents> events;
    std::unique_ptr<CDriverSet> drivers;
    std::unique_ptr<CDriverLinker> linker;
    CAIDriver* ai = nullptr;
    FakePhysics* physics = nullptr;
    FakeNetwork* network = nullptr;
    RecordingPilots* pilots = nullptr;
    Sectors sectors;
};

}  // namespace ai_test

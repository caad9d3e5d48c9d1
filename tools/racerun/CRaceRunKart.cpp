// CRaceRun, kart 0's run: its keys pressed through the input layer, its trace, its
// placing for the back-on-the-track checks, and what the run reports and checks of it.
// Engine and scene headers come before the window layer's (its GDI macros clash with them).
#include "game/program/CRaceSceneLink.h"

#include "tools/racerun/CRaceRun.h"
#include "tools/racerun/CRaceRunProgram.h"
#include "tools/racerun/RaceRunKartChecks.h"
#include "tools/racerun/RaceRunReport.h"

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "game/career/Units.h"
#include "game/program/CGamePhysicsDriver.h"
#include "game/program/KartProgram.h"
#include "game/race/CAIDriver.h"
#include "game/race/CKartPhysics.h"
#include "game/race/CRacingLine.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/InputEvent.h"
#include "platform/dinput/DInputTesting.h"

#include <algorithm>
#include <cmath>

namespace {

// How long the input thread may take to read injected keys.
constexpr DWORD KEY_READ_MS = 5000;
// How far beside the border "outside" puts the kart (m), and how high over the ground a
// kart put on its roof starts (m).
constexpr float OUTSIDE_METRES = 3.0f;
constexpr float ROOF_DROP = 0.5f;
// The run-up of a kart sent into a barrier at an angle (m).
constexpr float RUN_UP_METRES = 10.0f;

// Kart 0's frame sent at its class's top speed toward the farther of the two border points
// beside its nearest line node: head-on from where it is (fAngleDeg 90), or from a run-up of
// RUN_UP_METRES that meets the border there at fAngleDeg in the racing direction. The body
// gets that speed back as after any reset.
CReplayFrame TowardBarrier(const CReplayFrame& kFrame, float fAngleDeg)
{
    CReplayFrame f = kFrame;
    const CRacingLine& kLine = CRacingLine::GetInstance();
    if (kLine.m_kNodes.empty())
        return f;
    const NiVec3& p = f.m_kPosition;
    const CRacingLineNode& kNode = kLine.m_kNodes[size_t(kLine.FindClosestNode(p))];
    const NiVec3& kFirst = kNode.m_kFirstBorderPoint;
    const NiVec3& kSecond = kNode.m_kSecondBorderPoint;
    const NiVec3& b = GroundDistance(kFirst, p) > GroundDistance(kSecond, p) ? kFirst : kSecond;
    // n toward the border, t along the road in the racing direction, both level.
    NiVec3 n(b.x - p.x, 0.0f, b.z - p.z), t(kNode.m_kUnitDirection.x, 0.0f, kNode.m_kUnitDirection.z);
    t = t - n * ((t * n) / std::max(n * n, 1e-6f));
    if (!(n.Length() > 0.0f) || !(t.Length() > 0.0f))
        return f;
    n = n * (1.0f / n.Length());
    t = t * (1.0f / t.Length());
    const float a = fAngleDeg * 3.14159265f / 180.0f;
    const NiVec3 kForward = n * std::sin(a) + t * std::cos(a);
    if (fAngleDeg < 90.0f) {
        f.m_kPosition.x = b.x - kForward.x * RUN_UP_METRES;
        f.m_kPosition.z = b.z - kForward.z * RUN_UP_METRES;
    }
    const NiVec3 kUp(0.0f, 1.0f, 0.0f);
    NiMat3 m;
    m.SetColumn(0, kUp.Cross(kForward));
    m.SetColumn(1, kUp);
    m.SetColumn(2, kForward);
    f.m_kRotation.FromRotation(m);
    f.m_kVelocity = kForward * kLine.m_fKartMaxSpeed;
    f.m_fSpeed = kLine.m_fKartMaxSpeed / FRAME_SPEED_TO_MPS;
    f.m_fSteering = 0.0f;
    return f;
}

// Kart 0's frame put on its roof where it is, beyond the border point nearest to it, or
// toward a barrier at its top speed.
CReplayFrame Placed(const CReplayFrame& kFrame, const std::string& kWhat)
{
    if (kWhat == "wall")
        return TowardBarrier(kFrame, 90.0f);
    if (kWhat == "wall30")
        return TowardBarrier(kFrame, 30.0f);
    CReplayFrame f = kFrame;
    f.m_fSpeed = 0.0f;
    f.m_kVelocity = NiVec3(0.0f, 0.0f, 0.0f);
    if (kWhat == "roof") {
        const NiMat3 m = f.m_kRotation.ToRotation();
        NiMat3 kTurned;
        kTurned.SetColumn(0, -m.GetColumn(0));
        kTurned.SetColumn(1, -m.GetColumn(1));
        kTurned.SetColumn(2, m.GetColumn(2));
        f.m_kRotation.FromRotation(kTurned);
        f.m_kPosition.y += ROOF_DROP;
        return f;
    }
    const CRacingLine& kLine = CRacingLine::GetInstance();
    const NiVec3 p = f.m_kPosition;
    const NiVec3* pkNearest = nullptr;
    for (const std::vector<NiVec3>* pkBorder : {&kLine.m_kFirstBorder, &kLine.m_kSecondBorder})
        for (const NiVec3& b : *pkBorder)
            if (!pkNearest || GroundDistance(b, p) < GroundDistance(*pkNearest, p))
                pkNearest = &b;
    if (!pkNearest || GroundDistance(*pkNearest, p) <= 0.0f)
        return f;
    const float d = GroundDistance(*pkNearest, p);
    const float fScale = (d + OUTSIDE_METRES) / d;
    f.m_kPosition.x = p.x + (pkNearest->x - p.x) * fScale;
    f.m_kPosition.z = p.z + (pkNearest->z - p.z) * fScale;
    return f;
}

// The body's speed along its forward axis in km/h (negative backwards), as the trace's.
float ForwardKmh(const CReplayFrame& f)
{
    return (f.m_kVelocity * f.m_kRotation.ToRotation().GetColumn(2)) * 3.6f;
}

}  // namespace

void CRaceRun::WatchKart()
{
    CRaceGame* pkGame = m_pkProgram->GetRaceGame();
    CGamePhysicsDriver* pkPhysics = m_pkProgram->GetPhysics();
    CKartPhysics* pkKart = pkPhysics ? pkPhysics->GetKart(0) : nullptr;
    if (!pkGame || !pkKart || pkGame->GetContestantCount() == 0)
        return;
    m_kTrace.Observe(*m_pkProgram);
    const CRaceContestant* pkPlayer = pkGame->GetContestant(0);
    m_iPlayerKart = pkPlayer->m_kPilot.PlayerId;
    const CRacingLine& kLine = CRacingLine::GetInstance();
    const float fClock = pkGame->m_fRaceClock;
    const bool bRaceOn = kLine.HasLine() && kLine.m_iRaceState != CRacingLine::STATE_RESULTS;

    // The laps driven in the race itself, taken before the results estimate the rest.
    if (bRaceOn) {
        auto Best = [&](int k) {
            const float f = kLine.GetBestLapTime(k);
            return f > 0.0f && f < 1e30f ? f : 0.0f;
        };
        m_fPlayerBestLap = Best(m_iPlayerKart);
        for (int i = 1; i < pkGame->GetContestantCount(); ++i) {
            const CRaceContestant* pk = pkGame->GetContestant(i);
            const float f = pk && pk->m_iRole == ROLE_COMPUTER ? Best(pk->m_kPilot.PlayerId) : 0.0f;
            if (f > 0.0f && (m_fBestComputerLap == 0.0f || f < m_fBestComputerLap))
                m_fBestComputerLap = f;
        }
    }

    if (!m_kOptions.m_kPlace.empty() && !m_bPlaced && kLine.m_iRaceState == CRacingLine::STATE_RUNNING &&
        fClock >= m_kOptions.m_fPlaceAt) {
        pkKart->Reset(Placed(pkKart->GetFrame(), m_kOptions.m_kPlace), false);
        m_bPlaced = true;
        if (IsSentToBarrier()) {
            // Kart 0's body collisions pass on to the race's linker through the contacts,
            // which keep those with a barrier.
            pkPhysics->SetLinker(&m_kBarrierContacts);
            m_kBarrierContacts.TakeBodyContact();
            m_kBarrierRun.Start(kLine.m_fKartMaxSpeed * 3.6f);
        }
    } else if (m_bPlaced && IsSentToBarrier()) {
        bool bMet = m_kBarrierContacts.TakeBodyContact();
        for (int w = 0; w < 4 && !bMet; ++w)
            if (const KitObject* pkWheel = pkKart->GetWheel(w))
                bMet = BarrierContacts::IsWheelAtBarrier(*pkPhysics->GetWorld(), pkPhysics->GetTrack().GetWalls(), *pkWheel);
        m_kBarrierRun.Frame(bMet, ForwardKmh(pkKart->GetFrame()));
    }

    if (!m_kOptions.m_bKeys)
        return;
    // A player whose race ended without a finish (penalties) waits at the game's dialog: the
    // run ends here.
    const int iStatus = GetRaceStatus(pkPlayer);
    if (iStatus == RACE_STATUS_OUT || iStatus == RACE_STATUS_DISQUALIFIED) {
        m_kKeyError = std::string("kart 0 was ") + (iStatus == RACE_STATUS_OUT ? "taken out of the race" : "disqualified") +
                      " at " + std::to_string(static_cast<int>(fClock)) + " s (" +
                      std::to_string(pkPlayer->m_ucPenaltyCount) + " penalties)";
        return;
    }
    // The keys for this clock; they reach the kart in the next frame, as a person's do.
    std::array<bool, 5> abWanted{};
    if (bRaceOn && GetRaceStatus(pkPlayer) == RACE_STATUS_RACING) {
        // Speed-triggered presses go by the body's forward speed, as the trace's speed_kmh.
        const CReplayFrame& f = pkKart->GetFrame();
        m_kKeys.Trigger(fClock, ForwardKmh(f));
        if (m_kKeys.IsPilot()) {
            std::vector<KeyboardPilot::Other> kOthers;
            for (int i = 1; i < pkGame->GetContestantCount(); ++i)
                if (const CRaceContestant* pk = pkGame->GetContestant(i); pk && GetRaceStatus(pk) == RACE_STATUS_RACING)
                    kOthers.push_back({pk->m_kFrame.m_kPosition, pk->m_kFrame.m_kVelocity});
            // The flag that forbids passing, as the race's penalty rule reads it.
            const CRenderDriver* pkRender = m_pkApplication->GetDriverSet()->GetRenderDriver();
            const bool bNoPassing = pkRender && pkRender->HasHud() && pkRender->GetFlagState() == CAIDriver::FLAG_OVERRIDE;
            const KeyboardPilot::Keys k = m_kPilot.Decide(f, kLine, fClock, FrameTime(), kOthers, bNoPassing);
            abWanted = {k.bUp, k.bDown, k.bLeft, k.bRight, k.bBack};
        }
        // The listed presses; over the pilot's keys, a held key releases its opposite.
        constexpr size_t OPPOSITE[5] = {1, 0, 3, 2, 4};
        for (size_t i = 0; i < abWanted.size(); ++i)
            if (m_kKeys.IsHeld(RaceRunKeys::NAMES[i].iAction, fClock)) {
                abWanted[i] = true;
                if (m_kKeys.IsPilot() && OPPOSITE[i] != i)
                    abWanted[OPPOSITE[i]] = false;
            }
    }
    for (size_t i = 0; i < abWanted.size(); ++i)
        SetKey(static_cast<int>(i), abWanted[i]);
    if (m_bKeysChanged && !DInputTestWaitForReaders(KEY_READ_MS))
        m_kKeyError = "the input layer did not read the keys pressed";
    m_bKeysChanged = false;
}

void CRaceRun::SetKey(int iKey, bool bDown)
{
    const size_t i = static_cast<size_t>(iKey);
    if (m_abHeld[i] == bDown)
        return;
    // The key the player's profile binds to the action.
    if (m_aiScanCode[i] == 0) {
        for (const auto& [ucCode, ucAction] : GetCurrentProfile().KeyBindings)
            if (ucAction == RaceRunKeys::NAMES[i].iAction && ucCode != 0) {
                m_aiScanCode[i] = ucCode;
                break;
            }
        if (m_aiScanCode[i] == 0) {
            m_kKeyError = std::string("the player's profile binds no key to \"") + RaceRunKeys::NAMES[i].pcName + "\"";
            return;
        }
    }
    m_abHeld[i] = bDown;
    DInputTestKey(m_aiScanCode[i], bDown);
    m_bKeysChanged = true;
}

void CRaceRun::ReleaseKeys()
{
    for (size_t i = 0; i < m_abHeld.size(); ++i)
        SetKey(static_cast<int>(i), false);
    if (m_bKeysChanged)
        DInputTestWaitForReaders(KEY_READ_MS);
    m_bKeysChanged = false;
}

float CRaceRun::GetPlayerBestLap() const
{
    for (const RaceRunEntry& e : m_kClassification)
        if (e.iKartNumber == m_iPlayerKart && !e.bEstimated && e.fBestLap > 0.0f && e.fBestLap < 1e30f)
            return e.fBestLap;
    return m_fPlayerBestLap;
}

int CRaceRun::GetResultsTopSpeed() const
{
    for (const RaceRunEntry& e : m_kClassification)
        if (e.iKartNumber == m_iPlayerKart && e.fTopSpeed > 0.0f)
            return static_cast<int>(ToDisplaySpeed(e.fTopSpeed * 3.6f * GetSpeedDisplayFactor(m_iClass)));
    return 0;
}

void CRaceRun::PrintKartRun(std::FILE* pkOut) const
{
    const CAIDriver* pkAI = GetAIDriver();
    std::fprintf(pkOut,
                 "kart 0: best lap %s, best computer lap %s, wall hits %d, resets %d, top speed %d km/h in the "
                 "results, %d on the dial on the ground%s\n",
                 FormatRaceTime(GetPlayerBestLap()).c_str(), FormatRaceTime(m_fBestComputerLap).c_str(),
                 pkAI && m_iPlayerKart >= 0 ? pkAI->GetWallHits(m_iPlayerKart) : 0, m_kTrace.GetResets(),
                 GetResultsTopSpeed(), m_kTrace.GetHighestDialOnGround(),
                 m_bEndedAtSeconds ? " (ended at --seconds)" : "");
}

bool CRaceRun::FinishKartRun(std::string& kWhy, std::string& kNote) const
{
    kNote.clear();
    if (!m_kOptions.m_kTrace.empty() && !m_kTrace.Write(m_kOptions.m_kTrace, kWhy))
        return false;
    const std::vector<KartTraceRow>& kRows = m_kTrace.GetRows();
    if (const float fKmh = m_kKeys.GetSpeedNeverReached(); fKmh > 0.0f) {
        kWhy = "kart 0 never went " + std::to_string(static_cast<int>(fKmh)) + " km/h: a key waiting for that speed was not pressed";
        return false;
    }
    if (m_bEndedAtSeconds && (kRows.empty() || !kRows.back().bOnTrack)) {
        kWhy = "kart 0 is off the track at the end of the run";
        return false;
    }
    const std::string& kCheck = m_kOptions.m_kCheck;
    if (kCheck == "pilot") {
        if (!m_kTrace.CheckBounds(KartTrace::Bounds(), kWhy))
            return false;
        if (m_bEndedAtSeconds) {
            kNote = "the best lap and the top speed were not checked: the run ended at --seconds";
            return true;
        }
        if (!CheckClassification(kWhy))
            return false;
        PilotRaceFigures kFigures;
        kFigures.fBestLap = GetPlayerBestLap();
        kFigures.fBestComputerLap = m_fBestComputerLap;
        kFigures.iResultsTopKmh = GetResultsTopSpeed();
        kFigures.iDialTopKmh = m_kTrace.GetHighestDialOnGround();
        return CheckPilotRace(kFigures, kWhy, kNote);
    }
    if (kCheck == "upright") {
        if (!m_kTrace.CheckBounds(KartTrace::UprightBounds(), kWhy))
            return false;
        if (IsSentToBarrier() && !m_kBarrierRun.IsHitAtSpeed()) {
            kWhy = m_kBarrierRun.Why();
            return false;
        }
        return true;
    }
    if (kCheck == "still")
        return m_kTrace.CheckStandingStill(15.0f, kWhy);
    if (kCheck == "back")
        return m_kTrace.CheckBackOnTrack(m_kKeys.FirstPress(InputEvent::ACTION_BACK_ON_LINE), kWhy);
    return true;
}

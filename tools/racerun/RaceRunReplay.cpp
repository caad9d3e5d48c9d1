// The replay after racerun's race: the race's poses kept, the playback compared with them,
// the replay bar's commands given and checked.
#include "tools/racerun/RaceRunReplay.h"

#include "game/career/CGame.h"
#include "game/career/CurrentGame.h"
#include "game/race/ReplayRecorder.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/CRenderDriver.h"

#include <algorithm>
#include <cmath>

namespace {

// The commands in the order given, with the frames each is watched for.
struct Step {
    int iCommand;
    const char* pcName;
    int iFrames;
};
constexpr Step STEPS[] = {
    {IReplayCommands::PAUSE, "pause", 10},
    {IReplayCommands::PLAY, "play", 10},
    {IReplayCommands::FAST_FORWARD, "fast forward", 10},
    {IReplayCommands::REWIND, "rewind", 5},
    {IReplayCommands::GO_TO_START, "go to start", 2},
    {IReplayCommands::NEXT_CAMERA, "next camera", 2},
    {IReplayCommands::NEXT_KART, "next followed kart", 2},
    {IReplayCommands::PLAY, "play from the start", 10},
    {IReplayCommands::MENUS, "menus", 0},
};

// The angle between two rotations, in double precision: near equal rotations the cosine
// of single precision is too coarse to tell them apart.
float Angle(const NiQuat& kA, const NiQuat& kB) {
    const double a[4] = {kA.w, kA.x, kA.y, kA.z};
    const double b[4] = {kB.w, kB.x, kB.y, kB.z};
    double dAA = 0.0, dBB = 0.0, dAB = 0.0;
    for (int i = 0; i < 4; ++i) {
        dAA += a[i] * a[i];
        dBB += b[i] * b[i];
        dAB += a[i] * b[i];
    }
    if (!(dAA > 0.0 && dBB > 0.0)) return 0.0f;
    const double dCos = std::min(std::fabs(dAB) / std::sqrt(dAA * dBB), 1.0);
    return static_cast<float>(2.0 * std::acos(dCos));
}

std::string Text(const char* pcFormat, double d1, double d2 = 0.0, double d3 = 0.0) {
    char acLine[256];
    std::snprintf(acLine, sizeof acLine, pcFormat, d1, d2, d3);
    return acLine;
}

}  // namespace

void CRaceRunReplay::Fail(const std::string& kWhy) {
    if (m_kFailure.empty()) m_kFailure = kWhy;
    m_kLines.push_back("replay: FAILED: " + kWhy);
}

void CRaceRunReplay::Observe(const RaceRunWatch& kWatch) {
    if (!kWatch.pkRace || !kWatch.pkRecorder || !GetCurrentRaceGame()) return;
    if (!kWatch.pkRace->IsReplayView()) {
        if (kWatch.pkRecorder->GetState() == IReplayLink::STATE_RECORDING && kWatch.pkRecorder->IsRecorded())
            Capture(kWatch);
        return;
    }
    if (!m_bReplayView) {
        // The frame the view began in set the clock back to the first frame's: the
        // comparison starts with the next one.
        m_bReplayView = true;
        m_kLines.push_back(Text("replay: the race faded into the replay view: %.0f records of %.0f karts", 
                                kWatch.pkRecorder->GetRecordCount(), kWatch.pkRecorder->GetKartCount()));
        return;
    }
    if (m_iPlayFrames < PLAY_FRAMES) {
        ++m_iPlayFrames;
        if (kWatch.pkRecorder->GetState() == IReplayLink::STATE_PLAYING) Compare(kWatch);
        if (m_iPlayFrames == PLAY_FRAMES) {
            m_kLines.push_back(Text("replay: %.0f poses compared with the race at the same race clock: largest "
                                    "distance %.6f m, largest angle %.6f rad",
                                    m_iCompared, m_fMaxDistance, m_fMaxAngle));
            if (m_iCompared == 0) Fail("no replayed pose was compared with the race");
            if (m_fMaxDistance > POSITION_TOLERANCE || m_fMaxAngle > ANGLE_TOLERANCE)
                Fail(Text("a replayed kart stood %.4f m, %.4f rad from where it raced", m_fMaxDistance, m_fMaxAngle));
        }
        return;
    }
    RunCommands(kWatch);
}

void CRaceRunReplay::Capture(const RaceRunWatch& kWatch) {
    const CRaceGame* pkGame = GetCurrentRaceGame();
    Moment kMoment;
    kMoment.fClock = pkGame->m_fRaceClock;
    // The clock stands still while the race is paused: one pose per clock.
    if (!m_kRace.empty() && !(kMoment.fClock > m_kRace.back().fClock)) return;
    for (int i = 0; i < pkGame->GetContestantCount(); ++i) {
        const CReplayFrame& kFrame = pkGame->GetContestant(i)->m_kFrame;
        Pose kPose;
        kPose.kPosition = kFrame.m_kPosition;
        kPose.kRotation = kFrame.m_kRotation;
        kPose.bShown = !kWatch.pkRender || kWatch.pkRender->IsMapMarkerVisible(i);
        kMoment.kKarts.push_back(kPose);
    }
    m_kRace.push_back(std::move(kMoment));
}

bool CRaceRunReplay::RacePoseAt(int iKart, float fClock, Pose& kPose) const {
    auto kAfter = std::lower_bound(m_kRace.begin(), m_kRace.end(), fClock,
                                   [](const Moment& kMoment, float f) { return kMoment.fClock < f; });
    if (kAfter == m_kRace.end() || kAfter == m_kRace.begin()) return false;
    auto kBefore = kAfter - 1;
    const size_t uiKart = static_cast<size_t>(iKart);
    if (uiKart >= kBefore->kKarts.size() || uiKart >= kAfter->kKarts.size()) return false;
    const Pose& kA = kBefore->kKarts[uiKart];
    const Pose& kB = kAfter->kKarts[uiKart];
    if (!kA.bShown || !kB.bShown) return false;
    const float fWeight = (fClock - kBefore->fClock) / (kAfter->fClock - kBefore->fClock);
    kPose.kPosition = kA.kPosition.Scale(1.0f - fWeight).Add(kB.kPosition.Scale(fWeight));
    kPose.kRotation = BlendReplayRotation(fWeight, kA.kRotation, kB.kRotation);
    return true;
}

void CRaceRunReplay::Compare(const RaceRunWatch& kWatch) {
    const CRaceGame* pkGame = GetCurrentRaceGame();
    const float fClock = pkGame->m_fRaceClock;
    for (int i = 0; i < pkGame->GetContestantCount(); ++i) {
        if (kWatch.pkRender && !kWatch.pkRender->IsMapMarkerVisible(i)) continue;
        Pose kRaced;
        if (!RacePoseAt(i, fClock, kRaced)) continue;
        const CReplayFrame& kShown = pkGame->GetContestant(i)->m_kFrame;
        m_fMaxDistance = std::max(m_fMaxDistance, kShown.m_kPosition.Minus(kRaced.kPosition).Length());
        m_fMaxAngle = std::max(m_fMaxAngle, Angle(kShown.m_kRotation, kRaced.kRotation));
        ++m_iCompared;
    }
}

bool CRaceRunReplay::AnotherKartFollowable(const RaceRunWatch& kWatch) const {
    // The cameras follow no computer pilot; in the replay view only karts on the mini-map.
    const CRaceGame* pkGame = GetCurrentRaceGame();
    for (int i = 0; pkGame && i < pkGame->GetContestantCount(); ++i)
        if (i != m_iFollowedBefore && pkGame->GetContestant(i)->m_iRole != ROLE_COMPUTER &&
            kWatch.pkRender->IsMapMarkerVisible(i))
            return true;
    return false;
}

void CRaceRunReplay::RunCommands(const RaceRunWatch& kWatch) {
    if (IsDone()) return;
    ReplayRecorder& kRecorder = *kWatch.pkRecorder;
    const int n = std::max(kRecorder.GetKartCount(), 1);
    auto StartStep = [&] {
        const Step& kStep = STEPS[m_iStep];
        m_iStepFrames = 0;
        m_iCursorBefore = kRecorder.GetCursor();
        m_iFollowedBefore = kWatch.pkRender ? kWatch.pkRender->GetFollowedKart() : 0;
        IRaceSceneLink* pkScene = kWatch.pkRender ? kWatch.pkRender->GetScene() : nullptr;
        m_pvCameraBefore = pkScene ? pkScene->GetCurrentCamera() : nullptr;
        kWatch.pkRace->OnReplayCommand(kStep.iCommand);
        const int iState = kRecorder.GetState();
        const int aiExpected[] = {IReplayLink::STATE_PAUSED, IReplayLink::STATE_PLAYING,
                                  IReplayLink::STATE_FAST_FORWARD, IReplayLink::STATE_REWINDING,
                                  IReplayLink::STATE_IDLE, -1, -1, IReplayLink::STATE_PLAYING, -1};
        if (aiExpected[m_iStep] >= 0 && iState != aiExpected[m_iStep])
            Fail(std::string(kStep.pcName) + Text(": state %.0f, not %.0f", iState, aiExpected[m_iStep]));
        if (kStep.iCommand == IReplayCommands::GO_TO_START && kRecorder.GetCursor() != 0)
            Fail(Text("go to start: cursor %.0f, not 0", kRecorder.GetCursor()));
        if (kStep.iCommand == IReplayCommands::MENUS) {
            // The race mode leaves at the next frame: this command is the last.
            if (!kWatch.pkRoot || kWatch.pkRoot->GetModeRequest() != CGameRoot::REQUEST_MENU)
                Fail("menus: the menus were not asked for");
            else
                m_kLines.push_back("replay: command 7 (menus): the menus are asked for");
            m_iStep = STEP_COUNT;
        }
    };
    if (m_iStep < 0) {
        m_iStep = 0;
        StartStep();
    }
    if (IsDone() || m_iStepFrames++ < STEPS[m_iStep].iFrames) return;
    // The step's frames are over: what they did.
    const Step& kStep = STEPS[m_iStep];
    const int iCursor = kRecorder.GetCursor();
    const int iMoved = iCursor - m_iCursorBefore;
    bool bOk = true;
    switch (m_iStep) {
    case 0: bOk = iMoved == 0; break;                                   // paused: still
    case 1: case 7: bOk = iMoved >= (kStep.iFrames - 2) * n; break;     // a frame a tick
    case 2: bOk = iMoved >= 3 * (kStep.iFrames - 1) * n; break;         // three frames a tick
    case 3: bOk = iMoved <= -2 * (kStep.iFrames - 2) * n ||             // two frames back a tick
                  kRecorder.GetState() == IReplayLink::STATE_IDLE;
        break;
    case 6:  // another kart when one may be followed
        bOk = !kWatch.pkRender ||
              (kWatch.pkRender->GetFollowedKart() != m_iFollowedBefore) == AnotherKartFollowable(kWatch);
        break;
    default: break;
    }
    std::string kLine = "replay: command " + std::to_string(kStep.iCommand) + " (" + kStep.pcName + "): state " +
            std::to_string(kRecorder.GetState()) + ", cursor " + std::to_string(m_iCursorBefore) + " -> " +
            std::to_string(iCursor);
    if (m_iStep == 5) {
        IRaceSceneLink* pkScene = kWatch.pkRender ? kWatch.pkRender->GetScene() : nullptr;
        const void* pvCamera = pkScene ? pkScene->GetCurrentCamera() : nullptr;
        kLine += pvCamera != m_pvCameraBefore ? ", another camera" : ", the same camera (the group has one)";
    }
    if (m_iStep == 6 && kWatch.pkRender)
        kLine += ", followed kart " + std::to_string(m_iFollowedBefore) + " -> " +
                 std::to_string(kWatch.pkRender->GetFollowedKart()) +
                 (AnotherKartFollowable(kWatch) ? "" : " (the others are computer pilots, never followed)");
    m_kLines.push_back(kLine);
    if (!bOk) Fail(std::string(kStep.pcName) + ": not as it should be (" + kLine + ")");
    if (++m_iStep < STEP_COUNT) StartStep();
}

void CRaceRunReplay::Print(std::FILE* pkOut) const {
    for (const std::string& kLine : m_kLines) std::fprintf(pkOut, "%s\n", kLine.c_str());
}

bool CRaceRunReplay::Check(std::string& kWhy) const {
    if (!m_bReplayView) {
        kWhy = "the race did not fade into the replay view";
        return false;
    }
    if (!m_kFailure.empty()) {
        kWhy = "replay: " + m_kFailure;
        return false;
    }
    if (!IsDone()) {
        kWhy = "the replay's commands were not all given";
        return false;
    }
    return true;
}

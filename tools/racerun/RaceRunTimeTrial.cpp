// racerun's time trial: the run set up and started as the menus start it, its ghost
// checked every frame, the run quit after its laps, the best time read back.
#include "tools/racerun/RaceRunTimeTrial.h"

#include "game/program/CGamePhysicsDriver.h"
#include "game/career/CBestTimes.h"
#include "game/career/CGame.h"
#include "game/career/CTimeTrialGameType.h"
#include "game/career/CurrentGame.h"
#include "game/race/ReplayRecorder.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/CRenderDriver.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <cmath>

namespace {

// A lap the flow picked as the best so far may differ from the clocks' lap by the part of
// a frame the lap line was crossed in.
constexpr float LAP_TIME_TOLERANCE = 0.05f;
// Lap starts kept by racerun and by the replay may differ by the frame the lap is marked in.
constexpr float LAP_START_TOLERANCE = 2.0f / 60.0f;

std::string Seconds(float f) {
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.3f s", static_cast<double>(f));
    return acText;
}

}  // namespace

bool CRaceRunTimeTrial::SetUp(int iSite, bool bLong, int iClass, std::string& kError) {
    CMenuGame* pkMenu = GetCurrentMenuGame();
    if (!pkMenu) {
        kError = "the game has no menu game";
        return false;
    }
    CBestTimes kEarlier;
    kEarlier.Load();
    m_fEarlierBest = kEarlier.GetTime(CBestTimes::EntryIndex(iSite, bLong ? 1 : 0, iClass));
    pkMenu->NewGame(GAME_TIME_TRIAL);
    auto* pkTrial = dynamic_cast<CTimeTrialGameType*>(GetCurrentGameType());
    if (!pkTrial) {
        kError = "the game made no time trial";
        return false;
    }
    pkTrial->GhostKart = true;
    CircuitInstance& kSettings = pkTrial->GetSettings();
    kSettings.TrackIndex = iSite;
    kSettings.LongTrack = bLong ? 1 : 0;
    kSettings.KartCategory = iClass;
    kSettings.Weather = WEATHER_SUNNY;
    // The start button: a race run in race stage 1 (a countdown, a recording, the ghost).
    pkTrial->SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    pkTrial->StartRun(RUN_RACE, false);
    if (!GetCurrentMenuGame() || GetCurrentMenuGame()->GetDescription()->CircuitCount() != 1 ||
        GetCurrentMenuGame()->GetRosterSize() != 1) {
        kError = "the time trial's run did not set up the player alone on one circuit";
        return false;
    }
    return true;
}

void CRaceRunTimeTrial::Fail(const std::string& kWhy) {
    if (m_kFailure.empty()) m_kFailure = kWhy;
    m_kLines.push_back("time trial: FAILED: " + kWhy);
}

bool CRaceRunTimeTrial::PositionAt(float fClock, NiVec3& kPosition) const {
    auto kAfter = std::lower_bound(m_kMoments.begin(), m_kMoments.end(), fClock,
                                   [](const Moment& kMoment, float f) { return kMoment.fClock < f; });
    if (kAfter == m_kMoments.end()) return false;
    if (kAfter->fClock == fClock) {
        kPosition = kAfter->kPosition;
        return true;
    }
    if (kAfter == m_kMoments.begin()) return false;
    auto kBefore = kAfter - 1;
    const float fWeight = (fClock - kBefore->fClock) / (kAfter->fClock - kBefore->fClock);
    kPosition = kBefore->kPosition.Scale(1.0f - fWeight).Add(kAfter->kPosition.Scale(fWeight));
    return true;
}

void CRaceRunTimeTrial::Observe(const RaceRunWatch& kWatch, CGamePhysicsDriver* pkPhysics) {
    CRaceGame* pkGame = GetCurrentRaceGame();
    if (!pkGame || !kWatch.pkRace || !kWatch.pkRecorder || m_bQuit) return;
    ReplayRecorder& kRecorder = *kWatch.pkRecorder;
    if (!kRecorder.IsRecorded() || pkGame->GetContestantCount() < 1) return;
    const float fClock = pkGame->m_fRaceClock;
    const CRaceContestant& kKart = *pkGame->GetContestant(0);
    if (m_kMoments.empty() || fClock > m_kMoments.back().fClock)
        m_kMoments.push_back({fClock, kKart.m_kFrame.m_kPosition});
    if (m_kLapStarts.empty()) m_kLapStarts.push_back(fClock);
    // A lap done: the next one begins at this frame's clock.
    const int iLapsDone = kKart.m_iLapCount;
    while (static_cast<int>(m_kLapStarts.size()) <= iLapsDone) {
        m_kLapStarts.push_back(fClock);
        const size_t uiLap = m_kLapStarts.size() - 2;
        m_kLines.push_back("time trial: lap " + std::to_string(uiLap + 1) + " " +
                           Seconds(m_kLapStarts[uiLap + 1] - m_kLapStarts[uiLap]));
    }
    CheckGhost(kWatch, pkPhysics, fClock);

    // The laps are done: the player quits the run from the pause dialog.
    if (iLapsDone >= m_iLaps) {
        m_iContactsForwarded = kWatch.pkRace->GetRaceReplayLink().GetForwardedContactCount();
        kWatch.pkRace->OpenPauseDialog();
        kWatch.pkRace->OnDialogAnswer(0);
        m_bQuit = true;
        m_kLines.push_back("time trial: quit from the pause dialog after " + std::to_string(iLapsDone) + " laps");
    }
}

void CRaceRunTimeTrial::CheckGhost(const RaceRunWatch& kWatch, CGamePhysicsDriver* pkPhysics, float fClock) {
    ReplayRecorder& kRecorder = *kWatch.pkRecorder;
    if (!kRecorder.IsLapReplayOn()) return;
    const int iLap = static_cast<int>(m_kLapStarts.size()) - 1;
    const int iGhostLap = kRecorder.GetSelectedLap();
    if (iGhostLap < 0 || iGhostLap >= iLap) {
        Fail("lap " + std::to_string(iLap + 1) + ": the ghost drives lap " + std::to_string(iGhostLap + 1) +
             ", not one already driven");
        return;
    }
    if (pkPhysics) m_iPhysicsKarts = std::max(m_iPhysicsKarts, pkPhysics->GetKartCount());
    float fX = 0.0f, fZ = 0.0f;
    if (!kWatch.pkRender || !kWatch.pkRender->GetGhostKartPosition(fX, fZ) ||
        kWatch.pkRender->GetGhostKartState() == 0)
        Fail("lap " + std::to_string(iLap + 1) + ": no ghost kart is shown");
    if (iLap != m_iLastReportedLap) {
        // Once a lap: the ghost's lap is the best so far, and its shift is this lap's start.
        m_iLastReportedLap = iLap;
        m_kGhostLaps.resize(size_t(iLap) + 1, -1);
        m_kGhostLaps[size_t(iLap)] = iGhostLap;
        float fBest = 1e30f;
        for (int k = 0; k < iLap; ++k) fBest = std::min(fBest, m_kLapStarts[size_t(k) + 1] - m_kLapStarts[size_t(k)]);
        const float fGhost = m_kLapStarts[size_t(iGhostLap) + 1] - m_kLapStarts[size_t(iGhostLap)];
        m_kLines.push_back("time trial: lap " + std::to_string(iLap + 1) + ": the ghost drives lap " +
                           std::to_string(iGhostLap + 1) + " (" + Seconds(fGhost) + "; the best so far " +
                           Seconds(fBest) + ")");
        if (fGhost > fBest + LAP_TIME_TOLERANCE)
            Fail("lap " + std::to_string(iLap + 1) + ": the ghost drives a lap slower than the best so far");
        const float fShift = kRecorder.GetLapStartClock() - kRecorder.GetRangeStartTime();
        const float fLapsApart = m_kLapStarts[size_t(iLap)] - m_kLapStarts[size_t(iGhostLap)];
        if (std::fabs(fShift - fLapsApart) > LAP_START_TOLERANCE)
            Fail("lap " + std::to_string(iLap + 1) + ": the ghost is shifted by " + Seconds(fShift) + ", the laps begin " +
                 Seconds(fLapsApart) + " apart");
    }
    if (kRecorder.IsStopAtRangeEnd() && kRecorder.GetCursor() >= kRecorder.GetRangeEnd()) {
        ++m_iGhostWaited;
        return;
    }
    // The ghost stands where kart 0 stood at this clock less the shift.
    const float fShift = kRecorder.GetLapStartClock() - kRecorder.GetRangeStartTime();
    NiVec3 kExpected;
    if (!PositionAt(fClock - fShift, kExpected)) return;
    const float fDistance = kRecorder.GetCurrent(0).m_kFrame.m_kPosition.Minus(kExpected).Length();
    m_fGhostMaxDistance = std::max(m_fGhostMaxDistance, fDistance);
    ++m_iGhostCompared;
}

void CRaceRunTimeTrial::Finish(int iSite, bool bLong, int iClass, float fResultsBestLap) {
    m_kLines.push_back("time trial: " + std::to_string(m_iGhostCompared) +
                       " ghost poses compared with kart 0's at the shifted clock: largest distance " +
                       std::to_string(m_fGhostMaxDistance) + " m");
    m_kLines.push_back("time trial: the ghost waited " + std::to_string(m_iGhostWaited) +
                       " frames at the end of its lap; karts in the physics " + std::to_string(m_iPhysicsKarts) +
                       "; replayed contacts handed to the drivers " + std::to_string(m_iContactsForwarded));
    if (m_iGhostCompared == 0) Fail("the ghost was never compared (fewer than two laps?)");
    if (m_fGhostMaxDistance > GHOST_TOLERANCE) Fail("the ghost stood away from the kart's pose it shows");
    // A lap slower than the ghost's has the ghost wait at the end of its lap.
    bool bSlowerLap = false;
    for (size_t j = 1; j < m_kGhostLaps.size() && j + 1 < m_kLapStarts.size(); ++j) {
        const int iGhost = m_kGhostLaps[j];
        if (iGhost >= 0 && m_kLapStarts[j + 1] - m_kLapStarts[j] >
                               m_kLapStarts[size_t(iGhost) + 1] - m_kLapStarts[size_t(iGhost)] + LAP_TIME_TOLERANCE)
            bSlowerLap = true;
    }
    if (bSlowerLap && m_iGhostWaited == 0) Fail("a lap was slower than the ghost's, but the ghost did not wait");
    if (m_iPhysicsKarts != 1) Fail("the physics holds more than the player's kart");
    if (m_iContactsForwarded != 0) Fail("replayed contacts reached the drivers during the run");
    if (!m_bQuit) Fail("the run was not quit");

    // The best lap, in the best times of the game's file.
    float fBest = 1e30f;
    for (size_t k = 0; k + 1 < m_kLapStarts.size(); ++k) fBest = std::min(fBest, m_kLapStarts[k + 1] - m_kLapStarts[k]);
    CBestTimes kTimes;
    std::FILE* pkFile = KartFopen(CBestTimes::FILE_NAME, "rb");
    long lSize = -1;
    if (pkFile) {
        std::fseek(pkFile, 0, SEEK_END);
        lSize = std::ftell(pkFile);
        std::fclose(pkFile);
    }
    kTimes.Load();
    const int iEntry = CBestTimes::EntryIndex(iSite, bLong ? 1 : 0, iClass);
    const float fStored = kTimes.GetTime(iEntry);
    m_kLines.push_back("time trial: " + std::string(CBestTimes::FILE_NAME) + ": " + std::to_string(lSize) +
                       " bytes; entry " + std::to_string(iEntry) + ": \"" + kTimes.GetHolder(iEntry) + "\" " +
                       CBestTimes::FormatTime(fStored));
    if (lSize != static_cast<long>(CBestTimes::FILE_BYTES)) Fail("save/best.sav is not 5040 bytes");
    // The file holds the results' best lap, unless the time it held before the run was
    // better or equal (then that time stays).
    m_kLines.push_back("time trial: the run's best lap in its results " + Seconds(fResultsBestLap) +
                       "; the best time before the run " + CBestTimes::FormatTime(m_fEarlierBest));
    if (!(fResultsBestLap > 0.0f)) {
        Fail("the run's results hold no best lap");
    } else {
        if (std::fabs(fResultsBestLap - fBest) > LAP_TIME_TOLERANCE)
            Fail("the results' best lap is not the run's fastest lap");
        const float fExpected = fResultsBestLap < m_fEarlierBest ? fResultsBestLap : m_fEarlierBest;
        if (fStored != fExpected)
            Fail("save/best.sav holds " + Seconds(fStored) + ", not " + Seconds(fExpected));
    }
}

void CRaceRunTimeTrial::Print(std::FILE* pkOut) const {
    for (const std::string& kLine : m_kLines) std::fprintf(pkOut, "%s\n", kLine.c_str());
}

bool CRaceRunTimeTrial::Check(std::string& kWhy) const {
    if (m_kFailure.empty()) return true;
    kWhy = "time trial: " + m_kFailure;
    return false;
}

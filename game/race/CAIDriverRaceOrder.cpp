// The AI driver's decisions about the race as a whole: the classification and the order
// around the local player, penalties for collisions and for passing under the flags, the
// estimated results of karts still running at the end, and the random start order.
#include "game/race/CAIDriver.h"

#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CNetRaceResults.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/DebugLog.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float PENALTY_FAULT_SPEED = 20.0f;     // collision speed of a fault
constexpr float JUDGED_COLLISION_SPEED = 8.5f;   // at most this: always examined
constexpr float JUDGEMENT_GAP_SECONDS = 5.0f;
constexpr float FLAG_MOVING_SECONDS = 7.0f;
constexpr float FLAG_RACE_SECONDS = 4.0f;
constexpr float FLAG_PASSED_SPEED = 4.0f;
constexpr int OTHER_KART_BODY = 1;
constexpr int OTHER_KART_WHEEL = 2;

bool IsOut(int iStatus)
{
    return iStatus == RACE_STATUS_OUT || iStatus == RACE_STATUS_DISQUALIFIED;
}

}  // namespace

void CAIDriver::SortByBestProgress()
{
    CRacingLine& r = *m_pkLine;
    std::uint8_t* o = r.m_pucClassification;
    const int n = r.GetKartCount();
    for (int j = 0; j + 1 < n; ++j) {
        const int a = o[j], b = o[j + 1];
        const CRaceContestant* pa = r.GetContestantByKart(a);
        const CRaceContestant* pb = r.GetContestantByKart(b);
        const int sa = GetRaceStatus(pa), sb = GetRaceStatus(pb);
        if (sa == RACE_STATUS_FINISHED || sb == RACE_STATUS_FINISHED)
            continue;
        const bool bAhead = CRacingLine::IsKart(a) && CRacingLine::IsKart(b) &&
                            m_afBestProgress[size_t(b)] > m_afBestProgress[size_t(a)] && !IsOut(sb);
        if (bAhead || (IsOut(sa) && !IsOut(sb)))
            std::swap(o[j], o[j + 1]);
    }
}

void CAIDriver::UpdateRaceOrder()
{
    CRacingLine& r = *m_pkLine;
    CRacingLine::KartEntry* pkFirst = r.GetKartEntry(0);
    if (!pkFirst || GetRaceStatus(pkFirst->pkContestant) != RACE_STATUS_RACING)
        return;
    const int P = GetKartNumber(pkFirst->pkContestant);
    const float p = m_afLapProgress[size_t(P)];
    const float fLap = static_cast<float>(r.m_kNodes.size()) * 100.0f;
    const int n = r.GetKartCount();
    std::uint8_t* o = r.m_aucCurrentOrder;
    for (int i = 0; i < n; ++i) {
        const CRaceContestant* pk = r.GetKartEntry(i)->pkContestant;
        const int k = GetKartNumber(pk);
        const bool bRacing = GetRaceStatus(pk) == RACE_STATUS_RACING;
        if (k != P) {
            if (m_afLapProgress[size_t(k)] <= p) {
                if (m_abLapped[size_t(k)]) {
                    m_abLapped[size_t(k)] = false;
                    if (!r.m_abCrossedLine[size_t(k)] && bRacing)
                        m_bPlayerPassed = true;
                }
            } else {
                if (!r.m_abCrossedLine[size_t(P)] && !m_abLapped[size_t(k)] && bRacing)
                    m_bPassedBy = true;
                m_afLapProgress[size_t(k)] -= fLap;
                m_abLapped[size_t(k)] = true;
            }
        }
        o[i] = static_cast<std::uint8_t>(k);
    }
    // Exchange passes on lap progress until nothing moves (the player's kart first, then
    // the others backwards around the track).
    bool bSwapped = true;
    for (int iPass = 0; bSwapped && iPass < n; ++iPass) {
        bSwapped = false;
        for (int j = 0; j + 1 < n; ++j) {
            const int a = o[j], b = o[j + 1];
            const int sa = GetRaceStatus(r.GetContestantByKart(a)), sb = GetRaceStatus(r.GetContestantByKart(b));
            if (sa == RACE_STATUS_FINISHED || sb == RACE_STATUS_FINISHED)
                continue;
            if ((m_afLapProgress[size_t(b)] > m_afLapProgress[size_t(a)] && !IsOut(sb)) || (IsOut(sa) && !IsOut(sb))) {
                std::swap(o[j], o[j + 1]);
                bSwapped = true;
            }
        }
    }
    if (m_bPlayerPassed || m_bPassedBy)
        std::copy(o, o + n, r.m_aucPreviousOrder);
}

void CAIDriver::Penalise(CRaceContestant* pkContestant, int iSlot, bool bTurnBack)
{
    std::uint8_t& uc = pkContestant->m_ucPenaltyCount;
    uc = static_cast<std::uint8_t>(std::min(uc + 1, 255));
    const size_t k = size_t(GetKartNumber(pkContestant));
    if (uc == 1) {
        SendStatus(iSlot, STATUS_PENALTY);
        m_pkLine->m_afLastPenaltyTime[k] = GetRaceClock();
        return;
    }
    SendStatus(iSlot, STATUS_DISQUALIFIED);
    if (bTurnBack)
        m_pkLine->m_abRecovery[k] = true;
    // A hidden computer kart is put back where the race saw it last.
    if (m_pkLine->m_abHidden[k] && m_pkLinker)
        if (auto* pkHandle = m_pkLinker->GetKartHandle(iSlot))
            pkHandle->Notify(pkContestant->m_kFrame, false);
}

void CAIDriver::CheckFlagOvertake(CRaceContestant* pkContestant)
{
    CRacingLine& r = *m_pkLine;
    const int k = GetKartNumber(pkContestant);
    const int s = SlotOf(pkContestant);
    CRacingLine::KartEntry* pkEntry = r.GetKartEntry(s);
    if (!pkEntry || !pkEntry->pkFollower)
        return;
    pkEntry->pkFollower->CheckWrongWay();
    const int n = r.GetKartCount();
    std::uint8_t* o = r.m_aucCurrentOrder;
    if (!r.m_bFlagPhase) {
        std::copy(o, o + n, r.m_aucPreviousOrder);
        r.m_bFlagPhase = true;
        return;
    }
    int j = 0, i = 0;
    for (int q = 0; q < n; ++q) {
        if (r.m_aucPreviousOrder[q] == k)
            j = q;
        if (o[q] == k)
            i = q;
    }
    const bool bFirstPassed = i == 0 && m_bPlayerPassed;
    const bool bLastPassed = i == n - 1 && m_bPassedBy;
    if (i >= j && !bFirstPassed && !bLastPassed)
        return;
    const float fLap = static_cast<float>(r.m_kNodes.size()) * 100.0f;
    int iPassed;
    float e;
    if (bFirstPassed) {
        iPassed = o[1];
        e = m_afLapProgress[size_t(k)];
    } else if (bLastPassed) {
        iPassed = o[0];
        e = fLap + m_afLapProgress[size_t(k)];
    } else {
        iPassed = r.m_aucPreviousOrder[i];
        e = m_afLapProgress[size_t(k)];
    }
    if (!(e - m_afLapProgress[size_t(iPassed)] > m_kKartBox.z))
        return;
    const CRaceContestant* pkPassed = r.GetContestantByKart(iPassed);
    const float fClock = GetRaceClock();
    if (pkPassed && !pkEntry->pkFollower->IsWrongWay() && !r.m_abRecovery[size_t(iPassed)] &&
        KartSpeed(pkPassed->m_kFrame) > FLAG_PASSED_SPEED && GetRaceStatus(pkPassed) == RACE_STATUS_RACING &&
        r.m_afMovingTime[size_t(k)] > FLAG_MOVING_SECONDS && r.m_afMovingTime[size_t(iPassed)] > FLAG_MOVING_SECONDS &&
        fClock > FLAG_RACE_SECONDS && fClock - r.m_afLastPenaltyTime[size_t(k)] > PENALTY_GAP_SECONDS)
        Penalise(pkContestant, s, true);
    m_bPlayerPassed = m_bPassedBy = false;
    std::copy(o, o + n, r.m_aucPreviousOrder);
}

void CAIDriver::OnKartCollision(int iSlot, const KartCollisionRecord& kRecord)
{
    if (!m_bLoaded || !m_pkLine || !m_pkLine->HasLine())
        return;
    if (kRecord.iOtherOwner == TRACK_OWNER)
        if (const CRacingLine::KartEntry* pkHit = m_pkLine->GetKartEntry(iSlot)) {
            const size_t k = size_t(GetKartNumber(pkHit->pkContestant));
            const float fClock = GetRaceClock();
            if (fClock - m_afLastWallContact[k] > WALL_HIT_GAP_SECONDS)
                ++m_aiWallHits[k];
            m_afLastWallContact[k] = fClock;
        }
    if (kRecord.iOtherKind != OTHER_KART_BODY && kRecord.iOtherKind != OTHER_KART_WHEEL)
        return;
    CRacingLine& r = *m_pkLine;
    CRacingLine::KartEntry* pkEntry = r.GetKartEntry(iSlot);
    if (!pkEntry || iSlot >= MAX_KARTS)
        return;
    CRaceContestant* c = pkEntry->pkContestant;
    if (c->m_iRole == ROLE_REMOTE && c != m_pkPlayer)
        return;
    const float fClock = GetRaceClock();
    float& fLastJudgement = m_afLastJudgement[size_t(iSlot)];
    if (fClock - fLastJudgement < JUDGEMENT_GAP_SECONDS)
        return;
    const float v = KartSpeed(c->m_kFrame);
    const float V = r.m_fKartMaxSpeed;
    const float S = kRecord.fStrength;
    const bool bFront = kRecord.iDirection == 0;
    if ((bFront && v >= 0.25f * V) || S <= JUDGED_COLLISION_SPEED) {
        if (!(bFront && v > 0.5f * V && S > PENALTY_FAULT_SPEED))
            return;
        CRacingLine::KartEntry* pkOwnEntry = pkEntry;
        const bool bOwnWrongWay = pkOwnEntry->pkFollower && pkOwnEntry->pkFollower->IsWrongWay();
        // The physics names the other kart by its slot.
        CRacingLine::KartEntry* pkOther = r.GetKartEntry(kRecord.iOtherOwner);
        bool bPenalise;
        if (bOwnWrongWay) {
            bPenalise = true;
        } else if (pkOther && pkOther->pkFollower && pkOther->pkFollower->IsWrongWay() &&
                   KartSpeed(pkOther->pkContestant->m_kFrame) > 0.5f * V) {
            bPenalise = false;
        } else {
            const int iDraw = CrtRand() % 4;
            GetDebugLog().Print("***rand: %i\n", iDraw);
            bPenalise = iDraw == 0;
        }
        if (!bPenalise)
            return;
        const int k = GetKartNumber(c);
        if (c->m_ucPenaltyCount == 0)
            GetDebugLog().Print("*** Penalty to Player ID %i! collision speed was: %f ***\n", k, static_cast<double>(S));
        else
            GetDebugLog().Print("*** Player ID %i is discalified! Collision speed was: %f ***\n", k,
                                static_cast<double>(S));
        Penalise(c, iSlot, false);
        fLastJudgement = fClock;
        return;
    }
    if (c->m_iRole == ROLE_COMPUTER && m_pkLinker)
        m_pkLinker->OnPilotAction(iSlot);
}

void CAIDriver::CompleteRaceResults()
{
    if (!m_pkLine || m_pkLine->m_iRaceState == CRacingLine::STATE_RESULTS)
        return;
    CRacingLine& r = *m_pkLine;
    CRaceGame* pkGame = GetPublishedRaceGame();
    CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr;
    const int R = r.m_iLaps;
    for (auto& pkSlot : m_kPilots) {
        CRaceContestant* c = pkSlot->pkContestant;
        const int k = GetKartNumber(c);
        if (r.m_kLapTimes.m_afFinishTime[k] != 0.0f || GetRaceStatus(c) != RACE_STATUS_RACING)
            continue;
        const float s = c->GetKartFactor2();
        int L = c->m_iLapCount;
        float f = 1.0f - pkSlot->kController.GetPilot().GetFollower().GetLapFraction();
        if (L < 0) {
            L = 0;
            f = 1.0f;
        }
        const float F = (1.05f - 0.5f * s) * 0.25f;
        float fTotal = std::max(GetRaceClock(), 0.0f);
        auto Estimate = [&] {
            const float fReference = pkCircuit ? pkCircuit->ComputeAIQualifTime(s) : 0.0f;
            return fReference * (1.0f + (0.1f + 0.01f * static_cast<float>(CrtRand() % 80)) * F);
        };
        const float fCurrent = Estimate() * f;
        // The current lap is lap L - 1 of the table (never below lap 0).
        r.RecordLapTime(k, fCurrent + r.m_kLapTimes.m_afLastLapTime[k], std::max(L - 1, 0));
        fTotal += fCurrent;
        // A practice run has no end: its laps are not estimated.
        const int iFurther = R >= PRACTICE_LAPS ? 0 : R - L - 1;
        for (int j = 1; j <= iFurther; ++j) {
            const float fLap = Estimate();
            r.RecordLapTime(k, fLap, L + j - 1);
            fTotal += fLap;
        }
        r.m_kLapTimes.m_afFinishTime[k] = fTotal;
        SetRaceStatus(c, RACE_STATUS_FINISHED);
        const float fTop = static_cast<float>(CrtRand() % 100 - 50) * 0.020408163f * 0.7f + r.m_fKartMaxSpeed;
        r.m_kLapTimes.m_afTopSpeed[k] = std::max(r.m_kLapTimes.m_afTopSpeed[k], fTop);
    }
    // The classification by finish time: finishers first, out or disqualified karts last.
    // It starts from the race's order, which must hold each kart of the race once: a start
    // order left from a race of more karts, or one a peer sent, may not.
    std::uint8_t* o = r.m_pucClassification;
    const int n = r.GetKartCount();
    std::vector<int> kRaceKarts;
    for (int i = 0; i < n; ++i)
        if (const CRacingLine::KartEntry* pkEntry = r.GetKartEntry(i))
            kRaceKarts.push_back(GetKartNumber(pkEntry->pkContestant));
    ListEachRaceKartOnce(o, n, kRaceKarts);
    for (int iO = 0; iO < n; ++iO) {
        for (int q = 0; q < n; ++q) {
            if (q == iO)
                continue;
            const int a = o[q], b = o[iO];
            const int sa = GetRaceStatus(r.GetContestantByKart(a)), sb = GetRaceStatus(r.GetContestantByKart(b));
            if (!CRacingLine::IsKart(a) || !CRacingLine::IsKart(b))
                continue;
            const float ta = r.m_kLapTimes.m_afFinishTime[a], tb = r.m_kLapTimes.m_afFinishTime[b];
            if ((!IsOut(sb) && ta > tb) || (IsOut(sa) && !IsOut(sb)))
                std::swap(o[q], o[iO]);
        }
    }
    r.m_iRaceState = CRacingLine::STATE_RESULTS;
    m_pkResults = std::make_unique<CNetRaceResults>();
    m_pkResults->FillFromLapTimes(r.m_kLapTimes, o);
    // The places behind the race's karts hold nobody, whatever the start order kept there.
    m_pkResults->ListEachKartOnce(kRaceKarts);
    if (m_pkLinker)
        m_pkLinker->OnRaceResultsEvent(m_pkResults.get());
}

void CAIDriver::RandomizeGridOrder()
{
    // Before a race the menu game holds the description; during one the race game does.
    CGame* pkGame = GetPublishedMenuGame();
    if (!pkGame || !pkGame->GetDescription())
        pkGame = GetPublishedRaceGame();
    if (!pkGame || !pkGame->GetDescription())
        return;
    // One start place per pilot of the game, at most the eight places of the start order.
    const int N = std::min(static_cast<int>(pkGame->KartRecordList().size()), MAX_KARTS);
    int aiList[MAX_KARTS];
    int iSize = N;
    for (int i = 0; i < N; ++i)
        aiList[i] = i;
    std::uint8_t* pucOrder = pkGame->GetDescription()->Ranking;
    for (int i = 0; i < N; ++i) {
        const int r = CrtRand() % iSize;
        pucOrder[aiList[r]] = static_cast<std::uint8_t>(pkGame->KartOfSlot(i));
        std::copy(aiList + r + 1, aiList + iSize, aiList + r);
        --iSize;
    }
}

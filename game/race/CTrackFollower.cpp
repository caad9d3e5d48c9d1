// The track follower: node search, lap counting, progress, heading terms, returns onto the
// line and hidden movement.
#include "game/race/CTrackFollower.h"

#include "engine/core/NiMat3.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/race/CAIDriver.h"
#include "game/race/CRacingLine.h"
#include "game/race/FlatDistance.h"
#include "game/shell/CDriverLinker.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <cmath>

namespace {

float FlatLength(const NiVec3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

float Cross(const NiVec3& u, const NiVec3& v)
{
    return u.x * v.z - u.z * v.x;
}

NiMat3 RotationOf(const CRaceContestant* pk)
{
    return pk->m_kFrame.m_kRotation.ToRotation();
}

// The rotation whose columns are the three axes.
NiQuat FromAxes(const NiVec3& kX, const NiVec3& kY, const NiVec3& kZ)
{
    NiMat3 m;
    m.SetColumn(0, kX);
    m.SetColumn(1, kY);
    m.SetColumn(2, kZ);
    NiQuat q;
    q.FromRotation(m);
    return q;
}

}  // namespace

int CTrackFollower::Wrap(int i) const
{
    const int r = i % m_iNodeCount;
    return r < 0 ? r + m_iNodeCount : r;
}

const CRacingLineNode& CTrackFollower::Node(int i) const
{
    return m_pkLine->m_kNodes[size_t(Wrap(i))];
}

NiVec3 CTrackFollower::GetHeading() const
{
    NiVec3 h = RotationOf(m_pkContestant).GetColumn(2);
    h.y = 0.0f;
    const float f = FlatLength(h);
    return f > 0.0f ? h / f : NiVec3(0.0f, 0.0f, 1.0f);
}

NiVec3 CTrackFollower::GetSideAxis() const
{
    NiVec3 s = RotationOf(m_pkContestant).GetColumn(0);
    s.y = 0.0f;
    const float f = FlatLength(s);
    return f > 0.0f ? s / f : NiVec3(1.0f, 0.0f, 0.0f);
}

NiVec3 CTrackFollower::GetFrontPoint() const
{
    const NiVec3& p = m_pkContestant->m_kFrame.m_kPosition;
    const NiVec3 h = GetHeading();
    return NiVec3(p.x + m_kHalfBox.z * h.x, p.y, p.z + m_kHalfBox.z * h.z);
}

void CTrackFollower::Init(CRaceContestant* pkContestant, CDriverLinker* pkLinker)
{
    m_pkLine = &CRacingLine::GetInstance();
    m_pkContestant = pkContestant;
    m_iKartNumber = ::GetKartNumber(pkContestant);
    m_iSlot = m_pkLine->SlotOfKart(m_iKartNumber);
    m_fHiddenSpeed = 0.0f;
    m_fHiddenPenaltyTimer = 0.0f;
    m_fLapTime = 0.0f;
    m_fLastCrossingTime = 0.0f;
    m_iCurrentNode = m_iPreviousNode = 0;
    m_iCrossingDebt = 0;
    for (bool& b : m_abQuarter)
        b = false;
    m_bStartZone = m_bWrongWay = false;
    m_iFirstHint = m_iSecondHint = -1;
    m_iWalkFrom = m_iWalked = 0;
    m_fWalkedLength = 0.0f;
    m_bJumpCredited = false;
    m_fJumpCredit = 0.0f;
    m_fNodeClock = GetRaceClock();
    m_bNodeClockRunning = false;

    m_iNodeCount = static_cast<int>(m_pkLine->m_kNodes.size());
    m_kBox = m_pkLine->m_kKartBox;
    m_kHalfBox = m_kBox * 0.5f;
    m_kDoubleBox = m_kBox * 2.0f;
    m_fMaxSpeed = m_pkLine->m_fKartMaxSpeed;
    m_pkLinker = pkLinker;
    const float f2 = pkContestant->GetKartFactor2();
    m_fSkillHandicap =
        !m_pkLine->IsNetworked() && m_iSlot != 0 && f2 >= 0.0f && f2 <= 1.0f ? 0.4f * (1.0f - f2) : 0.0f;
    m_aiQuarterNodes[0] = m_iNodeCount / 4;
    m_aiQuarterNodes[1] = (m_iNodeCount / 4) * 3;
    m_aiQuarterNodes[2] = m_iNodeCount / 2;
    m_fLapProgressMax = 0.0f;
    if (m_iNodeCount == 0)
        return;

    // The follower starts from node 0; its walk finds the kart's node in the countdown.
    m_fPreviousClock = GetRaceClock();
    m_kPreviousFront = GetFrontPoint();
    // Before the start a kart on the grid behind the finish line has not begun its first
    // lap: it starts at lap -1, so that its crossing at the start opens lap 0 and a race of
    // n laps is n whole laps after it. From lap 0 that crossing counted a lap and a race
    // of n laps ended after n - 1 and the metres of the grid (3 laps of a short layout:
    // the winner in 1:03 where three laps take 1:33). Its progress then also ranks it
    // behind the karts that stand beyond the line.
    if (m_pkLine->m_iRaceState == CRacingLine::STATE_WAITING && pkContestant->m_iLapCount == 0 &&
        m_pkLine->FindClosestNode(m_kPreviousFront) >= m_iNodeCount / 2)
        pkContestant->m_iLapCount = -1;
    m_iLapAtLastCrossing = pkContestant->m_iLapCount;
}

float CTrackFollower::LineLength(int i, int iSteps) const
{
    const int iStep = iSteps < 0 ? -1 : 1;
    float fLength = 0.0f;
    for (int j = 0; j != iSteps; j += iStep)
        fLength += FlatDistance(Node(i + j).m_kPosition, Node(i + j + iStep).m_kPosition);
    return fLength;
}

void CTrackFollower::MarkQuarter(int k)
{
    if (std::abs(k - m_aiQuarterNodes[0]) <= QUARTER_REACH)
        m_abQuarter[0] = true;
    else if (std::abs(k - m_aiQuarterNodes[2]) <= QUARTER_REACH)
        m_abQuarter[1] = true;
    else if (std::abs(k - m_aiQuarterNodes[1]) <= QUARTER_REACH)
        m_abQuarter[2] = true;
}

bool CTrackFollower::IsBeyondLine(int k, float x) const
{
    if (k < START_ZONE || k >= m_iNodeCount - START_ZONE)
        return x >= 0.0f;
    return k < m_iNodeCount / 2;
}

void CTrackFollower::UpdateNode()
{
    if (m_iNodeCount == 0)
        return;
    m_fSearchDistance = CRacingLine::FAR;
    const int i = m_iPreviousNode;
    const NiVec3 F = GetFrontPoint();
    const float f = FlatDistance(F, Node(i + 1).m_kPosition);
    const float e = FlatDistance(F, Node(i - 1).m_kPosition);
    const float d = FlatDistance(F, Node(i).m_kPosition);
    // The credit for jumps: what the kart may have covered since the last frame, while
    // the race runs.
    const float fClock = GetRaceClock();
    const bool bRunning = m_pkLine->m_iRaceState == CRacingLine::STATE_RUNNING;
    if (bRunning && m_bNodeClockRunning) {
        const float fCap = JUMP_SPEED_FACTOR * m_fMaxSpeed * JUMP_CREDIT_SECONDS;
        const float fElapsed = std::clamp(fClock - m_fNodeClock, 0.0f, JUMP_CREDIT_SECONDS);
        m_fJumpCredit = std::min(fCap, m_fJumpCredit + JUMP_SPEED_FACTOR * m_fMaxSpeed * fElapsed);
    }
    m_fNodeClock = fClock;
    m_bNodeClockRunning = bRunning;
    int iWalked = 0;
    if (!(f > d && e > d)) {
        const int iStep = f < e ? 1 : -1;
        for (int j = 0; j < m_iNodeCount; ++j) {
            const int k = Wrap(i + iStep * j);
            const float fDistance = FlatDistance(F, Node(k).m_kPosition);
            if (fDistance > m_fSearchDistance)
                break;
            m_fSearchDistance = fDistance;
            m_iCurrentNode = k;
            iWalked = iStep * j;
        }
    }
    // The front point's distance to the node found.
    float fNearest = std::min(d, m_fSearchDistance);
    if (m_pkContestant->m_iRole == ROLE_REMOTE && fNearest > JUMP_SEARCH_DISTANCE) {
        // A kart driven from another machine far from the node the walk ended at has
        // jumped: the walk stops at the first node nearer than its neighbours, which after
        // a jump may lie across the infield. It is at the nearest node it could have
        // reached along the line, within its credit either way.
        for (const int iStep : {1, -1}) {
            float fAlong = 0.0f;
            for (int j = 1; j < m_iNodeCount / 2; ++j) {
                fAlong += FlatDistance(Node(i + iStep * (j - 1)).m_kPosition, Node(i + iStep * j).m_kPosition);
                if (fAlong > m_fJumpCredit)
                    break;
                const float fDistance = FlatDistance(F, Node(i + iStep * j).m_kPosition);
                if (fDistance < fNearest) {
                    fNearest = fDistance;
                    m_iCurrentNode = Wrap(i + iStep * j);
                    iWalked = iStep * j;
                }
            }
        }
    }
    const int k = m_iCurrentNode;
    m_bStartZone = m_pkLine->m_iRaceState == CRacingLine::STATE_RUNNING &&
                   (k < START_ZONE || k >= m_iNodeCount - START_ZONE);

    // Less the line the kart moved along in this frame.
    const float fMoved = iWalked != 0 ? LineLength(i, iWalked) : 0.0f;
    m_bJumpCredited = fMoved <= m_fJumpCredit;
    m_fJumpCredit = std::max(0.0f, m_fJumpCredit - fMoved);
    m_iWalkFrom = i;
    m_iWalked = iWalked;
    m_fWalkedLength = fMoved;

    if (std::abs(iWalked) <= START_ZONE) {
        MarkQuarter(k);
    } else if (m_bJumpCredited) {
        // A jump marks every node it passed over, as a kart driving there would have.
        const int iStep = iWalked < 0 ? -1 : 1;
        for (int j = iStep; j != iWalked + iStep; j += iStep)
            MarkQuarter(Wrap(i + j));
    }
    m_iPreviousNode = m_iCurrentNode;
}

void CTrackFollower::SendNetworkLap(int iLap, float fTime, bool bCounted)
{
    if (!m_pkLinker)
        return;
    if (CDriver* pkNet = m_pkLinker->GetDrivers().Get(CDriverSet::NETWORK))
        pkNet->OnKartLap(m_iSlot, iLap, fTime, bCounted);
}

bool CTrackFollower::AllFinished() const
{
    const CRacingLine& r = *m_pkLine;
    for (int s = 0; s < r.GetKartCount(); ++s) {
        const CRaceContestant* pk = r.GetKartEntry(s)->pkContestant;
        if (GetRaceStatus(pk) == RACE_STATUS_RACING && r.m_kLapTimes.m_afFinishTime[::GetKartNumber(pk)] == 0.0f)
            return false;
    }
    return true;
}

void CTrackFollower::UpdateLap()
{
    if (m_iNodeCount == 0)
        return;
    const float fClock = GetRaceClock();
    const NiVec3 kFront = GetFrontPoint();
    CRacingLine& r = *m_pkLine;
    const bool bHost = r.m_iNetworkRole == INetworkLink::ROLE_HOST;
    const bool bJump = std::abs(m_iWalked) > START_ZONE && r.m_iRaceState == CRacingLine::STATE_RUNNING;
    if (m_bStartZone || bJump) {
        const NiVec3& N0 = Node(0).m_kPosition;
        NiVec3 v = r.m_kFinishPoint - N0;
        float fLength = FlatLength(v);
        if (fLength <= 0.0f) {
            // A finish marker on the start node gives no direction: the line's own.
            v = Node(0).m_kDirection;
            fLength = FlatLength(v);
        }
        if (fLength > 0.0f) {
            const float p = ((m_kPreviousFront.x - N0.x) * v.x + (m_kPreviousFront.z - N0.z) * v.z) / fLength;
            const float c = ((kFront.x - N0.x) * v.x + (kFront.z - N0.z) * v.z) / fLength;
            bool bBackward = p >= 0.0f && c < 0.0f;
            bool bForward = p < 0.0f && c >= 0.0f;
            // Share of the time between the two frames after the crossing.
            float fAfter = bForward ? c / (c - p) : 0.0f;
            if (bJump) {
                // Across a jump the two front points may lie far from the line: the side
                // of each comes from its node, and the crossing's moment from the share of
                // the jump's length beyond node 0. A jump beyond the kart's credit crosses
                // nothing forward; a backward one always counts (it only costs the kart).
                const bool bWasBeyond = IsBeyondLine(m_iWalkFrom, p);
                const bool bIsBeyond = IsBeyondLine(m_iCurrentNode, c);
                bForward = m_iWalked > 0 && !bWasBeyond && bIsBeyond && m_bJumpCredited;
                bBackward = m_iWalked < 0 && bWasBeyond && !bIsBeyond;
                if (bForward) {
                    const int iToZero = m_iNodeCount - m_iWalkFrom;
                    const float fBefore = LineLength(m_iWalkFrom, iToZero);
                    fAfter = m_fWalkedLength > 0.0f ? std::clamp(1.0f - fBefore / m_fWalkedLength, 0.0f, 1.0f)
                                                    : 0.0f;
                }
            }
            int& iLaps = m_pkContestant->m_iLapCount;
            bool bCrossed = false;
            if (bBackward) {
                bCrossed = true;
                if (iLaps == m_iLapAtLastCrossing)
                    --m_iCrossingDebt;
                if (bHost)
                    SendNetworkLap(iLaps, m_fLapTime, false);
                for (bool& b : m_abQuarter)
                    b = false;
            } else if (bForward) {
                bCrossed = true;
                if (iLaps == m_iLapAtLastCrossing) {
                    if (m_iCrossingDebt == 0)
                        ++iLaps;
                    m_fLapProgressMax = 0.0f;
                }
                r.m_abCrossedLine[size_t(m_iKartNumber)] = true;
                if (m_iCrossingDebt == 0) {
                    const bool bQuarters = m_abQuarter[0] && m_abQuarter[1] && m_abQuarter[2];
                    if (bQuarters && r.m_iNetworkRole != INetworkLink::ROLE_CLIENT) {
                        // The moment of the crossing, between this frame and the last.
                        const float t = fClock - fAfter * (fClock - m_fPreviousClock);
                        const float fLapTime = t - m_fLastCrossingTime;
                        float& fFinish = r.m_kLapTimes.m_afFinishTime[m_iKartNumber];
                        if (fFinish == 0.0f) {
                            if (!r.IsNetworked()) {
                                if (m_pkLinker)
                                    m_pkLinker->OnKartLap(m_iSlot, iLaps, fLapTime, true);
                            } else {
                                // The host's own table takes the lap at once: the lap that
                                // ends the race makes its results in this frame, before the
                                // lap comes back from the network.
                                r.RecordLapTime(m_iKartNumber, fLapTime, iLaps - 1);
                                SendNetworkLap(iLaps, fLapTime, true);
                            }
                            if (iLaps >= r.m_iLaps) {
                                fFinish = t;
                                if (m_pkLinker)
                                    m_pkLinker->OnKartStatus(m_iSlot, 2);
                                CAIDriver* pkAI = CAIDriver::GetCurrent();
                                // A kart driven for the player waits for every kart to
                                // finish, as a networked race does.
                                const bool bWaitForAll = r.IsNetworked() || (pkAI && pkAI->IsPlayerAutopilot());
                                if (!r.IsNetworked()) {
                                    if (m_iSlot == 0) {
                                        SetRaceStatus(m_pkContestant, RACE_STATUS_FINISHED);
                                        if (pkAI && !bWaitForAll)
                                            pkAI->CompleteRaceResults();
                                    } else if (r.m_abHidden[size_t(m_iKartNumber)]) {
                                        if (m_pkLinker)
                                            if (auto* pkHandle = m_pkLinker->GetKartHandle(m_iSlot))
                                                pkHandle->Notify(m_pkContestant->m_kFrame, false);
                                        ResetHints();
                                    }
                                }
                                if (bWaitForAll && pkAI && AllFinished())
                                    pkAI->CompleteRaceResults();
                            }
                        }
                        m_fLastCrossingTime = t;
                        m_fLapTime = fClock;
                        for (bool& b : m_abQuarter)
                            b = false;
                    } else if (bHost) {
                        SendNetworkLap(iLaps, m_fLapTime, false);
                    }
                }
                m_iCrossingDebt = 0;
            }
            if (bCrossed)
                m_iLapAtLastCrossing = iLaps;
        }
    }
    m_fPreviousClock = fClock;
    m_kPreviousFront = kFront;
}

float CTrackFollower::GetRaceProgress()
{
    if (m_iNodeCount == 0)
        return CRacingLine::NO_PROGRESS;
    const int k = m_iCurrentNode;
    const NiVec3& kNode = Node(k).m_kPosition;
    const NiVec3 D = k == 0 ? m_pkLine->m_kFinishPoint - kNode : Node(k).m_kDirection;
    const float fLength = FlatLength(D);
    const NiVec3 F = GetFrontPoint();
    const float m = fLength > 0.0f ? ((F.x - kNode.x) * D.x + (F.z - kNode.z) * D.z) / fLength : 0.0f;
    const float n = static_cast<float>(m_iNodeCount);
    const float fLaps = static_cast<float>(m_iCrossingDebt + m_pkContestant->m_iLapCount);
    if (k == 0 && m < 0.0f)
        return m + (fLaps + 1.0f) * n * 100.0f;
    return m + (static_cast<float>(k) + fLaps * n) * 100.0f;
}

float CTrackFollower::GetLapProgress()
{
    if (m_iNodeCount == 0)
        return CRacingLine::NO_PROGRESS;
    const int k = m_iCurrentNode;
    const NiVec3& kNode = Node(k).m_kPosition;
    const NiVec3 D = k == 0 ? m_pkLine->m_kFinishPoint - kNode : Node(k).m_kDirection;
    const float fLength = FlatLength(D);
    const NiVec3 F = GetFrontPoint();
    const float m = fLength > 0.0f ? ((F.x - kNode.x) * D.x + (F.z - kNode.z) * D.z) / fLength : 0.0f;
    const float fResult =
        k == 0 && m < 0.0f ? m + static_cast<float>(m_iNodeCount) * 100.0f : m + static_cast<float>(k) * 100.0f;
    if (m_iCrossingDebt < 0 && fResult < m_fLapProgressMax)
        m_iCrossingDebt = 0;
    if (m_iCrossingDebt == 0)
        m_fLapProgressMax = std::max(m_fLapProgressMax, fResult);
    return fResult;
}

float CTrackFollower::GetLapFraction() const
{
    return m_iNodeCount > 0 ? static_cast<float>(m_iCurrentNode) / static_cast<float>(m_iNodeCount) : 0.0f;
}

const int* CTrackFollower::GetNodeClasses() const
{
    static const int s_aiNone[3] = {0, 0, 0};
    return m_iNodeCount > 0 ? Node(m_iCurrentNode).m_aiCurveClass : s_aiNone;
}

float CTrackFollower::GetNodeThrottle() const
{
    return m_iNodeCount > 0 ? Node(m_iCurrentNode).m_fThrottle : 0.0f;
}

void CTrackFollower::GetHeadingSines(float& fLineSine, float& fLookSine, int iLookAhead) const
{
    fLineSine = fLookSine = 0.0f;
    if (m_iNodeCount == 0)
        return;
    const int k = m_iCurrentNode;
    const NiVec3 h = GetHeading();
    const NiVec3 kSegment = Node(k + 1).m_kPosition - Node(k).m_kPosition;
    const float fSegment = FlatLength(kSegment);
    if (fSegment > 0.0f)
        fLineSine = Cross(h, kSegment) / fSegment;
    const NiVec3 kLook = Node(k + iLookAhead).m_kPosition - m_pkContestant->m_kFrame.m_kPosition;
    const float fLook = FlatLength(kLook);
    if (fLook > 0.0f)
        fLookSine = Cross(h, kLook) / fLook;
}

bool CTrackFollower::CheckWrongWay(float* pfCosine)
{
    float fCosine = 1.0f;
    if (m_iNodeCount > 0) {
        const NiVec3& D = Node(m_iCurrentNode).m_kDirection;
        const float fLength = FlatLength(D);
        const NiVec3 h = GetHeading();
        if (fLength > 0.0f)
            fCosine = (h.x * D.x + h.z * D.z) / fLength;
    }
    if (pfCosine)
        *pfCosine = fCosine;
    if (fCosine < 0.0f) {
        m_bWrongWay = true;
        m_pkLine->m_abRecovery[size_t(m_iKartNumber)] = true;
        return true;
    }
    m_bWrongWay = false;
    return false;
}

float CTrackFollower::GetFirstBorderDistance()
{
    return std::fabs(m_pkLine->DistanceToFirstBorder(m_pkContestant->m_kFrame.m_kPosition, m_iFirstHint));
}

float CTrackFollower::GetSecondBorderDistance()
{
    return std::fabs(m_pkLine->DistanceToSecondBorder(m_pkContestant->m_kFrame.m_kPosition, m_iSecondHint));
}

bool CTrackFollower::ResetOntoLine()
{
    if (m_iNodeCount == 0 || m_pkLine->m_iRaceState != CRacingLine::STATE_RUNNING)
        return false;
    int a = m_iCurrentNode;
    CReplayFrame& f = m_pkContestant->m_kFrame;
    auto Place = [&] {
        const CRacingLineNode& k = Node(a);
        f.m_kPosition = k.m_kPosition;
        f.m_kRotation = FromAxes(k.m_kUnitPerpendicular, k.m_kUnitUp, k.m_kUnitDirection);
        f.m_fSpeed = 0.0f;
        f.m_kVelocity = NiVec3(0.0f, 0.0f, 0.0f);
    };
    Place();
    // Back along the line while a kart stands there (once round at most). Any racing kart
    // counts, the kart ahead and the player's too: the order's kart ahead alone let a kart be
    // placed into the player's or another kart beside it, and the bodies' overlap threw them
    // about (over barriers).
    for (int i = 0; i < m_iNodeCount && IsResetSpotTaken(); ++i) {
        a = Wrap(a - 1);
        Place();
    }
    ResetHints();
    m_iCurrentNode = m_iPreviousNode = a;
    m_iWalked = 0;
    m_fWalkedLength = 0.0f;
    if (m_pkLinker)
        if (auto* pkHandle = m_pkLinker->GetKartHandle(m_iSlot))
            pkHandle->Notify(f, true);
    return true;
}

int CTrackFollower::KartAhead()
{
    CRacingLine& r = *m_pkLine;
    const int n = r.GetKartCount();
    if (n < 2)
        return -1;
    m_iOrderPosition = r.GetOrderPosition(m_iKartNumber);
    const int p = m_iOrderPosition;
    return r.m_aucCurrentOrder[p == 0 || p > n ? n - 1 : p - 1];
}

bool CTrackFollower::IsSpotOccupied()
{
    CRacingLine& r = *m_pkLine;
    const int iAhead = KartAhead();
    if (iAhead < 0)
        return false;
    const CRaceContestant* pkAhead = r.GetContestantByKart(iAhead);
    if (!pkAhead || pkAhead == m_pkContestant)
        return false;
    if (r.m_iGameType != GAME_MAIN_MENU && pkAhead == r.m_pkLocalPlayer)
        return false;
    // A kart whose race has ended pulls over or stops past the line and is withdrawn: it
    // holds no place in the queue (a hidden kart behind it would wait there for good).
    if (GetRaceStatus(pkAhead) != RACE_STATUS_RACING)
        return false;
    const float fDistance = (pkAhead->m_kFrame.m_kPosition - m_pkContestant->m_kFrame.m_kPosition).Length();
    return fDistance <= m_kDoubleBox.z && (r.IsNetworked() || !r.m_abRecovery[size_t(iAhead)]);
}

bool CTrackFollower::IsResetSpotTaken() const
{
    const CRacingLine& r = *m_pkLine;
    const int n = std::min(r.GetKartCount(), CRacingLine::MAX_KARTS);
    const NiVec3& kSpot = m_pkContestant->m_kFrame.m_kPosition;
    for (int i = 0; i < n; ++i) {
        const CRaceContestant* pkOther = r.GetContestantByKart(r.m_aucCurrentOrder[i]);
        if (!pkOther || pkOther == m_pkContestant)
            continue;
        if (pkOther != r.m_pkLocalPlayer && GetRaceStatus(pkOther) != RACE_STATUS_RACING)
            continue;
        if ((pkOther->m_kFrame.m_kPosition - kSpot).Length() <= m_kDoubleBox.z)
            return true;
    }
    return false;
}

void CTrackFollower::AdvanceHidden(float e)
{
    if (m_iNodeCount == 0)
        return;
    CRacingLine& r = *m_pkLine;
    const size_t iKart = size_t(m_iKartNumber);
    r.m_afHiddenTime[iKart] += e;
    m_fHiddenPenaltyTimer += e;
    if (m_fHiddenPenaltyTimer > HIDDEN_PENALTY_SECONDS && !r.m_abRecovery[iKart]) {
        // The draw stands for incidents out of the player's sight.
        if (r.m_iGameType != GAME_MAIN_MENU && CrtRand() % 100 < 1) {
            std::uint8_t& ucPenalties = m_pkContestant->m_ucPenaltyCount;
            ucPenalties = static_cast<std::uint8_t>(std::min(ucPenalties + 1, 255));
            if (m_pkLinker) {
                if (ucPenalties == 1) {
                    m_pkLinker->OnKartStatus(m_iSlot, 5);
                } else {
                    m_pkLinker->OnKartStatus(m_iSlot, 4);
                    ResetHints();
                    if (auto* pkHandle = m_pkLinker->GetKartHandle(m_iSlot))
                        pkHandle->Notify(m_pkContestant->m_kFrame, false);
                }
            }
        }
        m_fHiddenPenaltyTimer = 0.0f;
    }
    CReplayFrame& f = m_pkContestant->m_kFrame;
    const int k = m_iCurrentNode;
    const CRacingLineNode& kNext = Node(k + 1);
    NiVec3 u = kNext.m_kPosition - f.m_kPosition;
    const float fLength = u.Length();
    u = fLength > 0.0f ? u / fLength : Node(k).m_kUnitDirection;
    f.m_kRotation = FromAxes(NiVec3(u.z, 0.0f, -u.x), kNext.m_kUnitUp, u);
    // Half the node's ideal speed, less the pilot's handicap: out of sight a kart moves
    // along the line cheaply and falls behind the karts the camera sees.
    const float fTarget = 0.5f * Node(k).m_fIdealSpeed * (1.0f - m_fSkillHandicap);
    const float fAcceleration = fTarget - m_fHiddenSpeed;
    const float fSpeed = std::max(m_fHiddenSpeed + e * fAcceleration, HIDDEN_MIN_SPEED);
    m_fHiddenSpeed = fSpeed;
    const NiVec3 kBefore = f.m_kPosition;
    f.m_kPosition += u * (e * fSpeed);
    if (IsSpotOccupied()) {
        f.m_kPosition = kBefore;
        const int iAhead = KartAhead();
        CRaceContestant* pkAhead = iAhead >= 0 ? r.GetContestantByKart(iAhead) : nullptr;
        if (!r.m_bFlagPhase && r.m_afHiddenTime[iKart] > HIDDEN_PASS_SECONDS && pkAhead &&
            r.m_abHidden[size_t(iAhead)]) {
            const bool bLocal = r.m_iGameType == GAME_MAIN_MENU ? r.SlotOfKart(iAhead) == 0
                                                                 : pkAhead == r.m_pkLocalPlayer;
            const float a = m_pkContestant->GetKartFactor2(), b = pkAhead->GetKartFactor2();
            // The chance to pass grows with the level gap; the draw's divisor is kept at
            // least 1 whatever the two levels are.
            const float fDivisor = std::isfinite(a - b) ? std::clamp(10.0f - (a - b) * 5.0f, 1.0f, 1000.0f) : 10.0f;
            if (!bLocal && CrtRand() % static_cast<int>(fDivisor) == 0) {
                std::swap(f.m_kPosition, pkAhead->m_kFrame.m_kPosition);
                const int p = r.GetOrderPosition(m_iKartNumber);
                const int q = r.GetOrderPosition(iAhead);
                if (p < r.GetKartCount() && q < r.GetKartCount())
                    std::swap(r.m_aucCurrentOrder[p], r.m_aucCurrentOrder[q]);
                r.m_afHiddenTime[iKart] = 0.0f;
                r.m_afHiddenTime[size_t(iAhead)] = 0.0f;
            }
        }
    }
}

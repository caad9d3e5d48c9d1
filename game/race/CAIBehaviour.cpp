// The computer pilots' behaviours and the controls they send.
#include "game/race/CAIBehaviour.h"

#include "game/career/CGame.h"
#include "game/race/CAIKartController.h"
#include "game/race/CRacingLine.h"
#include "game/race/CTrackFollower.h"
#include "game/shell/CDriverLinker.h"

#include <algorithm>
#include <cmath>

// --- Controls.

void SendAIControls(CDriverLinker* pkLinker, int iSlot, float fSteering, float fThrottle)
{
    CDriverLinker::CKartHandle* pkHandle = pkLinker ? pkLinker->GetKartHandle(iSlot) : nullptr;
    if (!pkHandle)
        return;
    InputEvent e;
    e.action = 0;
    e.code = 0;
    e.axisX = std::clamp(fSteering, -1.0f, 1.0f);
    e.axisY = std::clamp(fThrottle, -1.0f, 1.0f);
    e.state = InputEvent::MOVED;
    e.deviceKind = InputEvent::KIND_JOYSTICK;
    e.axisIndex = InputEvent::NO_AXIS;
    pkHandle->OnInputEvent(&e);
}

void CAIControlAction::Apply()
{
    if (m_pkFollower)
        SendAIControls(m_pkLinker, m_pkFollower->GetSlot(), m_fSteering, m_fThrottle);
}

// --- Shared helpers.

void CAIBehaviour::Init(CAIPilot* pkPilot)
{
    m_pkPilot = pkPilot;
    m_pkContestant = pkPilot->GetContestant();
    m_pkFollower = &pkPilot->GetFollower();
    m_pkPerceived = &pkPilot->GetPerceived();
    m_kAction.m_pkContestant = m_pkContestant;
    m_kAction.m_pkFollower = m_pkFollower;
    m_kAction.m_pkLinker = pkPilot->GetLinker();
    const CRacingLine& r = CRacingLine::GetInstance();
    m_kBox = r.m_kKartBox;
    m_kHalfBox = m_kBox * 0.5f;
    m_kDoubleBox = m_kBox * 2.0f;
    m_fMaxSpeed = r.m_fKartMaxSpeed;
}

void CAIBehaviour::ClassifySectors(bool bLappersOnly)
{
    m_pkNearestAhead = m_pkSlowestAhead = nullptr;
    for (int i = 0; i < SECTORS; ++i) {
        m_apkSector[i] = nullptr;
        m_abAlert[i] = false;
    }
    const float L = m_kBox.z, w = m_kBox.x;
    for (const CAIPerception& p : *m_pkPerceived) {
        const int s = p.iSector;
        if (s < 0 || s >= SECTORS)
            continue;
        if (bLappersOnly && p.pkContestant->m_iLapCount <= m_pkContestant->m_iLapCount)
            continue;
        if (s == 0) {
            if (!m_pkSlowestAhead || p.fSpeed < m_pkSlowestAhead->fSpeed)
                m_pkSlowestAhead = &p;
            if (!m_pkNearestAhead || p.fDistance < m_pkNearestAhead->fDistance) {
                m_pkNearestAhead = m_apkSector[0] = &p;
                m_abAlert[0] = p.fDistance <= 3.0f * L && m_fOwnSpeed > p.fSpeed;
            }
            continue;
        }
        if (m_apkSector[s] && p.fDistance >= m_apkSector[s]->fDistance)
            continue;
        m_apkSector[s] = &p;
        if (s <= 2)
            m_abAlert[s] = p.fDistance <= 2.5f * L && m_fOwnSpeed > p.fSpeed;
        else if (s <= 4)
            m_abAlert[s] = p.fDistance <= 2.0f * w;
        else
            m_abAlert[s] = p.fDistance <= 2.0f * L && p.fSpeed > m_fOwnSpeed;
    }
}

float CAIBehaviour::TargetThrottle(float t, float v, float s, float fOwnSpeed, float fMaxSpeed)
{
    const float fShare = (1.0f - s) * 0.4f;
    float fResult = t >= 0.0f ? t - t * fShare : t;
    const float g = fMaxSpeed > 0.0f ? ((v - v * fShare) - fOwnSpeed) / fMaxSpeed : 0.0f;
    if (g > 0.0f)
        fResult += g;
    return fResult;
}

float CAIBehaviour::TargetThrottle() const
{
    const CRacingLineNode& k = m_pkFollower->Node(m_pkFollower->GetCurrentNode());
    return TargetThrottle(k.m_fThrottle, k.m_fIdealSpeed, m_pkContestant->GetKartFactor2(), m_fOwnSpeed, m_fMaxSpeed);
}

float CAIBehaviour::LateralOffset()
{
    const CRacingLine& r = CRacingLine::GetInstance();
    int iHint = m_pkFollower->GetCurrentNode();
    return SignedDistanceToPolyline(m_pkContestant->m_kFrame.m_kPosition, static_cast<int>(r.m_kPositions.size()),
                                    r.m_kPositions.data(), iHint);
}

bool CAIBehaviour::HasRoomOnFirstSide(float a) const
{
    if (a > 0.0f)
        return true;
    const int k = m_pkFollower->GetCurrentNode();
    for (int i = 1; i <= 3; ++i)
        if (m_pkFollower->Node(k + i).m_fFirstBorderDistance < std::fabs(a) + m_kHalfBox.x)
            return false;
    return true;
}

bool CAIBehaviour::HasRoomOnSecondSide(float a) const
{
    if (a < 0.0f)
        return true;
    const int k = m_pkFollower->GetCurrentNode();
    for (int i = 1; i <= 3; ++i)
        if (m_pkFollower->Node(k + i).m_fSecondBorderDistance < a + m_kHalfBox.x)
            return false;
    return true;
}

bool CAIBehaviour::SharpCurveAhead() const
{
    for (int c : m_aiNodeClasses)
        if (c == 3 || c == 4)
            return true;
    return false;
}

const CAIPerception* CAIBehaviour::NearestOf(std::initializer_list<int> kSectors) const
{
    const CAIPerception* pkBest = nullptr;
    for (int s : kSectors) {
        const CAIPerception* pk = m_apkSector[s];
        if (pk && (!pkBest || pk->fDistance < pkBest->fDistance))
            pkBest = pk;
    }
    return pkBest;
}

void CAIBehaviour::Finish(float fSteering, float fThrottle, bool bBraking, bool bMinimumRule)
{
    if (bMinimumRule && fThrottle < MIN_THROTTLE && m_fOwnSpeed < MIN_THROTTLE_SPEED && !bBraking)
        fThrottle = MIN_THROTTLE;
    m_fSteering = fSteering;
    m_fPreviousSteering = fSteering;
    m_kAction.m_fSteering = std::clamp(fSteering, -1.0f, 1.0f);
    m_kAction.m_fThrottle = fThrottle;
    m_kAction.Apply();
}

// --- Making room and yielding.

CAIMakeRoom::CAIMakeRoom()
{
    m_iId = ID_MAKE_ROOM;
    m_iPriority = 6;
    m_iMoodClass = MOOD_TIMID;
    m_fTimeLimit = 8.0f;
    m_fMinDistance = 0.0f;
    m_fMaxDistance = 5.0f;
    m_fSpeedMargin = 4.0f;
}

CAIYieldToLapper::CAIYieldToLapper()
{
    m_iId = ID_YIELD;
    m_iPriority = 9;
    m_iMoodClass = MOOD_ANY;
    m_fTimeLimit = 8.0f;
    m_fMinDistance = 0.0f;
    m_fMaxDistance = 7.5f;
    m_fSpeedMargin = 5.0f;
    m_bLappersOnly = true;
    m_fDecideOffset = 0.2f;
    m_fKeepOffset = 0.15f;
    m_fBackOffset = 0.15f;
}

bool CAISideBehaviour::Applies()
{
    if (m_pkFollower->CheckWrongWay())
        return false;
    m_fOwnSpeed = KartSpeed(m_pkContestant->m_kFrame);
    ClassifySectors(m_bLappersOnly);
    m_pkTarget = NearestOf({6, 7, 5, 3, 4});
    return m_pkTarget && m_fOwnSpeed <= m_pkTarget->fSpeed + m_fSpeedMargin &&
           m_pkTarget->fDistance >= m_fMinDistance && m_pkTarget->fDistance <= m_fMaxDistance;
}

bool CAISideBehaviour::Step(float)
{
    m_fOwnSpeed = KartSpeed(m_pkContestant->m_kFrame);
    const int* piClasses = m_pkFollower->GetNodeClasses();
    std::copy(piClasses, piClasses + 3, m_aiNodeClasses);
    float fLine = 0.0f, fLook = 0.0f;
    m_pkFollower->GetHeadingSines(fLine, fLook, 2);
    const float prev = m_fPreviousSteering;
    const float w = m_kBox.x;
    const float d1 = m_pkFollower->GetFirstBorderDistance();
    const float d2 = m_pkFollower->GetSecondBorderDistance();
    const float a = LateralOffset();
    const bool bRoom1 = HasRoomOnFirstSide(a), bRoom2 = HasRoomOnSecondSide(a);
    float fSteering = 0.0f;
    if (m_iSideMode == SIDE_UNDECIDED) {
        bool bFirst;
        if (d1 < 2.0f * w)
            bFirst = true;
        else if (d2 < 2.0f * w)
            bFirst = false;
        else
            bFirst = m_pkTarget && m_pkTarget->fLateral < 0.0f;
        m_iSideMode = bFirst ? SIDE_FIRST : SIDE_SECOND;
        fSteering = (prev + fLine + (bFirst ? -m_fDecideOffset : m_fDecideOffset)) * 0.5f;
    } else if (m_iSideMode == SIDE_SECOND) {
        if (!Alert(2) && !Alert(4) && !Alert(7) && d2 > 2.0f * w && bRoom2 && !SharpCurveAhead())
            fSteering = (fLine + prev + m_fKeepOffset) * 0.5f;
        else if (d2 > w && bRoom2)
            fSteering = (fLine + prev) * 0.5f;
        else
            fSteering = (fLine + prev - m_fBackOffset) * 0.5f;
    } else {
        if (!Alert(1) && !Alert(3) && !Alert(6) && d1 > 2.0f * w && bRoom1 && !SharpCurveAhead())
            fSteering = (fLine + prev - m_fKeepOffset) * 0.5f;
        else if (d1 > w && bRoom1)
            fSteering = (fLine + prev) * 0.5f;
        else
            fSteering = (fLine + prev + m_fBackOffset) * 0.5f;
    }
    // Coasting aside for a lapper; making room keeps the line's pace.
    float fThrottle = m_bLappersOnly ? 0.0f : TargetThrottle();
    const bool bBraking = Alert(0);
    if (bBraking)
        fThrottle = BRAKE;
    Finish(fSteering, fThrottle, bBraking);
    return false;
}

// --- Following the line.

CAIFollowLine::CAIFollowLine()
{
    m_iId = ID_FOLLOW_LINE;
    m_iPriority = 6;
    m_iMoodClass = MOOD_ANY;
    m_fTimeLimit = 1.5f;
}

bool CAIFollowLine::Applies()
{
    m_fPassWidth = 1.5f * m_kBox.x;
    m_pkTarget = nullptr;
    m_fTargetSpeed = CRacingLine::FAR;
    m_bClosing = false;
    m_fOwnSpeed = KartSpeed(m_pkContestant->m_kFrame);
    ClassifySectors();
    if (m_pkNearestAhead) {
        m_pkTarget = m_pkNearestAhead->fSpeed - 2.0f > m_pkSlowestAhead->fSpeed ? m_pkSlowestAhead : m_pkNearestAhead;
    } else {
        m_pkTarget = Sector(1);
        if (Sector(2) && (!m_pkTarget || Sector(2)->fSpeed < m_pkTarget->fSpeed))
            m_pkTarget = Sector(2);
    }
    if (m_pkTarget)
        m_fTargetSpeed = m_pkTarget->fSpeed;
    if (!m_pkTarget || m_pkTarget->fDistance > CLOSING_RANGE)
        return true;
    const int* c = m_pkFollower->GetNodeClasses();
    if (m_fTargetSpeed > 4.0f && (c[1] != 0 || c[2] != 0))
        return true;
    if (m_fOwnSpeed - m_fTargetSpeed >= 2.0f || m_fTargetSpeed <= 4.0f) {
        if (!CRacingLine::GetInstance().m_bFlagPhase || m_fTargetSpeed <= 4.0f)
            m_bClosing = true;
    }
    return true;
}

bool CAIFollowLine::Step(float)
{
    CRacingLine& r = CRacingLine::GetInstance();
    m_fOwnSpeed = KartSpeed(m_pkContestant->m_kFrame);
    const int* piClasses = m_pkFollower->GetNodeClasses();
    std::copy(piClasses, piClasses + 3, m_aiNodeClasses);
    float fBest = CRacingLine::FAR;
    float fLine = 0.0f, fLook = 0.0f;
    m_pkFollower->GetHeadingSines(fLine, fLook, 2);
    float c = 1.0f;
    m_bWrongWay = m_pkFollower->CheckWrongWay(&c);
    const float d1 = m_pkFollower->GetFirstBorderDistance();
    const float d2 = m_pkFollower->GetSecondBorderDistance();
    const float a = LateralOffset();
    m_fLateralOffset = a;
    const bool bRoom1 = HasRoomOnFirstSide(a), bRoom2 = HasRoomOnSecondSide(a);
    const float prev = m_fPreviousSteering;
    const float w = m_kBox.x, L = m_kBox.z;
    float fThrottle = GetRaceStatus(m_pkContestant) != RACE_STATUS_RACING ? 0.2f : TargetThrottle();
    bool bBraking = false;

    if (r.m_bFlagPhase) {
        // Under the flags: stay behind the kart ahead.
        const CAIPerception* pkChosen = m_pkNearestAhead;
        if (pkChosen)
            fBest = pkChosen->fLongitudinal;
        auto Consider = [&](const CAIPerception* p, bool bPositive, float fLo, float fHi) {
            if (p && p->fLongitudinal < fBest && (!bPositive || p->fLongitudinal > 0.0f) && p->fLateral > fLo &&
                p->fLateral < fHi) {
                pkChosen = p;
                fBest = p->fLongitudinal;
            }
        };
        Consider(Sector(1), false, 0.0f, d1);
        Consider(Sector(2), false, -d2, 0.0f);
        Consider(Sector(4), true, -d2, 0.0f);
        Consider(Sector(3), true, 0.0f, d1);
        if (pkChosen) {
            const float m = pkChosen->fDistance;
            const bool bObstacle = GetRaceStatus(pkChosen->pkContestant) == RACE_STATUS_RACING &&
                                   (r.m_abRecovery[size_t(pkChosen->iKartNumber & 7)] || pkChosen->fSpeed < 3.0f);
            if (m < 7.0f && bObstacle) {
                m_pkTarget = pkChosen;
                AvoidStep();
                return false;
            }
            if (m < 3.0f * L && m_fOwnSpeed > 4.0f) {
                fThrottle = BRAKE;
                bBraking = true;
            } else if (m < 5.0f * L) {
                fThrottle = std::min(fThrottle, 0.3f);
            }
        }
    }

    float fSteering;
    if (m_bWrongWay) {
        fThrottle = 0.5f;
        const float fTurn = m_fTurnFactor * (1.0f - c);
        const bool bPlus = (fLine > 0.0f && fTurn < d1) || (fLine < 0.0f && d2 < fTurn);
        fSteering = (prev + (bPlus ? 1.0f : -1.0f)) * 0.5f;
    } else if (r.m_abHardContact[size_t(m_pkFollower->GetKartNumber())]) {
        fThrottle = BRAKE;
        bBraking = true;
        fSteering = (fLine + prev) * 0.5f;
    } else if (m_bClosing) {
        AvoidStep();
        return false;
    } else {
        if (Alert(0)) {
            fThrottle = BRAKE;
            bBraking = true;
        }
        float l;
        float fLine1 = 0.0f, fLook1 = 0.0f;
        m_pkFollower->GetHeadingSines(fLine1, fLook1, 1);
        auto Brake = [&] {
            fThrottle = BRAKE;
            bBraking = true;
        };
        if (a > 0.0f) {
            if (!Alert(1) && !Alert(3)) {
                if (Sector(3) || Alert(6)) {
                    l = bRoom2 ? fLine + prev : fLook1 + prev;
                } else if (bRoom2 && !Alert(4) && !Alert(2)) {
                    l = fLine + fLook;
                } else {
                    l = fLook1 + prev;
                }
            } else if (Alert(2) || Alert(4) || Alert(7)) {
                l = fLine + prev;
                if (!bRoom2)
                    Brake();
            } else if (bRoom2) {
                l = fLine + prev + 0.1f;
            } else {
                l = fLine + prev;
                Brake();
            }
        } else {
            if (!Alert(2) && !Alert(4)) {
                if (Sector(4) || Alert(7)) {
                    l = bRoom1 ? fLine + prev : fLook1 + prev;
                } else if (bRoom1 && !Alert(3) && !Alert(1)) {
                    l = fLine + fLook;
                } else {
                    l = fLook1 + prev;
                }
            } else if (Alert(1) || Alert(3) || Alert(6)) {
                l = fLine + prev;
                if (!bRoom1)
                    Brake();
            } else if (bRoom1) {
                l = fLine + prev - 0.1f;
            } else {
                l = fLine + prev;
                Brake();
            }
        }
        // Near a border the kart turns away from it, whatever the line asked.
        fSteering = l * 0.5f;
        if (d2 < w)
            fSteering = (prev - 0.3f) * 0.5f;
        else if (d1 < w)
            fSteering = (prev + 0.3f) * 0.5f;
    }
    Finish(fSteering, fThrottle, bBraking);
    return false;
}

void CAIFollowLine::AvoidStep()
{
    CRacingLine& r = CRacingLine::GetInstance();
    const float d1 = m_pkFollower->GetFirstBorderDistance();
    const float d2 = m_pkFollower->GetSecondBorderDistance();
    float c1 = CRacingLine::FAR, c2 = CRacingLine::FAR;
    if (m_pkTarget)
        if (CRacingLine::KartEntry* pkEntry = r.GetKartEntry(m_pkTarget->iSlot); pkEntry && pkEntry->pkFollower) {
            c1 = pkEntry->pkFollower->GetFirstBorderDistance();
            c2 = pkEntry->pkFollower->GetSecondBorderDistance();
        }
    const float a = LateralOffset();
    const bool bRoom1 = HasRoomOnFirstSide(a), bRoom2 = HasRoomOnSecondSide(a);
    float fLine = 0.0f, fLook = 0.0f;
    m_pkFollower->GetHeadingSines(fLine, fLook, 2);
    const float prev = m_fPreviousSteering;
    const float w = m_kBox.x;
    bool bFree1 = !Alert(1) && bRoom1 && !(Sector(3) && Sector(3)->fDistance < 3.0f * w);
    if (d1 < 2.0f * w || c1 < 2.0f * w)
        bFree1 = false;
    bool bFree2 = !Alert(2) && bRoom2 && !(Sector(4) && Sector(4)->fDistance < 3.0f * w);
    if (d2 < 2.0f * w || c2 < 2.0f * w)
        bFree2 = false;

    // A pass is made at full throttle, braking only when the kart ahead is much slower.
    float fThrottle = 1.0f;
    bool bBraking = false;
    const CAIPerception* pkAhead = m_pkNearestAhead;
    if (Alert(0) && pkAhead && m_fOwnSpeed - pkAhead->fSpeed > m_fMaxSpeed * 0.33333334f) {
        fThrottle = BRAKE;
        bBraking = true;
    }
    float fSteering;
    if (pkAhead) {
        const float u = pkAhead->fLateral, p = m_fPassWidth;
        if (bFree1) {
            if (bFree2 && u >= 0.0f)
                fSteering = (fLine + prev + (u <= p ? 0.4f : 0.0f)) * 0.5f;
            else if (u < -p)
                fSteering = (fLine + prev) * 0.5f;
            else
                fSteering = (prev + fLine - 0.4f) * 0.5f;
        } else if (bFree2) {
            fSteering = (fLine + prev + (u <= p ? 0.4f : 0.0f)) * 0.5f;
        } else {
            const bool bBeside = fLine < 0.0f ? Sector(3) != nullptr : Sector(4) != nullptr;
            fSteering = (fLine + (bBeside ? prev : fLook)) * 0.5f;
            if (Alert(0) && m_fOwnSpeed > pkAhead->fSpeed) {
                fThrottle = BRAKE;
                bBraking = true;
            }
        }
    } else if (bFree1) {
        if (bFree2)
            fSteering = (fLine + fLook) * 0.5f;
        else if (Alert(2) || Alert(4))
            fSteering = (prev + fLine - 0.4f) * 0.5f;
        else
            fSteering = (fLine + prev) * 0.5f;
    } else {
        fSteering = bFree2 && (Alert(1) || Alert(3)) ? (fLine + prev + 0.4f) * 0.5f : (fLine + prev) * 0.5f;
    }
    Finish(fSteering, fThrottle, bBraking);
}

// --- Pulling over.

CAIPullOver::CAIPullOver()
{
    m_iId = ID_PULL_OVER;
    m_iPriority = 8;
    m_iMoodClass = MOOD_ANY;
    m_fTimeLimit = 10.0f;
}

void CAIPullOver::Init(CAIPilot* pkPilot)
{
    CAIBehaviour::Init(pkPilot);
    m_iSideMode = SIDE_UNDECIDED;
    m_bAtBorder = false;
    m_fTimer = 0.0f;
}

bool CAIPullOver::Step(float fElapsed)
{
    m_fTimer += fElapsed;
    if (m_fTimer > GIVE_UP_SECONDS)
        return true;
    m_fOwnSpeed = KartSpeed(m_pkContestant->m_kFrame);
    float fLine = 0.0f, fLook = 0.0f;
    m_pkFollower->GetHeadingSines(fLine, fLook, 2);
    m_bWrongWay = m_pkFollower->CheckWrongWay();
    const float d1 = m_pkFollower->GetFirstBorderDistance();
    const float d2 = m_pkFollower->GetSecondBorderDistance();
    const float prev = m_fPreviousSteering;
    const float w = m_kBox.x;
    float fSteering, fThrottle;
    const float fRoll = m_fOwnSpeed < 6.0f ? 0.2f : -0.4f;
    if (m_iSideMode == SIDE_UNDECIDED) {
        bool bFirst;
        if (d1 < 2.0f * w) {
            bFirst = true;
        } else if (d2 < 2.0f * w) {
            bFirst = false;
        } else {
            const CRacingLineNode& k = m_pkFollower->Node(m_pkFollower->GetCurrentNode() + 2);
            bFirst = k.m_fFirstBorderDistance > k.m_fSecondBorderDistance;
        }
        m_iSideMode = bFirst ? SIDE_FIRST : SIDE_SECOND;
        fSteering = (prev + fLine + (bFirst ? -0.2f : 0.2f)) * 0.5f;
        fThrottle = -0.4f;
    } else if (m_iSideMode == SIDE_SECOND) {
        if (d2 > 2.0f * w) {
            fSteering = m_bWrongWay ? (prev - fLine - 0.2f) * 0.5f : (prev + fLine + 0.2f) * 0.5f;
            fThrottle = fRoll;
        } else {
            m_bAtBorder = true;
            fSteering = (prev + (m_bWrongWay ? -fLine : fLine)) * 0.5f;
            fThrottle = -0.6f;
        }
    } else {
        if (d1 > 2.0f * w) {
            fSteering = m_bWrongWay ? (prev + 0.2f - fLine) * 0.5f : (prev + fLine - 0.2f) * 0.5f;
            fThrottle = fRoll;
        } else {
            m_bAtBorder = true;
            fSteering = (prev + (m_bWrongWay ? -fLine : fLine)) * 0.5f;
            fThrottle = -0.6f;
        }
    }
    Finish(fSteering, fThrottle, true, false);
    return m_fOwnSpeed < STOPPED_SPEED;
}

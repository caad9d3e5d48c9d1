// The computer pilot and its kart controller.
#include "game/race/CAIKartController.h"

#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/race/CAIDriver.h"
#include "game/race/CRacingLine.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/CRenderDriver.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <cmath>

namespace {

// Sector boundaries: cosines of 22.5 and 67.5 degrees.
constexpr float COS_NARROW = 0.9238795f;
constexpr float COS_WIDE = 0.38268343f;
// Handle states the pilots set: racing, frozen while hidden.
constexpr int HANDLE_RACING = 0;
constexpr int HANDLE_FROZEN = 2;
constexpr float HIDDEN_WHEEL_HEIGHT = -1000.0f;
constexpr float WITHDRAWN_TIMER = -99999.0f;

int SectorOf(float c, float fLateral)
{
    if (c >= COS_NARROW)
        return 0;
    if (c >= COS_WIDE)
        return fLateral >= 0.0f ? 1 : 2;
    if (c >= -COS_WIDE)
        return fLateral >= 0.0f ? 3 : 4;
    if (c < -COS_NARROW)
        return 5;
    return fLateral >= 0.0f ? 6 : 7;
}

CRenderDriver* RenderOf(CDriverLinker* pkLinker)
{
    return pkLinker ? pkLinker->GetDrivers().GetRenderDriver() : nullptr;
}

bool RaceRunning()
{
    return CRacingLine::GetInstance().m_iRaceState == CRacingLine::STATE_RUNNING;
}

}  // namespace

// --- Pilot.

CAIPilot::CAIPilot() = default;
CAIPilot::~CAIPilot() = default;

CAIBehaviour* CAIPilot::GetBehaviour(int iId) const
{
    switch (iId) {
    case CAIBehaviour::ID_MAKE_ROOM: return m_pkMakeRoom.get();
    case CAIBehaviour::ID_YIELD: return m_pkYield.get();
    case CAIBehaviour::ID_FOLLOW_LINE: return m_pkFollowLine.get();
    case CAIBehaviour::ID_PULL_OVER: return m_pkPullOver.get();
    default: return nullptr;
    }
}

bool CAIPilot::IsHidden() const
{
    return m_pkController && m_pkController->IsHidden();
}

void CAIPilot::Init(CRaceContestant* pkContestant, const std::vector<CRaceContestant*>& kOthers,
                    CAIKartController* pkController, CDriverLinker* pkLinker)
{
    m_pkContestant = pkContestant;
    m_pkController = pkController;
    m_pkLinker = pkLinker;
    m_iRecoveryDirection = 2;
    m_fBehaviourClock = m_fStuckTimer = m_fStandingTimer = 0.0f;
    m_kRecords.clear();
    m_kRecords.reserve(7);
    for (CRaceContestant* pk : kOthers) {
        CAIPerception p;
        p.pkContestant = pk;
        p.iKartNumber = GetKartNumber(pk);
        p.iSlot = CRacingLine::GetInstance().SlotOfKart(p.iKartNumber);
        m_kRecords.push_back(p);
    }
    m_kPerceived.clear();
    m_kPerceived.reserve(7);
    m_kCandidates.reserve(8);
    m_kFollower.Init(pkContestant, pkLinker);
    m_kBox = CRacingLine::GetInstance().m_kKartBox;
    m_pkMakeRoom = std::make_unique<CAIMakeRoom>();
    m_pkYield = std::make_unique<CAIYieldToLapper>();
    m_pkFollowLine = std::make_unique<CAIFollowLine>();
    m_pkPullOver = std::make_unique<CAIPullOver>();
    for (int iId : {CAIBehaviour::ID_MAKE_ROOM, CAIBehaviour::ID_YIELD, CAIBehaviour::ID_FOLLOW_LINE,
                    CAIBehaviour::ID_PULL_OVER})
        GetBehaviour(iId)->Init(this);
    m_pkCurrent = nullptr;
    m_iCurrentId = 0;
}

void CAIPilot::Clear()
{
    m_pkCurrent = nullptr;
    m_kCandidates.clear();
    m_pkMakeRoom.reset();
    m_pkYield.reset();
    m_pkFollowLine.reset();
    m_pkPullOver.reset();
    m_kRecords.clear();
    m_kPerceived.clear();
}

bool CAIPilot::IsVisible() const
{
    CAIDriver* pkAI = CAIDriver::GetCurrent();
    ITrackSectorLink* pkSectors = pkAI ? pkAI->GetTrackSectors() : nullptr;
    if (!pkSectors)
        return true;
    return pkSectors->IsSectorVisible(pkSectors->FindSector(m_pkContestant->m_kFrame.m_kPosition));
}

void CAIPilot::Perceive()
{
    m_fNearestDistance = PERCEPTION_RANGE;
    m_kPerceived.clear();
    const NiVec3 h = m_kFollower.GetHeading();
    const NiVec3 s = m_kFollower.GetSideAxis();
    const NiVec3& kOwn = m_pkContestant->m_kFrame.m_kPosition;
    for (CAIPerception& p : m_kRecords) {
        if (GetRaceStatus(p.pkContestant) != RACE_STATUS_RACING)
            continue;
        const NiVec3& kOther = p.pkContestant->m_kFrame.m_kPosition;
        const float dx = kOther.x - kOwn.x, dz = kOther.z - kOwn.z;
        p.fDistance = std::sqrt(dx * dx + dz * dz);
        p.fSpeed = KartSpeed(p.pkContestant->m_kFrame);
        if (p.fDistance > PERCEPTION_RANGE)
            continue;
        m_fNearestDistance = std::min(m_fNearestDistance, p.fDistance);
        p.fLongitudinal = h.x * dx + h.z * dz;
        p.fLateral = s.x * dx + s.z * dz;
        const float c = p.fDistance > 0.0f ? p.fLongitudinal / p.fDistance : 1.0f;
        p.iSector = SectorOf(c, p.fLateral);
        m_kPerceived.push_back(p);
    }
    CRacingLine& r = CRacingLine::GetInstance();
    const int iSlot = m_kFollower.GetSlot();
    if (r.GetSlipstream(iSlot) && m_pkLinker)
        m_pkLinker->SetKartAspiration(iSlot, 0.0f, false);
    if (GetRaceStatus(m_pkContestant) != RACE_STATUS_RACING || m_kRecords.empty())
        return;
    if (!IsVisible())
        EnterHidden();
}

void CAIPilot::EnterHidden()
{
    const int iSlot = m_kFollower.GetSlot();
    SendAIControls(m_pkLinker, iSlot, 0.0f, 0.0f);
    if (m_pkLinker)
        if (auto* pkHandle = m_pkLinker->GetKartHandle(iSlot))
            pkHandle->SetState(HANDLE_FROZEN);
    if (CRenderDriver* pkRender = RenderOf(m_pkLinker))
        pkRender->SetKartShadowEnabled(iSlot, false);
    // While hidden the frame's speed field holds the kart's speed in m/s (half the frame's
    // usual value), which the physics takes as the speed to give back when the kart is seen
    // again; the hidden movement starts from that speed.
    CReplayFrame& f = m_pkContestant->m_kFrame;
    f.m_fSpeed *= 0.5f;
    m_kFollower.SetHiddenSpeed(std::max(f.m_fSpeed, 0.0f));
    for (NiVec3& kWheel : f.m_akWheelPosition)
        kWheel.y = HIDDEN_WHEEL_HEIGHT;
    CRacingLine::GetInstance().m_abHidden[size_t(m_kFollower.GetKartNumber())] = true;
    if (m_pkController)
        m_pkController->SetHidden(true);
}

void CAIPilot::DriveHidden(float fElapsed)
{
    if (!IsVisible()) {
        m_kFollower.AdvanceHidden(fElapsed);
        return;
    }
    CRacingLine& r = CRacingLine::GetInstance();
    const size_t iKart = size_t(m_kFollower.GetKartNumber());
    const int iSlot = m_kFollower.GetSlot();
    r.m_abHidden[iKart] = false;
    if (m_pkController)
        m_pkController->SetHidden(false);
    CReplayFrame& f = m_pkContestant->m_kFrame;
    f.m_fSteering = 0.0f;
    if (r.m_abRecovery[iKart])
        f.m_fSpeed = 0.0f;
    CDriverLinker::CKartHandle* pkHandle = m_pkLinker ? m_pkLinker->GetKartHandle(iSlot) : nullptr;
    if (pkHandle)
        pkHandle->SetState(HANDLE_RACING);
    if (CRenderDriver* pkRender = RenderOf(m_pkLinker))
        pkRender->SetKartShadowEnabled(iSlot, true);
    if (pkHandle)
        pkHandle->Notify(f, false);
    if (!r.m_abRecovery[iKart])
        SendAIControls(m_pkLinker, iSlot, 0.0f, m_kFollower.GetNodeThrottle());
}

void CAIPilot::CollectCandidates()
{
    m_kCandidates.clear();
    Perceive();
    m_kCandidates.push_back(m_pkFollowLine.get());
    if (!m_kPerceived.empty()) {
        if (m_pkMakeRoom->Applies())
            m_kCandidates.push_back(m_pkMakeRoom.get());
        if (m_pkYield->Applies())
            m_kCandidates.push_back(m_pkYield.get());
    }
}

void CAIPilot::MakeCurrent(CAIBehaviour* pkBehaviour)
{
    m_pkCurrent = pkBehaviour;
    m_iCurrentId = pkBehaviour->m_iId;
    pkBehaviour->Activate();
    m_fBehaviourClock = 0.0f;
}

bool CAIPilot::SelectBehaviour()
{
    if (!m_pkFollowLine)
        return false;
    CollectCandidates();
    const float x = m_pkContestant->GetKartFactor1() + (0.5f - 0.05f * m_fNearestDistance) * m_fMoodWeight;
    const int iMood = x <= MOOD_LOW ? 0 : x < MOOD_HIGH ? 1 : 2;
    int iBest = -1;
    for (CAIBehaviour* pk : m_kCandidates)
        if ((pk->m_iMoodClass == iMood || pk->m_iMoodClass == CAIBehaviour::MOOD_ANY) && pk->m_iPriority > iBest)
            iBest = pk->m_iPriority;
    if (iBest < 0)
        return false;
    CAIBehaviour* apkTied[8];
    int iTied = 0;
    for (CAIBehaviour* pk : m_kCandidates)
        if ((pk->m_iMoodClass == iMood || pk->m_iMoodClass == CAIBehaviour::MOOD_ANY) && pk->m_iPriority == iBest &&
            iTied < 8)
            apkTied[iTied++] = pk;
    MakeCurrent(iTied == 1 ? apkTied[0] : apkTied[CrtRand() % iTied]);
    return true;
}

void CAIPilot::ForceBehaviour(int iId)
{
    if (CAIBehaviour* pk = GetBehaviour(iId))
        MakeCurrent(pk);
}

bool CAIPilot::CheckCurrent()
{
    Perceive();
    if (!m_pkCurrent)
        return false;
    if (m_pkCurrent != m_pkFollowLine.get() && m_kPerceived.empty())
        return false;
    return m_pkCurrent->Applies();
}

bool CAIPilot::Drive(float e)
{
    CRacingLine& r = CRacingLine::GetInstance();
    const size_t iKart = size_t(m_kFollower.GetKartNumber());
    const int iSlot = m_kFollower.GetSlot();
    const float fSpeed = KartSpeed(m_pkContestant->m_kFrame);
    const bool bRacing = GetRaceStatus(m_pkContestant) == RACE_STATUS_RACING;
    if (GetRacingKartCount() >= 2 && RaceRunning()) {
        m_fBehaviourClock += e;
        m_fStuckTimer += e;
        if (bRacing) {
            if (fSpeed <= STUCK_SPEED) {
                if (m_fStuckTimer > RECOVERY_SECONDS) {
                    r.m_afMovingTime[iKart] = 0.0f;
                    if (!IsHidden())
                        r.m_abRecovery[iKart] = true;
                }
                if (m_fStuckTimer > STUCK_REPORT_SECONDS && m_pkLinker)
                    m_pkLinker->OnKartStatus(iSlot, CAIDriver::STATUS_STANDING);
            } else {
                m_fStuckTimer = 0.0f;
                r.m_afMovingTime[iKart] += e;
                if (!m_kFollower.CheckWrongWay())
                    r.m_abRecovery[iKart] = false;
            }
        }
    }
    // The main menu's race puts a kart that has not got going for a while back onto the
    // line; in any other race a stuck kart only turns back (below).
    if (r.m_iGameType == GAME_MAIN_MENU && RaceRunning()) {
        m_fStuckTimer += e;
        if (fSpeed >= MENU_RESET_SPEED)
            m_fStuckTimer = 0.0f;
        if (m_fStuckTimer > STUCK_REPORT_SECONDS) {
            m_kFollower.ResetOntoLine();
            m_fStuckTimer = 0.0f;
        }
    }
    // Elsewhere the turning back below is all a stuck kart does, and on our physics it can
    // stay stuck by it for good (its nose against a barrier, its side along one, locked
    // against another kart, on its side): one below MENU_RESET_SPEED for
    // STUCK_FOR_GOOD_SECONDS is put back onto the line as in the main menu's race.
    if (r.m_iGameType != GAME_MAIN_MENU && RaceRunning() && bRacing && !IsHidden()) {
        m_fStandingTimer = fSpeed < MENU_RESET_SPEED ? m_fStandingTimer + e : 0.0f;
        if (m_fStandingTimer > STUCK_FOR_GOOD_SECONDS) {
            m_kFollower.ResetOntoLine();
            m_fStandingTimer = 0.0f;
        }
    }
    if (bRacing && fSpeed <= STUCK_SPEED && r.m_abRecovery[iKart] && !IsHidden()) {
        if (m_iRecoveryDirection == 2) {
            float fLine = 0.0f, fLook = 0.0f;
            m_kFollower.GetHeadingSines(fLine, fLook, 1);
            m_iRecoveryDirection = fLook >= 0.0f ? 1 : 0;
        }
        SendAIControls(m_pkLinker, iSlot, m_iRecoveryDirection == 1 ? 1.0f : -1.0f, RECOVERY_THROTTLE);
        return false;
    }
    m_iRecoveryDirection = 2;
    if (!m_pkCurrent)
        return true;
    if (m_fBehaviourClock > m_pkCurrent->m_fTimeLimit)
        return true;
    return m_pkCurrent->Step(e);
}

// --- Controller.

void CAIKartController::Init(const std::vector<CRaceContestant*>& kContestants, int iIndex, CDriverLinker* pkLinker)
{
    m_pkContestant = kContestants[size_t(iIndex)];
    m_iKartNumber = ::GetKartNumber(m_pkContestant);
    m_iSlot = CRacingLine::GetInstance().SlotOfKart(m_iKartNumber);
    m_pkLinker = pkLinker;
    m_kOthers.clear();
    for (size_t i = 0; i < kContestants.size(); ++i)
        if (static_cast<int>(i) != iIndex && kContestants[i])
            m_kOthers.push_back(kContestants[i]);
    m_iState = STATE_BEFORE_START;
    m_bHidden = false;
    m_bRevving = false;
    m_fRevTimer = 0.0f;
    m_fOutTimer = 0.0f;
    m_fStartDelay = -static_cast<float>(std::max(m_iSlot, 0) % 3) - 1.5f;
    m_kPilot.Init(m_pkContestant, m_kOthers, this, pkLinker);
}

void CAIKartController::Clear()
{
    m_kOthers.clear();
    m_kPilot.Clear();
    m_pkContestant = nullptr;
}

void CAIKartController::Withdraw()
{
    if (CRenderDriver* pkRender = RenderOf(m_pkLinker))
        pkRender->WithdrawKart(m_iSlot);
}

void CAIKartController::Step(float e)
{
    if (!m_pkContestant)
        return;
    CRacingLine& r = CRacingLine::GetInstance();
    m_fRevTimer += e;
    if (m_iState != STATE_DONE) {
        if (GetRaceStatus(m_pkContestant) != RACE_STATUS_RACING) {
            if (m_iState != STATE_ENDED)
                m_fOutTimer = 0.0f;
            m_iState = STATE_ENDED;
        } else if (m_bHidden) {
            m_iState = STATE_HIDDEN;
        } else if (r.m_bFlagPhase) {
            m_iState = STATE_FLAG_PHASE;
        }
    }
    switch (m_iState) {
    case STATE_HIDDEN:
        if (m_bHidden)
            m_kPilot.DriveHidden(e);
        else
            m_iState = STATE_CHOOSE;
        break;
    case STATE_CHOOSE:
        if (m_bHidden)
            m_iState = STATE_HIDDEN;
        else if (m_kPilot.SelectBehaviour())
            m_iState = STATE_DRIVE;
        break;
    case STATE_DRIVE:
        if (m_bHidden) {
            m_iState = STATE_HIDDEN;
        } else if (!m_kPilot.CheckCurrent()) {
            m_iState = STATE_CHOOSE;
        } else if (m_kPilot.Drive(e)) {
            if (CAIBehaviour* pk = m_kPilot.GetCurrent())
                pk->Activate();
            m_iState = STATE_CHOOSE;
        }
        break;
    case STATE_BEFORE_START:
        if (r.m_iRaceState == CRacingLine::STATE_RUNNING) {
            m_kPilot.ForceBehaviour(CAIBehaviour::ID_FOLLOW_LINE);
            m_iState = STATE_DRIVE;
        } else if (r.m_iRaceState == CRacingLine::STATE_WAITING) {
            const float t = GetRaceClock();
            if (m_bRevving) {
                SendAIControls(m_pkLinker, m_iSlot, 0.0f, 1.0f);
                if (t < m_fStartDelay && m_fRevTimer > REV_SECONDS) {
                    m_bRevving = false;
                    SendAIControls(m_pkLinker, m_iSlot, 0.0f, 0.0f);
                    m_fRevTimer = 0.0f;
                }
            } else if (t >= m_fStartDelay) {
                m_bRevving = true;
                m_fRevTimer = 0.0f;
            } else if (m_fRevTimer > REV_PAUSE_SECONDS) {
                if (CrtRand() % 3 == 0)
                    m_bRevving = true;
                m_fRevTimer = 0.0f;
            }
        }
        break;
    case STATE_FLAG_PHASE:
        if (r.m_bFlagPhase) {
            m_kPilot.ForceBehaviour(CAIBehaviour::ID_FOLLOW_LINE);
            m_kPilot.CheckCurrent();
            m_kPilot.Drive(e);
        } else {
            m_iState = STATE_CHOOSE;
        }
        break;
    case STATE_ENDED: {
        const int iStatus = GetRaceStatus(m_pkContestant);
        if (iStatus == RACE_STATUS_OUT || iStatus == RACE_STATUS_DISQUALIFIED) {
            m_kPilot.ForceBehaviour(CAIBehaviour::ID_PULL_OVER);
        } else {
            m_kPilot.ForceBehaviour(CAIBehaviour::ID_FOLLOW_LINE);
            r.m_abHardContact[size_t(m_iKartNumber)] = false;
            m_kPilot.CheckCurrent();
            m_fOutTimer += e;
            if (m_fOutTimer > WITHDRAW_SECONDS) {
                Withdraw();
                m_fOutTimer = WITHDRAWN_TIMER;
            }
        }
        if (m_kPilot.Drive(e)) {
            Withdraw();
            m_iState = STATE_DONE;
        }
        break;
    }
    case STATE_DONE:
    default:
        break;
    }
}

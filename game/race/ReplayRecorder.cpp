// The race recorder and player.
#include "game/race/ReplayRecorder.h"

#include "game/career/CGame.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/ReplayTarget.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>

namespace {

float Blend(float fWeight, float fA, float fB)
{
    const float fS = 1.0f - fWeight;
    return fS * fA + fWeight * fB;
}

NiVec3 Blend(float fWeight, const NiVec3& kA, const NiVec3& kB)
{
    const float fS = 1.0f - fWeight;
    return NiVec3(fS * kA.x + fWeight * kB.x, fS * kA.y + fWeight * kB.y, fS * kA.z + fWeight * kB.z);
}

int AnimationId(const ReplayRecord& kRecord)
{
    return kRecord.m_ucAnimation == ReplayRecord::NO_ANIMATION ? -1 : kRecord.m_ucAnimation;
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::size_t uiCapBytes) : m_kStore(uiCapBytes) {}

ReplayRecorder::~ReplayRecorder()
{
    if (GetReplayLink() == this)
        SetReplayLink(nullptr);
}

void ReplayRecorder::SetServices(CRenderDriver* pkRender, IPilotLink* pkPilot)
{
    m_pkRender = pkRender;
    m_pkPilot = pkPilot;
}

void ReplayRecorder::SetState(int iState)
{
    m_iState = iState;
    if (m_pkTarget)
        m_pkTarget->OnReplayState(iState);
}

int ReplayRecorder::KartOfSlot(int iSlot) const
{
    return m_pkSource ? m_pkSource->KartOfSlot(iSlot) : -1;
}

// --- Binding and recording.

void ReplayRecorder::Start(ReplayTarget* pkTarget)
{
    m_kRaceGameSource.SetRaceGame(GetPublishedRaceGame());
    Start(&m_kRaceGameSource, pkTarget);
}

void ReplayRecorder::Start(IReplaySource* pkSource, ReplayTarget* pkTarget)
{
    m_pkSource = pkSource;
    m_pkTarget = pkTarget;
    m_iKartCount = pkSource ? std::clamp(pkSource->GetKartCount(), 0, MAX_KARTS) : 0;
    // A record count of 0 means no frames: the previous race's are dropped with it.
    m_kStore.Clear();
    m_iCursor = 0;
    m_iNode = 0;
    m_iRangeEnd = 0;
    m_fTime = 0.0f;
    m_fPlaybackTime = 0.0f;
    m_iEndMark = 0;
    m_bRecorded = false;
    m_bLapReplay = false;
    m_bStopAtRangeEnd = false;
    m_bEnd = false;
    m_bFull = false;
    m_iSelectedLap = -1;
    m_iState = STATE_IDLE;
    for (int i = 0; i < MAX_KARTS; ++i) {
        m_akLapStarts[i].clear();
        if (i < m_iKartCount)
            m_akLapStarts[i].push_back(0);
        m_afWheelEffect[i] = 0.0f;
        m_aiPendingEvent[i] = ReplayRecord::EVENT_NONE;
        m_aucBumperActive[i] = {};
    }
    m_fLapStartClock = 0.0f;
    m_fRangeStartTime = 0.0f;
}

void ReplayRecorder::StartRecording()
{
    if (IsRecording())
        return;
    if (m_pkTarget)
        m_pkTarget->OnReplayState(STATE_RECORDING);
    m_iState = STATE_RECORDING;
    m_kStore.Clear();
    m_bRecorded = false;
    m_bFull = false;
}

void ReplayRecorder::Reset()
{
    m_kStore.Clear();
    for (std::vector<int>& kList : m_akLapStarts)
        kList = std::vector<int>();
    m_iCursor = 0;
    m_iNode = 0;
    m_iRangeEnd = 0;
    m_fTime = 0.0f;
    m_iState = STATE_IDLE;
    if (m_pkRender)
        m_pkRender->AddHudMessage(0, " ", 0);
    m_bLapReplay = false;
    m_bRecorded = false;
    m_bFull = false;
}

void ReplayRecorder::SetKartActive(int iSlot, bool bActive)
{
    if (!IsRecording() || !IsSlot(iSlot))
        return;
    m_aiPendingEvent[iSlot] = bActive ? ReplayRecord::EVENT_KART_ACTIVE : ReplayRecord::EVENT_KART_STOPPED;
}

void ReplayRecorder::SetAllKartsActive()
{
    if (!IsRecording())
        return;
    for (int i = 0; i < m_iKartCount; ++i)
        m_aiPendingEvent[i] = ReplayRecord::EVENT_KART_ACTIVE;
}

void ReplayRecorder::SetKartValue(int iSlot, float fValue)
{
    if (IsRecording() && IsSlot(iSlot))
        m_afWheelEffect[iSlot] = fValue;
}

void ReplayRecorder::OnKartCollision(int iSlot, const KartCollisionRecord& kRecord)
{
    if (!IsRecording() || !IsSlot(iSlot))
        return;
    m_aiPendingEvent[iSlot] = ReplayRecord::EVENT_COLLISION;
    m_akCollision[iSlot] = kRecord;
}

void ReplayRecorder::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord)
{
    if (!IsRecording() || !IsSlot(iSlot) || kRecord.iWheel < 0 || kRecord.iWheel >= WHEEL_COUNT)
        return;
    m_akWheel[iSlot][kRecord.iWheel] = kRecord;
}

void ReplayRecorder::OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord)
{
    if (!IsRecording() || !IsSlot(iSlot) || kRecord.iWheel < 0 || kRecord.iWheel >= WHEEL_COUNT)
        return;
    m_aiPendingEvent[iSlot] = ReplayRecord::EVENT_BUMPER;
    m_akBumper[iSlot][kRecord.iWheel] = kRecord;
    m_aucBumperActive[iSlot][kRecord.iWheel] = 1;
}

void ReplayRecorder::MarkLapStart(int iSlot)
{
    if (!m_bRecorded || !IsSlot(iSlot))
        return;
    m_akLapStarts[iSlot].push_back(m_kStore.GetCount());
    m_fLapStartClock = m_pkSource ? m_pkSource->GetRaceClock() : m_fTime;
}

void ReplayRecorder::MarkEndFrame(int iSlot)
{
    if (iSlot == 0)
        m_iEndMark = m_kStore.GetCount();
}

void ReplayRecorder::RecordStep(float fTime)
{
    const int n = m_iKartCount;
    if (n == 0)
        return;
    if (!m_kStore.MakeRoom(n)) {
        if (!m_bFull)
            OutputDebugStringA("The replay is full: recording stops, the replay keeps the race so far.\n");
        m_bFull = true;
        return;
    }
    IRaceSceneLink* pkScene = m_pkRender ? m_pkRender->GetScene() : nullptr;
    for (int i = 0; i < n; ++i) {
        ReplayRecord kRecord;
        kRecord.m_ucKart = static_cast<std::uint8_t>(i);
        const int iAnimation = m_pkPilot ? m_pkPilot->GetCurrentAnimation(i) : -1;
        kRecord.m_ucAnimation = iAnimation >= 0 && iAnimation < ReplayRecord::NO_ANIMATION
                                    ? static_cast<std::uint8_t>(iAnimation)
                                    : ReplayRecord::NO_ANIMATION;
        kRecord.m_fAnimationTime = m_pkPilot ? m_pkPilot->GetAnimationTime(i) : 0.0f;
        kRecord.m_ucEvent = static_cast<std::uint8_t>(m_aiPendingEvent[i] & 0xFF);
        kRecord.m_ucShown = !m_pkTarget || m_pkTarget->IsKartShown(i) ? 1 : 0;
        kRecord.m_fTime = fTime;
        kRecord.m_fWheelEffect = m_afWheelEffect[i];
        if (const NiVec3* pkShadow = pkScene ? pkScene->GetKartShadowPoints(i) : nullptr)
            std::copy(pkShadow, pkShadow + WHEEL_COUNT, kRecord.m_akShadow);
        if (const CReplayFrame* pkFrame = m_pkSource ? m_pkSource->GetKartFrame(i) : nullptr)
            kRecord.m_kFrame = *pkFrame;
        std::copy(m_akWheel[i].begin(), m_akWheel[i].end(), kRecord.m_akWheel);
        if (m_aiPendingEvent[i] == ReplayRecord::EVENT_BUMPER) {
            std::copy(m_akBumper[i].begin(), m_akBumper[i].end(), kRecord.m_akBumper);
            std::copy(m_aucBumperActive[i].begin(), m_aucBumperActive[i].end(), kRecord.m_aucBumperActive);
        }
        if (m_aiPendingEvent[i] == ReplayRecord::EVENT_COLLISION)
            kRecord.m_kCollision = m_akCollision[i];
        m_kStore.Append(kRecord);
    }
    m_bRecorded = true;
    for (int i = 0; i < MAX_KARTS; ++i) {
        m_aiPendingEvent[i] = ReplayRecord::EVENT_NONE;
        m_aucBumperActive[i] = {};
    }
}

// --- The frame.

void ReplayRecorder::Tick(float fRaceClock, float fElapsed)
{
    (void)fElapsed;
    m_fTime = fRaceClock;
    m_fPlaybackTime = fRaceClock;
    if (m_iState == STATE_PAUSED)
        return;
    if (IsRecording() || m_bLapReplay) {
        RecordStep(fRaceClock);
        if (m_bLapReplay)
            GhostStep();
        return;
    }
    if (m_iState == STATE_PLAYING || IsWinding())
        PlaybackStep(fRaceClock);
}

void ReplayRecorder::ApplyShadow(int iSlot, const NiVec3* pkPoints)
{
    IRaceSceneLink* pkScene = m_pkRender ? m_pkRender->GetScene() : nullptr;
    if (NiVec3* pkShadow = pkScene ? pkScene->GetKartShadowPoints(iSlot) : nullptr)
        std::copy(pkPoints, pkPoints + WHEEL_COUNT, pkShadow);
}

void ReplayRecorder::PlaybackStep(float fTime)
{
    if (m_iState == STATE_PLAYING) {
        // The frames for this clock are taken first, so that each tick shows the pose of
        // the clock it is given rather than the one of the tick before.
        AdvancePlaying(fTime);
        ApplyCurrent(true);
        return;
    }
    ApplyCurrent(false);
    if (!m_bEnd) {
        StepBrackets();
        if (m_iCursor <= m_iRangeEnd)
            Advance();
    }
    if (IsWinding() && m_pkRender && m_pkRender->GetScene())
        m_pkRender->GetScene()->ReplayTick(fTime);
}

void ReplayRecorder::AdvancePlaying(float fTime)
{
    // A clock on the next frame's time shows that frame (blending stops short of it).
    if (fTime >= m_akNext[0].m_fTime) {
        if (!m_bEnd) {
            StepBrackets();
            if (m_iCursor <= m_iRangeEnd)
                Advance();
        }
        m_fPlaybackTime = m_akCurrent[0].m_fTime;
        return;
    }
    const float fPrevious = m_akPrevious[0].m_fTime;
    const float fNext = m_akNext[0].m_fTime;
    // Frames of one moment (the clock stood still) are not blended.
    if (fNext > fPrevious) {
        const float fWeight = 1.0f - (fNext - fTime) / (fNext - fPrevious);
        if (fWeight > 0.0f && fWeight < 1.0f)
            for (int i = 0; i < m_iKartCount; ++i)
                BlendCurrent(i, fWeight);
    }
}

void ReplayRecorder::ApplyCurrent(bool bPlaying)
{
    for (int i = 0; i < m_iKartCount; ++i) {
        const ReplayRecord& kRecord = m_akCurrent[i];
        if (m_pkPilot) {
            m_pkPilot->PlayAnimation(i, AnimationId(kRecord));
            m_pkPilot->SetAnimationTime(i, kRecord.m_fAnimationTime);
            m_pkPilot->SetPedalAnimation(i, kRecord.m_kFrame.m_fPedal);
        }
        if (!m_pkTarget)
            continue;
        const int iKart = kRecord.m_ucKart;
        const bool bShown = m_pkTarget->IsKartShown(iKart);
        if (bShown && !kRecord.m_ucShown) {
            m_pkTarget->SetKartShadow(iKart, false);
            m_pkTarget->SetKartShown(iKart, false);
            continue;
        }
        if (!bShown) {
            if (!kRecord.m_ucShown)
                continue;
            m_pkTarget->SetKartShadow(iKart, true);
            m_pkTarget->SetKartShown(iKart, true);
        }
        if (bPlaying) {
            for (int w = 0; w < WHEEL_COUNT; ++w)
                m_pkTarget->ReplayWheelContact(i, kRecord.m_akWheel[w]);
            if (kRecord.m_ucEvent == ReplayRecord::EVENT_BUMPER) {
                for (int w = 0; w < WHEEL_COUNT; ++w)
                    if (kRecord.m_aucBumperActive[w])
                        m_pkTarget->ReplayBumperContact(i, kRecord.m_akBumper[w]);
            } else if (kRecord.m_ucEvent == ReplayRecord::EVENT_COLLISION) {
                m_pkTarget->ReplayCollision(i, kRecord.m_kCollision);
            }
        } else {
            // Winding shows no skids: a still bumper contact on each wheel stops them.
            m_pkTarget->SetRaceClock(m_akPrevious[0].m_fTime);
            for (int w = 0; w < WHEEL_COUNT; ++w) {
                KartWheelContactRecord kStill;
                kStill.iWheel = w;
                kStill.iSurfaceKind = BUMPER_SURFACE;
                m_pkTarget->ReplayBumperContact(i, kStill);
            }
        }
        m_pkTarget->ApplyKartFrame(KartOfSlot(i), kRecord.m_kFrame);
        ApplyShadow(i, kRecord.m_akShadow);
        m_pkTarget->SetKartWheelEffect(i, kRecord.m_fWheelEffect);
    }
}

void ReplayRecorder::StepBrackets()
{
    for (int i = 0; i < m_iKartCount; ++i) {
        m_akPrevious[i] = m_akNext[i];
        m_akCurrent[i] = m_akNext[i];
    }
}

void ReplayRecorder::BlendCurrent(int iSlot, float fWeight)
{
    const ReplayRecord& kA = m_akPrevious[iSlot];
    const ReplayRecord& kB = m_akNext[iSlot];
    ReplayRecord& kCurrent = m_akCurrent[iSlot];
    kCurrent.m_kFrame.Interpolate(fWeight, kA.m_kFrame, kB.m_kFrame);
    kCurrent.m_fTime = Blend(fWeight, kA.m_fTime, kB.m_fTime);
    kCurrent.m_fWheelEffect = Blend(fWeight, kA.m_fWheelEffect, kB.m_fWheelEffect);
    kCurrent.m_fAnimationTime = Blend(fWeight, kA.m_fAnimationTime, kB.m_fAnimationTime);
    for (int w = 0; w < WHEEL_COUNT; ++w)
        kCurrent.m_akShadow[w] = Blend(fWeight, kA.m_akShadow[w], kB.m_akShadow[w]);
}

void ReplayRecorder::LoadBracket()
{
    const int n = m_iKartCount;
    m_iNode = m_iCursor;
    for (int iPass = 0; iPass < 2; ++iPass) {
        for (int j = 0; j < n; ++j) {
            // At the record count there is no frame left (the list does not wrap round).
            if (m_iCursor >= m_kStore.GetCount() || m_iCursor < 0) {
                m_bEnd = true;
                return;
            }
            const ReplayRecord& kRecord = m_kStore.Get(m_iCursor);
            if (iPass == 0) {
                m_akPrevious[j] = kRecord;
                m_akCurrent[j] = kRecord;
            } else {
                m_akNext[j] = kRecord;
            }
            ++m_iCursor;
            ++m_iNode;
        }
    }
}

bool ReplayRecorder::Advance()
{
    const int n = m_iKartCount;
    const int iCount = m_kStore.GetCount();
    if (IsWinding()) {
        m_iNode = m_iCursor;
        if (m_iCursor == 0) {
            GoToStart();
            return false;
        }
    }
    // The playable end never lies past the recording (the finish may come after the cap).
    int iPlayableEnd = m_iEndMark > 0 ? m_iEndMark + FRAMES_AFTER_FINISH * n : iCount - FRAMES_BEFORE_LAST * n;
    iPlayableEnd = std::min(iPlayableEnd, iCount);
    if (m_iCursor >= iPlayableEnd) {
        m_iCursor = std::max(iPlayableEnd - PARK_FRAMES * n, 0);
        if (m_iCursor > 0)
            m_bEnd = true;
        SetPaused(true);
        return false;
    }
    if (m_iNode < 0 || m_iNode + n > iCount) {
        m_bEnd = true;
        return false;
    }
    for (int j = 0; j < n; ++j) {
        m_akNext[j] = m_kStore.Get(m_iNode);
        ++m_iCursor;
        ++m_iNode;
    }
    if (m_iState == STATE_FAST_FORWARD) {
        m_iCursor = std::min(m_iCursor + 2 * n, iCount);
    } else if (m_iState == STATE_REWINDING) {
        m_iCursor = std::max(m_iCursor - 3 * n, 0);
        if (m_iCursor <= 2 * n)
            m_iCursor = 0;
    }
    return true;
}

// --- Playback commands.

void ReplayRecorder::SetPaused(bool bPaused)
{
    // Resuming goes back to what the recorder did before the pause: a pause in qualifying
    // or the countdown must not start a recording. The return is not reported.
    if (m_iState == STATE_PAUSED) {
        if (!bPaused)
            m_iState = m_iStateBeforePause;
        return;
    }
    if (bPaused) {
        m_iStateBeforePause = m_iState;
        SetState(STATE_PAUSED);
    }
}

void ReplayRecorder::Play()
{
    if (m_bEnd || m_kStore.GetCount() == 0 || m_iState == STATE_RECORDING || m_iState == STATE_PLAYING)
        return;
    if (m_iState != STATE_PAUSED) {
        LoadBracket();
        if (!m_bEnd) {
            for (int i = 0; i < m_iKartCount; ++i) {
                if (m_pkTarget)
                    m_pkTarget->ApplyKartFrame(KartOfSlot(i), m_akPrevious[i].m_kFrame);
                if (m_pkPilot) {
                    m_pkPilot->LiftTimeLimit(i);
                    m_pkPilot->PlayAnimation(i, PLAYBACK_ANIMATION);
                    m_pkPilot->SetPedalAnimation(i, 0.0f);
                }
            }
        }
        if (!m_bLapReplay)
            m_iRangeEnd = m_kStore.GetCount();
    }
    m_fPlaybackTime = m_akPrevious[0].m_fTime;
    if (m_pkTarget)
        m_pkTarget->SetRaceClock(m_fPlaybackTime);
    SetState(STATE_PLAYING);
}

void ReplayRecorder::StartWinding(int iState)
{
    LoadBracket();
    if (!m_bEnd) {
        for (int i = 0; i < m_iKartCount; ++i) {
            if (m_pkTarget)
                m_pkTarget->ApplyKartFrame(KartOfSlot(i), m_akPrevious[i].m_kFrame);
            if (m_pkPilot)
                m_pkPilot->LiftTimeLimit(i);
            ApplyShadow(i, m_akPrevious[i].m_akShadow);
        }
    }
    SetState(iState);
    if (m_pkTarget)
        m_pkTarget->SetRaceClock(m_akPrevious[0].m_fTime);
}

void ReplayRecorder::Rewind()
{
    m_bEnd = false;
    if (m_kStore.GetCount() == 0 || m_iState == STATE_RECORDING || m_iState == STATE_REWINDING || m_iCursor == 0)
        return;
    StartWinding(STATE_REWINDING);
}

void ReplayRecorder::FastForward()
{
    if (m_bEnd || m_kStore.GetCount() == 0)
        return;
    if (m_iState < STATE_PLAYING || m_iState > STATE_PAUSED)
        return;
    StartWinding(STATE_FAST_FORWARD);
}

void ReplayRecorder::GoToStart()
{
    m_bEnd = false;
    if (m_iState == STATE_IDLE)
        return;
    const int n = m_iKartCount;
    if (m_kStore.GetCount() >= n && n > 0) {
        m_iNode = 0;
        for (int i = 0; i < n; ++i) {
            const ReplayRecord& kRecord = m_kStore.Get(m_iNode);
            if (m_pkTarget)
                m_pkTarget->ApplyKartFrame(KartOfSlot(i), kRecord.m_kFrame);
            if (m_pkPilot) {
                m_pkPilot->PlayAnimation(i, PLAYBACK_ANIMATION);
                m_pkPilot->SetAnimationTime(i, 0.0f);
                m_pkPilot->SetPedalAnimation(i, m_akCurrent[i].m_kFrame.m_fPedal);
            }
            if (!m_bLapReplay) {
                ApplyShadow(i, kRecord.m_akShadow);
                if (m_pkTarget)
                    m_pkTarget->SetKartWheelEffect(i, kRecord.m_fWheelEffect);
            }
            if (m_pkTarget) {
                m_pkTarget->SetKartShadow(i, true);
                m_pkTarget->SetKartShown(i, true);
            }
            ++m_iNode;
        }
        if (m_pkRender) {
            m_pkRender->ResetLapTime();
            m_pkRender->SetCountDown(0);
        }
        if (m_iNode < m_kStore.GetCount())
            m_fPlaybackTime = m_kStore.Get(m_iNode).m_fTime;
    }
    m_iCursor = 0;
    SetState(STATE_IDLE);
}

// --- Lap ranges and the ghost.

void ReplayRecorder::SetGhostMode(bool bOn)
{
    m_bStopAtRangeEnd = bOn;
    if (!bOn)
        m_bLapReplay = false;
}

void ReplayRecorder::SelectLapRange(int iSlot, int iLap)
{
    if (!IsSlot(iSlot))
        return;
    const std::vector<int>& kStarts = m_akLapStarts[iSlot];
    const int iLength = static_cast<int>(kStarts.size());
    if (iLap < 0 || iLap >= iLength) {
        m_iSelectedLap = iLap;
        m_iCursor = 0;
        m_iRangeEnd = 0;
        return;
    }
    // A lap not finished yet, or one without a frame (recorded after the cap), is no
    // range: the current one stays.
    if (iLap + 1 >= iLength || kStarts[iLap + 1] <= kStarts[iLap])
        return;
    m_iSelectedLap = iLap;
    m_iCursor = kStarts[iLap];
    m_iRangeEnd = kStarts[iLap + 1];
    LoadBracket();
    m_fRangeStartTime = m_akNext[0].m_fTime;
    m_fPlaybackTime = m_akCurrent[0].m_fTime;
}

void ReplayRecorder::EnableLapReplay()
{
    if (!IsRecording() || m_bLapReplay)
        return;
    m_iCursor = 0;
    LoadBracket();
    PoseGhost(m_akPrevious[0].m_kFrame);
    m_fPlaybackTime = m_akPrevious[0].m_fTime;
    m_iRangeEnd = m_kStore.GetCount();
    m_bLapReplay = true;
}

void ReplayRecorder::PoseGhost(const CReplayFrame& kFrame)
{
    if (IRaceSceneLink* pkScene = m_pkRender ? m_pkRender->GetScene() : nullptr)
        pkScene->PoseGhostKart(kFrame);
}

void ReplayRecorder::GhostStep()
{
    if (m_iKartCount == 0)
        return;
    // The clock of this tick, the one the frames are stamped with: the ghost stands where
    // the kart stood as far into its lap as the kart is into the current one.
    const float fClock = m_fTime;
    if (m_bStopAtRangeEnd && m_iCursor >= m_iRangeEnd) {
        PoseGhost(m_akCurrent[0].m_kFrame);
        return;
    }
    const float fOffset = m_fLapStartClock - m_fRangeStartTime;
    // Catch up with the clock (a clock on the next frame's time shows that frame); the
    // loop ends once nothing advances any more (the range or the frames ran out), and the
    // ghost holds its last frame.
    while (fOffset + m_akNext[0].m_fTime <= fClock && !m_bEnd) {
        StepBrackets();
        if (m_iCursor > m_iRangeEnd || !Advance())
            break;
    }
    const float fPrevious = fOffset + m_akPrevious[0].m_fTime;
    const float fNext = fOffset + m_akNext[0].m_fTime;
    if (fNext > fPrevious) {
        const float fWeight = (fClock - fPrevious) / (fNext - fPrevious);
        if (fWeight > 0.0f && fWeight < 1.0f)
            BlendCurrent(0, fWeight);
    }
    PoseGhost(m_akCurrent[0].m_kFrame);
}

// Pilot animator: the per-kart queue of animation ids, the driving update with its turn
// and pedal postures, breathing at rest, and the unwind sequence that winds the pilot back
// to the start pose before an event and into the steering pose after it.
#include "game/scene/PilotAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/career/CReplayFrame.h"
#include "game/shell/CRenderSettings.h"

namespace {

// Seconds of the turn sequences from straight to full lock (ten frames).
constexpr float TURN_SWEEP = 10.0f * PILOT_FRAME_SECONDS;
constexpr float ACCELERATE_HOLD = 0.3194449f;
constexpr float CARBURETTOR_HOLD = 0.43763953f;
constexpr float CARBURETTOR_END = 0.7986123f;
constexpr float IDLE_LIMIT = 0.05f;
constexpr float IDLE_SPEED = 0.7f;
constexpr float BREATHE_AFTER = 4.0f;

struct IdName {
    int iId;
    const char* pcName;
};
constexpr IdName ID_NAMES[] = {
    {0, "insulte"},         {1, "first_place"},      {2, "second_place"},
    {3, "third_place"},     {4, "other_finish_place"}, {5, "col_cote_droit"},
    {6, "col_cote_gauche"}, {7, "col_avant"},        {8, "col_arriere"},
    {9, "vibration"},       {10, "bloque_carburateur"}, {11, "accelere"},
    {12, "respirer"},       {15, "tourne_droite"},   {16, "tourne_gauche"},
    {17, "anxious"},        {18, "waiting"},
};

bool IsDriving(int iId) {
    return iId == PilotAnimator::NONE || iId == PilotAnimator::VIBRATION ||
           iId == PilotAnimator::TURN_RIGHT || iId == PilotAnimator::TURN_LEFT;
}
bool IsCollision(int iId) {
    return iId >= PilotAnimator::COLLISION_RIGHT && iId <= PilotAnimator::COLLISION_REAR;
}
// Ids during which a gesture or a finishing place waits for the kart to be free.
bool DefersEvents(int iId) {
    return iId == PilotAnimator::INSULT || IsCollision(iId) ||
           iId == PilotAnimator::CARBURETTOR || iId == PilotAnimator::ACCELERATE;
}
const char* TurnPosture(float fSteering) {
    return fSteering <= 0.0f ? "tourne_droite" : "tourne_gauche";
}

}  // namespace

PilotAnimator::PilotAnimator(IPilotRaceContext& kContext, const CRenderSettings& kSettings)
    : CDriver("PilotAnimator"), m_kContext(kContext), m_kSettings(kSettings),
      m_pkAnimationManager(&KartAnimationManager::Get()) {
    m_aiDeferred.fill(NONE);
}

const char* PilotAnimator::GetStateName(int iId) {
    for (const IdName& kRow : ID_NAMES) {
        if (kRow.iId == iId) return kRow.pcName;
    }
    return "";
}

int PilotAnimator::GetAnimationId(const char* pcStateName) {
    if (!pcStateName) return NONE;
    for (const IdName& kRow : ID_NAMES) {
        if (std::strcmp(kRow.pcName, pcStateName) == 0) return kRow.iId;
    }
    return NONE;
}

const char* PilotAnimator::GetPedalPosture(float fLevel) {
    static const char* const s_apcBrake[] = {"breaking_level1", "breaking_level2",
                                             "breaking_level3", "breaking_level4",
                                             "breaking_level5"};
    static const char* const s_apcGas[] = {"gazing_level1", "gazing_level2", "gazing_level3",
                                           "gazing_level4", "gazing_level5"};
    const char* const* ppcNames = fLevel < 0.0f ? s_apcBrake : s_apcGas;
    const float fAmount = std::fabs(fLevel);
    if (fAmount > 0.9f) return ppcNames[4];
    if (fAmount > 0.8f) return ppcNames[3];
    if (fAmount > 0.6f) return ppcNames[2];
    if (fAmount > 0.4f) return ppcNames[1];
    if (fAmount > 0.2f) return ppcNames[0];
    return "idle";
}

bool PilotAnimator::Start() {
    for (int i = 0; i < MAX_KARTS; ++i) {
        m_aucPhase[i] = 0;
        m_aucStartDone[i] = 0;
        m_afLastActivity[i] = 0.0f;
        m_aiDeferred[i] = NONE;
        m_akQueues[i].assign(1, NONE);
    }
    m_pkAnimationManager->LoadTable(m_kContext.GetKartClass(), m_kSettings.m_iKartResolution);
    return true;
}

bool PilotAnimator::Load() {
    m_iKartClass = m_kContext.GetKartClass();
    m_iKartCount = std::min(std::max(m_kContext.GetKartCount(), 0), MAX_KARTS);
    for (int i = 0; i < m_iKartCount; ++i) {
        m_pkAnimationManager->AddKart(m_kContext.GetKartNode(i));
    }
    m_pkGhostVisual = nullptr;
    return true;
}

void PilotAnimator::Stop() {
    m_pkAnimationManager->Clear();
    for (auto& kQueue : m_akQueues) kQueue.clear();
    m_iKartCount = 0;
}

KartAnimState* PilotAnimator::State(int iSlot) const {
    if (iSlot < 0 || iSlot >= m_iKartCount || m_akQueues[iSlot].empty()) return nullptr;
    return m_pkAnimationManager->GetState(iSlot);
}

int PilotAnimator::Priority(int iId) const {
    const PilotAnimEntry* pkEntry = m_pkAnimationManager->FindEntry(GetStateName(iId));
    return pkEntry ? pkEntry->m_iPriority : 0;
}

void PilotAnimator::PushEvent(int iSlot, int iFrames, int iId, float fExtraStep, bool bLoop) {
    KartAnimState& kState = *State(iSlot);
    std::deque<int>& kQueue = m_akQueues[iSlot];
    kQueue.push_front(iId);
    const int iBehind = kQueue.size() > 1 ? kQueue[1] : NONE;
    if (iBehind == NONE || Priority(iId) > Priority(iBehind)) {
        kState.m_bUnwind = kState.m_bReverse = false;
        kState.StopMain();
        kState.PlayMain(GetStateName(iId));
        m_pkAnimationManager->Rewind(iSlot);
    } else {
        // The pose that plays now runs back to its start before the event begins.
        kState.m_bUnwind = kState.m_bReverse = true;
    }
    m_aucPhase[iSlot] = 0;
    kState.SetLoop(bLoop);
    kState.SetLengthFrames(iFrames);
    kState.SetExtraStep(fExtraStep);
}

void PilotAnimator::PlayEventNow(int iSlot, int iFrames, int iId, float fExtraStep,
                                 bool bLoop) {
    KartAnimState& kState = *State(iSlot);
    kState.StopMain();
    kState.PlayMain("tourne_droite");
    m_akQueues[iSlot].push_front(iId);
    kState.m_bUnwind = kState.m_bReverse = true;
    kState.SetLoop(bLoop);
    kState.SetLengthFrames(iFrames);
    kState.SetExtraStep(fExtraStep);
    m_pkAnimationManager->Rewind(iSlot);
    m_pkAnimationManager->SetTime(iSlot, 0.005f);
    m_aucPhase[iSlot] = 0;
}

void PilotAnimator::RemoveBreathing(int iSlot) {
    // The breathing and the turn id behind it; the last element always stays.
    std::deque<int>& kQueue = m_akQueues[iSlot];
    for (int i = 0; i < 2 && kQueue.size() > 1; ++i) kQueue.pop_front();
}

void PilotAnimator::ReleaseAccelerate(int iSlot) {
    KartAnimState& kState = *State(iSlot);
    kState.m_fEnd = kState.m_fLength;
    kState.m_fLoopStart = 0.0f;
    if (kState.m_bHold) kState.SetLoop(false);
    kState.m_bHold = false;
    if (m_akQueues[iSlot].size() > 1) m_akQueues[iSlot].pop_front();
}

// ---------------------------------------------------------------- update

void PilotAnimator::Update(float fDt) {
    for (int k = 0; k < m_iKartCount; ++k) {
        if (!State(k) || !m_kContext.IsMapMarkerVisible(k)) continue;
        UpdateKart(k, fDt);
    }
}

void PilotAnimator::UpdateKart(int k, float fDt) {
    KartAnimState& kState = *State(k);
    std::deque<int>& kQueue = m_akQueues[k];
    const float fClock = m_kContext.GetRaceClock();
    const PilotKartState kKart = m_kContext.GetKartState(k);

    // Race start: every kart but the local one starts from a fresh pose.
    if (k != 0 && !m_aucStartDone[k] && fClock >= 0.0f) {
        m_aucStartDone[k] = 1;
        kState.SetLoop(false);
        kQueue.push_front(NONE);
    }
    if (kKart.fSpeed >= IDLE_SPEED || std::fabs(kKart.fSteering) >= IDLE_LIMIT ||
        std::fabs(kKart.fPedal) >= IDLE_LIMIT) {
        m_afLastActivity[k] = fClock;
        if (Front(k) == BREATHE) {
            RemoveBreathing(k);
            kState.StopMain();
            kState.SetLengthFrames(20);
        }
    }

    const int iFirst = Front(k);
    if (IsDriving(iFirst)) {
        if (kKart.fSteering >= -1.0f && kKart.fSteering <= 1.0f) {
            UpdateDriving(k, kKart, fClock);
        }
        return;
    }
    if (kState.m_bUnwind && !UpdateUnwind(k, kKart, fClock)) return;
    if (IsCollision(iFirst) && kState.GetLength() * 0.5f <= kState.m_fCurrent) {
        // Past the middle of a collision the pilot slows down and brakes.
        kState.SetExtraStep(0.0f);
        kState.StopPedal();
        kState.PlayPedal("breaking_level0");
    }
    m_pkAnimationManager->Step(k, fDt);
}

void PilotAnimator::UpdateDriving(int k, const PilotKartState& kKart, float fClock) {
    KartAnimState& kState = *State(k);
    std::deque<int>& kQueue = m_akQueues[k];

    const char* pcPosture = GetPedalPosture(kKart.fPedal);
    if (std::strcmp(kState.GetActivePedalName(), pcPosture) != 0 || !kState.m_pkActivePedal) {
        kState.StopPedal();
        kState.PlayPedal(pcPosture);
    }
    kState.m_bFrozen = false;

    if (m_aiDeferred[k] != NONE) {
        const int iDeferred = m_aiDeferred[k];
        m_aiDeferred[k] = NONE;
        if (iDeferred == INSULT) OnPilotAction(k);
        else PlayFinish(k, iDeferred);
        return;
    }
    const bool bIdle = std::fabs(kKart.fSteering) < IDLE_LIMIT &&
                       std::fabs(kKart.fPedal) < IDLE_LIMIT && kKart.fSpeed < IDLE_SPEED;
    const int iRestSeconds = static_cast<int>(fClock - m_afLastActivity[k]) % 60;
    if (bIdle && iRestSeconds >= BREATHE_AFTER && fClock > BREATHE_AFTER) {
        if (Front(k) != BREATHE) PushEvent(k, 82, BREATHE, 0.0f, true);
        m_afLastActivity[k] = fClock;
        m_pkAnimationManager->SetTime(k, kKart.fSteering * TURN_SWEEP);
        return;
    }
    // Turning: the 20-frame turn sequence is a sweep from straight to full lock, sampled
    // at ten frames times the steering.
    if (kQueue.front() != NONE && kQueue.size() > 1) kQueue.pop_front();
    kState.StopMain();
    if (kKart.fSteering <= 0.0f) {
        kState.PlayMain("tourne_droite");
        kQueue.push_front(TURN_RIGHT);
    } else {
        kState.PlayMain("tourne_gauche");
        kQueue.push_front(TURN_LEFT);
    }
    kState.SetExtraStep(0.0f);
    kState.SetLengthFrames(20);
    m_pkAnimationManager->SetTime(k, std::fabs(kKart.fSteering) * TURN_SWEEP);
    kState.SetLoop(false);
}

bool PilotAnimator::UpdateUnwind(int k, const PilotKartState& kKart, float fClock) {
    KartAnimState& kState = *State(k);
    std::deque<int>& kQueue = m_akQueues[k];
    switch (m_aucPhase[k]) {
        case 0:
            // The previous pose has wound back to its start: the event plays.
            if (kState.IsAtStart()) {
                kState.StopMain();
                kState.PlayMain(GetStateName(kQueue.front()));
                kState.m_bReverse = false;
                m_pkAnimationManager->Rewind(k);
                m_aucPhase[k] = 1;
            }
            return true;
        case 1:
            if (kState.GetLength() <= kState.m_fCurrent && !kState.m_bLoop) {
                kState.StopMain();
                kState.PlayMain(kQueue.size() > 1 ? GetStateName(kQueue[1]) : "");
                kState.m_bReverse = false;
                m_pkAnimationManager->SetTime(k, 0.0f);
                m_aucPhase[k] = 2;
                return false;
            }
            return true;
        default:
            if (kState.m_bLoop) return true;
            if (kState.GetLength() <= kState.m_fCurrent) {
                // The pilot is back in the steering pose: the event leaves the queue and
                // the kart takes events again.
                if (kQueue.size() > 1) kQueue.pop_front();
                kState.m_bUnwind = false;
                m_afLastActivity[k] = fClock;
                m_aucPhase[k] = 0;
            } else {
                kState.StopMain();
                kState.PlayMain(TurnPosture(kKart.fSteering));
                kState.m_fLength = std::fabs(kKart.fSteering) * TURN_SWEEP;
            }
            return true;
    }
}

// ---------------------------------------------------------------- events

void PilotAnimator::OnKartCollision(int iSlot, int iSide) {
    KartAnimState* pkState = State(iSlot);
    if (!pkState || pkState->m_bFrozen || !IsDriving(Front(iSlot))) return;
    static constexpr int s_aiIds[] = {COLLISION_FRONT, COLLISION_RIGHT, COLLISION_REAR,
                                      COLLISION_LEFT};
    static constexpr int s_aiFrames[] = {32, 32, 32, 27};
    if (iSide < 0 || iSide > 3) return;
    // Harder hits play faster.
    const float fKmh = std::fabs(m_kContext.GetKartState(iSlot).fSpeed) * 3.6f;
    const float fExtra = fKmh <= 30.0f ? 0.03f : (fKmh <= 85.0f ? 0.05f : 0.065f);
    PushEvent(iSlot, s_aiFrames[iSide], s_aiIds[iSide], fExtra, false);
}

void PilotAnimator::OnKartBumper(int iSlot) {
    KartAnimState* pkState = State(iSlot);
    if (!pkState || pkState->m_bFrozen) return;
    const int iFirst = Front(iSlot);
    if (iFirst != TURN_RIGHT && iFirst != TURN_LEFT && iFirst != NONE) return;
    PushEvent(iSlot, 6, VIBRATION, 0.0f, false);
}

void PilotAnimator::OnPilotAction(int iSlot) {
    KartAnimState* pkState = State(iSlot);
    if (!pkState || pkState->m_bFrozen) return;
    const int iFirst = Front(iSlot);
    if (iFirst == INSULT) return;
    if (m_aucPhase[iSlot] != 0 && iFirst != BREATHE) return;
    if (iFirst == BREATHE) {
        RemoveBreathing(iSlot);
        PlayEventNow(iSlot, 87, INSULT, 0.0f, false);
    } else if (DefersEvents(iFirst)) {
        m_aiDeferred[iSlot] = INSULT;
    } else if (IsDriving(iFirst)) {
        PushEvent(iSlot, 87, INSULT, 0.0f, false);
    }
}

void PilotAnimator::SetAspiration(int iSlot, bool bOn) {
    KartAnimState* pkState = State(iSlot);
    if (!pkState || pkState->m_bFrozen) return;
    const int iFirst = Front(iSlot);
    if (m_aucPhase[iSlot] != 0 && iFirst != ACCELERATE) return;
    if (IsDriving(iFirst)) {
        PushEvent(iSlot, 20, ACCELERATE, 0.0f, false);
    } else if (iFirst == BREATHE) {
        RemoveBreathing(iSlot);
        PlayEventNow(iSlot, 20, ACCELERATE, 0.0f, false);
    }
    if (Front(iSlot) != ACCELERATE) return;
    if (bOn) {
        // The pose is held at frame 10 while the slipstream lasts.
        if (pkState->m_fLength >= ACCELERATE_HOLD) {
            pkState->m_fLoopStart = 0.0f;
            pkState->m_fEnd = ACCELERATE_HOLD;
        }
        if (pkState->m_bHold) pkState->SetLoop(false);
        pkState->m_bHold = true;
    } else {
        pkState->m_fEnd = pkState->m_fLength;
        pkState->m_fLoopStart = ACCELERATE_HOLD;
        if (pkState->m_bHold) pkState->SetLoop(false);
        pkState->m_bHold = false;
    }
}

void PilotAnimator::OnCarburettorBlock(int iSlot, bool bOn) {
    KartAnimState* pkState = State(iSlot);
    if (!pkState || pkState->m_bFrozen) return;
    bool bDriving = IsDriving(Front(iSlot));
    if (Front(iSlot) == ACCELERATE && m_aucPhase[iSlot] == 1) {
        ReleaseAccelerate(iSlot);
        bDriving = true;
    }
    const int iFirst = Front(iSlot);
    if (m_aucPhase[iSlot] != 0 && !bDriving && iFirst != CARBURETTOR && iFirst != BREATHE) {
        return;
    }
    if (iFirst == BREATHE) {
        RemoveBreathing(iSlot);
        PlayEventNow(iSlot, 25, CARBURETTOR, 0.0f, false);
    } else if (bOn && bDriving &&
               std::strcmp(pkState->GetActiveMainName(), "bloque_carburateur") != 0) {
        PushEvent(iSlot, 25, CARBURETTOR, 0.0f, false);
    }
    if (Front(iSlot) != CARBURETTOR) return;
    if (bOn) {
        if (pkState->m_fLength >= CARBURETTOR_HOLD) {
            pkState->m_fLoopStart = 0.0f;
            pkState->m_fEnd = CARBURETTOR_HOLD;
        }
        pkState->m_bHold = true;
    } else {
        pkState->m_fLoopStart = CARBURETTOR_HOLD;
        if (pkState->m_fLength >= CARBURETTOR_END) pkState->m_fEnd = CARBURETTOR_END;
        pkState->m_bHold = false;
    }
}

void PilotAnimator::PlayFinish(int iSlot, int iPlace) {
    KartAnimState* pkState = State(iSlot);
    if (!pkState || pkState->m_bFrozen) return;
    static constexpr int s_aiFrames[] = {0, 122, 48, 123, 123};
    const int iFirst = Front(iSlot);
    if (iFirst == iPlace) return;
    if (DefersEvents(iFirst)) {
        m_aiDeferred[iSlot] = iPlace;
        if (iFirst == CARBURETTOR) OnCarburettorBlock(iSlot, false);
        return;
    }
    if (IsDriving(iFirst)) PushEvent(iSlot, s_aiFrames[iPlace], iPlace, 0.0f, false);
    m_kContext.MarkEndFrame(iSlot);
}

// ---------------------------------------------------------------- replay

int PilotAnimator::GetCurrentAnimation(int iSlot) const {
    const KartAnimState* pkState = m_pkAnimationManager->GetState(iSlot);
    return pkState ? GetAnimationId(pkState->GetActiveMainName()) : NONE;
}

float PilotAnimator::GetAnimationTime(int iSlot) const {
    return m_pkAnimationManager->GetTime(iSlot);
}

void PilotAnimator::PlayAnimation(int iSlot, int iId) {
    KartAnimState* pkState = m_pkAnimationManager->GetState(iSlot);
    if (!pkState || GetCurrentAnimation(iSlot) == iId) return;
    pkState->StopMain();
    pkState->PlayMain(GetStateName(iId));
}

void PilotAnimator::SetAnimationTime(int iSlot, float fTime) {
    m_pkAnimationManager->SetTime(iSlot, fTime);
}

void PilotAnimator::SetPedalAnimation(int iSlot, float fLevel) {
    KartAnimState* pkState = m_pkAnimationManager->GetState(iSlot);
    if (!pkState) return;
    const char* pcPosture = GetPedalPosture(fLevel);
    if (pkState->m_pkActivePedal && std::strcmp(pkState->GetActivePedalName(), pcPosture) == 0) {
        return;
    }
    pkState->StopPedal();
    pkState->PlayPedal(pcPosture);
}

void PilotAnimator::LiftTimeLimit(int iSlot) {
    if (KartAnimState* pkState = m_pkAnimationManager->GetState(iSlot)) {
        pkState->m_fLength = 99.0f;
    }
}

void PilotAnimator::RestoreFromReplay(int iSlot, const CReplayFrame& kFrame, int iAnimationId,
                                      float fAnimationTime) {
    PlayAnimation(iSlot, iAnimationId);
    SetAnimationTime(iSlot, fAnimationTime);
    SetPedalAnimation(iSlot, kFrame.m_fPedal);
}

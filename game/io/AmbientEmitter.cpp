// AmbientEmitter: the sound point's node, loop and one-shots.
#include "game/io/AmbientEmitter.h"

#include <cmath>

#include "game/io/CGameSoundManager.h"
#include "game/io/PositionalVoice.h"
#include "platform/win32/Crt.h"

namespace {
constexpr float kMinDistanceFactor = 0.1f;
constexpr float kMaxDistanceFactor = 32.0f;
constexpr float kFirstStep = 0.001f;
constexpr float kRandMax = 32767.0f;
}  // namespace

AmbientEmitter::AmbientEmitter(const NiVec3& kPosition, float fScale, int iSampleId, int iStyle)
    : m_iSampleId(iSampleId), m_iStyle(iStyle), m_spNode(new NiNode) {
    m_spNode->m_localTranslate = kPosition;
    m_spNode->m_fLocalScale = std::fabs(fScale);
    m_spNode->UpdateSubtree(0.0f);
}

AmbientEmitter::~AmbientEmitter() {
    if (!m_pkVoice) return;
    m_pkVoice->Stop();
    m_pkVoice->Detach();
}

void AmbientEmitter::ApplyDistances(PositionalVoice& kVoice) const {
    const float fMin = kMinDistanceFactor * m_spNode->m_fLocalScale;
    kVoice.SetDistances(fMin, kMaxDistanceFactor * fMin);
}

void AmbientEmitter::Start(CGameSoundManager& kManager) {
    if (m_iStyle == CONTINUOUS) {
        m_pkVoice = kManager.PlaySound3D(m_iSampleId, PRIORITY);
        if (m_pkVoice) {
            m_pkVoice->m_iSampleId = m_iSampleId;
            m_pkVoice->AttachTo(m_spNode);
            m_pkVoice->PlayLooped();
            m_pkVoice->UpdateMotion(kFirstStep);
            ApplyDistances(*m_pkVoice);
            m_pkVoice->SetVolume(kManager.m_fEffectScale);
        }
    }
    m_bActive = true;
}

void AmbientEmitter::Update(CGameSoundManager& kManager, float fElapsed) {
    if (m_iStyle == CONTINUOUS || !m_bActive) return;
    m_fClock += fElapsed;
    if (!(m_fClock > m_fDelay)) return;
    m_fClock = 0.0f;
    m_fDelay = m_iStyle == FREQUENT ? float(CrtRand()) / kRandMax * 2.0f + 0.3f
                                    : float(CrtRand()) / kRandMax * 3.0f + 1.0f;
    // The rate is drawn whether or not a voice is free: whether the mixer has finished an
    // earlier one-shot depends on the wall clock, and the game's other draws share the series.
    const int iRate = 42100 + CrtRand() * 4000 / 32767;
    // A one-shot voice is not kept: the pool reuses it once it has played.
    PositionalVoice* pkVoice = kManager.PlaySound3D(m_iSampleId, PRIORITY);
    if (!pkVoice) return;
    pkVoice->m_iSampleId = m_iSampleId;
    pkVoice->AttachTo(m_spNode);
    pkVoice->PlayOnce();
    pkVoice->UpdateMotion(kFirstStep);
    pkVoice->SetRate(iRate);
    ApplyDistances(*pkVoice);
    pkVoice->SetVolume(kManager.m_fEffectScale);
}

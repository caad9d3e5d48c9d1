// PositionalVoice: attachment to a node and motion.
#include "game/io/PositionalVoice.h"

#include <cmath>

PositionalVoice::PositionalVoice(const void* pvImage, uint32_t uiSize, NiProvider_Info* pkProvider,
                                 uint8_t ucPriority)
    : SoundVoice(pvImage, uiSize, pkProvider, true), m_ucPriority(ucPriority) {}

PositionalVoice::~PositionalVoice() { Detach(); }

void PositionalVoice::AttachTo(NiNode* pkNode) {
    Detach();
    if (!pkNode) return;
    m_spNode = pkNode;
    pkNode->InsertChild(m_spSource);
    m_kLastPosition = pkNode->m_worldTranslate;
    m_spSource->UpdateWorldTransform();
}

void PositionalVoice::Detach() {
    if (m_spNode) m_spNode->RemoveChild(m_spSource);
    m_spNode = nullptr;
}

void PositionalVoice::UpdateMotion(float fElapsed) {
    if (!m_spNode) return;
    const NiVec3 kPosition = m_spNode->m_worldTranslate;
    NiVec3 kVelocity(0.0f, 0.0f, 0.0f);
    if (fElapsed > 0.0f) {
        kVelocity = kPosition.Minus(m_kLastPosition).DividedBy(fElapsed);
        if (!std::isfinite(kVelocity.x) || !std::isfinite(kVelocity.y) || !std::isfinite(kVelocity.z))
            kVelocity = NiVec3(0.0f, 0.0f, 0.0f);
    }
    m_kLastPosition = kPosition;
    // The source's world velocity is the node's plus its own rotated into the world.
    const NiVec3 kOwn = kVelocity.Minus(m_spNode->GetWorldVelocity());
    m_spSource->SetLocalVelocity(m_spNode->m_worldRotate.Transpose().TimesVector(kOwn));
    m_spSource->UpdateWorldTransform();
}

// KartSoundSlot: engine loops, contact loops and their formulas.
#include "game/io/KartSoundSlot.h"

#include <algorithm>

#include "game/io/CGameSoundManager.h"
#include "game/io/PositionalVoice.h"

namespace {
constexpr float kMinDistance = 4.0f;
constexpr float kMaxDistance = 128.0f;
constexpr float kFirstStep = 0.001f;

bool AnyOf(const uint8_t (&aucFlags)[KartSoundSlot::WHEELS]) {
    return std::any_of(aucFlags, aucFlags + KartSoundSlot::WHEELS, [](uint8_t c) { return c != 0; });
}
}  // namespace

float KartSoundSlot::MaxRateFactor(int iCategory) {
    switch (iCategory) {
    case 1: return 4.6f;
    case 2: return 4.5f;
    default: return 3.5f;
    }
}

PositionalVoice* KartSoundSlot::StartLoop(CGameSoundManager& kManager, int iSample,
                                          uint8_t ucPriority) {
    PositionalVoice* pkVoice = kManager.PlaySound3D(iSample, ucPriority);
    if (!pkVoice) return nullptr;
    pkVoice->m_iSampleId = iSample;
    pkVoice->AttachTo(m_spNode);
    pkVoice->SetDistances(kMinDistance, kMaxDistance);
    pkVoice->PlayLooped();
    pkVoice->UpdateMotion(kFirstStep);
    return pkVoice;
}

void KartSoundSlot::Drop(PositionalVoice*& rpkVoice) {
    if (!rpkVoice) return;
    rpkVoice->Stop();
    rpkVoice->Detach();
    rpkVoice = nullptr;
}

void KartSoundSlot::Attach(CGameSoundManager& kManager, NiNode* pkNode, int iCategory) {
    if (m_bAttached) return;
    m_spNode = pkNode;
    if (!m_pkIdle) {
        m_pkIdle = StartLoop(kManager, IDLE_SAMPLE, ENGINE_PRIORITY);
        if (m_pkIdle) m_pkIdle->SetVolume(0.0f);
    }
    m_pkMax = StartLoop(kManager, MAX_SAMPLE, ENGINE_PRIORITY);
    if (m_pkMax) m_pkMax->SetVolume(0.0f);
    m_fReserved = 0.0f;
    m_fIdleOffset = 0.0f;
    m_fMaxRateFactor = MaxRateFactor(iCategory);
    m_bAttached = true;
}

void KartSoundSlot::Release() {
    Drop(m_pkIdle);
    Drop(m_pkMax);
    Drop(m_pkSkid);
    Drop(m_pkGravel);
    Drop(m_pkKerb);
    m_bAttached = false;
}

void KartSoundSlot::Clear() {
    const int iKart = m_iKart;
    *this = KartSoundSlot{};
    m_iKart = iKart;
}

KartSoundSlot::Setting KartSoundSlot::IdleSetting(float r, float fIdleOffset) {
    return {int(0.4f * r + 42000.0f), std::min(std::max(1.0f - r / 9000.0f, 0.0f) + fIdleOffset, 0.9f)};
}

KartSoundSlot::Setting KartSoundSlot::MaxSetting(float r, float fRateFactor, bool bHasIdle) {
    return {int(fRateFactor * r + 16000.0f),
            bHasIdle ? std::clamp(0.9f - (5000.0f - r) / 5000.0f, 0.0f, 1.0f) : 0.5f};
}

float KartSoundSlot::GravelVolume(float fSpeed) { return std::min(fSpeed / 6.0f, 1.0f); }

KartSoundSlot::Setting KartSoundSlot::KerbSetting(float fSpeed) {
    const float v = fSpeed / 6.0f;
    if (v >= 1.0f) return {int(22100.0f * 1.0f + 22100.0f), 1.0f};
    if (v >= 0.2f) return {int(22100.0f * v + 22100.0f), v};
    return {0, 0.0f};
}

void KartSoundSlot::UpdateEngine(float fEffectScale) {
    const float r = m_kFrame.fRpm;
    auto apply = [fEffectScale](PositionalVoice* pkVoice, const Setting& k) {
        pkVoice->SetRate(k.iRate);
        pkVoice->SetVolume(k.fVolume * fEffectScale);
    };
    if (m_pkIdle) apply(m_pkIdle, IdleSetting(r, m_fIdleOffset));
    if (m_pkMax) apply(m_pkMax, MaxSetting(r, m_fMaxRateFactor, m_pkIdle != nullptr));
    if (m_pkGravel) m_pkGravel->SetVolume(GravelVolume(m_kFrame.fSpeed) * fEffectScale);
    if (m_pkKerb) apply(m_pkKerb, KerbSetting(m_kFrame.fSpeed));
}

void KartSoundSlot::OnSkid(CGameSoundManager& kManager, const KartWheelContactRecord& kRecord) {
    if (kRecord.iWheel < 0 || kRecord.iWheel >= WHEELS) return;
    m_aucSkid[kRecord.iWheel] = kRecord.iSlipping != 0;
    if (!AnyOf(m_aucSkid)) {
        Drop(m_pkSkid);
        return;
    }
    if (!(kRecord.fSlip > 0.0f)) return;
    if (!m_pkSkid) {
        m_pkSkid = StartLoop(kManager, SKID_SAMPLE, SKID_PRIORITY);
        if (!m_pkSkid) return;
    } else if (m_pkSkid->GetStatus() == SoundVoice::STOPPED) {
        m_pkSkid->Rewind();
        m_pkSkid->PlayLooped();
    }
    m_pkSkid->SetVolume(std::min(kRecord.fSlip + 0.1f, 0.8f) * kManager.m_fEffectScale);
}

void KartSoundSlot::OnGravel(CGameSoundManager& kManager, const KartWheelContactRecord& kRecord) {
    if (kRecord.iWheel < 0 || kRecord.iWheel >= WHEELS) return;
    // Kinds above 5 are the off-track surfaces.
    m_aucGravel[kRecord.iWheel] = kRecord.iSurfaceKind > 5;
    if (!AnyOf(m_aucGravel)) {
        Drop(m_pkGravel);
        return;
    }
    if (m_pkGravel) return;
    m_pkGravel = StartLoop(kManager, GRAVEL_SAMPLE, GRAVEL_PRIORITY);
    if (!m_pkGravel) return;
    m_pkGravel->SetVolume(0.0f);
    m_pkGravel->SetRate(int(m_kFrame.fSpeed * 500.0f + 38000.0f));
}

void KartSoundSlot::OnKerb(CGameSoundManager& kManager, const KartWheelContactRecord& kRecord) {
    if (kRecord.iWheel < 0 || kRecord.iWheel >= WHEELS) return;
    m_aucKerb[kRecord.iWheel] = kRecord.iSlipping != 0;
    if (!AnyOf(m_aucKerb)) {
        Drop(m_pkKerb);
        return;
    }
    if (!m_pkKerb) {
        m_pkKerb = StartLoop(kManager, KERB_SAMPLE, KERB_PRIORITY);
    } else if (m_pkKerb->GetStatus() == SoundVoice::STOPPED) {
        m_pkKerb->Rewind();
        m_pkKerb->PlayLooped();
    }
}

void KartSoundSlot::Pause() {
    for (PositionalVoice* p : {m_pkIdle, m_pkMax, m_pkSkid, m_pkGravel, m_pkKerb})
        if (p) p->Pause();
}

void KartSoundSlot::Resume() {
    for (PositionalVoice* p : {m_pkIdle, m_pkMax, m_pkSkid, m_pkGravel, m_pkKerb})
        if (p) p->Resume();
}

// VoicePool3D: voice reuse and priority stealing.
#include "game/io/VoicePool3D.h"

#include "game/io/SampleData.h"

std::unique_ptr<PositionalVoice> VoicePool3D::MakeVoice(SampleData& kSample, uint8_t ucPriority,
                                                        float fEffectScale) {
    auto spVoice = std::make_unique<PositionalVoice>(kSample.GetImage(), kSample.GetSize(),
                                                     m_spProvider, ucPriority);
    spVoice->SetVolume(fEffectScale);
    spVoice->GetSource()->SetEffectsLevel(m_fEffectsLevel);
    return spVoice;
}

PositionalVoice* VoicePool3D::Play(SampleData& kSample, uint8_t ucPriority, float fEffectScale) {
    int iLower = -1;
    for (std::size_t i = 0; i < m_kVoices.size(); ++i) {
        PositionalVoice* pkVoice = m_kVoices[i].get();
        if (pkVoice->IsLooping()) continue;
        const int iStatus = pkVoice->GetStatus();
        if (iStatus == SoundVoice::STOPPED || iStatus == SoundVoice::NOT_PLAYABLE) {
            // Release the old voice's handle before the new one asks for one.
            m_kVoices[i].reset();
            m_kVoices[i] = MakeVoice(kSample, ucPriority, fEffectScale);
            return m_kVoices[i].get();
        }
        if (pkVoice->m_ucPriority < ucPriority) iLower = int(i);
    }
    if (auto spVoice = MakeVoice(kSample, ucPriority, fEffectScale); spVoice->IsLoaded()) {
        m_kVoices.push_back(std::move(spVoice));
        return m_kVoices.back().get();
    }
    if (iLower < 0) return nullptr;
    m_kVoices[size_t(iLower)]->Stop();
    m_kVoices[size_t(iLower)].reset();
    m_kVoices[size_t(iLower)] = MakeVoice(kSample, ucPriority, fEffectScale);
    return m_kVoices[size_t(iLower)].get();
}

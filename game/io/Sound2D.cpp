// Sound2D: creation and voice hand-out.
#include "game/io/Sound2D.h"

std::unique_ptr<Sound2D> Sound2D::CreateSample(const char* pcFileName, int iVoiceLimit) {
    std::unique_ptr<Sound2D> sp(new Sound2D);
    sp->m_iVoiceLimit = iVoiceLimit;
    sp->m_kFileName = pcFileName ? pcFileName : "";
    sp->m_spSample = std::make_unique<SampleData>(pcFileName, true);
    if (auto spVoice = sp->MakeVoice()) sp->m_kVoices.push_back(std::move(spVoice));
    return sp;
}

std::unique_ptr<Sound2D> Sound2D::CreateStream(const char* pcFileName) {
    std::unique_ptr<Sound2D> sp(new Sound2D);
    sp->m_kFileName = pcFileName ? pcFileName : "";
    sp->m_bStream = true;
    sp->m_kVoices.push_back(std::make_unique<SoundVoice>(sp->m_kFileName.c_str()));
    return sp;
}

Sound2D::~Sound2D() { m_kVoices.clear(); }

std::unique_ptr<SoundVoice> Sound2D::MakeVoice() {
    if (m_bStream || !m_spSample) return nullptr;
    const void* pvImage = m_spSample->GetImage();
    if (!pvImage) return nullptr;
    auto spVoice = std::make_unique<SoundVoice>(pvImage, m_spSample->GetSize(), nullptr, false);
    if (!spVoice->IsLoaded()) return nullptr;
    return spVoice;
}

SoundVoice* Sound2D::GetVoice() {
    for (auto& spVoice : m_kVoices) {
        const int iStatus = spVoice->GetStatus();
        if ((!spVoice->IsLooping() && iStatus == SoundVoice::STOPPED) ||
            iStatus == SoundVoice::NOT_PLAYABLE)
            return spVoice.get();
    }
    if (int(m_kVoices.size()) < m_iVoiceLimit) {
        if (auto spVoice = MakeVoice()) {
            m_kVoices.push_back(std::move(spVoice));
            return m_kVoices.back().get();
        }
    }
    if (m_kVoices.empty()) return nullptr;
    m_kVoices.front()->Stop();
    return m_kVoices.front().get();
}

// SoundVoice: building, playback and removal of one voice.
#include "game/io/SoundVoice.h"

#include "engine/sound/NiSoundSystem.h"

SoundVoice::SoundVoice(const char* pcFileName) : m_spSource(new NiSource(NiSource::STREAM)) {
    m_spSource->SetFile(pcFileName, nullptr, false);
    m_bLoaded = m_spSource->Load();
}

SoundVoice::SoundVoice(const void* pvImage, uint32_t uiSize, NiProvider_Info* pkProvider,
                       bool bPositional)
    : m_spSource(new NiSource(bPositional ? NiSource::SAMPLE_3D : NiSource::QUICK_2D)) {
    m_spSource->SetFile("", pkProvider, false);
    m_bLoaded = pvImage && m_spSource->LoadFromMemory(pvImage, uiSize);
}

SoundVoice::~SoundVoice() {
    m_spSource->Stop();
    m_spSource->Unload();
    NiSoundSystem::GetSoundSystem()->RemoveSource(m_spSource);
}

void SoundVoice::PlayOnce() {
    m_bLooping = false;
    m_spSource->SetLoop(false);
    m_spSource->Play();
}

void SoundVoice::PlayLooped() {
    m_bLooping = true;
    m_spSource->SetLoop(true);
    m_spSource->Play();
}

void SoundVoice::Stop() {
    m_spSource->Stop();
    m_spSource->Rewind();
    m_bLooping = false;
}

void SoundVoice::Pause() { m_spSource->Stop(); }
void SoundVoice::Resume() { m_spSource->Resume(); }
void SoundVoice::Rewind() { m_spSource->Rewind(); }
int SoundVoice::GetStatus() const { return m_spSource->GetStatus(); }
void SoundVoice::SetVolume(float fVolume) { m_spSource->SetVolume(fVolume); }

void SoundVoice::SetRate(int iSamplesPerSecond) {
    if (iSamplesPerSecond != 0) m_spSource->SetRate(iSamplesPerSecond);
}

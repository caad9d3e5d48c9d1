// SoundVoice: one playable voice of the game over an engine sound source.
#pragma once

#include <cstdint>

#include "engine/core/NiRef.h"
#include "engine/sound/NiSource.h"

class NiProvider_Info;

class SoundVoice {
public:
    // GetStatus answers (those of NiSource::GetStatus).
    enum Status { PLAYING_ONCE = 0, PLAYING_LOOPED = 1, STOPPED = 3, NOT_PLAYABLE = 4 };

    // A stream of the file.
    explicit SoundVoice(const char* pcFileName);
    // A voice of a sample image in memory: a 3D sample on the provider (bPositional) or a
    // plain 2D sample. The caller keeps the image alive while the voice exists.
    SoundVoice(const void* pvImage, uint32_t uiSize, NiProvider_Info* pkProvider, bool bPositional);
    // Stops the source and removes it from the sound system.
    virtual ~SoundVoice();
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    bool IsLoaded() const { return m_bLoaded; }
    bool IsLooping() const { return m_bLooping; }
    void PlayOnce();
    void PlayLooped();
    // Stops and rewinds; the voice no longer counts as looping.
    void Stop();
    void Pause();
    void Resume();
    void Rewind();
    int GetStatus() const;
    void SetVolume(float fVolume);
    // A rate of 0 is ignored.
    void SetRate(int iSamplesPerSecond);
    NiSource* GetSource() const { return m_spSource; }

protected:
    NiRef<NiSource> m_spSource;
    bool m_bLoaded = false;
    bool m_bLooping = false;
};

// Sound2D: a non-positional sound in a numbered slot: a sample read into memory, played by
// up to a limit of voices, or a stream with one voice on its file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/io/SampleData.h"
#include "game/io/SoundVoice.h"

class Sound2D {
public:
    // A sample: the file is read at once and one voice built from the image.
    static std::unique_ptr<Sound2D> CreateSample(const char* pcFileName, int iVoiceLimit);
    // A stream: one voice on the file.
    static std::unique_ptr<Sound2D> CreateStream(const char* pcFileName);
    // Voices first, then the image they were built from.
    ~Sound2D();

    // The first voice that is stopped and not looping, or not playable; else a new voice
    // while fewer than the limit exist; else the first voice, stopped. Null when none.
    SoundVoice* GetVoice();
    bool IsStream() const { return m_bStream; }
    std::size_t GetVoiceCount() const { return m_kVoices.size(); }

private:
    Sound2D() = default;
    std::unique_ptr<SoundVoice> MakeVoice();

    int m_iVoiceLimit = 1;
    std::unique_ptr<SampleData> m_spSample;
    std::string m_kFileName;
    bool m_bStream = false;
    std::vector<std::unique_ptr<SoundVoice>> m_kVoices;
};

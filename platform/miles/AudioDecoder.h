// Compressed audio (MPEG layer 3, and whatever else the decoder library reads) decoded to
// interleaved signed 16-bit samples, from a file or from an image in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace miles {

class AudioDecoder {
public:
    ~AudioDecoder();
    // Null when the file or image cannot be opened or holds no audio stream.
    static std::unique_ptr<AudioDecoder> OpenFile(const std::string& kPath);
    static std::unique_ptr<AudioDecoder> OpenMemory(const uint8_t* pData, size_t uiSize);

    uint32_t GetRate() const { return m_uiRate; }
    // 1 or 2: more channels are mixed down to two.
    int GetChannels() const { return m_iChannels; }
    // Up to uiFrames frames into pOut; 0 at the end of the audio (or on a decoding error).
    size_t Read(int16_t* pOut, size_t uiFrames);
    // Back to the first frame; false when the input cannot seek.
    bool Rewind();

    // Decodes everything; false when nothing decodes.
    bool ReadAll(std::vector<int16_t>& rSamples);

private:
    struct Impl;
    AudioDecoder();
    bool Open(const char* pcUrl);
    bool DecodeMore();

    std::unique_ptr<Impl> m_spImpl;
    uint32_t m_uiRate = 0;
    int m_iChannels = 0;
};

}  // namespace miles

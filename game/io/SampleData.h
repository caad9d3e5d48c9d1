// SampleData: one numbered sample's file image in memory, unscrambled when it comes from a
// ".dat" file; shared by every voice that plays it.
#pragma once

#include <cstdint>
#include <string>

class SampleData {
public:
    // With bReadNow the file is read at once, otherwise on the first GetImage.
    SampleData(const char* pcFileName, bool bReadNow);
    // Frees the image.
    ~SampleData();
    SampleData(const SampleData&) = delete;
    SampleData& operator=(const SampleData&) = delete;

    // The plain PCM WAV image, read on first use; null when the file cannot be read or is
    // not a PCM WAV image once unscrambled (such a file is reported once and never read
    // again).
    const void* GetImage();
    uint32_t GetSize() const { return m_uiSize; }
    const std::string& GetFileName() const { return m_kFileName; }

    // Unscrambles an image read from a ".dat" file and tells whether it is a plain PCM WAV
    // image; the rule the reader applies to every file.
    static bool PrepareImage(const char* pcFileName, uint8_t* pImage, uint32_t uiSize);

private:
    void Read();

    std::string m_kFileName;
    bool m_bRead = false;
    uint32_t m_uiSize = 0;
    void* m_pvImage = nullptr;
};

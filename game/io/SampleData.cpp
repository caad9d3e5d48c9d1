// SampleData: reading, unscrambling and checking a sample image.
#include "game/io/SampleData.h"

#include "engine/core/NiSystem.h"
#include "game/io/SampleScramble.h"
#include "game/shell/LoadFailures.h"
#include "platform/miles/mss.h"

SampleData::SampleData(const char* pcFileName, bool bReadNow)
    : m_kFileName(pcFileName ? pcFileName : "") {
    if (bReadNow) Read();
}

SampleData::~SampleData() {
    if (m_pvImage) AIL_mem_free_lock(m_pvImage);
}

const void* SampleData::GetImage() {
    if (!m_bRead) Read();
    return m_pvImage;
}

bool SampleData::PrepareImage(const char* pcFileName, uint8_t* pImage, uint32_t uiSize) {
    if (std::string(pcFileName ? pcFileName : "").find(".dat") != std::string::npos)
        ScrambleSampleImage(pImage, uiSize);
    return AIL_file_type(pImage, uiSize) == AILFILETYPE_PCM_WAV;
}

void SampleData::Read() {
    m_bRead = true;
    // A sample that is missing or damaged stays silent, and is reported; the game goes on.
    const S32 iSize = AIL_file_size(m_kFileName.c_str());
    void* pvImage = iSize > 0 ? AIL_file_read(m_kFileName.c_str(), nullptr) : nullptr;
    if (!pvImage) {
        ReportLoadFailure(m_kFileName, "the sound sample cannot be read");
        return;
    }
    if (!PrepareImage(m_kFileName.c_str(), static_cast<uint8_t*>(pvImage), uint32_t(iSize))) {
        ReportLoadFailure(m_kFileName, "the sound sample is not a PCM WAV image");
        AIL_mem_free_lock(pvImage);
        return;
    }
    m_pvImage = pvImage;
    m_uiSize = uint32_t(iSize);
}

// System services over the platform layer: clock, debug output, compares, message box,
// access test, path parts, buffered file and line reader.
#include "engine/core/NiSystem.h"

#include "platform/win32/windows.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<NiClockFunction> g_pfnClock{nullptr};

}  // namespace

void NiSetClock(NiClockFunction pfnClock)
{
    g_pfnClock.store(pfnClock);
}

double NiSecondsNow()
{
    if (NiClockFunction pfnClock = g_pfnClock.load())
        return pfnClock();
    LARGE_INTEGER kCounter{};
    LARGE_INTEGER kFrequency{};
    QueryPerformanceCounter(&kCounter);
    QueryPerformanceFrequency(&kFrequency);
    if (kFrequency.QuadPart == 0)
        return 0.0;
    return static_cast<double>(kCounter.QuadPart) / static_cast<double>(kFrequency.QuadPart);
}

void NiOutputDebugString(const char* pcText)
{
    OutputDebugStringA(pcText);
}

int NiCompareTextNoCase(const char* pcA, const char* pcB)
{
    return _stricmp(pcA, pcB);
}

int NiCompareTextNoCaseN(const char* pcA, const char* pcB, std::size_t uiCount)
{
    return _strnicmp(pcA, pcB, uiCount);
}

void NiMessageBox(const char* pcText, const char* pcCaption)
{
    MessageBoxA(nullptr, pcText, pcCaption, MB_OK);
}

int NiFileAccess(const char* pcPath, int iMode)
{
    return _access(pcPath, iMode);
}

unsigned int NiMaxPathLength()
{
    return NI_MAX_PATH;
}

void NiPathParts::Split(const char* pcPath)
{
    KartSplitPath kParts = _splitpath(pcPath);
    m_kDrive = std::move(kParts.kDrive);
    m_kDirectory = std::move(kParts.kDir);
    m_kFileName = std::move(kParts.kFname);
    m_kExtension = std::move(kParts.kExt);
}

std::string NiPathParts::Merge() const
{
    return _makepath(m_kDrive.c_str(), m_kDirectory.c_str(), m_kFileName.c_str(), m_kExtension.c_str());
}

bool NiPathParts::Merge(char* pcOut, std::size_t uiCapacity) const
{
    if (!pcOut || uiCapacity == 0)
        return false;
    const std::string kPath = Merge();
    if (kPath.size() + 1 > uiCapacity) {
        pcOut[0] = 0;
        return false;
    }
    std::memcpy(pcOut, kPath.c_str(), kPath.size() + 1);
    return true;
}

NiBufferedFile::NiBufferedFile(const char* pcPath, int iMode, unsigned int uiBufferSize)
    : m_uiBufferSize(uiBufferSize), m_bReadMode(iMode == READ)
{
    m_pkFile = pcPath ? KartFopen(pcPath, m_bReadMode ? "rb" : "wb") : nullptr;
    m_bGood = m_pkFile != nullptr;
    // This object does the buffering: the runtime's own buffer would only hide write
    // failures until the file is closed.
    if (m_pkFile)
        std::setvbuf(m_pkFile, nullptr, _IONBF, 0);
    if (m_bGood && m_uiBufferSize > 0)
        m_pucBuffer = new unsigned char[m_uiBufferSize];
}

NiBufferedFile::~NiBufferedFile()
{
    if (m_pkFile) {
        if (m_bReadMode)
            DiscardBuffer();
        else
            Flush();
        std::fclose(m_pkFile);
    }
    delete[] m_pucBuffer;
}

bool NiBufferedFile::IsGood() const
{
    return m_bGood;
}

void NiBufferedFile::DiscardBuffer()
{
    m_uiFilled = 0;
    m_uiPosition = 0;
}

bool NiBufferedFile::Flush()
{
    if (m_uiPosition > 0) {
        const std::size_t uiWritten = std::fwrite(m_pucBuffer, 1, m_uiPosition, m_pkFile);
        if (uiWritten != m_uiPosition) {
            m_bGood = false;
            return false;
        }
    }
    m_uiPosition = 0;
    return true;
}

unsigned int NiBufferedFile::Read(void* pvDest, unsigned int uiBytes)
{
    if (!m_bGood || !m_bReadMode || !pvDest || uiBytes == 0)
        return 0;
    unsigned char* pucDest = static_cast<unsigned char*>(pvDest);

    const unsigned int uiAvailable = m_uiFilled - m_uiPosition;
    if (uiBytes <= uiAvailable) {
        std::memcpy(pucDest, m_pucBuffer + m_uiPosition, uiBytes);
        m_uiPosition += uiBytes;
        return uiBytes;
    }

    unsigned int uiCopied = 0;
    if (uiAvailable > 0) {
        std::memcpy(pucDest, m_pucBuffer + m_uiPosition, uiAvailable);
        uiCopied = uiAvailable;
        uiBytes -= uiAvailable;
    }
    DiscardBuffer();
    // Past the end nothing more comes until a seek: a reader that goes on asking (an image
    // whose header promises more pixels than the file holds) must not cost a system call
    // per request.
    if (std::feof(m_pkFile))
        return uiCopied;

    if (uiBytes > m_uiBufferSize) {
        const std::size_t uiRead = std::fread(pucDest + uiCopied, 1, uiBytes, m_pkFile);
        return uiCopied + static_cast<unsigned int>(uiRead);
    }

    m_uiFilled = static_cast<unsigned int>(std::fread(m_pucBuffer, 1, m_uiBufferSize, m_pkFile));
    if (m_uiFilled < uiBytes)
        uiBytes = m_uiFilled;
    std::memcpy(pucDest + uiCopied, m_pucBuffer, uiBytes);
    m_uiPosition = uiBytes;
    return uiCopied + uiBytes;
}

unsigned int NiBufferedFile::Write(const void* pvSource, unsigned int uiBytes)
{
    if (!m_bGood || m_bReadMode || !pvSource || uiBytes == 0)
        return 0;
    const unsigned char* pucSource = static_cast<const unsigned char*>(pvSource);
    const unsigned int uiTotal = uiBytes;

    const unsigned int uiSpace = m_uiBufferSize - m_uiPosition;
    if (uiBytes <= uiSpace) {
        std::memcpy(m_pucBuffer + m_uiPosition, pucSource, uiBytes);
        m_uiPosition += uiBytes;
        return uiBytes;
    }

    if (uiSpace > 0) {
        std::memcpy(m_pucBuffer + m_uiPosition, pucSource, uiSpace);
        m_uiPosition += uiSpace;
        pucSource += uiSpace;
        uiBytes -= uiSpace;
    }
    if (!Flush())
        return 0;

    if (uiBytes < m_uiBufferSize) {
        std::memcpy(m_pucBuffer, pucSource, uiBytes);
        m_uiPosition = uiBytes;
    } else if (std::fwrite(pucSource, 1, uiBytes, m_pkFile) != uiBytes) {
        // The direct write failed: the bytes are not in the file.
        m_bGood = false;
        return 0;
    }
    return uiTotal;
}

void NiBufferedFile::Seek(long lOffset, int iOrigin)
{
    if (!m_bGood)
        return;
    if (iOrigin == SEEK_FROM_CURRENT && m_bReadMode) {
        const long lTarget = static_cast<long>(m_uiPosition) + lOffset;
        if (lTarget >= 0 && lTarget < static_cast<long>(m_uiFilled)) {
            m_uiPosition = static_cast<unsigned int>(lTarget);
            return;
        }
    }
    int iWhence = SEEK_SET;
    if (iOrigin == SEEK_FROM_CURRENT) {
        iWhence = SEEK_CUR;
        // The file stands at the end of the buffered bytes (read mode) or before the
        // pending ones (write mode, which the flush below moves it over).
        if (m_bReadMode)
            lOffset += static_cast<long>(m_uiPosition) - static_cast<long>(m_uiFilled);
    } else if (iOrigin == SEEK_FROM_END) {
        iWhence = SEEK_END;
    }
    if (m_bReadMode) {
        DiscardBuffer();
    } else if (!Flush()) {
        return;
    }
    m_bGood = std::fseek(m_pkFile, lOffset, iWhence) == 0;
}

unsigned int NiReadLine(NiBinaryStream& kStream, char* pcBuffer, unsigned int uiCapacity)
{
    if (!pcBuffer || uiCapacity == 0)
        return 0;
    if (uiCapacity < 2) {
        pcBuffer[0] = 0;
        return 0;
    }
    unsigned int uiStored = 0;
    bool bLineFeed = false;
    while (uiStored + 1 < uiCapacity) {
        char cByte = 0;
        if (kStream.Read(&cByte, 1) != 1)
            break;
        if (cByte == '\n') {
            bLineFeed = true;
            break;
        }
        pcBuffer[uiStored++] = cByte;
    }
    // The zero goes after the last character kept, never over it: writing it over the last
    // byte read would lose a character of data, the last one of a line cut at the capacity
    // and the last one of a file that ends without a line feed.
    pcBuffer[uiStored] = 0;
    return uiStored + (bLineFeed ? 1u : 0u);
}

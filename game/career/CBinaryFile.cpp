// Binary data files and the archive temporary files.
#include "game/career/CBinaryFile.h"

#include "platform/win32/Win32File.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <new>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr const char* OPEN_MODES[6] = {"rb", "wb", "r+b", "w+b", "ab", "a+b"};
constexpr const char* TEMP_PREFIX = "kart_";
constexpr const char* TEMP_SUFFIX = ".TMP";
static_assert(TEMP_FILE_NAME_MAX == std::char_traits<char>::length(TEMP_PREFIX) + 7 + 1 + 10 +
                                        std::char_traits<char>::length(TEMP_SUFFIX));

std::string CutTo(const char* pcText, std::size_t uiCapacity)
{
    std::string kText = pcText ? pcText : "";
    if (kText.size() > uiCapacity - 1)
        kText.resize(uiCapacity - 1);
    return kText;
}

} // namespace

CBinaryFile::~CBinaryFile()
{
    if (m_iState != STATE_CLOSED)
        CloseDataFile();
}

void CBinaryFile::SetFileName(const char* pcName)
{
    if (m_iState != STATE_CLOSED) {
        m_iLastError = ERROR_ALREADY_OPEN;
        return;
    }
    if (!pcName) {
        m_iLastError = ERROR_NO_NAME;
        return;
    }
    m_kName = CutTo(pcName, NAME_CAPACITY);
    m_iLastError = ERROR_NONE;
}

void CBinaryFile::SetFileExtension(const char* pcExtension)
{
    if (m_iState == STATE_CLOSED)
        m_kExtension = CutTo(pcExtension, EXTENSION_CAPACITY);
}

void CBinaryFile::SetFileFolder(const char* pcFolder)
{
    if (m_iState == STATE_CLOSED)
        m_kFolder = CutTo(pcFolder, NAME_CAPACITY);
}

void CBinaryFile::SetOpenMode(int iMode)
{
    if (m_iState == STATE_CLOSED && iMode >= MODE_READ && iMode <= MODE_NONE)
        m_iOpenMode = iMode;
}

void CBinaryFile::OpenDataFile()
{
    if (m_kName.empty())
        return;
    if (m_iState != STATE_CLOSED) {
        m_iLastError = ERROR_ALREADY_OPEN;
        return;
    }
    m_kPath = m_kFolder + m_kName + m_kExtension;
    if (m_iOpenMode == MODE_NONE) {
        m_iLastError = ERROR_CANNOT_OPEN;
        return;
    }
    m_pkStream = KartFopen(m_kPath.c_str(), OPEN_MODES[m_iOpenMode]);
    if (!m_pkStream) {
        m_iLastError = ERROR_CANNOT_OPEN;
        return;
    }
    m_iState = STATE_OPEN;
    m_iLastError = ERROR_NONE;
    OnOpened();
}

void CBinaryFile::CloseDataFile()
{
    if (m_iState == STATE_CLOSED)
        return;
    if (m_pkStream) {
        std::fseek(m_pkStream, 0, SEEK_END);
        std::fclose(m_pkStream);
    }
    m_pkStream = nullptr;
    m_kPath.clear();
    m_iState = STATE_CLOSED;
    m_iLastError = ERROR_NONE;
    OnClosed();
}

int CBinaryFile::WriteBlock(const void* pvBytes, std::size_t uiCount)
{
    if (!IsOpen() || (!pvBytes && uiCount))
        return 0;
    return static_cast<int>(std::fwrite(pvBytes, 1, uiCount, m_pkStream));
}

int CBinaryFile::WriteInt(std::int32_t iValue)
{
    std::uint8_t aucBytes[4];
    std::uint32_t uiValue = static_cast<std::uint32_t>(iValue);
    for (int i = 0; i < 4; ++i)
        aucBytes[i] = static_cast<std::uint8_t>(uiValue >> (8 * i));
    return WriteBlock(aucBytes, 4) == 4 ? 4 : 0;
}

int CBinaryFile::WriteFloat(float fValue)
{
    std::int32_t iBits;
    std::memcpy(&iBits, &fValue, 4);
    return WriteInt(iBits);
}

int CBinaryFile::WriteString(const char* pcText)
{
    if (!IsOpen())
        return 0;
    std::size_t uiLength = pcText ? std::strlen(pcText) : 0;
    int iWritten = WriteBlock(pcText, uiLength);
    iWritten += WriteByte(BINARY_STRING_END);
    return iWritten;
}

int CBinaryFile::WriteByte(std::uint8_t ucValue)
{
    return WriteBlock(&ucValue, 1);
}

int CBinaryFile::WriteBool(int iValue)
{
    return WriteByte(iValue ? 1 : 0);
}

bool CBinaryFile::AtEnd()
{
    if (!IsOpen())
        return false;
    if (std::feof(m_pkStream))
        return true;
    long lPosition = std::ftell(m_pkStream);
    int c = std::fgetc(m_pkStream);
    bool bAtEnd = c == EOF;
    std::fseek(m_pkStream, lPosition, SEEK_SET);
    return bAtEnd;
}

bool CBinaryFile::ReadRaw(void* pvTarget, std::size_t uiCount)
{
    if (!IsOpen() || AtEnd())
        return false;
    return std::fread(pvTarget, 1, uiCount, m_pkStream) == uiCount;
}

bool CBinaryFile::ReadInt(std::int32_t& iValue)
{
    std::uint8_t aucBytes[4];
    if (!ReadRaw(aucBytes, 4))
        return false;
    std::uint32_t uiValue = 0;
    for (int i = 0; i < 4; ++i)
        uiValue |= static_cast<std::uint32_t>(aucBytes[i]) << (8 * i);
    iValue = static_cast<std::int32_t>(uiValue);
    return true;
}

bool CBinaryFile::ReadFloat(float& fValue)
{
    std::int32_t iBits = 0;
    if (!ReadInt(iBits))
        return false;
    std::memcpy(&fValue, &iBits, 4);
    return true;
}

bool CBinaryFile::ReadByte(std::uint8_t& ucValue)
{
    return ReadRaw(&ucValue, 1);
}

bool CBinaryFile::ReadBool(bool& bValue)
{
    std::uint8_t ucValue = 0;
    if (!ReadByte(ucValue))
        return false;
    bValue = ucValue != 0;
    return true;
}

int CBinaryFile::ReadString(char* pcBuffer, int iCapacity)
{
    if (!IsOpen() || AtEnd() || !pcBuffer || iCapacity < 1)
        return 0;
    int iConsumed = 0;
    int iStored = 0;
    for (;;) {
        int c = std::fgetc(m_pkStream);
        if (c == EOF)
            break;
        ++iConsumed;
        if (c == BINARY_STRING_END)
            break;
        if (iStored < iCapacity - 1)
            pcBuffer[iStored++] = static_cast<char>(c);
    }
    pcBuffer[iStored] = '\0';
    return iConsumed;
}

long CBinaryFile::Tell()
{
    return IsOpen() ? std::ftell(m_pkStream) : 0;
}

long CBinaryFile::GetSize()
{
    if (!IsOpen())
        return 0;
    long lPosition = std::ftell(m_pkStream);
    if (lPosition < 0)
        return -1;
    std::fseek(m_pkStream, 0, SEEK_END);
    long lSize = std::ftell(m_pkStream);
    std::fseek(m_pkStream, lPosition, SEEK_SET);
    return lSize;
}

bool CBinaryFile::Seek(long lPosition)
{
    if (!IsOpen())
        return false;
    long lSize = GetSize();
    if (lSize >= 0 && lPosition > lSize)
        lPosition = lSize;
    if (lPosition < 0)
        lPosition = 0;
    return std::fseek(m_pkStream, lPosition, SEEK_SET) == 0;
}

const std::uint8_t* CBinaryFile::ReadBlock(long lCount, long* plRead)
{
    if (plRead)
        *plRead = 0;
    if (!IsOpen())
        return nullptr;
    long lSize = GetSize();
    if (lCount == 0)
        lCount = lSize;
    if (lCount < 0)
        return nullptr;
    long lPosition = std::ftell(m_pkStream);
    m_pkReadBuffer.reset();
    // Never more than the file holds: a count from a damaged file must not allocate more;
    // bytes past the end are not in the buffer (plRead tells how many are).
    long lAvailable = lSize >= lPosition && lPosition >= 0 ? lSize - lPosition : 0;
    long lToRead = lCount < lAvailable ? lCount : lAvailable;
    m_pkReadBuffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(lToRead) + 1]());
    if (!m_pkReadBuffer)
        return nullptr;
    std::size_t uiRead = std::fread(m_pkReadBuffer.get(), 1, static_cast<std::size_t>(lToRead), m_pkStream);
    if (plRead)
        *plRead = static_cast<long>(uiRead);
    Seek(lPosition);
    return m_pkReadBuffer.get();
}

bool CBinaryFile::FlushToDisk()
{
    if (!IsOpen())
        return false;
    if (std::fflush(m_pkStream) != 0)
        return false;
    return ::fsync(::fileno(m_pkStream)) == 0;
}

bool FileExists(const char* pcPath)
{
    if (!pcPath || !*pcPath)
        return false;
    std::FILE* pkFile = KartFopen(pcPath, "r");
    if (!pkFile)
        return false;
    std::fclose(pkFile);
    return true;
}

std::string MakeTempFileName()
{
    static std::atomic<unsigned> s_uiCounter{0};
    return std::string(TEMP_PREFIX) + std::to_string(static_cast<long>(::getpid())) + "_" +
           std::to_string(s_uiCounter.fetch_add(1)) + TEMP_SUFFIX;
}

void DeleteStaleTempFiles(const std::string& kFolder, const std::string& kNamePrefix)
{
    const std::string kPrefix = kNamePrefix + TEMP_PREFIX;
    std::error_code kError;
    for (const auto& kEntry : std::filesystem::directory_iterator(kFolder, kError)) {
        std::string kName = kEntry.path().filename().string();
        std::size_t uiSuffix = std::strlen(TEMP_SUFFIX);
        if (kName.rfind(kPrefix, 0) != 0 || kName.size() <= kPrefix.size() + uiSuffix ||
            kName.compare(kName.size() - uiSuffix, std::string::npos, TEMP_SUFFIX) != 0)
            continue;
        // The process number between the prefix and the next '_'.
        std::size_t uiStart = kPrefix.size();
        std::size_t uiEnd = kName.find('_', uiStart);
        if (uiEnd == std::string::npos || uiEnd == uiStart)
            continue;
        long lProcess = 0;
        bool bNumber = true;
        for (std::size_t i = uiStart; i < uiEnd; ++i) {
            if (kName[i] < '0' || kName[i] > '9' || lProcess > 100000000L) {
                bNumber = false;
                break;
            }
            lProcess = lProcess * 10 + (kName[i] - '0');
        }
        if (!bNumber || lProcess <= 0)
            continue;
        bool bRunning = ::kill(static_cast<pid_t>(lProcess), 0) == 0 || errno == EPERM;
        if (!bRunning)
            std::filesystem::remove(kEntry.path(), kError);
    }
}

void DeleteTempFiles()
{
    DeleteStaleTempFiles(".", "");
}

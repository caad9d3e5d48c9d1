// The best times and their file.
#include "game/career/CBestTimes.h"

#include "game/career/SaveArchive.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool IsTime(float fTime)
{
    return std::isfinite(fTime) && fTime > 0.0f;
}

} // namespace

CBestTimes::CBestTimes()
{
    m_afTimes.fill(NO_TIME);
    std::array<char, HOLDER_BYTES> kDefault{};
    const std::string kText = GetLocalString(STRING_DEFAULT_HOLDER);
    std::memcpy(kDefault.data(), kText.data(), std::min<std::size_t>(kText.size(), HOLDER_MAX));
    m_akHolders.fill(kDefault);
}

int CBestTimes::EntryIndex(int iSite, int iLayout, int iClass)
{
    if (iSite < 0 || iSite >= SITE_COUNT || iLayout < 0 || iLayout >= LAYOUT_COUNT || iClass < 0 ||
        iClass >= CLASS_COUNT)
        return -1;
    return (iSite * LAYOUT_COUNT + iLayout) * CLASS_COUNT + iClass;
}

bool CBestTimes::Load(const char* pcPath)
{
    *this = CBestTimes();
    std::FILE* pkFile = KartFopen(pcPath, "rb");
    if (!pkFile)
        return false;
    std::vector<std::uint8_t> kBytes(FILE_BYTES);
    const std::size_t uiRead = std::fread(kBytes.data(), 1, kBytes.size(), pkFile);
    std::fclose(pkFile);
    LoadBytes(kBytes.data(), uiRead);
    return true;
}

void CBestTimes::LoadBytes(const std::uint8_t* pucBytes, std::size_t uiSize)
{
    *this = CBestTimes();
    if (!pucBytes)
        return;
    for (int e = 0; e < ENTRY_COUNT; ++e) {
        const std::size_t uiOffset = static_cast<std::size_t>(e) * 4;
        if (uiOffset + 4 > uiSize)
            break;
        const std::uint32_t uiBits = std::uint32_t{pucBytes[uiOffset]} | std::uint32_t{pucBytes[uiOffset + 1]} << 8 |
                                     std::uint32_t{pucBytes[uiOffset + 2]} << 16 |
                                     std::uint32_t{pucBytes[uiOffset + 3]} << 24;
        const float fTime = std::bit_cast<float>(uiBits);
        m_afTimes[e] = IsTime(fTime) ? fTime : NO_TIME;
    }
    for (int e = 0; e < ENTRY_COUNT; ++e) {
        const std::size_t uiOffset = TIMES_BYTES + static_cast<std::size_t>(e) * HOLDER_BYTES;
        if (uiOffset + HOLDER_BYTES > uiSize)
            break;
        std::memcpy(m_akHolders[e].data(), pucBytes + uiOffset, HOLDER_BYTES);
        // A holder without its terminator would run into the next one.
        m_akHolders[e][HOLDER_MAX] = '\0';
    }
}

std::vector<std::uint8_t> CBestTimes::ToBytes() const
{
    std::vector<std::uint8_t> kBytes(FILE_BYTES, 0);
    for (int e = 0; e < ENTRY_COUNT; ++e) {
        const std::uint32_t uiBits = std::bit_cast<std::uint32_t>(m_afTimes[e]);
        for (int b = 0; b < 4; ++b)
            kBytes[static_cast<std::size_t>(e) * 4 + b] = static_cast<std::uint8_t>(uiBits >> (8 * b));
        // Zero-padded after the holder's text.
        const std::size_t uiLength = strnlen(m_akHolders[e].data(), HOLDER_MAX);
        std::memcpy(kBytes.data() + TIMES_BYTES + static_cast<std::size_t>(e) * HOLDER_BYTES, m_akHolders[e].data(),
                    uiLength);
    }
    return kBytes;
}

bool CBestTimes::Write(const char* pcPath) const
{
    // The save folder may not exist yet on a new installation.
    const std::string kPath = pcPath;
    const std::size_t uiSlash = kPath.find_last_of("/\\");
    if (uiSlash != std::string::npos)
        CreateDirectoryA(kPath.substr(0, uiSlash).c_str(), nullptr);
    return ReplaceFileWhole(kPath, ToBytes());
}

bool CBestTimes::Record(int iEntry, float fTime, const std::string& kHolder, const char* pcPath)
{
    if (iEntry < 0 || iEntry >= ENTRY_COUNT || !IsTime(fTime) || !(fTime < m_afTimes[iEntry]))
        return false;
    m_afTimes[iEntry] = fTime;
    m_akHolders[iEntry].fill('\0');
    std::memcpy(m_akHolders[iEntry].data(), kHolder.data(), std::min<std::size_t>(kHolder.size(), HOLDER_MAX));
    if (!Write(pcPath))
        OutputDebugStringA(("The best time could not be written to \"" + std::string(pcPath) +
                            "\"; it is kept until the game ends.\n")
                               .c_str());
    return true;
}

float CBestTimes::GetTime(int iEntry) const
{
    return iEntry >= 0 && iEntry < ENTRY_COUNT ? m_afTimes[iEntry] : NO_TIME;
}

std::string CBestTimes::GetHolder(int iEntry) const
{
    if (iEntry < 0 || iEntry >= ENTRY_COUNT)
        return std::string();
    return std::string(m_akHolders[iEntry].data(), strnlen(m_akHolders[iEntry].data(), HOLDER_MAX));
}

std::string CBestTimes::FormatTime(float fSeconds)
{
    // Beyond this the hundredths do not fit the integer the text is made from.
    constexpr float LARGEST_SHOWN = 21474836.0f;
    if (!(fSeconds >= 0.0f && fSeconds < LARGEST_SHOWN))
        return "-";
    const int iMinutes = static_cast<int>(fSeconds * 0.016666668f);
    const int iSeconds = static_cast<int>(fSeconds) % 60;
    const int iHundredths = static_cast<int>(fSeconds * 100.0f) % 100;
    char acText[32];
    std::snprintf(acText, sizeof(acText), "%02d:%02d.%02d", iMinutes, iSeconds, iHundredths);
    return acText;
}

std::vector<std::string> CBestTimes::BuildListRows(int iClass, const std::array<bool, SITE_COUNT>& abRaced,
                                                   const std::array<std::string, SITE_COUNT>& akSiteNames) const
{
    std::vector<std::string> kRows;
    for (int s = 0; s < SITE_COUNT; ++s) {
        const int iShort = EntryIndex(s, 0, iClass);
        const int iLong = EntryIndex(s, 1, iClass);
        if (!abRaced[static_cast<std::size_t>(s)] || iShort < 0)
            continue;
        const std::string& kSite = akSiteNames[static_cast<std::size_t>(s)];
        const std::string kShortTime = FormatTime(m_afTimes[iShort]);
        const std::string kLongTime = FormatTime(m_afTimes[iLong]);
        const std::string kShortHolder = GetHolder(iShort);
        const std::string kLongHolder = GetHolder(iLong);
        if (kShortHolder == kLongHolder) {
            kRows.push_back(kSite + "|" + kShortHolder + "|" + kShortTime + "|" + kLongTime);
            continue;
        }
        if (kShortTime != "-")
            kRows.push_back(kSite + "|" + kShortHolder + "|" + kShortTime + "|-");
        if (kLongTime != "-")
            kRows.push_back((kShortTime != "-" ? std::string() : kSite) + "|" + kLongHolder + "|-|" + kLongTime);
    }
    return kRows;
}

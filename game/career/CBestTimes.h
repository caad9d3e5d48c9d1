// CBestTimes: the time trial's best time of every site, layout and class with the name of
// its holder, kept in "save/best.sav" (60 little-endian floats, then 60 holders of 80
// bytes each: 5040 bytes); the time texts and the rows of the best-times list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBestTimes {
public:
    static constexpr int SITE_COUNT = 10;
    static constexpr int LAYOUT_COUNT = 2;
    static constexpr int CLASS_COUNT = 3;
    static constexpr int ENTRY_COUNT = SITE_COUNT * LAYOUT_COUNT * CLASS_COUNT;
    // A holder: 79 characters and a terminating zero.
    static constexpr int HOLDER_BYTES = 80;
    static constexpr int HOLDER_MAX = HOLDER_BYTES - 1;
    static constexpr std::size_t TIMES_BYTES = ENTRY_COUNT * 4;
    static constexpr std::size_t FILE_BYTES = TIMES_BYTES + ENTRY_COUNT * HOLDER_BYTES;
    // The greatest float: the entry has no time yet.
    static constexpr float NO_TIME = 3.4028235e38f;
    static constexpr const char* FILE_NAME = "save/best.sav";
    // The holder of an entry without a file to read it from.
    static constexpr int STRING_DEFAULT_HOLDER = 7;

    // Every entry without a time, held by the default holder.
    CBestTimes();

    // The entry of site s (0-9), layout l (0 short, 1 long) and class k (0-2); -1 outside.
    static int EntryIndex(int iSite, int iLayout, int iClass);

    // Reads the file. Without a file every entry is as at construction; a shorter file is
    // read as far as it goes (an entry whose 4 time bytes or 80 holder bytes are not all
    // there keeps the default). A time that is not finite or not positive counts as no
    // time, and every holder ends at its 80th byte. Answers whether the file opened.
    bool Load(const char* pcPath = FILE_NAME);
    // The same from the file's bytes.
    void LoadBytes(const std::uint8_t* pucBytes, std::size_t uiSize);

    // A better time (strictly below the entry's) replaces the entry, its holder cut to 79
    // characters, and the whole file is written again; a failed write keeps the time in
    // memory and logs a line. Answers whether the time replaced the entry.
    bool Record(int iEntry, float fTime, const std::string& kHolder, const char* pcPath = FILE_NAME);
    // Writes the whole file: to a new file beside it, renamed over it.
    bool Write(const char* pcPath = FILE_NAME) const;
    std::vector<std::uint8_t> ToBytes() const;

    float GetTime(int iEntry) const;
    // The holder's text; empty outside the entries.
    std::string GetHolder(int iEntry) const;

    // "%02d:%02d.%02d" (minutes, seconds, hundredths, each truncated), "-" for no time or a
    // time that cannot be shown.
    static std::string FormatTime(float fSeconds);

    // The rows of the best-times list of class k, for the sites raced in it, with each
    // site's display name: "site|holder|short|-", "|holder|-|long" or one row
    // "site|holder|short|long" when both layouts have the same holder.
    std::vector<std::string> BuildListRows(int iClass, const std::array<bool, SITE_COUNT>& abRaced,
                                           const std::array<std::string, SITE_COUNT>& akSiteNames) const;

private:
    std::array<float, ENTRY_COUNT> m_afTimes;
    std::array<std::array<char, HOLDER_BYTES>, ENTRY_COUNT> m_akHolders;
};

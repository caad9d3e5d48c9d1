// The track table and the reference qualifying times file.
#include "game/career/CTrackInfo.h"

#include "game/career/DataTokenReader.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32File.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

struct TrackConstants {
    const char* pcShort;
    const char* pcLong;
    const char* pcImage;
    bool abCategory[KART_CATEGORY_COUNT];
    bool bVariableWeather;
    int iGround;
};

constexpr TrackConstants TRACKS[TRACK_COUNT] = {
    {"typique-court", "typique-long", "data\\menus\\i_classique", {true, true, false}, true, 9},
    {"automne-court", "automne-long", "data\\menus\\i_automne", {true, true, false}, true, 10},
    {"desert-court", "desert-long", "data\\menus\\i_desert", {false, false, true}, false, 7},
    {"ville-court", "ville-long", "data\\menus\\i_oldcity", {true, true, false}, true, 11},
    {"seacoast-court", "seacoast-long", "data\\menus\\i_seacoast", {false, false, true}, true, 6},
    {"tokyo-court", "tokyo-long", "data\\menus\\i_tokyo", {true, true, false}, true, 11},
    {"egypte-court", "egypte-long", "data\\menus\\i_egypte", {true, true, false}, false, 7},
    {"routier-court", "routier-long", "data\\menus\\i_routier", {false, false, true}, true, 7},
    {"suisse-court", "suisse-long", "data\\menus\\i_suisse", {true, true, false}, true, 8},
    {"stade-court", "stade-long", "data\\menus\\i_stade", {true, true, false}, false, 11},
};

constexpr int CATEGORY_CC[KART_CATEGORY_COUNT] = {100, 125, 250};
constexpr const char* LAYOUT_NAMES[TRACK_LAYOUT_COUNT] = {"SHORT", "LONG"};

std::array<CTrackInfo, TRACK_COUNT>& Table()
{
    static std::array<CTrackInfo, TRACK_COUNT> s_kTable = [] {
        std::array<CTrackInfo, TRACK_COUNT> kTable;
        return kTable;
    }();
    static bool s_bInitialised = false;
    if (!s_bInitialised) {
        s_bInitialised = true;
        InitTrackTable();
    }
    return s_kTable;
}

// The text a time is written as: "%f" without the locale, six decimals.
std::string TimeText(float fValue)
{
    char acBuffer[64];
    auto kResult = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer), static_cast<double>(fValue),
                                 std::chars_format::fixed, 6);
    return std::string(acBuffer, kResult.ptr);
}

// One pass over the grammar; the reader or the writer decides what a step does.
class Transfer {
public:
    virtual ~Transfer() = default;
    // A token that is a label: compared by nobody.
    virtual bool Label(const std::string& kText) = 0;
    virtual bool Time(float& fValue) = 0;
    virtual bool Stamp(char* pcStamp) = 0;
    virtual void EndLine() = 0;
    // The version token: false stops the walk.
    virtual bool Version() = 0;
};

class TransferWriter : public Transfer {
public:
    explicit TransferWriter(std::FILE* pkFile) : m_pkFile(pkFile) {}
    bool Label(const std::string& kText) override
    {
        std::fputs(kText.c_str(), m_pkFile);
        std::fputc(' ', m_pkFile);
        return true;
    }
    bool Time(float& fValue) override { return Label(TimeText(fValue)); }
    bool Stamp(char* pcStamp) override { return Label(pcStamp); }
    void EndLine() override { std::fputc('\n', m_pkFile); }
    bool Version() override
    {
        Label(AI_QUALIFS_VERSION);
        return true;
    }

private:
    std::FILE* m_pkFile;
};

class TransferReader : public Transfer {
public:
    explicit TransferReader(std::FILE* pkFile) : m_kTokens(pkFile) {}
    bool Label(const std::string&) override { return m_kTokens.Skip(); }
    // What is read is what a save writes back, so the file reads the same after a save: a
    // time is taken as its six-decimal text reads. A token that is not a number, or whose
    // written text is not a finite time above zero (grids sort by these times, and a
    // qualifying time takes the time's fourth root; 1e-7 is written "0.000000"), is damaged:
    // the slot keeps its default and reading goes on with the next token.
    bool Time(float& fValue) override
    {
        std::string kToken;
        if (!m_kTokens.Next(kToken))
            return false;
        float fRead = 0.0f;
        float fWritten = 0.0f;
        const bool bValid = ParseFloatToken(kToken, fRead) && std::isfinite(fRead) &&
                            ParseFloatToken(TimeText(fRead), fWritten) && fWritten > 0.0f;
        fValue = bValid ? fWritten : AI_REF_TIME_DEFAULT;
        return true;
    }
    // A stamp with a NUL byte would be written back shorter, or as nothing at all, which
    // puts every later token of the rewritten file out of step: it is damaged and the slot
    // keeps its default. A longer token is cut to what the slot holds.
    bool Stamp(char* pcStamp) override
    {
        std::string kToken;
        if (!m_kTokens.Next(kToken, AI_STAMP_SIZE - 1))
            return false;
        if (kToken.find('\0') != std::string::npos)
            kToken = AI_STAMP_DEFAULT;
        std::memcpy(pcStamp, kToken.c_str(), kToken.size() + 1);
        return true;
    }
    void EndLine() override {}
    bool Version() override
    {
        std::string kToken;
        return m_kTokens.Next(kToken) && kToken == AI_QUALIFS_VERSION;
    }

private:
    DataTokenReader m_kTokens;
};

const std::string DASHES(56, '-');

bool TransferSite(Transfer& kTransfer, CTrackInfo& kTrack)
{
    kTransfer.EndLine();
    if (!kTransfer.Label(DASHES))
        return false;
    kTransfer.EndLine();
    // Spaces become "_"; so does any other blank the reader splits tokens at, or the label
    // would read as two tokens and put the rest of the file out of step.
    std::string kName = std::string("TRACK_") + kTrack.GetDisplayName();
    for (char& c : kName)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            c = '_';
    if (!kTransfer.Label(kName))
        return false;
    kTransfer.EndLine();
    if (!kTransfer.Label(DASHES))
        return false;
    kTransfer.EndLine();
    for (int iLayout = 0; iLayout < TRACK_LAYOUT_COUNT; ++iLayout) {
        if (!kTransfer.Label(std::string("LENGHT_") + LAYOUT_NAMES[iLayout]))
            return false;
        kTransfer.EndLine();
        for (int iCategory = 0; iCategory < KART_CATEGORY_COUNT; ++iCategory) {
            if (!kTransfer.Label("CATEGORY_" + std::to_string(CATEGORY_CC[iCategory]) + "_CC"))
                return false;
            kTransfer.EndLine();
            for (int iBand = 0; iBand < AI_BAND_COUNT; ++iBand) {
                std::string kBand = std::to_string(25 * iBand) + "-" +
                                    std::to_string(25 * iBand + 25) + "\t";
                if (!kTransfer.Label(kBand) ||
                    !kTransfer.Time(kTrack.AIRefTime[iCategory][iLayout][iBand]) ||
                    !kTransfer.Stamp(kTrack.AIRefStamp[iCategory][iLayout][iBand]))
                    return false;
                kTransfer.EndLine();
            }
        }
        if (!kTransfer.Label(DASHES))
            return false;
        kTransfer.EndLine();
    }
    return true;
}

} // namespace

const char* CTrackInfo::GetDisplayName() const
{
    return GetLocalText(NameTextId);
}

CTrackInfo* GetTrackTable()
{
    return Table().data();
}

CTrackInfo* GetTrackInfo(int iTrack)
{
    if (iTrack < 0 || iTrack >= TRACK_COUNT)
        return nullptr;
    return &Table()[iTrack];
}

void InitTrackTable()
{
    CTrackInfo* pkTable = GetTrackTable();
    for (int i = 0; i < TRACK_COUNT; ++i) {
        CTrackInfo& kTrack = pkTable[i];
        const TrackConstants& kConstants = TRACKS[i];
        kTrack.NameTextId = TRACK_NAME_TEXT + i;
        kTrack.ShortStem = kConstants.pcShort;
        kTrack.LongStem = kConstants.pcLong;
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            kTrack.InCategory[c] = kConstants.abCategory[c];
        kTrack.MenuImage = kConstants.pcImage;
        kTrack.VariableWeather = kConstants.bVariableWeather;
        kTrack.GroundKind = kConstants.iGround;
        kTrack.DefaultTemperature = 20.0f;
    }
    ResetAIQualifs();
}

void ResetAIQualifs()
{
    CTrackInfo* pkTable = GetTrackTable();
    for (int i = 0; i < TRACK_COUNT; ++i)
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            for (int l = 0; l < TRACK_LAYOUT_COUNT; ++l)
                for (int b = 0; b < AI_BAND_COUNT; ++b) {
                    pkTable[i].AIRefTime[c][l][b] = AI_REF_TIME_DEFAULT;
                    std::strcpy(pkTable[i].AIRefStamp[c][l][b], AI_STAMP_DEFAULT);
                }
}

void TransferAIQualifs(std::FILE* pkFile, AIQualifsDirection eDirection)
{
    TransferReader kReader(pkFile);
    TransferWriter kWriter(pkFile);
    Transfer& kTransfer = eDirection == AIQualifsDirection::Read
                              ? static_cast<Transfer&>(kReader)
                              : static_cast<Transfer&>(kWriter);
    if (!kTransfer.Version())
        return;
    kTransfer.EndLine();
    kTransfer.EndLine();
    CTrackInfo* pkTable = GetTrackTable();
    for (int i = 0; i < TRACK_COUNT; ++i)
        if (!TransferSite(kTransfer, pkTable[i]))
            return;
}

bool SaveAIQualifs(const char* pcPath)
{
    std::FILE* pkFile = KartFopen(pcPath, "wt");
    if (!pkFile)
        return false;
    TransferAIQualifs(pkFile, AIQualifsDirection::Write);
    bool bWritten = std::ferror(pkFile) == 0;
    return std::fclose(pkFile) == 0 && bWritten;
}

void LoadAIQualifs(const char* pcPath)
{
    ResetAIQualifs();
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    if (!pkFile) {
        SaveAIQualifs(pcPath);
        pkFile = KartFopen(pcPath, "rt");
        if (!pkFile)
            return;
    }
    TransferAIQualifs(pkFile, AIQualifsDirection::Read);
    std::fclose(pkFile);
}

// Pilot table and prebuilt karts.
#include "game/career/CPilotTable.h"

#include "game/career/CPlayerProfile.h"
#include "game/career/DataTokenReader.h"
#include "game/shell/Anything.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<CPilotTableEntry>& Pilots()
{
    static std::vector<CPilotTableEntry> s_kPilots;
    return s_kPilots;
}

std::vector<CPrebuiltKart>& Prebuilt()
{
    static std::vector<CPrebuiltKart> s_kKarts;
    return s_kKarts;
}

float ClampLevel(float fValue)
{
    if (!(fValue > 0.0f))
        return 0.0f;
    return fValue > 1.0f ? 1.0f : fValue;
}

// One 13-token record: id, experience, word, aggressiveness, word, number, word, three
// unused integers, word, colour, word.
bool ReadPilot(DataTokenReader& kTokens, CPilotTableEntry& kPilot)
{
    int iId = 0;
    if (!kTokens.NextInt(iId) || !kTokens.NextFloat(kPilot.Experience) || !kTokens.Skip() ||
        !kTokens.NextFloat(kPilot.Agressivity) || !kTokens.Skip() ||
        !kTokens.NextInt(kPilot.KartNumber) || !kTokens.Skip())
        return false;
    for (int& iUnused : kPilot.Unused)
        if (!kTokens.NextInt(iUnused))
            return false;
    if (!kTokens.Skip() || !kTokens.NextInt(kPilot.Colour) || !kTokens.Skip())
        return false;
    kPilot.Name = iId >= 0 && iId <= 65535 - PILOT_NAME_TEXT ? GetLocalText(PILOT_NAME_TEXT + iId) : "";
    if (kPilot.Name.size() > PILOT_NAME_MAX)
        kPilot.Name.resize(PILOT_NAME_MAX);
    kPilot.Experience = ClampLevel(kPilot.Experience);
    kPilot.Agressivity = ClampLevel(kPilot.Agressivity);
    kPilot.KartNumber = std::clamp(kPilot.KartNumber, 0, KART_NUMBER_LIMIT - 1);
    kPilot.Colour = std::clamp(kPilot.Colour, 0, KART_COLOUR_COUNT - 1);
    return true;
}

// The seven lists of prefaits.txt, bound as properties.
class PrebuiltKartLists : public Anything {
public:
    static constexpr int GROW_STEP = 25;
    PrebuiltKartLists()
    {
        for (int i = 0; i < LIST_COUNT; ++i)
            AddProperty(NAMES[i], ScriptBinding::BindIntList(&m_akLists[i]));
    }
    static constexpr int LIST_COUNT = 7;
    static constexpr const char* NAMES[LIST_COUNT] = {"accelere", "freins", "vitesse", "adhere",
                                                      "sous_virage", "sur_virage", "rigidite"};
    ScriptArray<int> m_akLists[LIST_COUNT] = {
        ScriptArray<int>(GROW_STEP), ScriptArray<int>(GROW_STEP), ScriptArray<int>(GROW_STEP),
        ScriptArray<int>(GROW_STEP), ScriptArray<int>(GROW_STEP), ScriptArray<int>(GROW_STEP),
        ScriptArray<int>(GROW_STEP)};
};

} // namespace

bool ReadPilotTable(const char* pcPath)
{
    std::vector<CPilotTableEntry>& kPilots = Pilots();
    kPilots.clear();
    std::FILE* pkFile = KartFopen(pcPath, "rt");
    if (!pkFile)
        return false;
    DataTokenReader kTokens(pkFile);
    int iCount = 0;
    bool bRead = kTokens.Skip() && kTokens.NextInt(iCount) && iCount >= MIN_PILOT_COUNT &&
                 iCount <= MAX_PILOT_COUNT;
    if (bRead) {
        kPilots.resize(static_cast<std::size_t>(iCount));
        for (CPilotTableEntry& kPilot : kPilots)
            if (!ReadPilot(kTokens, kPilot)) {
                bRead = false;
                break;
            }
    }
    std::fclose(pkFile);
    if (!bRead)
        kPilots.clear();
    return bRead;
}

void FreePilotTable()
{
    std::vector<CPilotTableEntry>().swap(Pilots());
}

int GetPilotCount()
{
    return static_cast<int>(Pilots().size());
}

const CPilotTableEntry* GetPilot(int i)
{
    if (i < 0 || i >= GetPilotCount())
        return nullptr;
    return &Pilots()[static_cast<std::size_t>(i)];
}

int ReadPrebuiltKarts(const char* pcPath)
{
    PrebuiltKartLists kLists;
    int iResult = kLists.LoadFile(pcPath, false);
    if (iResult != SCRIPT_FILE_OK)
        return iResult;
    int iCount = kLists.m_akLists[0].GetCount();
    for (const ScriptArray<int>& kList : kLists.m_akLists)
        iCount = std::min(iCount, kList.GetCount());
    std::vector<CPrebuiltKart>& kKarts = Prebuilt();
    kKarts.clear();
    for (int i = 0; i < iCount; ++i) {
        CPrebuiltKart kKart;
        kKart.accelere = kLists.m_akLists[0].GetAt(i);
        kKart.freins = kLists.m_akLists[1].GetAt(i);
        kKart.vitesse = kLists.m_akLists[2].GetAt(i);
        kKart.adhere = kLists.m_akLists[3].GetAt(i);
        kKart.sous_virage = kLists.m_akLists[4].GetAt(i);
        kKart.sur_virage = kLists.m_akLists[5].GetAt(i);
        kKart.rigidite = kLists.m_akLists[6].GetAt(i);
        kKarts.push_back(kKart);
    }
    return SCRIPT_FILE_OK;
}

int PrebuiltKartCount()
{
    return static_cast<int>(Prebuilt().size());
}

const CPrebuiltKart* GetPrebuiltKart(int i)
{
    if (i < 0 || i >= PrebuiltKartCount())
        return nullptr;
    return &Prebuilt()[static_cast<std::size_t>(i)];
}

void ClearPrebuiltKarts()
{
    Prebuilt().clear();
}

const CPrebuiltKart* GetPreferredPrebuiltKart(int iCategory)
{
    if (iCategory < 0 || iCategory > 2)
        return nullptr;
    return GetPrebuiltKart(GetCurrentProfile().PreferredPrebuiltKart[iCategory]);
}

// The installed career link and its recording double.
#include "game/shell/CareerLink.h"

namespace {

ICareerLink* g_pkCareer = nullptr;

std::string Call(const char* pcName, int iKind, int iSlot)
{
    return std::string(pcName) + "(" + std::to_string(iKind) + ", " + std::to_string(iSlot) + ")";
}

bool IsKind(int iKind)
{
    return iKind == ICareerLink::SAVE_ARCADE || iKind == ICareerLink::SAVE_CHAMPIONSHIP;
}

}  // namespace

ICareerLink* GetCareerLink() { return g_pkCareer; }
void SetCareerLink(ICareerLink* pkLink) { g_pkCareer = pkLink; }

std::vector<std::string> CRecordingCareerLink::ListSavedGames(int iKind)
{
    m_kCalls.push_back("ListSavedGames(" + std::to_string(iKind) + ")");
    return IsKind(iKind) ? m_akSaves[iKind] : std::vector<std::string>();
}

int CRecordingCareerLink::SavedGameExists(int iKind)
{
    return IsKind(iKind) ? static_cast<int>(m_akSaves[iKind].size()) : 0;
}

bool CRecordingCareerLink::LoadSavedGame(int iKind, int iSlot)
{
    m_kCalls.push_back(Call("LoadSavedGame", iKind, iSlot));
    return true;
}

bool CRecordingCareerLink::SaveGame(int iKind, int iSlot)
{
    m_kCalls.push_back(Call("SaveGame", iKind, iSlot));
    return true;
}

bool CRecordingCareerLink::DeleteSavedGame(int iKind, int iSlot)
{
    m_kCalls.push_back(Call("DeleteSavedGame", iKind, iSlot));
    return true;
}

void CRecordingCareerLink::SellSelectedPart() { m_kCalls.push_back("SellSelectedPart"); }
void CRecordingCareerLink::MarkSaleAnswered() { m_kCalls.push_back("MarkSaleAnswered"); }

// The menus' link to the saved games and the career's workshop.
#include "game/career/CCareerLink.h"

#include "game/career/CCareerGameType.h"
#include "game/career/SavedGames.h"

namespace {

bool IsKind(int iKind)
{
    return iKind == ICareerLink::SAVE_ARCADE || iKind == ICareerLink::SAVE_CHAMPIONSHIP;
}

} // namespace

std::vector<std::string> CCareerLink::ListSavedGames(int iKind)
{
    if (!IsKind(iKind))
        return {};
    return iKind == SAVE_ARCADE ? ListArcadeSaves() : ListChampionshipSaves();
}

int CCareerLink::SavedGameExists(int iKind)
{
    return IsKind(iKind) ? ::SavedGameExists(iKind == SAVE_ARCADE) : 0;
}

bool CCareerLink::LoadSavedGame(int iKind, int iSlot)
{
    if (!IsKind(iKind))
        return false;
    return iKind == SAVE_ARCADE ? LoadArcadeGame(iSlot) : LoadChampionshipGame(iSlot);
}

bool CCareerLink::SaveGame(int iKind, int iSlot)
{
    if (!IsKind(iKind))
        return false;
    return iKind == SAVE_ARCADE ? SaveArcadeGame(iSlot) : SaveChampionshipGame(iSlot);
}

bool CCareerLink::DeleteSavedGame(int iKind, int iSlot)
{
    if (!IsKind(iKind))
        return false;
    return iKind == SAVE_ARCADE ? DeleteArcadeSave(iSlot, false) : DeleteChampionshipSave(iSlot, false);
}

void CCareerLink::SellSelectedPart()
{
    SellSelectedCareerPart();
}

void CCareerLink::MarkSaleAnswered()
{
    MarkCareerSaleAnswered();
}

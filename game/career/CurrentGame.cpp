// The game object the application holds and its switches between the two forms.
#include "game/career/CurrentGame.h"

#include "game/career/CGame.h"

#include <memory>

namespace {

std::unique_ptr<CGame>& Held()
{
    static std::unique_ptr<CGame> s_pkGame;
    return s_pkGame;
}

} // namespace

CGame* GetCurrentGame()
{
    if (CRaceGame* pkRace = GetPublishedRaceGame())
        return pkRace;
    return GetPublishedMenuGame();
}

CMenuGame* GetCurrentMenuGame()
{
    return GetPublishedRaceGame() ? nullptr : GetPublishedMenuGame();
}

CRaceGame* GetCurrentRaceGame()
{
    return GetPublishedRaceGame();
}

CMenuGame& SwitchToMenuGame()
{
    std::unique_ptr<CGame>& pkHeld = Held();
    if (auto* pkMenu = dynamic_cast<CMenuGame*>(pkHeld.get()))
        return *pkMenu;
    std::unique_ptr<CMenuGame> pkMenu;
    if (auto* pkRace = dynamic_cast<CRaceGame*>(pkHeld.get()))
        pkMenu = std::make_unique<CMenuGame>(*pkRace);
    else
        pkMenu = std::make_unique<CMenuGame>();
    CMenuGame& kMenu = *pkMenu;
    pkHeld = std::move(pkMenu);
    return kMenu;
}

CRaceGame* SwitchToRaceGame()
{
    std::unique_ptr<CGame>& pkHeld = Held();
    if (auto* pkRace = dynamic_cast<CRaceGame*>(pkHeld.get()))
        return pkRace;
    auto* pkMenu = dynamic_cast<CMenuGame*>(pkHeld.get());
    if (!pkMenu)
        return nullptr;
    auto pkRace = std::make_unique<CRaceGame>(*pkMenu);
    CRaceGame* pkResult = pkRace.get();
    pkHeld = std::move(pkRace);
    return pkResult;
}

void DeleteCurrentGame()
{
    Held().reset();
}

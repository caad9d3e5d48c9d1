// The current game type and its factory.
#include "game/career/CGameType.h"

namespace {

GameTypeFactory& Factory()
{
    static GameTypeFactory s_kFactory;
    return s_kFactory;
}

std::unique_ptr<CGameType>& Current()
{
    static std::unique_ptr<CGameType> s_pkCurrent;
    return s_pkCurrent;
}

} // namespace

void SetGameTypeFactory(GameTypeFactory kFactory)
{
    Factory() = std::move(kFactory);
}

CGameType* GetCurrentGameType()
{
    return Current().get();
}

void ReplaceCurrentGameType(int iGameTypeCode)
{
    Current().reset();
    bool bHasType = iGameTypeCode >= 0 && iGameTypeCode <= 7 && iGameTypeCode != 4;
    if (bHasType && Factory())
        Current() = Factory()(iGameTypeCode);
}

// CMenuDriver: the career start and the prebuilt-kart ratings of the arcade kart set-up.
#include "game/gui/CMenuDriver.h"

#include <algorithm>
#include <cstdio>

#include "game/career/CGame.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "game/gui/FastFont.h"
#include "game/gui/ProgressBar.h"
#include "game/shell/StringTable.h"

namespace {

// The rating bars in the order of a prebuilt kart's ratings.
constexpr const char* RATING_BARS[7] = {"arcade_cs_pb_acceleration", "arcade_cs_pb_freinage",
                                        "arcade_cs_pb_vitesse_de_pointe", "arcade_cs_pb_adherence",
                                        "arcade_cs_pb_sous_virage", "arcade_cs_pb_survirage",
                                        "arcade_cs_pb_rigidite"};
constexpr int TEXT_CONFIGURATION = 25;

}  // namespace

void CMenuDriver::StartCareer()
{
    RequestScript("menu_carriere.txt", "container_carriere_championnat", false);
    GetCurrentProfile().TakeFromLocalPlayer();
    if (CMenuGame* pkGame = GetCurrentMenuGame())
        pkGame->MakeNumbersUnique();
}

void CMenuDriver::ShowPrebuiltKart()
{
    CGame* pkGame = GetCurrentGame();
    const CircuitInstance* pkCircuit = pkGame ? pkGame->GetCurrentCircuit() : nullptr;
    const int iCategory = pkCircuit ? pkCircuit->KartCategory : 0;
    const CPrebuiltKart* pkKart = GetPreferredPrebuiltKart(iCategory);
    if (!pkKart)
        return;
    const int aiRatings[7] = {pkKart->accelere, pkKart->freins,      pkKart->vitesse, pkKart->adhere,
                              pkKart->sous_virage, pkKart->sur_virage, pkKart->rigidite};
    for (int i = 0; i < 7; ++i)
        if (ProgressBar* pkBar = FindMenuControl<ProgressBar>(RATING_BARS[i])) {
            pkBar->SetValue(static_cast<float>(aiRatings[i]) * 0.01f);
            pkBar->BuildBar();
        }
    if (FastFont* pkNumber = FindMenuControl<FastFont>("NumeroConfig")) {
        const int iIndex = GetCurrentProfile().PreferredPrebuiltKart[std::clamp(iCategory, 0, 2)];
        char acText[128];
        std::snprintf(acText, sizeof acText, "%s %d", GetLocalText(TEXT_CONFIGURATION), iIndex + 1);
        pkNumber->SetText(acText);
    }
}

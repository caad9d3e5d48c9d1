// The menu driver's scripts in the data set.
#include "tools/databuild/tests/MenuScriptDataCheck.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "game/gui/BMPFont.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/List.h"
#include "game/gui/MenuButton.h"
#include "game/gui/TextBox.h"

namespace dataset {

namespace {

enum Kind { CONTAINER, TEXT, LIST, BOX, MENU_BUTTON, BUTTON, BITMAP_TEXT };

using Names = std::vector<std::pair<std::string, Kind>>;

Names Required(const std::string& kName)
{
    if (kName == "menu_principal.txt") {
        Names kNames = {{"base_container", CONTAINER}, {"container_sp_nouveau", CONTAINER},
                        {"container_menu_principal", CONTAINER}, {"container_general_sauver_charger", CONTAINER},
                        {"container_charger", CONTAINER}, {"container_option_video", CONTAINER},
                        {"container_option_controle", CONTAINER}, {"container_option_audio", CONTAINER},
                        {"container_option_graphique", CONTAINER}, {"sp_player_name", BOX}, {"PilotList", LIST},
                        {"general_charger_sauver_list", LIST}, {"charger_list", LIST}, {"device_list", LIST},
                        {"video_mode_list", LIST}, {"skin_preview", BUTTON}, {"map_preview_button", BUTTON},
                        {"map_preview_text", BITMAP_TEXT}};
        for (int i = 0; i < CMenuDriver::CONTROL_COUNT; ++i)
            kNames.emplace_back("option_control_" + std::to_string(i), TEXT);
        for (const char* pcButton : {"multi_creer", "multi_joindre", "arcade_single", "arcade_champ",
                                     "arcade_champ_new", "arcade_champ_load", "carriere_new", "carriere_load",
                                     "100cc_button", "125cc_button", "250cc_button"})
            kNames.emplace_back(pcButton, MENU_BUTTON);
        for (const char* pcText : {"resolution_karts", "option_trilerp", "LENS_FLARE_EFFECT", "KART_REFLECTION",
                                   "KART_SHADING", "PARTICLE_EFFECT", "MULTITEXTURE", "MEASUREMENT"})
            kNames.emplace_back(pcText, TEXT);
        return kNames;
    }
    if (kName == "menu_loading.txt")
        return {{"base_container", CONTAINER}};
    if (kName == "menu_multijoueur.txt")
        return {{"container_multijoueur_create_game", CONTAINER}, {"multijoueur_server_name", BOX},
                {"multijoueur_port", BOX}, {"mp_championnat_liste", LIST}, {"multijoueur_creer_accepter", MENU_BUTTON}};
    if (kName == "menu_multijoueur_select_server.txt")
        return {{"container_multijoueur_select_server", CONTAINER}, {"container_multijoueur_specify_server", CONTAINER},
                {"multijoueur_join_port", BOX}, {"mp_specify_address", BOX}, {"mp_server_list", LIST}};
    if (kName == "menu_multijoueur_championnat.txt")
        return {{"container_mp_champ_menu_principal", CONTAINER}, {"multijoueur_champ_mp_liste_joueur", LIST}};
    return {};
}

bool IsOfKind(Anything* pkObject, Kind eKind)
{
    switch (eKind) {
    case CONTAINER: return dynamic_cast<Container*>(pkObject) != nullptr;
    case TEXT: return dynamic_cast<FastFont*>(pkObject) != nullptr;
    case LIST: return dynamic_cast<List*>(pkObject) != nullptr;
    case BOX: return dynamic_cast<TextBox*>(pkObject) != nullptr;
    case MENU_BUTTON: return dynamic_cast<MenuButton*>(pkObject) != nullptr;
    case BUTTON: return dynamic_cast<Button*>(pkObject) != nullptr;
    case BITMAP_TEXT: return dynamic_cast<BMPFont*>(pkObject) != nullptr;
    }
    return false;
}

// The quoted names of files under data/ in the script's text.
std::vector<std::string> NamedFiles(const std::string& kPath)
{
    std::ifstream kIn(kPath);
    std::stringstream kText;
    kText << kIn.rdbuf();
    const std::string kAll = kText.str();
    std::vector<std::string> kFiles;
    for (size_t a = kAll.find("\"data/"); a != std::string::npos; a = kAll.find("\"data/", a + 1)) {
        const size_t b = kAll.find('"', a + 1);
        if (b != std::string::npos)
            kFiles.push_back(kAll.substr(a + 1, b - a - 1));
    }
    return kFiles;
}

}  // namespace

FileCheck CheckMenuDriverScript(const std::string& kPath, const std::string& kLowerName, bool& bKnown)
{
    const Names kNames = Required(kLowerName);
    bKnown = !kNames.empty();
    if (!bKnown)
        return Ok();
    for (const std::string& kFile : NamedFiles(kPath))
        if (!std::filesystem::exists(kFile))
            return Fail("it names " + kFile + ", which the data set lacks");
    FileCheck kResult = Ok();
    {
        // The driver reads the script as the game does (from data/scripts/, no fades).
        CMenuDriver kDriver;
        kDriver.RequestScript(std::filesystem::path(kPath).filename().string(), kNames.front().first, true);
        kDriver.PerformPendingScript();
        if (kDriver.GetCurrentContainer() != kNames.front().first || !kDriver.GetRoot())
            kResult = Fail("the screen does not load through the menu driver");
        for (const auto& [kControl, eKind] : kNames) {
            Anything* pkObject = FindMenuObject(kControl);
            if (kResult.bOk && !IsOfKind(pkObject, eKind))
                kResult = Fail(pkObject ? "\"" + kControl + "\" is of another class" : "no control \"" + kControl + "\"");
        }
        kDriver.Stop();
    }
    UnregisterGuiScriptClasses();
    return kResult;
}

} // namespace dataset

// The menu driver's scripts in the data set.
#include "tools/databuild/tests/MenuScriptDataCheck.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <stdexcept>
#include <map>
#include <sstream>
#include <vector>

#include "game/gui/BMPFont.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/shell/ActionList.h"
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
        // The profile and option screens' handlers.
        kNames.insert(kNames.end(),
                      {{"container_option_vibration", CONTAINER}, {"sound_provider_list", LIST},
                       {"joystick_list", LIST}, {"option_volume_effet", TEXT}, {"option_volume_musique", TEXT},
                       {"menu_sp_effacer", MENU_BUTTON}, {"menu_sp_charger", MENU_BUTTON},
                       {"menu_sp_nouveau_accepter", MENU_BUTTON}, {"option_joystick_digital", MENU_BUTTON},
                       {"option_joystick_analogique", MENU_BUTTON}, {"option_joystick_check", BUTTON},
                       {"option_joystick_feedback_on", MENU_BUTTON}, {"option_joystick_feedback_off", MENU_BUTTON},
                       {"option_feedback_check", BUTTON}});
        for (const char* pcButton : {"button_feedback1", "button_feedback2", "button_feedback3", "button_feedback4"})
            kNames.emplace_back(pcButton, BUTTON);
        // The batch runs' screens, which no player screen opens.
        kNames.insert(kNames.end(), {{"nada_batch_mode", CONTAINER}, {"batch_mode_next_run", CONTAINER}, {"stats", TEXT}});
        for (const char* pcText : {"option_ff_overall_strength", "option_ff_centering_spring", "option_ff_bumper",
                                   "option_ff_collision", "option_ff_skidding", "option_ff_engine"})
            kNames.emplace_back(pcText, TEXT);
        return kNames;
    }
    if (kName == "menu_loading.txt")
        return {{"base_container", CONTAINER}};
    if (kName == "menu_multijoueur.txt")
        return {{"container_multijoueur_create_game", CONTAINER}, {"multijoueur_server_name", BOX},
                {"multijoueur_port", BOX}, {"mp_championnat_liste", LIST}, {"multijoueur_creer_accepter", MENU_BUTTON},
                {"multijoueur_creer_ok", MENU_BUTTON}, {"mp_nbr_course", TEXT}, {"mp_nbr_tour", TEXT},
                {"multijoueur_image_check_temperature", BUTTON}, {"multijoueur_temperature_0", MENU_BUTTON},
                {"multijoueur_temperature_1", MENU_BUTTON}, {"multijoueur_temperature_2", MENU_BUTTON},
                {"multijoueur_temperature_3", MENU_BUTTON}, {"multijoueur_map_preview_button", BUTTON},
                {"multijoueur_map_preview_text", TEXT}, {"multijoueur_map_preview_comment", TEXT},
                {"classe_100cc", MENU_BUTTON}, {"classe_125cc", MENU_BUTTON}, {"classe_250cc", MENU_BUTTON},
                {"classe_de_kart_cs", BUTTON}};
    if (kName == "menu_multijoueur_select_server.txt")
        return {{"container_multijoueur_select_server", CONTAINER}, {"container_multijoueur_specify_server", CONTAINER},
                {"multijoueur_join_port", BOX}, {"mp_specify_address", BOX}, {"mp_server_list", LIST},
                {"multijoueur_join_refresh", MENU_BUTTON}, {"multijoueur_join_join", MENU_BUTTON},
                {"mp_specify_address_ok", MENU_BUTTON}};
    if (kName == "menu_multijoueur_championnat.txt")
        return {{"container_mp_champ_menu_principal", CONTAINER}, {"multijoueur_champ_mp_liste_joueur", LIST},
                {"multijoueur_champ_kart_classe", TEXT}, {"multijoueur_champ_mp_liste_course", LIST},
                {"multijoueur_champ_mp_map_preview_text", TEXT}, {"multijoueur_champ_mp_map_preview_comment", TEXT},
                {"multijoueur_champ_mp_map_preview_button", BUTTON}, {"multijoueur_champ_mp_nbr_tour", TEXT},
                {"mp_temperature", TEXT}, {"multijoueur_elimine", MENU_BUTTON}, {"multijoueur_champ_chat_box", BOX},
                {"multijoueur_champ_pret", MENU_BUTTON}, {"button_config_kart", MENU_BUTTON},
                {"container_multi_classement", CONTAINER}, {"carriere_classement_classe", TEXT},
                {"career_classement_list", LIST}, {"button_classement_config_kart", MENU_BUTTON}};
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

// The numbers the tables answer, as ranges; a number outside every row does nothing and is
// a fault of the script that uses it.
struct NumberRange {
    int iFirst;
    int iLast;
};

// Requests: general, profiles, options and multiplayer.
const NumberRange PROFILE_OPTION_REQUESTS[] = {{0, 0}, {4, 6}, {13, 26}, {32, 59}, {4100, 4101}, {4104, 4107},
                                               {4109, 4124}};
// Requests: career, arcade, time trial, saved games, the ending movie and the shop.
const NumberRange GAME_TYPE_REQUESTS[] = {{100, 102},   {1002, 1020}, {1200, 1200}, {1202, 1214}, {2000, 2021},
                                          {3000, 3007}, {4000, 4000}, {4999, 4999}, {5000, 9999}};
// Screens: profiles, options, multiplayer, loading.
const NumberRange PROFILE_OPTION_SCREENS[] = {{0, 14}};
// Screens: career, arcade, time trial, saved games, batch runs.
const NumberRange GAME_TYPE_SCREENS[] = {{1000, 1023}, {1100, 1104}};

template <size_t N>
bool InRanges(int iNumber, const NumberRange (&akRanges)[N])
{
    for (const NumberRange& k : akRanges)
        if (iNumber >= k.iFirst && iNumber <= k.iLast)
            return true;
    return false;
}

bool IsRequest(int iNumber)
{
    return InRanges(iNumber, PROFILE_OPTION_REQUESTS) || InRanges(iNumber, GAME_TYPE_REQUESTS);
}

bool IsScreen(int iNumber)
{
    return InRanges(iNumber, PROFILE_OPTION_SCREENS) || InRanges(iNumber, GAME_TYPE_SCREENS);
}

}  // namespace

FileCheck CheckMenuNumbers(const std::string& kPath)
{
    std::ifstream kIn(kPath);
    std::string kWord;
    std::string kPrevious;
    while (kIn >> kWord) {
        const bool bRequest = kPrevious == "request_type" || kPrevious == "state_manager";
        const bool bScreen = kPrevious == "current_menu";
        kPrevious = kWord;
        if (!bRequest && !bScreen)
            continue;
        if (kWord.size() >= 2 && kWord.front() == '"' && kWord.back() == '"')
            kWord = kWord.substr(1, kWord.size() - 2);
        size_t uiUsed = 0;
        int iNumber = -1;
        try {
            iNumber = std::stoi(kWord, &uiUsed);
        } catch (const std::exception&) {
            uiUsed = 0;
        }
        if (uiUsed != kWord.size())
            return Fail("\"" + kWord + "\" is not a number");
        if (bRequest ? !IsRequest(iNumber) : !IsScreen(iNumber))
            return Fail(std::string(bRequest ? "request " : "screen ") + std::to_string(iNumber) +
                        " is answered by no table");
    }
    return Ok();
}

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

std::vector<int> MenuButtonRequests(const std::string& kScript, const std::string& kContainer,
                                    const std::string& kButton)
{
    std::vector<int> kRequests;
    {
        CMenuDriver kDriver;
        kDriver.RequestScript(kScript, kContainer, true);
        kDriver.PerformPendingScript();
        // Depth first through the action lists, in the order a press runs them.
        std::function<void(Anything*)> Collect = [&](Anything* pkAction) {
            if (auto* pkRequest = dynamic_cast<ActionStateManagerInterface*>(pkAction))
                kRequests.push_back(pkRequest->GetRequest());
            else if (auto* pkList = dynamic_cast<ActionList*>(pkAction))
                for (Anything* pkItem : pkList->GetActions())
                    Collect(pkItem);
        };
        if (auto* pkButton = FindMenuControl<MenuButton>(kButton))
            for (BaseGUI::Event eEvent : {BaseGUI::ON_CLICK, BaseGUI::ON_RELEASE})
                Collect(pkButton->GetEventAction(eEvent));
        kDriver.Stop();
    }
    UnregisterGuiScriptClasses();
    return kRequests;
}

} // namespace dataset

// Checks of the game types' data files. The menu scripts are read through the script
// loader with a stand-in object for every menu class (it keeps the name and the children
// and takes any other line), then every screen and control the game types ask for by name
// must be found in them.
#include "tools/databuild/tests/GameTypeDataCheck.h"

#include "game/career/CArcadeGameType.h"
#include "game/career/CGameType.h"
#include "game/career/CSoloGameType.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptContainer.h"

#include <cmath>
#include <map>
#include <vector>

namespace dataset {

namespace {

class MenuStandIn : public ScriptContainer {
public:
    MenuStandIn()
    {
        AddProperty("name", ScriptBinding::BindString(&m_kName));
        for (const char* pcEvent : {"on_idle", "on_click", "on_over", "on_release", "on_enter", "on_exit", "list"})
            AddPropertyOfKind(pcEvent, ScriptBinding::BindObjectList(&m_kActions), "Anything");
    }
    ~MenuStandIn() override
    {
        for (int i = 0; i < m_kActions.GetCount(); ++i)
            delete m_kActions[i];
    }
    const char* GetName() const override { return m_kName.c_str(); }
    bool SetProperty(std::string_view kKeyword, std::string_view kValue) override
    {
        if (FindProperty(kKeyword))
            return Anything::SetProperty(kKeyword, kValue);
        return !kValue.empty();
    }
    Anything* FindByName(std::string_view kName) override
    {
        if (Anything* pkFound = ScriptContainer::FindByName(kName))
            return pkFound;
        for (int i = 0; i < m_kActions.GetCount(); ++i)
            if (Anything* pkFound = m_kActions[i]->FindByName(kName))
                return pkFound;
        return nullptr;
    }

private:
    std::string m_kName;
    ScriptObjectList m_kActions;
};

const char* const MENU_CLASSES[] = {"Container", "FastFont", "List", "MenuButton", "Button", "ActionList",
                                    "ActionIdleManager", "ActionRotate3DObject", "ActionStateManagerInterface",
                                    "ActionChangeScript"};

std::vector<std::string> RequiredNames(const std::string& kName)
{
    if (kName == "menu_championnat_apres_course.txt")
        return {AFTER_RACE_CONTAINER, AFTER_QUALIFYING_CONTAINER, RESULTS_LIST, QUALIFYING_LIST};
    if (kName == "menu_championship_change_category.txt")
        return {WON_CONTAINER, CHANGE_CATEGORY_CONTAINER, STAY_CATEGORY_CONTAINER, STAY_250CC_CONTAINER,
                FINAL_CLASS_TEXT, FINAL_LIST, "change_trophy", "stay250_trophy", "champion_trophy",
                "championship_nouvelle_classe", "championship_nouvelle_position_finale", "string_same_cat",
                "championship_meme_classe", "championship_meme_position_finale", "championship_stay250_classe",
                "championship_stay250_position_finale", "champion_final_classe"};
    if (kName == "menu_arcade.txt") {
        std::vector<std::string> kNames = {"container_arcade_course_simple", "container_arcade_championnat_selection"};
        for (bool bSingle : {true, false})
            for (int iRow = 0; iRow < ARCADE_CONTROL_ROWS; ++iRow) {
                const char* pcControl = CArcadeGameType::ArcadeControlName(iRow, bSingle);
                // The championship's class text is on its own screen; it has no kart count.
                if (std::string(pcControl) != "N/A" && iRow != CONTROL_CLASS_TEXT && (bSingle || iRow != CONTROL_KARTS))
                    kNames.push_back(pcControl);
            }
        return kNames;
    }
    if (kName == "menu_arcade_championnat.txt")
        return {"container_arcade_championnat", "container_championnat_classement_general", "arcade_champ_liste",
                "champ_map_preview_text", "champ_map_preview_comment", "champ_map_preview_button", "carriere_temp",
                "text_arcade_nbtours", "text_arcade_qualifie", "text_arcade_pos_qualifie", "piton_arcade_qualifs",
                "font_class_championnat", "arcade_classement_classe", "arcade_classement_list"};
    return {};
}

FileCheck CheckMenuScript(const std::string& kPath, const std::string& kName)
{
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    std::vector<std::string> kAdded;
    for (const char* pcClass : MENU_CLASSES)
        if (!pkScripts->FindProperty(pcClass)) {
            pkScripts->AddProperty(pcClass, ScriptBinding::BindCreator([]() -> Anything* { return new MenuStandIn; }));
            kAdded.push_back(pcClass);
        }
    FileCheck kResult = Ok();
    if (pkScripts->LoadFile(kPath.c_str(), false) != SCRIPT_FILE_OK)
        kResult = Fail("the menu script does not parse");
    for (const std::string& kControl : RequiredNames(kName))
        if (kResult.bOk && !pkScripts->FindByName(kControl))
            kResult = Fail("no control \"" + kControl + "\"");
    pkScripts->Clear();
    for (const std::string& kClass : kAdded)
        pkScripts->RemoveProperty(kClass);
    return kResult;
}

} // namespace

FileCheck CheckGameTypeFile(const std::string& kPath, const std::string& kLowerName, bool& bKnown)
{
    bKnown = true;
    if (kLowerName == "gen.txt") {
        SetGeneralSettings(-1, -1.0f);
        LoadGeneralSettings(kPath.c_str());
        bool bRead = GetQualifyingLapCount() > 0 && GetExperienceGain() >= 0.0f && GetExperienceGain() < 1.0f;
        SetGeneralSettings(0, 0.0f);
        return bRead ? Ok() : Fail("the qualifying laps and the experience gain do not load");
    }
    if (kLowerName.rfind("seuil", 0) == 0) {
        // Ten rows of three thresholds within -1..1, some of them set.
        ClearCategoryThresholds();
        if (!LoadCategoryThresholdFile(0, kPath.c_str()))
            return Fail("the thresholds cannot be read");
        bool bSet = false;
        for (int iTrack = 0; iTrack < TRACK_COUNT; ++iTrack)
            for (int iWeather = 0; iWeather < THRESHOLD_WEATHER_COUNT; ++iWeather) {
                float fValue = GetCategoryThreshold(0, iTrack, iWeather);
                if (!(fValue >= -1.0f && fValue <= 1.0f))
                    return Fail("a threshold lies outside -1..1");
                bSet = bSet || fValue != 0.0f;
            }
        ClearCategoryThresholds();
        return bSet ? Ok() : Fail("no threshold is set");
    }
    if (!RequiredNames(kLowerName).empty())
        return CheckMenuScript(kPath, kLowerName);
    bKnown = false;
    return Fail("");
}

} // namespace dataset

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

// The screens and controls the career fills, by script.
std::vector<std::string> CareerScreenNames(const std::string& kName)
{
    std::vector<std::string> kNames;
    if (kName == "menu_carriere.txt") {
        kNames = {"container_carriere_championnat", "container_carriere_commanditaires", "container_carriere_classement",
                  "carriere_montant_argent", "montant_cout_career", "nom_sponsor", "text_sponsor",
                  "text_carriere_nbtours", "piton_carriere_championnat", "piton_carriere_amateurs",
                  "carriere_commanditaire_montant_argent", "mp_comandites_list", "piton_championnat_commandites",
                  "piton_carriere_commanditaire_amateurs", "carriere_classement_montant_argent", "career_classement_list",
                  "piton_championnat_classement", "piton_carriere_classement_amateurs", "font_class_config_initial",
                  "carriere_commanditaire_classe", "carriere_classement_classe"};
        for (int k = 1; k <= 4; ++k)
            kNames.push_back("montant_career_bourse_" + std::to_string(k));
    } else if (kName == "menu_carriere_course_amateur.txt") {
        kNames = {"container_carriere_course_amateur", "carriere_course_amateur_champ_liste",
                  "carriere_course_amateur_montant_argent", "montant_bourse_1", "montant_bourse_2", "montant_bourse_3",
                  "montant_cout_amateur", "text_carriere_amateurs_nbtours", "amateur_temp", "text_amateur_qualifie",
                  "text_amateur_pos_qualifie", "carriere_champ_map_preview_text", "carriere_champ_map_preview_comment",
                  "carriere_champ_map_preview_button", "carriere_amateur_participer", "carriere_amateur_abandonner",
                  "piton_amateur_pratique", "piton_qualification_career_amateur", "piton_course_career_amateur",
                  "piton_championnat_career_amateur", "piton_amateurs_amateur", "font_class_config_initial"};
    } else if (kName == "menu_carriere_commandite_bourse.txt") {
        kNames = {"container_carriere_bourses", "container_carriere_offre_commandite",
                  "container_carriere_retrait_commandite", "renumerations_race_career_list", "carriere_nom_course",
                  "carriere_offre_commandite_nom", "carriere_retrait_commandite_nom", "montant_nouveau_commandite_1iere",
                  "montant_nouveau_commandite_2ieme", "montant_nouveau_commandite_3ieme",
                  "montant_nouveau_commandite_pole"};
    } else if (kName == "menu_carriere_pieces.txt") {
        kNames = {"container_carriere_pieces", "piece_selectionnee_liste", "career_pieces_list", "dest",
                  "carriere_pieces_montant_argent", "Installer", "Vendre", "Reparer", "mesh", "Championnat", "Amateurs"};
    } else if (kName == "menu_carriere_ajustement.txt") {
        kNames = {"container_carriere_ajustement", "partsChangeFrontPressure", "partsChangeRearPressure",
                  "partsBrakeRatio", "partsWeightRatio", "partsKartRigidity", "partsWidthFront", "partsWidthRear",
                  "more_front_braking", "more_rear_braking", "default_braking", "text_avant", "text_arriere",
                  "Rectangle-Ajustement", "carriere_ajustement_montant_argent", "Championnat", "Amateurs"};
    } else if (kName == "menu_carriere_magasin.txt") {
        kNames = {"container_carriere_magasin", "dest", "carriere_magasin_montant_argent", "bouton_more_left",
                  "bouton_more_right", "piton_career_acheter", "Championnat", "Amateurs"};
        for (int h = 0; h < 8; ++h)
            for (const char* pcName : {"description", "cout", "autre", "choix"})
                kNames.push_back(pcName + std::to_string(h));
    }
    return kNames;
}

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
    return CareerScreenNames(kName);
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

// Every menu script the game ships loads with the real GUI classes, strictly as the menu
// driver loads a screen: a key a class does not have fails the whole script, and the
// screen it holds never opens (the data set's own check reads the scripts with stand-ins
// that take any key).
#include "engine/render/d3d/NiD3DRender.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/FastFontTable.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/HudControl.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuButton.h"
#include "game/gui/MenuFontGlyphs.h"
#include "game/gui/OptionWidgets.h"
#include "game/shell/ActionList.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string g_kLog;

// The menu scripts the game ships ("menu_*.txt" under data/scripts).
std::vector<fs::path> ShippedMenuScripts() {
    std::vector<fs::path> kPaths;
    for (const auto& kEntry : fs::directory_iterator(fs::path(KART_SOURCE_DIR) / "data" / "scripts")) {
        const std::string kName = kEntry.path().filename().string();
        if (kName.rfind("menu_", 0) == 0 && kEntry.path().extension() == ".txt")
            kPaths.push_back(kEntry.path());
    }
    return kPaths;
}

TEST(MenuScriptsTest, EveryShippedMenuScriptLoadsWithTheRealClasses) {
    const fs::path kProgramDir = fs::path(KART_PROGRAM).parent_path();
    const fs::path kBefore = fs::current_path();
    // Scripts name their images relative to the program's folder.
    fs::current_path(kProgramDir);
    KartSetDebugOutputSink([](const char* pcLine) { g_kLog += pcLine; });
    RegisterGuiScriptClasses();
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    int iScripts = 0;
    for (const fs::path& kScript : ShippedMenuScripts()) {
        const std::string kName = kScript.filename().string();
        ++iScripts;
        g_kLog.clear();
        const std::string kPath = kScript.string();
        const int iResult = pkScripts->LoadFile(kPath.c_str(), false);
        EXPECT_EQ(iResult, SCRIPT_FILE_OK) << kName << " fails at line " << pkScripts->GetReader().GetLineNumber()
                                           << "\n" << g_kLog;
        pkScripts->Clear();
    }
    EXPECT_GE(iScripts, 10);
    UnregisterGuiScriptClasses();
    KartSetDebugOutputSink(nullptr);
    fs::current_path(kBefore);
}

// A text's ratio scales its font's pixels to the screen: labels written with a ratio per
// pixel (0.001 and so on) were drawn a few pixels tall and could not be read.
TEST(MenuScriptsTest, EveryMenuTextIsLargeEnoughToRead) {
    // "new <Class>" starts an object; "ratio <number>" inside a FastFont is its ratio.
    for (const fs::path& kScript : ShippedMenuScripts()) {
        const std::string kName = kScript.filename().string();
        std::ifstream kFile(kScript);
        std::string kLine;
        std::string kClass;
        int iLine = 0;
        while (std::getline(kFile, kLine)) {
            ++iLine;
            std::istringstream kWords(kLine);
            std::string kKey;
            kWords >> kKey;
            float fRatio = 0.0f;
            if (kKey == "new") {
                kWords >> kClass;
            } else if (kClass == "FastFont" && kKey == "ratio" && kWords >> fRatio) {
                EXPECT_GE(fRatio, 0.15f) << kName << " line " << iLine;
            }
        }
    }
}

// The columns of one laid-out text, relative to its origin: where each column starts
// (after each '|') and where its last drawn glyph ends; and whether a glyph was cut off by
// the text's maximum width.
struct ColumnLayout {
    std::vector<float> afStart;
    std::vector<float> afInkEnd;
    bool bClipped = false;
};

ColumnLayout LayOut(const FastFont& kText) {
    ColumnLayout kLayout;
    kLayout.afStart.push_back(0.0f);
    kLayout.afInkEnd.push_back(0.0f);
    const NiScreenPolygon* pkPage = kText.GetGeometry();
    const std::string& kChars = kText.GetText();
    if (!pkPage || pkPage->m_usVertices < 4 * kChars.size())
        return kLayout;
    const float fOrigin = pkPage->m_pVertex[0].x;
    for (size_t i = 0; i < kChars.size(); ++i) {
        const float fLeft = pkPage->m_pVertex[4 * i].x - fOrigin;
        const float fRight = pkPage->m_pVertex[4 * i + 2].x - fOrigin;
        if (kChars[i] == FastFont::SEPARATOR) {
            kLayout.afStart.push_back(fRight);
            kLayout.afInkEnd.push_back(fRight);
        } else if (kChars[i] != ' ') {
            kLayout.bClipped |= !(fRight > fLeft);
            kLayout.afInkEnd.back() = std::max(kLayout.afInkEnd.back(), fRight);
        }
    }
    return kLayout;
}

// Each column starts right of the one before and its text ends a little before the next
// column starts; the whole text fits in fRoom when that is given. Empty when readable.
std::string ColumnFaults(const FastFont& kText, float fRoom) {
    constexpr float GAP = 0.01f;
    if (!kText.GetGeometry())
        return "\"" + kText.GetText() + "\": not laid out";
    const ColumnLayout kLayout = LayOut(kText);
    std::ostringstream kFaults;
    for (size_t k = 0; k + 1 < kLayout.afStart.size(); ++k) {
        if (!(kLayout.afStart[k + 1] > kLayout.afStart[k]))
            kFaults << " column " << k + 1 << " starts at " << kLayout.afStart[k + 1] << ", not right of column " << k
                    << " at " << kLayout.afStart[k] << ";";
        else if (kLayout.afInkEnd[k] > kLayout.afStart[k + 1] - GAP)
            kFaults << " column " << k << " ends at " << kLayout.afInkEnd[k] << ", on column " << k + 1
                    << " starting at " << kLayout.afStart[k + 1] << ";";
    }
    if (kLayout.bClipped || (fRoom > 0.0f && kLayout.afInkEnd.back() > fRoom))
        kFaults << " the text ends at " << kLayout.afInkEnd.back() << ", past its room " << fRoom << ";";
    const std::string kResult = kFaults.str();
    return kResult.empty() ? kResult : "\"" + kText.GetText() + "\":" + kResult;
}

// The controls of one loaded menu script that the layout checks look at.
struct ScriptControls {
    std::map<std::string, FastFont*> kColumnTexts;  // texts with a '|'
    std::map<std::string, List*> kLists;
    std::vector<MenuButton*> kButtons;
    // The controls placed directly on each screen (a top-level container) of the script.
    std::vector<std::vector<Control*>> kScreens;
};

void Collect(Anything* pkObject, ScriptControls& rkControls) {
    if (auto* pkList = dynamic_cast<List*>(pkObject))
        rkControls.kLists[pkList->GetName()] = pkList;
    if (auto* pkButton = dynamic_cast<MenuButton*>(pkObject))
        rkControls.kButtons.push_back(pkButton);
    if (auto* pkText = dynamic_cast<FastFont*>(pkObject))
        if (pkText->GetText().find(FastFont::SEPARATOR) != std::string::npos)
            rkControls.kColumnTexts[pkText->GetName()] = pkText;
    if (auto* pkContainer = dynamic_cast<Container*>(pkObject))
        for (int i = 0; i < pkContainer->GetChildCount(); ++i)
            Collect(pkContainer->GetChild(i), rkControls);
}

// Loads each shipped menu script with the real classes and the menu font (texts are laid
// out as the game lays them out; without a screen their widths are not rounded to pixels,
// which is never narrower) and hands its controls to the check.
// The menu font as the menu driver registers it (once per test program).
void RegisterMenuFont() {
    if (GetFontCount() != 0)
        return;
    FontGlyphTable kGlyphs{};
    kGlyphs[' '] = FontGlyph{0, 0, menufont::SPACE_WIDTH, 0, 0};
    for (const menufont::GlyphBox& kBox : menufont::GLYPHS)
        kGlyphs[static_cast<size_t>(kBox.m_iCode)] =
            FontGlyph{kBox.m_iLeft, kBox.m_iTop, kBox.m_iRight, kBox.m_iBottom, kBox.m_iPage};
    AddFont(menufont::PAGE0, menufont::PAGE1, kGlyphs);
}

void ForEachLoadedScript(const std::function<void(const std::string&, ScriptControls&)>& kCheck) {
    const fs::path kBefore = fs::current_path();
    fs::current_path(fs::path(KART_PROGRAM).parent_path());
    RegisterMenuFont();
    RegisterGuiScriptClasses();
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    for (const fs::path& kScript : ShippedMenuScripts()) {
        const std::string kName = kScript.filename().string();
        const int iResult = pkScripts->LoadFile(kScript.string().c_str(), false);
        EXPECT_EQ(iResult, SCRIPT_FILE_OK) << kName;
        if (iResult == SCRIPT_FILE_OK) {
            ScriptControls kControls;
            for (int i = 0; i < pkScripts->GetChildren().GetCount(); ++i) {
                Collect(pkScripts->GetChildren()[i], kControls);
                if (auto* pkScreen = dynamic_cast<Container*>(pkScripts->GetChildren()[i])) {
                    kControls.kScreens.emplace_back();
                    for (int c = 0; c < pkScreen->GetChildCount(); ++c)
                        kControls.kScreens.back().push_back(pkScreen->GetChild(c));
                }
            }
            kCheck(kName, kControls);
        }
        pkScripts->Clear();
    }
    UnregisterGuiScriptClasses();
    fs::current_path(kBefore);
}

// A '|' moves the pen one column width (the k-th multi_column value) past the start of the
// column it ends; lists hand their widths to their rows, which start 0.023 right of the
// list. Columns written as start positions, or missing, put the texts of a table on top of
// each other. Every heading with columns and every list the game fills with column rows is
// laid out with the menu font: the heading as shipped, the list with a row of the widest
// texts its columns hold (from the row formats of the screens that fill it).
TEST(MenuScriptsTest, ColumnTextsStayInsideTheirColumns) {
    constexpr const char* NAME = "Maximilian Wolkowski";  // as wide as a 20-character pilot name gets
    const std::map<std::string, std::vector<std::string>> kRows = {
        {"championnat_classement_apres_course",
         {std::string("8-|") + NAME + "|88|Did not finish|188 km/h", std::string("-|") + NAME + "|08|Left the race|-"}},
        {"championnat_classement_apres_course_qualif", {std::string("8-|") + NAME + "|88|88:58.88"}},
        {"arcade_classement_list", {std::string("8|") + NAME + "|88|888|88|88|88|88"}},
        {"career_classement_list", {std::string("8|") + NAME + "|88|888|88|88|88|88"}},
        // The network game's standings show no poles.
        {"menu_multijoueur_championnat.txt career_classement_list", {std::string("8|") + NAME + "|88|888|88|88|88"}},
        {"classement_final_list", {std::string("8|") + NAME + "|88|888|88|88|88|88"}},
        {"liste", {std::string("Highway Loop|") + NAME + "|88:58.88|88:58.88"}},
        {"mp_comandites_list", {"Harbor Freight Co|8888|8888|8888|8888"}},
        {"renumerations_race_career_list", {"Amateur entry fee|-8888 $", "     - Pole position|+88888 $", " | "}},
        {"mp_server_list", {"Saturday night at Wolkowski's|8/8|99999|ready"}},
        {"multijoueur_champ_mp_liste_joueur", {std::string(NAME) + "|ready"}},
        {"general_charger_sauver_list", {"Highway Loop|250cc|12/28/26 23:58:58"}},
        {"charger_list", {"Highway Loop|250|12/28/26 23:58:58"}},
        {"video_mode_list", {"1920 x 1200|32"}},
        {"piece_selectionnee_liste", {"Front torsion pipe|100%|8888$"}},
        {"career_pieces_list", {"Front torsion pipe|100%|8888$"}},
    };
    // Headings over lists: the heading's columns are the list's.
    const std::map<std::string, std::string> kHeadingOf = {
        {"championnat_apres_course_entete", "championnat_classement_apres_course"},
        {"championnat_apres_qualif_entete", "championnat_classement_apres_course_qualif"},
        {"arcade_classement_entete", "arcade_classement_list"},
        {"carriere_classement_entete", "career_classement_list"},
        {"multi_classement_entete", "career_classement_list"},
        {"classement_final_entete", "classement_final_list"},
        {"meilleurs_temps_entete", "liste"},
        {"carriere_commanditaire_entete", "mp_comandites_list"},
        {"renumerations_entete", "renumerations_race_career_list"},
        {"rejoindre_entete", "mp_server_list"},
        {"general_charger_sauver_entete", "general_charger_sauver_list"},
        {"charger_entete", "charger_list"},
        {"pieces_entete", "piece_selectionnee_liste"},
        {"video_mode", "video_mode_list"},
    };
    constexpr float ROW_INDENT = 0.023f;

    std::map<std::string, int> kRowsLaidOut;
    int iHeadings = 0;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls& rkControls) {
        std::map<std::string, List*>& kLists = rkControls.kLists;
        for (const auto& [kListName, pkList] : kLists) {
            auto itRows = kRows.find(kName + " " + kListName);
            if (itRows == kRows.end())
                itRows = kRows.find(kListName);
            if (itRows == kRows.end()) {
                EXPECT_EQ(pkList->GetColumnCount(), 0)
                    << kName << " " << kListName << ": a list with columns needs its widest row in this test";
                continue;
            }
            for (const std::string& kRow : itRows->second) {
                FastFont kText(kRow.c_str(), 0.27f, NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), 0);
                pkList->ApplyColumns(&kText);
                kText.RunLoadedHook();
                EXPECT_EQ(ColumnFaults(kText, pkList->GetWidth() - 0.05f), "") << kName << " " << kListName;
            }
            ++kRowsLaidOut[itRows->first];
        }
        for (const auto& [kTextName, pkText] : rkControls.kColumnTexts) {
            EXPECT_EQ(ColumnFaults(*pkText, 0.0f), "") << kName << " " << kTextName;
            const auto itList = kHeadingOf.find(kTextName);
            if (itList == kHeadingOf.end() || !kLists.count(itList->second)) {
                ADD_FAILURE() << kName << " " << kTextName << ": a heading with columns over no list of its screen";
                continue;
            }
            ++iHeadings;
            const List* pkList = kLists[itList->second];
            EXPECT_NEAR(pkText->GetX(), pkList->GetX() + ROW_INDENT, 0.003f) << kName << " " << kTextName;
            const std::vector<float> afStarts = LayOut(*pkText).afStart;
            float fStart = 0.0f;
            for (size_t k = 1; k < afStarts.size(); ++k) {
                fStart += pkList->GetColumn(static_cast<int>(k) - 1);
                EXPECT_NEAR(afStarts[k], fStart, 1e-4f) << kName << " " << kTextName << " column " << k;
            }
        }
    });
    // Every list of the table was found in some script (a renamed list drops out of it).
    for (const auto& [kListName, kUnused] : kRows)
        EXPECT_GT(kRowsLaidOut[kListName], 0) << kListName;
    EXPECT_EQ(iHeadings, static_cast<int>(kHeadingOf.size()));
}

// The race HUD's lap announcements: a row's place, pilot and time texts stand at the three
// columns of "KartList::init" at the rows' ratio 0.2; the widest place text and a pilot name
// of the 20 characters a name can be typed with end before the next column.
TEST(MenuScriptsTest, LapAnnouncementColumnsHoldTheirWidestTexts) {
    ASSERT_TRUE(StringTable::GetInstance().Load((fs::path(KART_SOURCE_DIR) / "data/scripts/local.txt").c_str()));
    RegisterMenuFont();
    float afInit[6] = {};
    ASSERT_EQ(hud::ReadSection((fs::path(KART_SOURCE_DIR) / hud::NUMBERS_FILE).c_str(), "KartList::init", afInit, 6), 6);
    constexpr float ROW_RATIO = 0.2f;
    constexpr float GAP = 0.005f;
    float fPlace = 0.0f;
    for (int iString = 491; iString <= 498; ++iString)
        fPlace = std::max(fPlace, MeasureText(ROW_RATIO, GetLocalString(iString).c_str(), 0));
    EXPECT_LT(afInit[3] + fPlace + GAP, afInit[4]) << "the place texts run into the names";
    const float fName = MeasureText(ROW_RATIO, "Maximilian Wolkowski", 0);
    EXPECT_LT(afInit[4] + fName + GAP, afInit[5]) << "a long name runs into the times";
    StringTable::GetInstance().Clear();
}

// A list of circuits holds a row per layout of a class or a championship, more than some
// of them show at once: each has the scroll bar the network game's list has, shown when its
// rows do not fit.
TEST(MenuScriptsTest, EveryCircuitListScrollsWhenItsRowsDoNotFit) {
    const std::map<std::string, std::string> kCircuitLists = {
        {"course_simple_liste", "menu_arcade.txt"},
        {"arcade_championnat_championnat_liste", "menu_arcade.txt"},
        {"course_liste", "menu_course_montre.txt"},
        {"arcade_champ_liste", "menu_arcade_championnat.txt"},
        {"carriere_champ_liste", "menu_carriere.txt"},
        {"mp_championnat_liste", "menu_multijoueur.txt"},
        {"multijoueur_champ_mp_liste_course", "menu_multijoueur_championnat.txt"},
    };
    constexpr int ROWS = 2 * TRACK_COUNT;
    std::map<std::string, int> kSeen;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls& rkControls) {
        for (const auto& [kListName, pkList] : rkControls.kLists) {
            const auto itList = kCircuitLists.find(kListName);
            if (itList == kCircuitLists.end() || itList->second != kName)
                continue;
            ++kSeen[kListName];
            EXPECT_NE(pkList->GetScrollControl(0), nullptr) << kName << " " << kListName;
            for (int i = 0; i < ROWS; ++i) {
                auto* pkRow = new FastFont("Old Quarry - short", List::ROW_RATIO, NiRgba(1, 1, 1, 1),
                                           NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), 0);
                pkList->ApplyColumns(pkRow);
                pkRow->RunLoadedHook();
                pkList->AddChild(pkRow);
            }
            pkList->Show();
            pkList->Layout();
            EXPECT_LT(pkList->GetRowsThatFit(), ROWS) << kListName;
            EXPECT_TRUE(pkList->AreScrollControlsShown()) << kName << " " << kListName;
            pkList->Hide();
        }
    });
    for (const auto& [kListName, kScript] : kCircuitLists)
        EXPECT_EQ(kSeen[kListName], 1) << kListName;
}

// The screen options list the render devices the layer reports by name: a name says what
// renders (the GL renderer, not an interface of another system) and fits its row whole.
TEST(MenuScriptsTest, TheRenderDeviceNamesFitTheScreenOptionsList) {
    int iLists = 0;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls& rkControls) {
        const auto itList = rkControls.kLists.find("device_list");
        if (itList == rkControls.kLists.end())
            return;
        ++iLists;
        int iDevices = 0;
        for (const NiD3DDeviceRecord& kDevice : NiD3DRender::GetDeviceList()) {
            if (!kDevice.m_bHardware)
                continue;
            ++iDevices;
            EXPECT_EQ(kDevice.m_kName.find("Direct3D"), std::string::npos) << kDevice.m_kName;
            const std::string kRow = List::RowField(kDevice.m_kName);
            FastFont kText(kRow.c_str(), List::ROW_RATIO, NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), 0);
            EXPECT_LE(kText.GetTextWidth(), itList->second->GetRowTextWidth()) << kName << " \"" << kRow << "\"";
        }
        EXPECT_GT(iDevices, 0);
    });
    EXPECT_EQ(iLists, 1);
}

// A button's label is centred on it: a label wider than its button spills over the frame
// and into its neighbours.
TEST(MenuScriptsTest, EveryButtonLabelFitsItsButton) {
    int iLabels = 0;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls& rkControls) {
        for (const MenuButton* pkButton : rkControls.kButtons)
            for (int i = 0; i < 2; ++i)
                if (const FastFont* pkLabel = pkButton->GetLabel(i)) {
                    ++iLabels;
                    EXPECT_LE(pkLabel->GetTextWidth(), pkButton->GetWidth() - 0.01f)
                        << kName << " " << pkButton->GetName() << " \"" << pkLabel->GetText() << "\"";
                }
    });
    EXPECT_GT(iLabels, 100);
}

// On one screen, no button covers another and no text the script writes lies on a button
// (a value drawn under its own arrow button cannot be read). Buttons at exactly the same
// place are alternatives the screen shows in turn. Texts the game fills in later are not
// laid out here; placed off screen means not shown yet.
TEST(MenuScriptsTest, ButtonsAndTextsOfAScreenDoNotCoverEachOther) {
    struct Box {
        std::string kName;
        bool bButton;
        float fLeft, fBottom, fRight, fTop;
    };
    int iBoxes = 0;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls& rkControls) {
        for (const std::vector<Control*>& kScreen : rkControls.kScreens) {
            std::vector<Box> kBoxes;
            for (Control* pkControl : kScreen) {
                if (pkControl->GetX() < -0.5f || pkControl->GetY() < -0.5f)
                    continue;
                if (auto* pkButton = dynamic_cast<MenuButton*>(pkControl))
                    kBoxes.push_back({pkButton->GetName(), true, pkButton->GetX(), pkButton->GetY(),
                                      pkButton->GetX() + pkButton->GetWidth(), pkButton->GetY() + pkButton->GetHeight()});
                else if (auto* pkText = dynamic_cast<FastFont*>(pkControl); pkText && !pkText->GetText().empty())
                    kBoxes.push_back({pkText->GetName(), false, pkText->GetX(), pkText->GetY(),
                                      pkText->GetX() + pkText->GetTextWidth(), pkText->GetY() + pkText->GetHeight()});
            }
            iBoxes += static_cast<int>(kBoxes.size());
            constexpr float SLACK = 0.002f;  // edges that touch
            for (size_t a = 0; a < kBoxes.size(); ++a)
                for (size_t b = a + 1; b < kBoxes.size(); ++b) {
                    const Box& kA = kBoxes[a];
                    const Box& kB = kBoxes[b];
                    if (!kA.bButton && !kB.bButton)
                        continue;
                    const bool bSamePlace = kA.bButton && kB.bButton && kA.fLeft == kB.fLeft &&
                                            kA.fBottom == kB.fBottom && kA.fRight == kB.fRight && kA.fTop == kB.fTop;
                    const bool bOverlap = kA.fLeft < kB.fRight - SLACK && kB.fLeft < kA.fRight - SLACK &&
                                          kA.fBottom < kB.fTop - SLACK && kB.fBottom < kA.fTop - SLACK;
                    EXPECT_FALSE(bOverlap && !bSamePlace) << kName << ": " << kA.kName << " and " << kB.kName;
                }
        }
    });
    EXPECT_GT(iBoxes, 100);
}

// A list shows only whole rows: one too low for a row shows nothing at all.
TEST(MenuScriptsTest, EveryListHasRoomForARow) {
    int iLists = 0;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls& rkControls) {
        for (const auto& [kListName, pkList] : rkControls.kLists) {
            ++iLists;
            FastFont kRow("Row", 0.27f, NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), NiRgba(1, 1, 1, 1), 0);
            EXPECT_GE(pkList->GetHeight() - List::ROW_MARGIN, kRow.GetHeight()) << kName << " " << kListName;
        }
    });
    EXPECT_GT(iLists, 20);
}

// The graphics options page on the shipped options screen and string table: every
// selector shows a value, and stepping it shows each of its labels in turn.
TEST(MenuScriptsTest, EveryGraphicsOptionShowsItsValues) {
    ASSERT_TRUE(StringTable::GetInstance().Load((fs::path(KART_SOURCE_DIR) / "data/scripts/local.txt").c_str()));
    bool bSeen = false;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls&) {
        if (kName != "menu_principal.txt")
            return;
        bSeen = true;
        CGraphicsOptionsPage kPage;
        kPage.Initialise();
        for (int i = 0; i < CGraphicsOptionsPage::SELECTOR_COUNT; ++i) {
            COptionSelector& rkSelector = kPage.GetSelector(i);
            auto* pkShown = FindMenuControl<FastFont>(rkSelector.GetElement());
            ASSERT_NE(pkShown, nullptr) << rkSelector.GetElement();
            std::vector<std::string> kShown{pkShown->GetText()};
            for (int n = 1; n < rkSelector.GetLabelCount(); ++n) {
                rkSelector.Next();
                kShown.push_back(pkShown->GetText());
            }
            for (const std::string& kText : kShown)
                EXPECT_FALSE(kText.empty()) << rkSelector.GetElement();
            std::sort(kShown.begin(), kShown.end());
            EXPECT_EQ(std::unique(kShown.begin(), kShown.end()) - kShown.begin(), rkSelector.GetLabelCount())
                << rkSelector.GetElement();
        }
    });
    EXPECT_TRUE(bSeen);
    StringTable::GetInstance().Clear();
}

// The request numbers a press of the button sends (its click and release actions, lists
// walked in order).
std::vector<int> ButtonRequests(const MenuButton& kButton) {
    std::vector<int> kRequests;
    std::function<void(Anything*)> Collect = [&](Anything* pkAction) {
        if (auto* pkRequest = dynamic_cast<ActionStateManagerInterface*>(pkAction))
            kRequests.push_back(pkRequest->GetRequest());
        else if (auto* pkList = dynamic_cast<ActionList*>(pkAction))
            for (Anything* pkItem : pkList->GetActions())
                Collect(pkItem);
    };
    for (BaseGUI::Event eEvent : {BaseGUI::ON_CLICK, BaseGUI::ON_RELEASE})
        Collect(kButton.GetEventAction(eEvent));
    return kRequests;
}

// A weather is chosen by the same word on the single-race, championship, time-trial and
// network screens (the arcade requests 2004-2007, the network's 56-59).
TEST(MenuScriptsTest, EachWeatherChoiceReadsAlikeOnEveryScreen) {
    std::map<int, std::map<std::string, std::string>> kLabels;  // weather -> label -> where
    ForEachLoadedScript([&](const std::string& kName, ScriptControls& rkControls) {
        for (const MenuButton* pkButton : rkControls.kButtons)
            for (int iRequest : ButtonRequests(*pkButton)) {
                int iWeather = -1;
                if (iRequest >= 2004 && iRequest <= 2007)
                    iWeather = iRequest - 2004;
                else if (iRequest >= 56 && iRequest <= 59)
                    iWeather = iRequest - 56;
                if (iWeather >= 0 && pkButton->GetLabel(0))
                    kLabels[iWeather][pkButton->GetLabel(0)->GetText()] = kName + " " + pkButton->GetName();
            }
    });
    ASSERT_EQ(kLabels.size(), 4u);
    for (const auto& [iWeather, kByLabel] : kLabels) {
        std::string kSeen;
        for (const auto& [kLabel, kWhere] : kByLabel)
            kSeen += " \"" + kLabel + "\" (" + kWhere + ")";
        EXPECT_EQ(kByLabel.size(), 1u) << "weather " << iWeather << ":" << kSeen;
    }
}

// The career hub's buttons lead to different places, each under a label of its own.
TEST(MenuScriptsTest, TheCareerHubsButtonsHaveLabelsOfTheirOwn) {
    bool bSeen = false;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls&) {
        if (kName != "menu_carriere.txt")
            return;
        auto* pkHub = FindMenuControl<Container>("container_carriere_championnat");
        ASSERT_NE(pkHub, nullptr);
        bSeen = true;
        std::map<std::string, std::string> kByLabel;
        for (int i = 0; i < pkHub->GetChildCount(); ++i)
            if (auto* pkButton = dynamic_cast<MenuButton*>(pkHub->GetChild(i)); pkButton && pkButton->GetLabel(0)) {
                const auto [it, bNew] = kByLabel.emplace(pkButton->GetLabel(0)->GetText(), pkButton->GetName());
                EXPECT_TRUE(bNew) << "\"" << it->first << "\" on " << it->second << " and " << pkButton->GetName();
            }
        EXPECT_GE(kByLabel.size(), 10u);
    });
    EXPECT_TRUE(bSeen);
}

// Shipped texts that more than one situation shows say what holds in each of them.
TEST(MenuScriptsTest, ShippedTextsFitEveryPlaceThatShowsThem) {
    ASSERT_TRUE(StringTable::GetInstance().Load((fs::path(KART_SOURCE_DIR) / "data/scripts/local.txt").c_str()));
    auto Lower = [](std::string k) {
        std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return k;
    };
    const std::string kNotQualified =
        Lower(GetLocalString(350) + " " + GetLocalString(351) + " " + GetLocalString(352));
    struct Case {
        const char* pcWhere;
        std::string kText;
        std::vector<const char*> kSays;
        std::vector<const char*> kNever;
    };
    const Case kCases[] = {
        // Dialog 5 pauses a race and a time trial alike.
        {"text 45, the pause of a race or a time trial", Lower(GetLocalString(45)), {}, {"race", "trial"}},
        // Continuing starts the race without qualifying, from the start order; nothing ends.
        {"texts 350-352, a race asked for before qualifying", kNotQualified, {"qualif", "start order"},
         {"lost", "end the"}},
    };
    for (const Case& c : kCases) {
        EXPECT_FALSE(c.kText.empty()) << c.pcWhere;
        for (const char* pcWord : c.kSays)
            EXPECT_NE(c.kText.find(pcWord), std::string::npos) << c.pcWhere << ": \"" << c.kText << "\"";
        for (const char* pcWord : c.kNever)
            EXPECT_EQ(c.kText.find(pcWord), std::string::npos) << c.pcWhere << ": \"" << c.kText << "\"";
    }
    // A hosted game's default name is a name, not the controls screen's word for an unbound key.
    CPlayerProfile kProfile;
    kProfile.SetDefaults();
    EXPECT_FALSE(kProfile.MultiServerName.empty());
    EXPECT_NE(kProfile.MultiServerName, GetLocalString(60));
    StringTable::GetInstance().Clear();
}

// A choice shows its pressed look by a marker that moves to the chosen button's height and
// keeps its own x: the buttons of such a choice stand in one column, or the marker shows
// the first button whatever is chosen. The button nearest the marker is the chosen one.
TEST(MenuScriptsTest, EachChoiceMarkerUnderlinesTheChosenButton) {
    struct Choice {
        const char* m_pcScript;
        const char* m_pcMarker;
        std::vector<std::string> m_kButtons;
    };
    const Choice CHOICES[] = {
        {"menu_arcade.txt", "classe_de_kart_cs", {"classe_100cc", "classe_125cc", "classe_250cc"}},
        {"menu_arcade.txt",
         "arcade_cs_check_temp",
         {"arcade_cs_ensoleillee", "arcade_cs_moderee", "arcade_cs_pluvieux", "arcade_cs_variable"}},
        {"menu_arcade.txt",
         "classe_de_kart_champ",
         {"arcade_champ_100cc_button", "arcade_champ_125cc_button", "arcade_champ_250cc_button"}},
        {"menu_arcade.txt",
         "arcade_champ_check_temp",
         {"arcade_champ_ensoleillee", "arcade_champ_moderee", "arcade_champ_pluvieux", "arcade_champ_variable"}},
        {"menu_course_montre.txt",
         "check_category",
         {"course_contre_montre_100cc_button", "course_contre_montre_125cc_button",
          "course_contre_montre_250cc_button"}},
        {"menu_course_montre.txt", "check_temperature", {"ensoleillee", "moderee", "pluvieux", "variable"}},
        {"menu_course_montre.txt", "check_voiture_fantome", {"fantome_oui", "fantome_non"}},
        {"menu_course_montre.txt",
         "classe_de_kart_cs",
         {"course_best_100cc_button", "course_best_125cc_button", "course_best_250cc_button"}},
        {"menu_multijoueur.txt", "classe_de_kart_cs", {"classe_100cc", "classe_125cc", "classe_250cc"}},
        {"menu_multijoueur.txt",
         "multijoueur_image_check_temperature",
         {"multijoueur_temperature_0", "multijoueur_temperature_1", "multijoueur_temperature_2",
          "multijoueur_temperature_3"}},
        {"menu_principal.txt", "option_joystick_check", {"option_joystick_digital", "option_joystick_analogique"}},
        {"menu_principal.txt",
         "option_feedback_check",
         {"option_joystick_feedback_on", "option_joystick_feedback_off"}},
    };
    size_t iExpected = 0;
    for (const Choice& kChoice : CHOICES)
        iExpected += kChoice.m_kButtons.size();
    size_t iChecked = 0;
    ForEachLoadedScript([&](const std::string& kName, ScriptControls&) {
        for (const Choice& kChoice : CHOICES) {
            if (kName != kChoice.m_pcScript)
                continue;
            auto* pkMarker = FindMenuControl<BaseGUI>(kChoice.m_pcMarker);
            ASSERT_TRUE(pkMarker) << kChoice.m_pcMarker;
            for (const std::string& kChosen : kChoice.m_kButtons) {
                SetOptionButtonPressed(kChosen, kChoice.m_pcMarker, true);
                const float fX = pkMarker->GetX() + pkMarker->GetWidth() / 2;
                const float fY = pkMarker->GetY() + pkMarker->GetHeight() / 2;
                std::string kNearest;
                float fBest = 1e9f;
                for (const std::string& kButton : kChoice.m_kButtons) {
                    auto* pkButton = FindMenuControl<BaseGUI>(kButton);
                    ASSERT_TRUE(pkButton) << kButton;
                    // The middle of the button's lower edge.
                    const float dx = pkButton->GetX() + pkButton->GetWidth() / 2 - fX;
                    const float dy = pkButton->GetY() - fY;
                    if (dx * dx + dy * dy < fBest)
                        fBest = dx * dx + dy * dy, kNearest = kButton;
                }
                EXPECT_EQ(kNearest, kChosen) << kName << " " << kChoice.m_pcMarker;
                ++iChecked;
            }
        }
    });
    // Every choice of the table was found in its script and pressed.
    EXPECT_EQ(iChecked, iExpected);
}

}  // namespace

// The requests and screen handlers of the profile, options, multiplayer and loading
// screens over small scripts and recording links: the numbers that do nothing, steps that
// saturate or wrap, the multiplayer requests, and the screens set up on every show then
// polled every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/render/d3d/NiD3DFramebuffer.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuButton.h"
#include "game/gui/MenuProfileOptions.h"
#include "game/gui/TextBox.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/MenuTestSupport.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptBinding.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"

namespace {

using guitest::MemoryRender;
using guitest::MenuFixture;

const std::string SCREENS = R"(
new Container
{
  name "base_container"
  on_idle ActionIdleManager
  {
    current_menu 0
  }
  new List
  {
    name "PilotList"
    x 0.1
    y 0.3
    size_x 0.5
    size_y 0.5
  }
  new MenuButton
  {
    name "menu_sp_charger"
    x 0.1
    y 0.1
    size_x 0.2
    size_y 0.1
  }
  new MenuButton
  {
    name "menu_sp_effacer"
    x 0.4
    y 0.1
    size_x 0.2
    size_y 0.1
  }
}
new Container
{
  name "container_sp_nouveau"
  on_idle ActionIdleManager
  {
    current_menu 1
  }
  new TextBox
  {
    name "sp_player_name"
    x 0.2
    y 0.5
    size_x 0.6
    size_y 0.075
    text_max 20
    text_size_x 0.9
  }
  new MenuButton
  {
    name "menu_sp_nouveau_accepter"
    x 0.2
    y 0.3
    size_x 0.2
    size_y 0.1
  }
}
new Container
{
  name "container_menu_principal"
}
new Container
{
  name "container_option_video"
  on_idle ActionIdleManager
  {
    current_menu 3
  }
)" + guitest::VIDEO_OPTION_LISTS + R"(}
new Container
{
  name "container_option_audio"
  on_idle ActionIdleManager
  {
    current_menu 4
  }
  new FastFont
  {
    name "option_volume_effet"
    text "x"
  }
  new FastFont
  {
    name "option_volume_musique"
    text "x"
  }
  new List
  {
    name "sound_provider_list"
    x 0.1
    y 0.5
    size_x 0.4
    size_y 0.3
  }
}
new Container
{
  name "container_option_feedback"
  on_idle ActionIdleManager
  {
    current_menu 14
  }
  new FastFont
  {
    name "option_ff_overall_strength"
    text "x"
  }
  new FastFont
  {
    name "option_ff_engine"
    text "x"
  }
}
new Container
{
  name "container_multijoueur_select_server"
  on_idle ActionIdleManager
  {
    current_menu 9
  }
  new TextBox
  {
    name "multijoueur_join_port"
    x 0.2
    y 0.5
    size_x 0.3
    size_y 0.075
  }
  new List
  {
    name "mp_server_list"
    x 0.1
    y 0.1
    size_x 0.4
    size_y 0.3
  }
  new MenuButton
  {
    name "multijoueur_join_refresh"
    x 0.6
    y 0.1
    size_x 0.2
    size_y 0.1
  }
  new MenuButton
  {
    name "multijoueur_join_join"
    x 0.6
    y 0.3
    size_x 0.2
    size_y 0.1
  }
}
)";

class MenuProfileOptionsTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        m_kFolder.Write("data/scripts/menu_principal.txt", SCREENS);
        m_kFolder.Write("local.txt", "2,*?\n260,Connecting to\n890,No sound\n891,Check the device\n");
        StringTable::GetInstance().Load("local.txt");
        SetSessionLink(&m_kSession);
        RegisterProfileOptionRequests();
        RegisterProfileOptionIdleHandlers();
        ResetProfileOptionScreens();
        GetCurrentProfile().SetDefaults();
        ResetMultiChampionshipChoice();
        for (auto& [kName, iValue] : m_kSettings)
            GetGlobalScriptManager()->AddProperty(kName, ScriptBinding::BindInt(&iValue));
    }
    void TearDown() override
    {
        for (auto& [kName, iValue] : m_kSettings)
            GetGlobalScriptManager()->RemoveProperty(kName);
        SetSessionLink(nullptr);
        DeleteCurrentGame();
        MenuFixture::TearDown();
    }
    void Show(const std::string& kContainer) { MenuFixture::Show("menu_principal.txt", kContainer); }
    // One menu frame of the shown screen (its idle handler runs).
    void Frame() { GetScreenManager()->UpdateRoot(); }
    std::string Text(const char* pcName) { return FindMenuControl<FastFont>(pcName)->GetText(); }
    std::string Row(const char* pcList, int iRow)
    {
        auto* pkRow = dynamic_cast<FastFont*>(FindMenuControl<List>(pcList)->GetChild(iRow));
        return pkRow ? pkRow->GetText() : "";
    }
    int Rows(const char* pcList) { return FindMenuControl<List>(pcList)->GetRowCount(); }
    // A menu game whose current circuit is of that class.
    void GameWithClass(int iClass)
    {
        SwitchToMenuGame().NewGame(1);
        CircuitInstance kCircuit;
        kCircuit.KartCategory = iClass;
        GetCurrentGame()->GetDescription()->AddCircuit(kCircuit);
    }

    CRecordingSessionLink m_kSession;
    std::map<std::string, int> m_kSettings = {{"Sound.EffectVolume", 100}, {"Sound.MusicVolume", 70},
                                              {"Sound.Provider", -1},      {"Render.Trilerp", 0},
                                              {"Render.Device", -1},       {"Render.Width", 0},
                                              {"Render.Height", 0},        {"Render.32Bits", 0}};
};

TEST_F(MenuProfileOptionsTest, NumbersOutsideTheTablesDoNothing)
{
    GameWithClass(1);
    Show("container_menu_principal");
    const CPlayerProfile kBefore = GetCurrentProfile();
    const std::map<std::string, int> kSettings = m_kSettings;
    for (auto [iFirst, iLast] : {std::pair{1, 3}, {7, 12}, {27, 31}, {60, 99}, {103, 1001}, {1201, 1201},
                                 {4102, 4103}, {4108, 4108}, {-5, -1}, {10000, 10003}})
        for (int n = iFirst; n <= iLast; ++n)
            ActionStateManagerInterface(n).Execute();
    EXPECT_EQ(m_iQuits, 0);
    EXPECT_TRUE(m_kSession.GetCalls().empty());
    EXPECT_EQ(m_kSettings, kSettings);
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
    EXPECT_TRUE(m_pkDriver->GetPendingScript().empty());
    EXPECT_EQ(GetCurrentProfile().JoystickType, kBefore.JoystickType);
    EXPECT_EQ(GetCurrentProfile().MultiServerClass, kBefore.MultiServerClass);
    EXPECT_EQ(GetCurrentProfile().PreferredPrebuiltKart[1], kBefore.PreferredPrebuiltKart[1]);
    EXPECT_EQ(GetMultiChampionshipChoice().iLapCount, 3);

    // Request 0 quits.
    ActionStateManagerInterface(0).Execute();
    EXPECT_EQ(m_iQuits, 1);
}

TEST_F(MenuProfileOptionsTest, StepsSaturateAndPrebuiltKartsWrap)
{
    CPlayerProfile& kProfile = GetCurrentProfile();
    struct Case {
        int iRequest;
        int* piValue;
        int iBefore;
        int iAfter;
    };
    int& riEffect = m_kSettings["Sound.EffectVolume"];
    int& riMusic = m_kSettings["Sound.MusicVolume"];
    int& riLaps = GetMultiChampionshipChoice().iLapCount;
    for (const Case& k : {Case{14, &riEffect, 95, 100}, Case{14, &riEffect, 100, 100}, Case{15, &riEffect, 5, 0},
                          Case{15, &riEffect, 50, 40}, Case{16, &riMusic, 70, 80}, Case{17, &riMusic, 0, 0},
                          Case{37, &riLaps, 16, 16}, Case{37, &riLaps, 3, 4}, Case{38, &riLaps, 1, 1},
                          Case{4112, &kProfile.ForceFeedbackValue[0], 90, 100},
                          Case{4111, &kProfile.ForceFeedbackValue[0], 10, 0},
                          Case{4122, &kProfile.ForceFeedbackValue[5], 40, 60},
                          Case{4117, &kProfile.ForceFeedbackValue[3], 40, 20}}) {
        *k.piValue = k.iBefore;
        ActionStateManagerInterface(k.iRequest).Execute();
        EXPECT_EQ(*k.piValue, k.iAfter) << "request " << k.iRequest << " from " << k.iBefore;
    }

    // Trilinear filtering toggles through its script variable; a switch and a type.
    ActionStateManagerInterface(53).Execute();
    EXPECT_EQ(m_kSettings["Render.Trilerp"], 1);
    ActionStateManagerInterface(53).Execute();
    EXPECT_EQ(m_kSettings["Render.Trilerp"], 0);
    ActionStateManagerInterface(55).Execute();
    EXPECT_EQ(kProfile.JoystickType, 1);
    ActionStateManagerInterface(4110).Execute();
    EXPECT_FALSE(kProfile.ForceFeedback);

    // Prebuilt karts of the current circuit's class wrap both ways; an empty list leaves
    // the preference as it is.
    GameWithClass(1);
    int iShown = 0;
    SetPrebuiltKartDisplay([&] { ++iShown; });
    kProfile.PreferredPrebuiltKart[1] = 0;
    ActionStateManagerInterface(51).Execute();
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[1], 0) << "empty list";
    EXPECT_EQ(iShown, 0);
    m_kFolder.Write("data/championnat/prefaits.txt", "accelere (1,2,3)\nfreins (1,2,3)\nvitesse (1,2,3)\n"
                                                     "adhere (1,2,3)\nsous_virage (1,2,3)\nsur_virage (1,2,3)\n"
                                                     "rigidite (1,2,3)\n");
    ASSERT_EQ(ReadPrebuiltKarts(), 0);
    ASSERT_EQ(PrebuiltKartCount(), 3);
    ActionStateManagerInterface(51).Execute();
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[1], 2);
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[0], 0) << "another class's preference moved";
    ActionStateManagerInterface(52).Execute();
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[1], 0);
    ActionStateManagerInterface(52).Execute();
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[1], 1);
    EXPECT_EQ(iShown, 3);
    SetPrebuiltKartDisplay(nullptr);
}

TEST_F(MenuProfileOptionsTest, MultiplayerRequestsReachTheSession)
{
    CPlayerProfile& kProfile = GetCurrentProfile();
    SwitchToMenuGame();
    Show("container_menu_principal");
    ActionStateManagerInterface(42).Execute();
    ActionStateManagerInterface(42).Execute();
    ActionStateManagerInterface(50).Execute();
    ActionStateManagerInterface(46).Execute();
    ActionStateManagerInterface(47).Execute();
    // Joining without a selected server does nothing.
    ActionStateManagerInterface(44).Execute();
    EXPECT_EQ(m_kSession.GetCalls(), (std::vector<std::string>{"SetLocalReady(1)", "SetLocalReady(0)",
                                                                "SetLocalReady(0)", "StopSearch", "Leave",
                                                                "SetLocalPlayer"}));
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
    m_kSession.ClearCalls();
    m_kSession.m_bHasSelection = true;
    m_kSession.m_kSelected.kName = "Garage";
    ActionStateManagerInterface(44).Execute();
    EXPECT_EQ(m_kSession.GetCalls(), std::vector<std::string>{"JoinSelectedServer"});
    ASSERT_NE(GetCurrentGame(), nullptr);
    EXPECT_TRUE(GetCurrentGame()->IsGameType(3));
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 8);
    EXPECT_EQ(Text("alert_text"), "Connecting to");
    EXPECT_EQ(Text("alert_text2"), "Garage...");

    for (int n = 56; n <= 59; ++n) {
        ActionStateManagerInterface(n).Execute();
        EXPECT_EQ(kProfile.MultiServerTemperature, n - 56);
    }
    ActionStateManagerInterface(35).Execute();
    EXPECT_EQ(kProfile.MultiServerClass, 2);
}

TEST_F(MenuProfileOptionsTest, ProfileScreensSetUpOnEveryShowThenPoll)
{
    for (const char* pcName : {"Ada", "Bob", "Cy"})
        ASSERT_EQ(CreateProfile(pcName), 0);
    GetGlobalScriptManager()->AddProperty(CMenuDriver::LAST_PROFILE_SETTING,
                                          ScriptBinding::BindString(&GetLastProfileName()));
    GetLastProfileName() = "Bob";
    SwitchToMenuGame();
    Show("base_container");
    ASSERT_EQ(Rows("PilotList"), 3);
    EXPECT_EQ(FindMenuControl<List>("PilotList")->GetSelectedIndex(), 1);
    EXPECT_EQ(Row("PilotList", 1), "Bob");
    Frame();
    EXPECT_TRUE(FindMenuControl<MenuButton>("menu_sp_charger")->IsActivated());
    EXPECT_TRUE(FindMenuControl<MenuButton>("menu_sp_effacer")->IsActivated());
    // Shown anew, the list is emptied and filled again; no last profile selects nothing
    // and leaves both buttons inactive.
    GetLastProfileName() = "Nobody";
    m_pkDriver->ShowContainer("container_menu_principal");
    m_pkDriver->ShowContainer("base_container");
    EXPECT_EQ(Rows("PilotList"), 3);
    Frame();
    EXPECT_EQ(FindMenuControl<List>("PilotList")->GetSelectedIndex(), -1);
    EXPECT_FALSE(FindMenuControl<MenuButton>("menu_sp_charger")->IsActivated());
    EXPECT_FALSE(FindMenuControl<MenuButton>("menu_sp_effacer")->IsActivated());
    GetGlobalScriptManager()->RemoveProperty(CMenuDriver::LAST_PROFILE_SETTING);

    // The new-pilot screen: forbidden characters vanish as they are typed, the accept
    // button follows the text, and a validated name makes the profile.
    m_pkDriver->ShowContainer("container_sp_nouveau");
    auto* pkBox = FindMenuControl<TextBox>("sp_player_name");
    EXPECT_TRUE(pkBox->HasFocus());
    Frame();
    EXPECT_FALSE(FindMenuControl<MenuButton>("menu_sp_nouveau_accepter")->IsActivated());
    for (char c : std::string("E*v?e"))
        pkBox->OnChar(c);
    EXPECT_EQ(pkBox->GetText(), "Eve");
    Frame();
    EXPECT_TRUE(FindMenuControl<MenuButton>("menu_sp_nouveau_accepter")->IsActivated());
    EXPECT_FALSE(std::filesystem::exists("Save/Eve.svg"));
    pkBox->OnKey(TextBox::ACTION_VALIDATE);
    Frame();
    EXPECT_TRUE(std::filesystem::exists("Save/Eve.svg"));
    EXPECT_EQ(m_pkDriver->GetCurrentContainer(), "container_menu_principal");
}

TEST_F(MenuProfileOptionsTest, OptionScreensShowValuesFilterModesAndWarnOnce)
{
    // Volumes and strengths read "%i%%", or "Off" at 0, and follow their values. Showing
    // a screen runs its handler twice (the set-up when shown, then the root's frame).
    Show("container_option_audio");
    EXPECT_EQ(Text("option_volume_effet"), "100%");
    EXPECT_EQ(Text("option_volume_musique"), "70%");
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
    ActionStateManagerInterface(15).Execute();
    m_kSettings["Sound.MusicVolume"] = 0;
    Frame();
    EXPECT_EQ(Text("option_volume_effet"), "90%");
    EXPECT_EQ(Text("option_volume_musique"), "Off");
    // Without sound the warning comes on the third run of the screen, once per run of
    // the program, not again when the screen is shown anew.
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 13);
    EXPECT_EQ(Text("alert_text"), "No sound");
    m_pkDriver->SetAlertCode(0);
    Show("container_option_audio");
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);

    GetCurrentProfile().ForceFeedbackValue[0] = 0;
    GetCurrentProfile().ForceFeedbackValue[5] = 60;
    Show("container_option_feedback");
    EXPECT_EQ(Text("option_ff_overall_strength"), "Off");
    EXPECT_EQ(Text("option_ff_engine"), "60%");
    ActionStateManagerInterface(4112).Execute();
    Frame();
    EXPECT_EQ(Text("option_ff_overall_strength"), "20%");

    // Video: the hardware devices, and of the selected one the modes the memory holds:
    // 12 MB take 1024 x 768 at 16 bits (2 * (786432 + 250000) * 4 bytes), not at 32.
    NiRef<NiRecordingRender> spRender = new MemoryRender;
    m_spCamera->SetRenderer(spRender);
    GetScreenManager()->SetRenderTargets(spRender, m_spCamera, nullptr);
    std::vector<NiD3DDeviceRecord> kDevices(3);
    kDevices[0].m_kName = "software";
    kDevices[1].m_bHardware = true;
    kDevices[1].m_kName = "first";
    kDevices[1].m_kModes = {{640, 480, 16}};
    kDevices[2].m_bHardware = true;
    kDevices[2].m_kName = "second";
    kDevices[2].m_kModes = {{320, 240, 16}, {1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}};
    // A name wider than its row ends in "..." within the row.
    kDevices.push_back(kDevices[2]);
    kDevices[3].m_kName = "Direct3D T&L HAL on OpenGL display driver of a long name";
    m_pkDriver->SetDeviceList(&kDevices);
    m_kSettings["Render.Device"] = 1;
    m_kSettings["Render.Width"] = 800;
    m_kSettings["Render.Height"] = 600;
    m_kSettings["Render.32Bits"] = 1;
    Show("container_option_video");
    ASSERT_EQ(Rows("device_list"), 3);
    EXPECT_EQ(Row("device_list", 1), "second");
    const std::string kLong = Row("device_list", 2);
    EXPECT_EQ(kLong.rfind("Direct3D T&L", 0), 0u) << kLong;
    EXPECT_EQ(kLong.substr(kLong.size() - 3), "...") << kLong;
    auto* pkDeviceList = FindMenuControl<List>("device_list");
    EXPECT_LE(static_cast<FastFont*>(pkDeviceList->GetChild(2))->GetTextWidth(), pkDeviceList->GetRowTextWidth());
    ASSERT_EQ(Rows("video_mode_list"), 2);
    EXPECT_EQ(Row("video_mode_list", 0), "1024 x 768|16");
    EXPECT_EQ(FindMenuControl<List>("video_mode_list")->GetSelectedIndex(), 1);
    // Another device refills the modes on the next frame.
    FindMenuControl<List>("device_list")->SelectRow(0);
    Frame();
    ASSERT_EQ(Rows("video_mode_list"), 1);
    EXPECT_EQ(FindMenuControl<List>("video_mode_list")->GetSelectedIndex(), 0);
    m_pkDriver->SetDeviceList(nullptr);
}

TEST_F(MenuProfileOptionsTest, JoinScreenSearchesOnItsTenthFrameAndEnablesByTheSelection)
{
    GetCurrentProfile().MultiServerPort = 40000;
    Show("container_multijoueur_select_server");
    EXPECT_EQ(FindMenuControl<TextBox>("multijoueur_join_port")->GetText(), "40000");
    auto Searches = [&] {
        int i = 0;
        for (const std::string& kCall : m_kSession.GetCalls())
            i += kCall == "SearchServers(40000)";
        return i;
    };
    // Showing runs the handler twice; seven more frames make nine runs.
    for (int i = 0; i < 7; ++i)
        Frame();
    EXPECT_EQ(Searches(), 0);
    Frame();
    EXPECT_EQ(Searches(), 1);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Searches(), 1);

    m_kSession.m_bSearching = true;
    Frame();
    EXPECT_FALSE(FindMenuControl<MenuButton>("multijoueur_join_refresh")->IsActivated());
    EXPECT_FALSE(FindMenuControl<MenuButton>("multijoueur_join_join")->IsActivated());
    m_kSession.m_bSearching = false;
    m_kSession.m_bHasSelection = true;
    for (auto [iPlayers, bJoinable, bActive] : {std::tuple{3, true, true}, {8, true, false}, {3, false, false}}) {
        m_kSession.m_kSelected.iPlayerCount = iPlayers;
        m_kSession.m_kSelected.bJoinable = bJoinable;
        Frame();
        EXPECT_TRUE(FindMenuControl<MenuButton>("multijoueur_join_refresh")->IsActivated());
        EXPECT_EQ(FindMenuControl<MenuButton>("multijoueur_join_join")->IsActivated(), bActive) << iPlayers;
    }
}

}  // namespace

// The menu driver over small scripts in a scratch data folder: screen requests with the
// pair kept for going back, fades, the press limit, broken scripts, the screen after a
// run; the alert popup and the answers to its questions over recording links; menu
// buttons; key capture and binding, the mode filter, ports, server rows and profile names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>

#include "game/career/CArcadeGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CurrentGame.h"
#include "engine/render/d3d/NiD3DFramebuffer.h"
#include "game/gui/BMPFont.h"
#include "game/gui/List.h"
#include "game/gui/OptionWidgets.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptBinding.h"
#include "game/gui/CLobbyListener.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CMenuServices.h"
#include "engine/animation/NiEngineRegistration.h"
#include "game/gui/FastFont.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuButton.h"
#include "game/gui/TextBox.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/MenuTestSupport.h"
#include "game/shell/InputEvent.h"
#include "game/shell/MenuServices.h"
#include "game/shell/CareerLink.h"
#include "game/shell/SessionLink.h"
#include "game/shell/StringTable.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/CMenuKartModels.h"
#include "game/shell/GameLinks.h"
#include "game/shell/tests/RenderDoubles.h"
#include "platform/win32/Win32Debug.h"

namespace {

using guitest::MemoryRender;
using guitest::MenuFixture;

// Two screens in one file, a third file, and the fallback's base container.
const char* const SCREENS = R"(
new Container
{
  name "base_container"
}
new Container
{
  name "one"
  new MenuButton
  {
    name "go"
    x 0.1
    y 0.1
    size_x 0.2
    size_y 0.1
    return_value 5
    text "Go"
    text2 "on"
    change_script "b.txt"
    change_container "two"
  }
  new MenuButton
  {
    name "ask"
    x 0.5
    y 0.1
    size_x 0.2
    size_y 0.1
    return_value 1
    state_manager "77"
  }
  new MenuButton
  {
    name "jump"
    x 0.5
    y 0.5
    size_x 0.2
    size_y 0.1
    warp_to "three"
    ui_manager "2"
  }
}
new Container
{
  name "three"
}
)";

const char* const OTHER = R"(
new Container
{
  name "two"
}
)";

// The containers the alert answers show.
const std::string ALERT_SCREENS = R"(
new Container
{
  name "base_container"
}
new Container
{
  name "container_sp_nouveau"
  new TextBox
  {
    name "sp_player_name"
    x 0.2
    y 0.5
    size_x 0.6
    size_y 0.075
    text_size_x 0.9
  }
}
new Container
{
  name "container_menu_principal"
}
new Container
{
  name "container_multijoueur_select_server"
}
new Container
{
  name "container_multijoueur_specify_server"
}
new Container
{
  name "container_option_audio"
}
new Container
{
  name "container_option_video"
)" + guitest::VIDEO_OPTION_LISTS + R"(}
new Container
{
  name "container_option_controle"
  new FastFont
  {
    name "option_control_0"
    text "x"
  }
}
)";

// Credits rows, the class, skin and track choices and the main menu's button groups.
// Model views as the scripts hold them: first in an idle list, or the idle action itself.
const char* const VIEWS = R"(
new Container
{
  name "views"
  new Button
  {
    name "listed"
    x 0.1
    y 0.1
    size_x 0.2
    size_y 0.1
    on_idle ActionList
    {
      name "listed_idle"
      list ActionRotate3DObject
      {
        name "listed_view"
        scale 1.0
      }
    }
  }
  new Button
  {
    name "bare"
    x 0.4
    y 0.1
    size_x 0.2
    size_y 0.1
    on_idle ActionRotate3DObject
    {
      name "bare_view"
      scale 1.0
    }
  }
  new Button
  {
    name "none"
    x 0.7
    y 0.1
    size_x 0.2
    size_y 0.1
  }
}
)";

// The game flow's menu kart models, loaded from the working folder.
class ModelsPreview : public IKartPreview {
public:
    void AttachReflections() override {}
    void DetachLights() override {}
    CMenuKartModels* GetModels() override { return &m_kModels; }

private:
    CMenuKartModels m_kModels{nullptr};
};

class PreviewEvents : public RecordingRaceEvents {
public:
    explicit PreviewEvents(IKartPreview* pkPreview) : m_pkPreview(pkPreview) {}
    IKartPreview* GetKartPreview() override { return m_pkPreview; }

private:
    IKartPreview* m_pkPreview;
};

const char* const ACTIONS = R"(
new Container
{
  name "credits"
  x 0.0
  y 0.2
  size_x 1.0
  size_y 0.6
  on_idle ActionCredits
  {
    start_delay 1.0
    exit_delay 0.5
    scroll_speed 0.5
    height_between_strings 0.05
  }
  new FastFont
  {
    name "row0"
    text "First"
  }
  new FastFont
  {
    name "row1"
    text "Second"
  }
  new FastFont
  {
    name "row2"
    text "Third"
  }
}
new Container
{
  name "choices"
  new Button
  {
    name "100cc_button"
    on_click ActionKartSelect
    {
      kart_type 0
    }
  }
  new Button
  {
    name "125cc_button"
  }
  new Button
  {
    name "250cc_button"
    on_click ActionKartSelect
    {
      kart_type 2
    }
  }
  new Button
  {
    name "skin_preview"
  }
  new Button
  {
    name "skin_next"
    on_click ActionSkinSelect
    {
      direction 0
    }
  }
  new Button
  {
    name "skin_back"
    on_click ActionSkinSelect
    {
      direction 1
    }
  }
  new Button
  {
    name "map_preview_button"
  }
  new Button
  {
    name "track_back"
    on_click ActionTrackSelect
    {
      track_change 1
    }
  }
  new MenuButton
  {
    name "multi_creer"
  }
  new MenuButton
  {
    name "multi_joindre"
  }
  new MenuButton
  {
    name "arcade_single"
  }
  new MenuButton
  {
    name "arcade_champ"
  }
  new MenuButton
  {
    name "arcade_champ_new"
  }
  new MenuButton
  {
    name "arcade_champ_load"
  }
  new MenuButton
  {
    name "carriere_new"
  }
  new MenuButton
  {
    name "carriere_load"
  }
  new Button
  {
    name "group2"
    on_click ActionUIManager
    {
      request_type 2
    }
  }
}
)";

class MenuDriverTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        m_kFolder.Write("data/scripts/a.txt", SCREENS);
        m_kFolder.Write("data/scripts/b.txt", OTHER);
        m_kFolder.Write("data/scripts/menu_principal.txt", ALERT_SCREENS);
        m_kFolder.Write("data/scripts/actions.txt", ACTIONS);
        m_kFolder.Write("data/scripts/broken.txt", "new Container\n{\n  name \"x\"\n  nonsense 1\n");
        SetCareerLink(&m_kCareer);
        SetSessionLink(&m_kSession);
    }
    void TearDown() override
    {
        SetCareerLink(nullptr);
        SetSessionLink(nullptr);
        MenuFixture::TearDown();
    }
    int Presents() const
    {
        int i = 0;
        for (const std::string& kName : m_spRender->Names())
            i += kName == "PresentFrame";
        return i;
    }
    void Press(int iX, int iY)
    {
        InputEvent kEvent;
        kEvent.deviceKind = InputEvent::KIND_MOUSE;
        kEvent.action = CMenuDriver::ACTION_VALIDATE;
        kEvent.state = InputEvent::PRESSED;
        kEvent.x = iX;
        kEvent.y = iY;
        m_pkDriver->OnInputEvent(&kEvent);
        kEvent.state = InputEvent::RELEASED;
        m_pkDriver->OnInputEvent(&kEvent);
    }

    CRecordingCareerLink m_kCareer;
    CRecordingSessionLink m_kSession;
};

TEST_F(MenuDriverTest, RequestsKeepThePairToGoBackTo)
{
    enum Op { REQUEST, PREVIOUS, RELOAD, PERFORM };
    struct Step {
        Op eOp;
        const char* pcScript;
        const char* pcContainer;
        const char* pcPending;  // script pending after the step
        const char* pcCurrent;
        const char* pcPrevious;
    };
    const Step akSteps[] = {
        {REQUEST, "a.txt", "one", "a.txt", "a.txt/one", "/"},
        {PERFORM, "", "", "", "a.txt/one", "/"},
        {REQUEST, "b.txt", "two", "b.txt", "b.txt/two", "a.txt/one"},
        // The last request of an update wins; the pair is not pushed twice.
        {REQUEST, "b.txt", "two", "b.txt", "b.txt/two", "a.txt/one"},
        {PERFORM, "", "", "", "b.txt/two", "a.txt/one"},
        {PREVIOUS, "", "", "a.txt", "a.txt/one", "b.txt/two"},
        {PERFORM, "", "", "", "a.txt/one", "b.txt/two"},
        {RELOAD, "", "", "a.txt", "a.txt/one", "b.txt/two"},
        {PERFORM, "", "", "", "a.txt/one", "b.txt/two"},
        {REQUEST, "a.txt", "three", "a.txt", "a.txt/three", "a.txt/one"},
        // A run's loading screen is passed through: the screen after the run goes back to
        // the one that asked for the run.
        {REQUEST, "menu_loading.txt", "base_container", "menu_loading.txt", "menu_loading.txt/base_container",
         "a.txt/three"},
        {REQUEST, "c.txt", "after", "c.txt", "c.txt/after", "a.txt/three"},
        {PREVIOUS, "", "", "a.txt", "a.txt/three", "c.txt/after"},
    };
    int iStep = 0;
    for (const Step& k : akSteps) {
        switch (k.eOp) {
        case REQUEST: m_pkDriver->RequestScript(k.pcScript, k.pcContainer, true); break;
        case PREVIOUS: m_pkDriver->RequestPreviousScript(); break;
        case RELOAD: m_pkDriver->ReloadCurrentScript(); break;
        case PERFORM: m_pkDriver->PerformPendingScript(); break;
        }
        EXPECT_EQ(m_pkDriver->GetPendingScript(), k.pcPending) << "step " << iStep;
        EXPECT_EQ(m_pkDriver->GetCurrentScriptName() + "/" + m_pkDriver->GetCurrentContainer(), k.pcCurrent)
            << "step " << iStep;
        std::string kScript, kContainer;
        m_pkDriver->GetCurrentScript(kScript, kContainer);
        EXPECT_EQ(kScript + "/" + kContainer, k.pcPrevious) << "step " << iStep;
        if (k.eOp == PERFORM)
        {
            EXPECT_EQ(std::string(m_pkDriver->GetRoot()->GetName()), m_pkDriver->GetCurrentContainer()) << "step " << iStep;
        }
        ++iStep;
    }
}

TEST_F(MenuDriverTest, FirstChangeFadesInOnlyLaterOnesFadeBothWaysAndNoFadeDrawsNothing)
{
    m_pkDriver->Load();  // the first screen of the run is asked for; this request replaces it
    m_pkDriver->RequestScript("a.txt", "one", false);
    int iBefore = Presents();
    m_pkDriver->PerformPendingScript();
    const int iFirst = Presents() - iBefore;
    EXPECT_GT(iFirst, 0);

    m_pkDriver->RequestScript("b.txt", "two", false);
    iBefore = Presents();
    m_pkDriver->PerformPendingScript();
    EXPECT_GT(Presents() - iBefore, iFirst);

    m_pkDriver->RequestScript("a.txt", "one", true);
    iBefore = Presents();
    m_pkDriver->PerformPendingScript();
    EXPECT_EQ(Presents() - iBefore, 0);
    EXPECT_EQ(std::string(m_pkDriver->GetRoot()->GetName()), "one");
}

// A screen's idle manager sets the screen up when it is shown and runs once more in the
// frame's update: twice in the first frame of a load, whatever the fade, then once a frame.
TEST_F(MenuDriverTest, AScreenLoadRunsTheRootsIdleActionTwiceInItsFirstFrame)
{
    m_kFolder.Write("data/scripts/idle.txt", R"(
new Container
{
  name "counted"
  on_idle ActionIdleManager
  {
    current_menu 4242
  }
}
)");
    int iRuns = 0;
    SetIdleHandler(4242, [&](ActionIdleManager&) { ++iRuns; });
    m_pkDriver->Load();
    for (bool bNoFade : {false, true, false}) {
        SCOPED_TRACE(bNoFade);
        iRuns = 0;
        m_pkDriver->RequestScript("idle.txt", "counted", bNoFade);
        m_pkDriver->Update(0.02f);
        ASSERT_NE(m_pkDriver->GetRoot(), nullptr);
        EXPECT_EQ(iRuns, 2);
        m_pkDriver->Update(0.02f);
        EXPECT_EQ(iRuns, 3);
    }
}

TEST_F(MenuDriverTest, BrokenScriptKeepsTheShownScreenElseTheBaseContainer)
{
    static std::string s_kLog;
    s_kLog.clear();
    KartSetDebugOutputSink([](const char* pcLine) { s_kLog += pcLine; });

    // Nothing shown yet: the main menu script's base container.
    Show("missing.txt", "one");
    EXPECT_EQ(m_pkDriver->GetCurrentScriptName(), CMenuDriver::MAIN_SCRIPT);
    EXPECT_EQ(std::string(m_pkDriver->GetRoot()->GetName()), "base_container");
    EXPECT_NE(s_kLog.find("data/scripts/missing.txt"), std::string::npos) << s_kLog;

    Show("a.txt", "one");
    Show("b.txt", "two");
    struct Case {
        const char* pcScript;
        const char* pcContainer;
        const char* pcLogged;
    };
    for (const Case& k : {Case{"broken.txt", "x", "broken.txt\": error at line"},
                          Case{"a.txt", "no_such_container", "no container \"no_such_container\""},
                          Case{"../b.txt", "two", "cannot be opened"}}) {
        s_kLog.clear();
        Show(k.pcScript, k.pcContainer);
        EXPECT_EQ(std::string(m_pkDriver->GetRoot()->GetName()), "two") << k.pcScript;
        EXPECT_EQ(m_pkDriver->GetCurrentScriptName() + "/" + m_pkDriver->GetCurrentContainer(), "b.txt/two");
        std::string kScript, kContainer;
        m_pkDriver->GetCurrentScript(kScript, kContainer);
        EXPECT_EQ(kScript + "/" + kContainer, "a.txt/one") << k.pcScript;
        EXPECT_NE(s_kLog.find(k.pcLogged), std::string::npos) << s_kLog;
    }
    KartSetDebugOutputSink(nullptr);
}

TEST_F(MenuDriverTest, AfterARunTheMenusComeBackOnTheScreenItStartedFromUnlessItAskedForOne)
{
    m_pkDriver->Load();  // the first entry opens the first screen
    m_pkDriver->RequestScript("a.txt", "one", true);
    m_pkDriver->PerformPendingScript();
    // The run starts behind the loading screen, which becomes the current pair.
    Show("b.txt", "two");
    m_pkDriver->Stop();
    m_pkDriver->Start();
    m_pkDriver->Load();
    EXPECT_EQ(m_pkDriver->GetPendingScript(), "a.txt");
    EXPECT_EQ(m_pkDriver->GetPendingContainer(), "one");
    m_pkDriver->PerformPendingScript();
    EXPECT_EQ(std::string(m_pkDriver->GetRoot()->GetName()), "one");

    // A run that asked for a screen of its own gets that one.
    Show("b.txt", "two");
    m_pkDriver->Stop();
    m_pkDriver->RequestScript("a.txt", "three", true);
    m_pkDriver->Start();
    m_pkDriver->Load();
    EXPECT_EQ(m_pkDriver->GetPendingContainer(), "three");
}

TEST_F(MenuDriverTest, OnePressPerFrameReachesTheScreen)
{
    Show("a.txt", "one");
    // "go" spans 0.1-0.3 across and 0.1-0.2 up: pixels (160, 90) at 800 x 600.
    Press(160, 90);
    EXPECT_EQ(m_pkDriver->GetReturnValue(), 5);
    EXPECT_EQ(m_pkDriver->GetPendingContainer(), "two");
    m_pkDriver->SetReturnValue(-1);
    m_pkDriver->RequestScript("a.txt", "one", true);
    Press(160, 90);
    EXPECT_EQ(m_pkDriver->GetReturnValue(), -1);
    EXPECT_EQ(m_pkDriver->GetPendingContainer(), "one");
    m_pkDriver->Update(0.02f);
    Press(160, 90);
    EXPECT_EQ(m_pkDriver->GetReturnValue(), 5);
}

TEST_F(MenuDriverTest, MenuButtonLabelsAndClickActions)
{
    Show("a.txt", "one");
    auto* pkGo = FindMenuControl<MenuButton>("go");
    ASSERT_NE(pkGo, nullptr);
    ASSERT_NE(pkGo->GetLabel(0), nullptr);
    ASSERT_NE(pkGo->GetLabel(1), nullptr);
    EXPECT_EQ(pkGo->GetLabel(2), nullptr);
    EXPECT_EQ(pkGo->GetLabel(0)->GetText(), "Go");
    EXPECT_EQ(pkGo->GetLabel(1)->GetText(), "on");
    // Two labels sit one above the other inside the button, and follow it when it moves.
    EXPECT_GT(pkGo->GetLabel(0)->GetY(), pkGo->GetLabel(1)->GetY());
    pkGo->SetPosition(0.4f, 0.4f, pkGo->GetZ());
    EXPECT_GT(pkGo->GetLabel(1)->GetY(), 0.4f);
    EXPECT_LT(pkGo->GetLabel(0)->GetY(), 0.5f);
    pkGo->SetPosition(0.1f, 0.1f, pkGo->GetZ());

    // The change asked for comes with the fades ("true" alone suppresses them).
    Press(160, 90);
    EXPECT_FALSE(m_pkDriver->IsPendingNoFade());

    // A numbered request runs in the click.
    int iRequests = 0;
    SetMenuRequestHandler(77, [&](int iRequest) { iRequests += iRequest; });
    m_pkDriver->Update(0.02f);  // performs the change to "two"
    Show("a.txt", "one");
    m_pkDriver->Update(0.02f);
    Press(480, 90);
    EXPECT_EQ(iRequests, 77);
    // warp_to shows its container at once.
    m_pkDriver->Update(0.02f);
    Press(480, 330);
    EXPECT_EQ(std::string(GetScreenManager()->GetRoot()->GetName()), "three");

    // A hidden button neither shows nor takes presses; shown again it does.
    m_pkDriver->Update(0.02f);
    Show("a.txt", "one");
    pkGo = FindMenuControl<MenuButton>("go");
    pkGo->HideAndDeactivate();
    m_pkDriver->Update(0.02f);
    m_pkDriver->SetReturnValue(-1);
    Press(160, 90);
    EXPECT_TRUE(m_pkDriver->GetPendingScript().empty());
    pkGo->ShowAndActivate();
    m_pkDriver->Update(0.02f);
    Press(160, 90);
    EXPECT_EQ(m_pkDriver->GetPendingContainer(), "two");
}

TEST_F(MenuDriverTest, AButtonThatAsksNeverAnswersItsOwnQuestion)
{
    Show("a.txt", "one");
    // The button's return value is 1 ("yes"); its request asks a question.
    SetMenuRequestHandler(77, [&](int) { m_pkDriver->ShowContinueCancelAlert(1201); });
    RememberSavedGameSlot(2);
    Press(480, 90);
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 1201);
    EXPECT_EQ(m_pkDriver->GetReturnValue(), -1);
    m_pkDriver->Update(0.02f);
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 1201);
    EXPECT_TRUE(m_kCareer.GetCalls().empty());
    // The player's answer is taken.
    m_pkDriver->SetReturnValue(1);
    m_pkDriver->Update(0.02f);
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
    ASSERT_EQ(m_kCareer.GetCalls().size(), 1u);
    EXPECT_NE(m_kCareer.GetCalls()[0].find("LoadSavedGame"), std::string::npos);
    RememberSavedGameSlot(-1);
}

TEST_F(MenuDriverTest, AlertPopupShowsButtonsByKindAndKeepsItsFirstLayout)
{
    Show("a.txt", "one");
    m_pkDriver->SetReturnValue(4);
    ShowAlertPopup(1, "Question", "", "");
    EXPECT_EQ(m_pkDriver->GetReturnValue(), -1);
    auto* pkPopup = GetScreenManager()->GetRoot();
    ASSERT_NE(pkPopup, nullptr);
    EXPECT_EQ(std::string(pkPopup->GetName()), "alert_container");
    EXPECT_EQ(FindMenuControl<FastFont>("alert_text")->GetText(), "Question");
    const char* const apcButtons[5] = {"alert_back_button", "alert_yes_button", "alert_no_button",
                                       "alert_continuer_button", "alert_annuler_button"};
    float afX[5];
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(FindMenuControl<MenuButton>(apcButtons[i]), nullptr) << apcButtons[i];
        afX[i] = FindMenuControl<MenuButton>(apcButtons[i])->GetX();
    }
    struct Case {
        int iKind;
        bool abShown[5];
    };
    for (const Case& k : {Case{1, {false, true, true, false, false}}, Case{0, {true, false, false, false, false}},
                          Case{3, {true, false, false, false, false}}, Case{2, {false, false, false, true, true}},
                          Case{4, {false, true, true, false, true}}, Case{7, {true, true, true, true, true}},
                          Case{0x1001, {false, true, true, false, false}}}) {
        ShowAlertPopup(k.iKind, "Again", "", "");
        EXPECT_EQ(GetScreenManager()->GetRoot(), pkPopup);
        for (int i = 0; i < 5; ++i) {
            auto* pkButton = FindMenuControl<MenuButton>(apcButtons[i]);
            EXPECT_EQ(pkButton->IsActivated(), k.abShown[i]) << k.iKind << " " << apcButtons[i];
            EXPECT_EQ(pkButton->GetX(), afX[i]);
        }
    }
}

// File trouble reported by any layer is shown as one alert naming the file, over the shown
// screen, at the next update: never over the loading screen (its idle action starts the
// race) nor over an open question. Back shows the screen again and the next note follows; a
// file name too long for the box keeps its start and its end.
TEST_F(MenuDriverTest, FileTroubleIsShownOverTheScreenOneNoteAfterAnother)
{
    m_kFolder.Write("local.txt", "290,A damaged file was set aside:\n291,It is kept as \"%s\".\n"
                                 "295,The game could not be saved in:\n296,The file keeps what it held before.\n");
    ASSERT_TRUE(StringTable::GetInstance().Load(m_kFolder.Path("local.txt").c_str()));
    m_kFolder.Write("data/scripts/menu_loading.txt", "new Container\n{\n  name \"base_container\"\n}\n");
    auto Lines = [] {
        return FindMenuControl<FastFont>("alert_text")->GetText() + "/" +
               FindMenuControl<FastFont>("alert_text2")->GetText() + "/" +
               FindMenuControl<FastFont>("alert_text3")->GetText();
    };
    auto RootName = [] { return std::string(GetScreenManager()->GetRoot()->GetName()); };
    ClearFileTrouble();
    const std::string kLong = "Save/Games/" + std::string(200, 'x') + "Arcade.bin";
    ReportFileTrouble(FileTrouble::SET_ASIDE, "Save/Ann.svg", "Ann.svg.damaged");
    ReportFileTrouble(FileTrouble::NOT_SAVED, kLong);
    ReportFileTrouble(FileTrouble::NOT_SAVED, kLong);

    // Not over the loading screen, nor over a question.
    Show("menu_loading.txt", "base_container");
    m_pkDriver->Update(0.02f);
    EXPECT_EQ(RootName(), "base_container");
    Show("a.txt", "one");
    m_pkDriver->SetAlertCode(1204);
    m_pkDriver->Update(0.02f);
    EXPECT_EQ(RootName(), "one");
    m_pkDriver->SetAlertCode(0);

    m_pkDriver->Update(0.02f);
    EXPECT_EQ(m_pkDriver->GetAlertCode(), CMenuDriver::FILE_TROUBLE_ALERT);
    EXPECT_EQ(RootName(), "alert_container");
    EXPECT_EQ(Lines(), "A damaged file was set aside:/\"Save/Ann.svg\"/It is kept as \"Ann.svg.damaged\".");
    m_pkDriver->Update(0.02f);
    EXPECT_EQ(RootName(), "alert_container");

    // Back: the screen, then at once the next note (queued once).
    m_pkDriver->SetReturnValue(0);
    m_pkDriver->Update(0.02f);
    EXPECT_EQ(RootName(), "alert_container");
    const std::string kFile = FindMenuControl<FastFont>("alert_text2")->GetText();
    EXPECT_EQ(kFile.rfind("\"Save/Games/xxx", 0), 0u) << kFile;
    EXPECT_NE(kFile.find("..."), std::string::npos) << kFile;
    EXPECT_EQ(kFile.substr(kFile.size() - 11), "Arcade.bin\"") << kFile;
    EXPECT_LE(FindMenuControl<FastFont>("alert_text2")->GetTextWidth(), 0.54f);
    EXPECT_GT(FindMenuControl<FastFont>("alert_text2")->GetTextWidth(), 0.4f);
    EXPECT_EQ(FindMenuControl<FastFont>("alert_text3")->GetText(), "The file keeps what it held before.");
    m_pkDriver->SetReturnValue(0);
    m_pkDriver->Update(0.02f);
    EXPECT_EQ(RootName(), "one");
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
    EXPECT_FALSE(HasFileTrouble());
}

TEST_F(MenuDriverTest, AlertAnswersOnRecordingLinks)
{
    struct Case {
        int iCode;
        int iAnswer;
        int iSlot;
        const char* pcPending;  // "script/container" asked for ("" none)
        const char* pcRoot;     // container shown at once ("" unchanged)
        const char* pcCall;     // the career or session call made ("" none)
    };
    const Case akCases[] = {
        {4, 1, -1, "menu_multijoueur.txt/container_multijoueur_create_game", "", ""},
        {5, 1, -1, "menu_multijoueur_select_server.txt/container_multijoueur_select_server", "", ""},
        {6, 1, -1, "", "container_sp_nouveau", ""},
        {7, 1, -1, "", "base_container", ""},
        {8, 1, -1, "", "container_multijoueur_select_server", "Restart"},
        {9, 1, -1, "", "container_multijoueur_specify_server", "Restart"},
        {10, 1, -1, "", "container_multijoueur_select_server", ""},
        {11, 1, -1, "", "container_multijoueur_specify_server", ""},
        {12, 1, -1, "menu_principal.txt/container_menu_principal", "", ""},
        {13, 1, -1, "", "container_option_audio", ""},
        {1000, 1, -1, "menu_carriere_config_kart.txt/container_carriere_config_kart", "", ""},
        {1001, 1, -1, "menu_carriere_course_amateur.txt/container_carriere_course_amateur", "", ""},
        {1004, 1, -1, "menu_carriere.txt/container_carriere_championnat", "", ""},
        {1200, 1, -1, "menu_principal.txt/container_general_sauver_charger", "", ""},
        {1200, 2, -1, "menu_principal.txt/container_menu_principal", "", ""},
        {1200, 3, -1, "menu_principal.txt/base_container", "", ""},
        {1201, 1, 3, "", "", "LoadSavedGame"},
        {1201, 1, -1, "menu_principal.txt/base_container", "", ""},
        {1201, 2, 3, "menu_principal.txt/base_container", "", ""},
        {1202, 1, 3, "/", "", "SaveGame"},
        {1202, 1, -1, "menu_principal.txt/base_container", "", ""},
        {1203, 1, 3, "menu_principal.txt/base_container", "", "DeleteSavedGame"},
        {1203, 1, -1, "menu_principal.txt/base_container", "", ""},
        {1203, 2, 3, "menu_principal.txt/base_container", "", ""},
        {1204, 1, -1, "menu_principal.txt/base_container", "", ""},
        {1205, 1, -1, "menu_principal.txt/base_container", "", "SellSelectedPart"},
        {1205, 2, -1, "menu_principal.txt/base_container", "", "MarkSaleAnswered"},
    };
    for (const Case& k : akCases) {
        Show("menu_principal.txt", "base_container");
        m_kCareer.ClearCalls();
        m_kSession.ClearCalls();
        RememberSavedGameSlot(k.iSlot);
        // A question forgets an answer given before it; no answer, nothing happens.
        m_pkDriver->SetReturnValue(k.iAnswer);
        m_pkDriver->SetAlertCode(k.iCode);
        EXPECT_EQ(m_pkDriver->GetReturnValue(), -1);
        m_pkDriver->HandleAlertAnswer();
        EXPECT_EQ(m_pkDriver->GetAlertCode(), k.iCode);
        m_pkDriver->SetReturnValue(k.iAnswer);
        m_pkDriver->HandleAlertAnswer();
        EXPECT_EQ(m_pkDriver->GetAlertCode(), 0) << k.iCode;
        const std::string kPending = m_pkDriver->GetPendingScript().empty()
                                         ? std::string()
                                         : m_pkDriver->GetPendingScript() + "/" + m_pkDriver->GetPendingContainer();
        if (std::string(k.pcPending) != "/")
        {
            EXPECT_EQ(kPending, k.pcPending) << k.iCode << " answer " << k.iAnswer;
        }
        if (*k.pcRoot)
        {
            EXPECT_EQ(std::string(GetScreenManager()->GetRoot()->GetName()), k.pcRoot) << k.iCode;
        }
        std::string kCalls;
        for (const std::string& kCall : m_kCareer.GetCalls())
            kCalls += kCall + ";";
        for (const std::string& kCall : m_kSession.GetCalls())
            kCalls += kCall + ";";
        if (*k.pcCall)
            EXPECT_NE(kCalls.find(k.pcCall), std::string::npos) << k.iCode << ": " << kCalls;
        else
            EXPECT_TRUE(kCalls.empty()) << k.iCode << ": " << kCalls;
        m_pkDriver->PerformPendingScript();
    }
    RememberSavedGameSlot(-1);
    // 1300 ends the program.
    m_pkDriver->SetAlertCode(1300);
    m_pkDriver->SetReturnValue(1);
    m_pkDriver->HandleAlertAnswer();
    EXPECT_EQ(m_iQuits, 1);
}

// The screens of the questions below: the pilot list and the lobby.
const char* const QUESTION_SCREENS = R"(
new Container
{
  name "base_container"
}
new Container
{
  name "pilots"
  new List
  {
    name "PilotList"
    x 0.1
    y 0.3
    size_x 0.5
    size_y 0.4
  }
}
new Container
{
  name "container_mp_champ_menu_principal"
}
)";

// The container a screen change waits for ("" none).
std::string PendingContainer()
{
    const CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    return pkDriver->GetPendingScript().empty() ? std::string() : pkDriver->GetPendingContainer();
}

// A game type that records the race ends it is told of, with the screen asked for then.
std::vector<std::string>& RaceEnds()
{
    static std::vector<std::string> s_kEnds;
    return s_kEnds;
}

class RaceEndRecordingType : public CArcadeGameType {
public:
    RaceEndRecordingType() : CArcadeGameType(false) {}
    void FinishRace(bool bCompleted) override
    {
        RaceEnds().push_back(std::string(bCompleted ? "1" : "0") + "@" + PendingContainer());
    }
};

// Each question as it is asked (the texts and buttons shown), answered by pressing one of
// its buttons, and what the answer does: the pilot deletion (1), leaving the lobby (2), the
// host waiting for its first player (3) and the race ends of a pilot who did not qualify
// (1002 amateur event, 1003 career championship, 1005 arcade).
TEST_F(MenuDriverTest, QuestionsOfPilotsLobbyAndRaceEndsShowTheirTextsAndTakeTheirAnswers)
{
    m_kFolder.Write("data/scripts/questions.txt", QUESTION_SCREENS);
    m_kFolder.Write("local.txt", "10,Back\n11,Yes\n12,No\n13,Continue\n14,Cancel\n20,Delete pilot?\n21,Pilot\n"
                                 "22,Not deleted\n23,Check the file\n24,goes\n262,Leave?\n263,The race goes on\n"
                                 "350,Not qualified\n351,Race on?\n352,Or stop\n");
    ASSERT_TRUE(StringTable::GetInstance().Load(m_kFolder.Path("local.txt").c_str()));
    SetGameTypeFactory([](int) -> std::unique_ptr<CGameType> { return std::make_unique<RaceEndRecordingType>(); });
    SwitchToMenuGame().NewGame(GAME_ARCADE_CHAMPIONSHIP);

    const std::vector<std::string> kYesNo{"alert_yes_button", "alert_no_button"};
    const std::vector<std::string> kGoOn{"alert_continuer_button", "alert_annuler_button"};
    auto AskDelete = [&] {
        ASSERT_EQ(CreateProfile("Anna"), 0);
        ASSERT_EQ(CreateProfile("Bob"), 0);
        GetCurrentMenuGame()->ListProfiles();
        Show("questions.txt", "pilots");
        for (const std::string& kName : GetCurrentMenuGame()->ProfileNames())
            AddListRow("PilotList", kName, 0);
        FindMenuControl<List>("PilotList")->SelectRow(1);
        m_pkDriver->AskDeleteProfile();
    };
    // A multiplayer game's roster starts empty.
    auto Roster = [](int iCount) {
        GetCurrentMenuGame()->NewGame(GAME_MULTIPLAYER);
        GetCurrentMenuGame()->GrowRoster(iCount);
    };
    auto AskRaceEnd = [&](int iCode) { return [this, iCode] { m_pkDriver->ShowContinueCancelAlert(iCode); }; };
    const std::string kAmateur = "container_carriere_course_amateur";
    const std::string kCareer = "container_carriere_championnat";
    const std::string kArcade = "container_arcade_championnat";
    struct Case {
        const char* pcName;
        int iCode;
        std::function<void()> kAsk;
        std::string kLines;                 // the popup's three lines, '/' between ("" no popup)
        std::vector<std::string> kButtons;  // the buttons shown
        std::string kPress;                 // the button pressed ("" an answer of 1 given)
        std::function<void()> kBefore;      // run before the answer is handled
        int iCodeAfter;
        std::string kPending;               // container asked for ("" none)
        std::string kRoot;                  // container shown at once ("" not looked at)
        std::string kCalls;                 // session calls
        std::string kEnds;                  // race ends told to the game type
    };
    const Case akCases[] = {
        {"delete yes", 1, AskDelete, "Delete pilot?/Pilot 'Bob' goes/", kYesNo, "alert_yes_button", nullptr, 0, "",
         "base_container", "", ""},
        {"delete no", 1, AskDelete, "Delete pilot?/Pilot 'Bob' goes/", kYesNo, "alert_no_button", nullptr, 0, "",
         "base_container", "", ""},
        {"delete fails", 1, AskDelete, "Delete pilot?/Pilot 'Bob' goes/", kYesNo, "alert_yes_button",
         [] { std::filesystem::remove(GetProfilePath("Bob")); }, 7, "", "alert_container", "", ""},
        {"stay in lobby", 2, [this] { m_pkDriver->AskLeaveLobby(); }, "Leave?/The race goes on/", kYesNo,
         "alert_no_button", nullptr, 0, "", "container_mp_champ_menu_principal", "", ""},
        {"host leaves", 2, [this] { m_kSession.m_iRole = ISessionLink::ROLE_HOST; m_pkDriver->AskLeaveLobby(); },
         "Leave?/The race goes on/", kYesNo, "alert_yes_button", nullptr, 0, "container_multijoueur_create_game", "",
         "Leave;", ""},
        {"client leaves", 2, [this] { m_kSession.m_iRole = ISessionLink::ROLE_CLIENT; m_pkDriver->AskLeaveLobby(); },
         "Leave?/The race goes on/", kYesNo, "alert_yes_button", nullptr, 0, "container_multijoueur_select_server", "",
         "Leave;SetLocalPlayer;", ""},
        {"host without players", 3, [&] { Roster(0); m_pkDriver->SetAlertCode(3); }, "", {}, "", nullptr, 3, "", "", "",
         ""},
        {"host with a player", 3, [&] { Roster(1); m_pkDriver->SetAlertCode(3); }, "", {}, "", nullptr, 0,
         "container_mp_champ_menu_principal", "", "", ""},
        {"amateur on", 1002, AskRaceEnd(1002), "Not qualified/Race on?/Or stop", kGoOn, "alert_continuer_button",
         nullptr, 0, "", "", "", "1@"},
        {"amateur stop", 1002, AskRaceEnd(1002), "Not qualified/Race on?/Or stop", kGoOn, "alert_annuler_button",
         nullptr, 0, kAmateur, "", "", "0@" + kAmateur},
        {"career on", 1003, AskRaceEnd(1003), "Not qualified/Race on?/Or stop", kGoOn, "alert_continuer_button",
         nullptr, 0, "", "", "", "1@"},
        {"career stop", 1003, AskRaceEnd(1003), "Not qualified/Race on?/Or stop", kGoOn, "alert_annuler_button",
         nullptr, 0, kCareer, "", "", "0@" + kCareer},
        {"arcade on", 1005, AskRaceEnd(1005), "Not qualified/Race on?/Or stop", kGoOn, "alert_continuer_button",
         nullptr, 0, "", "", "", "1@"},
        {"arcade stop", 1005, AskRaceEnd(1005), "Not qualified/Race on?/Or stop", kGoOn, "alert_annuler_button",
         nullptr, 0, kArcade, "", "", "0@" + kArcade},
    };
    for (const Case& k : akCases) {
        SCOPED_TRACE(k.pcName);
        Show("questions.txt", "base_container");
        m_kSession.ClearCalls();
        m_kSession.m_iRole = ISessionLink::ROLE_NONE;
        RaceEnds().clear();
        k.kAsk();
        EXPECT_EQ(m_pkDriver->GetAlertCode(), k.iCode);
        if (!k.kLines.empty()) {
            m_pkDriver->Update(0.02f);  // no answer yet: the question stays
            EXPECT_EQ(m_pkDriver->GetAlertCode(), k.iCode);
            ASSERT_EQ(std::string(GetScreenManager()->GetRoot()->GetName()), "alert_container");
            const std::string kLines = FindMenuControl<FastFont>("alert_text")->GetText() + "/" +
                                       FindMenuControl<FastFont>("alert_text2")->GetText() + "/" +
                                       FindMenuControl<FastFont>("alert_text3")->GetText();
            EXPECT_EQ(kLines, k.kLines);
            std::vector<std::string> kShown;
            for (const char* pcButton : {"alert_back_button", "alert_yes_button", "alert_no_button",
                                         "alert_continuer_button", "alert_annuler_button"})
                if (FindMenuControl<MenuButton>(pcButton)->IsActivated())
                    kShown.push_back(pcButton);
            EXPECT_EQ(kShown, k.kButtons);
        }
        if (!k.kPress.empty()) {
            auto* pkButton = FindMenuControl<MenuButton>(k.kPress);
            Press(static_cast<int>((pkButton->GetX() + pkButton->GetWidth() * 0.5f) * 800.0f),
                  static_cast<int>((pkButton->GetY() + pkButton->GetHeight() * 0.5f) * 600.0f));
            EXPECT_EQ(m_pkDriver->GetReturnValue(), pkButton->GetReturnValue());
        } else {
            m_pkDriver->SetReturnValue(1);
        }
        if (k.kBefore)
            k.kBefore();
        m_pkDriver->HandleAlertAnswer();
        EXPECT_EQ(m_pkDriver->GetAlertCode(), k.iCodeAfter);
        EXPECT_EQ(m_pkDriver->GetReturnValue(), -1);
        EXPECT_EQ(PendingContainer(), k.kPending);
        if (!k.kRoot.empty())
        {
            EXPECT_EQ(std::string(GetScreenManager()->GetRoot()->GetName()), k.kRoot);
        }
        std::string kCalls;
        for (const std::string& kCall : m_kSession.GetCalls())
            kCalls += kCall + ";";
        EXPECT_EQ(kCalls, k.kCalls);
        std::string kEnds;
        for (const std::string& kEnd : RaceEnds())
            kEnds += kEnd;
        EXPECT_EQ(kEnds, k.kEnds);
        if (k.iCode == 1) {
            // Bob's file goes only on a yes that could delete it.
            EXPECT_EQ(std::filesystem::exists(GetProfilePath("Bob")), std::string(k.pcName) == "delete no");
            EXPECT_TRUE(std::filesystem::exists(GetProfilePath("Anna")));
            std::filesystem::remove(GetProfilePath("Bob"));
            std::filesystem::remove(GetProfilePath("Anna"));
        }
        m_pkDriver->SetAlertCode(0);
        m_pkDriver->PerformPendingScript();
    }
    ReplaceCurrentGameType(GAME_NONE);
    DeleteCurrentGame();
    SetGameTypeFactory(nullptr);
}

TEST_F(MenuDriverTest, KeyCaptureAndBinding)
{
    Show("menu_principal.txt", "container_option_controle");
    CPlayerProfile& kProfile = GetCurrentProfile();
    kProfile.KeyBindings.clear();
    kProfile.JoyBindings.clear();
    int iSteer = -1;  // the control whose action a stick direction may not take: 188
    int iOther = -1;
    for (int i = 0; i < CMenuDriver::CONTROL_COUNT; ++i) {
        if (ControlAction(i) == 188)
            iSteer = i;
        else if (iOther < 0)
            iOther = i;
    }
    ASSERT_GE(iSteer, 0);
    ASSERT_GE(iOther, 0);
    auto Event = [](int iKind, int iCode, int iState) {
        InputEvent k;
        k.deviceKind = static_cast<std::uint8_t>(iKind);
        k.code = static_cast<std::uint8_t>(iCode);
        k.state = static_cast<std::uint8_t>(iState);
        return k;
    };
    struct Case {
        int iControl;
        InputEvent kEvent;
        bool bCaptureEnds;
        int iKeyCode;      // keyboard code that must now hold the action (-1: none)
        int iJoyCode;      // joystick code that must now hold it (-1: none)
    };
    const int KB = InputEvent::KIND_KEYBOARD_1;
    const int JOY = InputEvent::KIND_JOYSTICK;
    const Case akCases[] = {
        {iOther, Event(KB, 30, InputEvent::PRESSED), true, 30, -1},
        // A release is not a choice; the capture goes on.
        {iOther, Event(KB, 31, InputEvent::RELEASED), false, 30, -1},
        // Escape is never bound: the control keeps its key.
        {iOther, Event(KB, CMenuDriver::KEY_ESCAPE, InputEvent::PRESSED), true, 30, -1},
        // The key moves from the other action to this one.
        {iSteer, Event(KB, 30, InputEvent::PRESSED), true, 30, -1},
        // A stick direction is refused for 188; a stick button is taken and the key goes.
        {iSteer, Event(JOY, 200, InputEvent::PRESSED), false, 30, -1},
        {iSteer, Event(JOY, 3, InputEvent::PRESSED), true, -1, 3},
    };
    for (const Case& k : akCases) {
        if (!m_pkDriver->IsCapturing())
            m_pkDriver->StartKeyCapture(k.iControl);
        EXPECT_EQ(m_pkDriver->GetCaptureIndex(), k.iControl);
        m_pkDriver->OnInputEvent(&k.kEvent);
        EXPECT_EQ(m_pkDriver->IsCapturing(), !k.bCaptureEnds) << int(k.kEvent.code);
        const std::uint8_t ucAction = ControlAction(k.iControl);
        int iKey = -1;
        int iJoy = -1;
        for (auto [ucCode, ucBound] : kProfile.KeyBindings)
            if (ucBound == ucAction) {
                EXPECT_EQ(iKey, -1) << "two keys for one action";
                iKey = ucCode;
            }
        for (auto [ucCode, ucBound] : kProfile.JoyBindings)
            if (ucBound == ucAction)
                iJoy = ucCode;
        EXPECT_EQ(iKey, k.iKeyCode) << int(k.kEvent.code);
        EXPECT_EQ(iJoy, k.iJoyCode) << int(k.kEvent.code);
        EXPECT_EQ(kProfile.KeyBindings.count(CMenuDriver::KEY_ESCAPE), 0u);
        // A key serves one action only.
        if (k.iControl == iSteer && k.iKeyCode == 30)
        {
            EXPECT_EQ(kProfile.KeyBindings.at(30), ControlAction(iSteer));
        }
    }
    // A screen change cancels a capture.
    m_pkDriver->StartKeyCapture(iOther);
    Show("menu_principal.txt", "base_container");
    EXPECT_FALSE(m_pkDriver->IsCapturing());
    kProfile.KeyBindings.clear();
    kProfile.JoyBindings.clear();
}

TEST_F(MenuDriverTest, CreditsScrollOneRowBehindTheOtherAfterTheStartDelayAndFinish)
{
    Show("actions.txt", "credits");
    auto* pkCredits = dynamic_cast<ActionCredits*>(m_pkDriver->GetRoot()->GetEventAction(BaseGUI::ON_IDLE));
    ASSERT_NE(pkCredits, nullptr);
    ASSERT_EQ(pkCredits->GetRows().size(), 3u);
    const float fTop = 0.8f;
    std::vector<float> kStart;
    for (Control* pkRow : pkCredits->GetRows())
        kStart.push_back(pkRow->GetY());
    float fClock = 0.0f;
    bool bSeenTwoMoving = false;
    for (int iFrame = 0; iFrame < 400 && !pkCredits->IsFinished(); ++iFrame) {
        m_pkDriver->Update(0.05f);
        fClock += 0.05f;
        const std::vector<Control*>& kRows = pkCredits->GetRows();
        int iMoving = 0;
        for (size_t i = 0; i < kRows.size(); ++i) {
            if (kRows[i]->GetY() == kStart[i])
                continue;
            EXPECT_GT(fClock, 0.95f) << "a row moves before the start delay";
            ++iMoving;
            if (kRows[i]->IsShown())
            {
                EXPECT_LT(kRows[i]->GetY(), fTop);
            }
            // A row follows the one ahead of it, while that one still moves, at the gap or more.
            if (i > 0 && static_cast<int>(i) - 1 >= pkCredits->GetFirstMovingRow() && !pkCredits->AreAllRowsGone())
            {
                EXPECT_LE(kRows[i]->GetY() + kRows[i]->GetHeight() + 0.05f, kRows[i - 1]->GetY() + 1e-4f);
            }
        }
        bSeenTwoMoving = bSeenTwoMoving || iMoving >= 2;
    }
    EXPECT_TRUE(bSeenTwoMoving);
    EXPECT_TRUE(pkCredits->AreAllRowsGone());
    EXPECT_TRUE(pkCredits->IsFinished());
}

TEST_F(MenuDriverTest, ClassSkinTrackChoicesAndButtonGroups)
{
    SwitchToMenuGame().NewGame(1);
    ASSERT_NE(GetCurrentGame()->GetDescription(), nullptr);
    CircuitInstance kCircuit;
    GetCurrentGame()->GetDescription()->AddCircuit(kCircuit);
    GetCurrentGame()->GetDescription()->CurrentCircuit = 0;
    CircuitInstance* pkCircuit = GetCurrentGame() ? GetCurrentGame()->GetCurrentCircuit() : nullptr;
    CPilotProfile* pkPlayer = GetCurrentGame() ? GetCurrentGame()->LocalPlayerEntry() : nullptr;
    ASSERT_NE(pkCircuit, nullptr);
    ASSERT_NE(pkPlayer, nullptr);
    Show("actions.txt", "choices");
    auto Click = [](const char* pcName) { FindMenuControl<Button>(pcName)->OnMouseDown(0.0f, 0.0f, 1); };

    Click("250cc_button");
    EXPECT_EQ(pkCircuit->KartCategory, 2);
    EXPECT_EQ(FindMenuControl<Button>("250cc_button")->GetStateIndex(), 1);
    EXPECT_EQ(FindMenuControl<Button>("100cc_button")->GetStateIndex(), 0);

    // The preview shows the colour's skin of the chosen class (eight colours a class).
    const int iSkin = pkPlayer->TypeSkin;
    Click("skin_next");
    EXPECT_NE(pkPlayer->TypeSkin, iSkin);
    EXPECT_EQ(FindMenuControl<Button>("skin_preview")->GetStateIndex(), pkPlayer->TypeSkin + 8 * 2);
    Click("skin_back");
    EXPECT_EQ(pkPlayer->TypeSkin, iSkin);

    // Back from the first site is the last; a site outside the ten counts from the first.
    pkCircuit->TrackIndex = 0;
    Click("track_back");
    EXPECT_EQ(pkCircuit->TrackIndex, 9);
    EXPECT_EQ(FindMenuControl<Button>("map_preview_button")->GetStateIndex(), 9);
    pkCircuit->TrackIndex = 42;
    Click("track_back");
    EXPECT_EQ(pkCircuit->TrackIndex, 9);

    // Group 2: the arcade buttons, loading greyed without an arcade saved game.
    Click("group2");
    for (int i = 0; i < ActionUIManager::BUTTON_COUNT; ++i) {
        const std::string kName = ActionUIManager::BUTTON_NAMES[i];
        auto* pkButton = FindMenuControl<MenuButton>(kName);
        const bool bInGroup = kName.rfind("arcade", 0) == 0;
        EXPECT_EQ(pkButton->IsVisible(), bInGroup) << kName;
        EXPECT_EQ(pkButton->IsActivated(), bInGroup && kName != "arcade_champ_load") << kName;
    }
    DeleteCurrentGame();
}

TEST_F(MenuDriverTest, OptionSelectorsStepWithinTheirLabelsAndBounds)
{
    Show("menu_principal.txt", "container_option_controle");
    COptionSelector kLabels;
    kLabels.AddLabel("low");
    kLabels.AddLabel("high");
    std::vector<float> kChanges;
    kLabels.SetChangeCallback([&](const std::string&, float f) { kChanges.push_back(f); });
    // An index outside the labels is refused.
    kLabels.Attach("option_control_0", 5, 0, true);
    EXPECT_TRUE(kLabels.GetShownText().empty());
    kLabels.Attach("option_control_0", 1, 0, true);
    EXPECT_EQ(FindMenuControl<FastFont>("option_control_0")->GetText(), "high");
    kLabels.Next();
    EXPECT_EQ(kLabels.GetShownText(), "low");
    kLabels.Previous();
    EXPECT_EQ(kLabels.GetShownText(), "high");
    EXPECT_EQ(kChanges, (std::vector<float>{1.0f, 0.0f, 1.0f}));

    struct Case {
        bool bClamp;
        bool bForward;
        float fValue;
        float fExpected;
    };
    for (const Case& k : {Case{true, true, 10.0f, 10.0f}, Case{false, true, 10.0f, 0.0f},
                          Case{true, false, 0.0f, 0.0f}, Case{false, false, 0.0f, 10.0f},
                          Case{true, true, 9.5f, 10.0f}, Case{true, true, 2.0f, 4.0f}}) {
        COptionSelector kNumber(k.bClamp);
        kNumber.SetNumeric("", k.fValue, 0.0f, 2.0f, 0.0f, 10.0f, " km", true, false);
        k.bForward ? kNumber.Next() : kNumber.Previous();
        EXPECT_FLOAT_EQ(kNumber.GetValue(), k.fExpected) << k.bClamp << k.bForward << k.fValue;
    }
    COptionSelector kNumber;
    kNumber.SetNumeric("", 3.0f, 0.0f, 1.0f, 0.0f, 10.0f, " laps", true, false);
    EXPECT_EQ(kNumber.GetShownText(), "3 laps");
    kNumber.SetNumeric("", std::nanf(""), 0.0f, 1.0f, 0.0f, 10.0f, std::string(300, 'u'), true, false);
    EXPECT_EQ(kNumber.GetShownText(), "0" + std::string(OPTION_TEXT_LIMIT, 'u'));
}

TEST_F(MenuDriverTest, ASelectorGivenLabelsAfterANumberStepsItsLabels)
{
    // The career's selector 0 serves the adjustments' front pressure (one decimal, a
    // transform, a unit), then the workshop's part kinds: bound again with labels, it steps
    // among them both ways.
    Show("menu_principal.txt", "container_option_controle");
    COptionSelector kSelector;
    kSelector.SetDisplayTransform([](float f) { return f * 2.0f; });
    kSelector.SetNumeric("option_control_0", 1.0f, 1.0f, 0.1f, 0.7f, 1.6f, "bar", false, false);
    kSelector.SetOneDecimal();
    kSelector.Next();
    EXPECT_EQ(kSelector.GetShownText(), "2.2bar");
    kSelector.Reset();
    for (const char* pcLabel : {"Front tyres", "Rear tyres", "Front brake"})
        kSelector.AddLabel(pcLabel);
    std::vector<float> kChanges;
    kSelector.SetChangeCallback([&](const std::string&, float f) { kChanges.push_back(f); });
    kSelector.Attach("option_control_0", 0, 0, false);
    EXPECT_EQ(kSelector.GetShownText(), "Front tyres");
    struct Step {
        bool bForward;
        const char* pcShown;
    };
    for (const Step& k : {Step{true, "Rear tyres"}, Step{true, "Front brake"}, Step{true, "Front tyres"},
                          Step{false, "Front brake"}}) {
        k.bForward ? kSelector.Next() : kSelector.Previous();
        EXPECT_EQ(FindMenuControl<FastFont>("option_control_0")->GetText(), k.pcShown) << k.bForward;
    }
    EXPECT_EQ(kChanges, (std::vector<float>{1.0f, 2.0f, 0.0f, 2.0f}));
}

TEST_F(MenuDriverTest, GraphicsPageSetsASettingOutsideItsLabelsBackToTheFirst)
{
    int iResolution = 7;  // three labels
    bool bTrilerp = true;
    GetGlobalScriptManager()->AddProperty("Render.KartResolution", ScriptBinding::BindInt(&iResolution));
    GetGlobalScriptManager()->AddProperty("Render.Trilerp", ScriptBinding::BindBool(&bTrilerp));
    CGraphicsOptionsPage& rkPage = GetGraphicsOptionsPage();
    rkPage.Initialise();
    EXPECT_EQ(iResolution, 0);
    EXPECT_FLOAT_EQ(rkPage.GetSelector(CGraphicsOptionsPage::TRILERP).GetValue(), 1.0f);
    rkPage.GetSelector(CGraphicsOptionsPage::KART_RESOLUTION).Next();
    EXPECT_EQ(iResolution, 1);
    rkPage.GetSelector(CGraphicsOptionsPage::TRILERP).Next();
    EXPECT_FALSE(bTrilerp);
    GetGlobalScriptManager()->RemoveProperty("Render.KartResolution");
    GetGlobalScriptManager()->RemoveProperty("Render.Trilerp");
    ReleaseGraphicsOptionsPage();
}

TEST_F(MenuDriverTest, ApplyingAModeTakesTheSelectedRowsOfTheFilteredLists)
{
    NiRef<NiRecordingRender> spRender = new MemoryRender;
    spRender->m_uiScreenWidth = 800;
    spRender->m_uiScreenHeight = 600;
    m_spCamera->SetRenderer(spRender);
    GetScreenManager()->SetRenderTargets(spRender, m_spCamera, nullptr);
    // Rows list the hardware devices only, and of the chosen one the modes the filter
    // passes: 12 MB hold 1024 x 768 at 16 bits, not at 32, nor 1600 x 1200.
    std::vector<NiD3DDeviceRecord> kDevices(3);
    kDevices[0].m_bHardware = false;
    kDevices[0].m_kModes = {{640, 480, 16}};
    kDevices[1].m_bHardware = true;
    kDevices[1].m_kModes = {{640, 480, 16}};
    kDevices[2].m_bHardware = true;
    kDevices[2].m_kModes = {{320, 240, 16}, {1600, 1200, 16}, {800, 600, 32}, {1024, 768, 32}, {1024, 768, 16}};
    m_pkDriver->SetDeviceList(&kDevices);
    int iApplied = 0;
    m_pkDriver->SetApplyVideoMode([&] { ++iApplied; });
    int iWidth = 0, iHeight = 0, iBits = 0, iDevice = -5;
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->AddProperty("Render.Width", ScriptBinding::BindInt(&iWidth));
    pkScripts->AddProperty("Render.Height", ScriptBinding::BindInt(&iHeight));
    pkScripts->AddProperty("Render.32Bits", ScriptBinding::BindInt(&iBits));
    pkScripts->AddProperty("Render.Device", ScriptBinding::BindInt(&iDevice));

    Show("menu_principal.txt", "container_option_video");
    // Nothing to choose from: nothing applied.
    m_pkDriver->ApplyVideoOptions();
    EXPECT_EQ(iApplied, 0);
    for (const char* pcRow : {"first", "second"})
        AddListRow("device_list", pcRow, 0);
    for (const char* pcRow : {"800 x 600 x 32", "1024 x 768 x 16"})
        AddListRow("video_mode_list", pcRow, 0);
    FindMenuControl<List>("device_list")->SelectRow(1);
    FindMenuControl<List>("video_mode_list")->SelectRow(1);
    m_pkDriver->ApplyVideoOptions();
    EXPECT_EQ(iApplied, 1);
    EXPECT_EQ(iWidth, 1024);
    EXPECT_EQ(iHeight, 768);
    EXPECT_EQ(iBits, 0);
    EXPECT_EQ(iDevice, 1);
    EXPECT_EQ(std::string(GetScreenManager()->GetRoot()->GetName()), "container_option_video");
    // A row beyond the passing modes applies nothing.
    AddListRow("video_mode_list", "more", 0);
    FindMenuControl<List>("video_mode_list")->SelectRow(2);
    m_pkDriver->ApplyVideoOptions();
    EXPECT_EQ(iApplied, 1);
    for (const char* pcName : {"Render.Width", "Render.Height", "Render.32Bits", "Render.Device"})
        pkScripts->RemoveProperty(pcName);
    m_pkDriver->SetDeviceList(nullptr);
}

TEST(MenuRules, ModeFilterPortsServerRowsAndProfileNames)
{
    // 16 bits at 640 x 480 needs 2 * (640 * 480 + 250000) * 4 = 4457600 bytes, strictly less.
    struct Mode {
        std::uint32_t uiW, uiH, uiBits;
        std::uint64_t uiMemory;
        bool bShown;
    };
    for (const Mode& k : {Mode{640, 480, 16, 4457601, true}, Mode{640, 480, 16, 4457600, false},
                          Mode{639, 480, 16, 1u << 30, false}, Mode{640, 479, 32, 1u << 30, false},
                          Mode{800, 600, 24, 1u << 30, false}, Mode{1024, 768, 32, 1u << 30, true},
                          Mode{1024, 768, 32, 4 * (1024 * 768 + 250000) * 4, false}})
        EXPECT_EQ(PassesModeFilter(k.uiW, k.uiH, k.uiBits, k.uiMemory), k.bShown) << k.uiW << "x" << k.uiH;

    for (auto [pcText, iPort] : {std::pair{"1024", 1024}, std::pair{"65535", 65535}, std::pair{"33301", 33301},
                                 std::pair{"1023", 33300}, std::pair{"65536", 33300}, std::pair{"", 33300},
                                 std::pair{"80x", 33300}, std::pair{"-2000", 33300}, std::pair{" 2000", 33300},
                                 std::pair{"99999999999999999999", 33300}})
        EXPECT_EQ(ReadPortText(pcText), iPort) << pcText;

    SessionServer kServer;
    kServer.kName = std::string("evil|name\x01\n\x7f") + std::string(100, 'x');
    kServer.iPlayerCount = 99;
    kServer.fReplySeconds = std::numeric_limits<float>::quiet_NaN();
    kServer.bJoinable = false;
    const std::string kRow = CLobbyListener::ServerRow(kServer);
    EXPECT_EQ(std::count(kRow.begin(), kRow.end(), '|'), 3) << kRow;
    EXPECT_EQ(kRow.substr(0, kRow.find('|')), "evilname" + std::string(24, 'x'));
    EXPECT_NE(kRow.find("|8/8|0|"), std::string::npos) << kRow;
    kServer.kName = "";
    kServer.iPlayerCount = -4;
    kServer.fReplySeconds = 1e9f;
    EXPECT_EQ(CLobbyListener::ServerRow(kServer).substr(0, 10), "|0/8|99999");

    guitest::ScratchFolder kFolder;
    StringTable::GetInstance().Load(kFolder.Write("local.txt", "2,*?\n").c_str());
    for (auto [pcName, bAccepted] : {std::pair{"Anna", true}, std::pair{"Jean Paul", true}, std::pair{"a/b", false},
                                     std::pair{"a\\b", false}, std::pair{"..", false}, std::pair{".", false},
                                     std::pair{"", false}, std::pair{"   ", false}, std::pair{"who?", false},
                                     std::pair{"st*r", false}, std::pair{"tab\there", false}})
        EXPECT_EQ(IsAcceptableProfileName(pcName), bAccepted) << pcName;
    StringTable::GetInstance().Clear();
}

// Characters typed faster than the frames all reach the focused box, in their order; a
// backspace takes the last one back and other control codes are not typed.
TEST_F(MenuDriverTest, EveryCharacterOfAFrameReachesTheFocusedBoxInOrder)
{
    Show("menu_principal.txt", "container_sp_nouveau");
    m_pkDriver->Update(0.02f);
    auto* pkBox = FindMenuControl<TextBox>("sp_player_name");
    ASSERT_NE(pkBox, nullptr);
    pkBox->SetFocus(true);
    const int aiTyped[] = {'A', 'n', 'x', CMenuDriver::CHARACTER_BACKSPACE, 'n', 3, 'a', '\r'};
    for (const int iTyped : aiTyped)
        m_pkDriver->OnCharacter(static_cast<std::uint8_t>(iTyped));
    EXPECT_EQ(pkBox->GetText(), "Anna");
    m_pkDriver->Update(0.02f);
    m_pkDriver->OnCharacter('s');
    EXPECT_EQ(pkBox->GetText(), "Annas");
}

TEST_F(MenuDriverTest, NewProfileIsCreatedOnceAndAnExistingNameIsAsked)
{
    // Making a profile leaves the setting of the profile the next start opens as it was.
    std::string kLast = "Earlier";
    GetGlobalScriptManager()->AddProperty(CMenuDriver::LAST_PROFILE_SETTING, ScriptBinding::BindString(&kLast));
    Show("menu_principal.txt", "container_sp_nouveau");
    auto* pkBox = FindMenuControl<TextBox>("sp_player_name");
    ASSERT_NE(pkBox, nullptr);
    pkBox->AssignText("Anna");
    m_pkDriver->AcceptNewProfile();
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(GetProfilePath("Anna"))) << GetProfilePath("Anna");
    EXPECT_EQ(kLast, "Earlier");
    GetGlobalScriptManager()->RemoveProperty(CMenuDriver::LAST_PROFILE_SETTING);

    Show("menu_principal.txt", "container_sp_nouveau");
    // The last name is one byte longer than any save of its files can take.
    for (const std::string& kName : {std::string("Anna"), std::string("a/b"), std::string("  "),
                                     std::string(PROFILE_NAME_MAX + 1, 'x')}) {
        const char* pcName = kName.c_str();
        FindMenuControl<TextBox>("sp_player_name")->AssignText(pcName);
        m_pkDriver->AcceptNewProfile();
        EXPECT_EQ(m_pkDriver->GetAlertCode(), 6) << pcName;
        EXPECT_EQ(std::string(GetScreenManager()->GetRoot()->GetName()), "alert_container");
        m_pkDriver->SetAlertCode(0);
    }
    EXPECT_FALSE(std::filesystem::exists("Save/a"));
    EXPECT_FALSE(std::filesystem::exists(GetProfilePath(std::string(PROFILE_NAME_MAX + 1, 'x'))));
}

}  // namespace

TEST_F(MenuDriverTest, ModelViewsOfIdleListsAndTheMenuKartModelOfAClass)
{
    m_kFolder.Write("data/scripts/views.txt", VIEWS);
    Show("views.txt", "views");
    CMenuServices kServices(m_pkDriver.get());
    // A view first in its control's idle list is found like a bare one.
    NiRef<NiNode> spNode = new NiNode;
    for (const char* pcName : {"listed", "bare"}) {
        IMenuModelView* pkView = kServices.FindModelView(pcName);
        ASSERT_TRUE(pkView) << pcName;
        EXPECT_EQ(pkView->GetModel(), nullptr) << pcName;
        pkView->SetModel(spNode);
        EXPECT_EQ(pkView->GetModel(), spNode.Get()) << pcName;
    }
    EXPECT_EQ(kServices.FindModelView("none"), nullptr);

    // The kart models: none without the game flow's preview; with it the three classes',
    // never the pilot that follows them.
    EXPECT_EQ(kServices.GetMenuKartModel(0), nullptr);
    for (const char* pcFile : {"data/kart/kh_100cc_menu.nif", "data/kart/kh_125cc_menu.nif",
                               "data/kart/kh_250cc_menu.nif", "data/kart/ph_100cc_menu1.NIF"}) {
        std::string kError;
        std::filesystem::create_directories(m_kFolder.Path("data/kart"));
        ASSERT_TRUE(WriteSceneIfChanged(BuildMenuPilotModel(), m_kFolder.Path(pcFile), kError)) << kError;
    }
    NiRegisterAllEngineClasses();
    ModelsPreview kPreview;
    PreviewEvents kEvents(&kPreview);
    SetRaceEvents(&kEvents);
    for (int iClass = 0; iClass < 3; ++iClass) {
        EXPECT_NE(kServices.GetMenuKartModel(iClass), nullptr) << iClass;
        EXPECT_EQ(kServices.GetMenuKartModel(iClass), kPreview.GetModels()->GetModel(iClass)) << iClass;
    }
    ASSERT_NE(kPreview.GetModels()->GetModel(CMenuKartModels::PILOT), nullptr);
    EXPECT_EQ(kServices.GetMenuKartModel(CMenuKartModels::PILOT), nullptr);
    EXPECT_EQ(kServices.GetMenuKartModel(-1), nullptr);
    SetRaceEvents(nullptr);
}

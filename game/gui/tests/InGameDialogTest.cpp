// In-game dialogs over the race: the popup answered by clicks, its controls rebuilt by the
// next popup, the pass that draws it over the race, one press a frame, the credits that end the attract race, and the replay
// bar's buttons by the recorder's state and position.
#include "game/gui/InGameDialog.h"

#include <algorithm>
#include <functional>

#include "game/gui/CIGPopup.h"
#include "game/gui/CIGReplay.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/HudDialogs.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuButton.h"
#include "game/gui/tests/HudTestSupport.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/RaceModeLinks.h"
#include "game/shell/tests/ReplayDoubles.h"

namespace {

class AnswerEvents : public IRaceEvents {
public:
    void OnKartLeft(int) override {}
    void OnRaceResults(const CNetRaceResults*) override {}
    void OnRaceLoaded() override {}
    void OnLocalReady() override {}
    void OnStartSignal() override {}
    void OnDialogAnswer(int iButton) override { answers.push_back(iButton); }
    void RequestRace() override {}
    void OnCountdown(float) override {}
    void OnKartRaceEnd(int, int) override {}
    bool IsDialogOpen() override { return false; }
    void OnKartLap(int, int, float) override {}
    void ClearFlags() override {}
    float GetFlowClock() override { return 0.0f; }
    bool IsReplayAllowed() override { return false; }
    IKartPreview* GetKartPreview() override { return nullptr; }
    std::vector<int> answers;
};

class Commands : public IReplayCommands {
public:
    void OnReplayCommand(int iCommand) override { commands.push_back(iCommand); }
    std::vector<int> commands;
};

class InGameDialogTest : public hudtest::HudFixture {
protected:
    void SetUp() override
    {
        HudFixture::SetUp();
        m_pkMenus = std::make_unique<CMenuDriver>();
        SetRaceEvents(&m_kEvents);
    }
    void TearDown() override
    {
        DeleteCurrentInGameDialog();
        SetRaceEvents(nullptr);
        m_pkMenus.reset();
        HudFixture::TearDown();
    }
    // A mouse event of the validate button (or another) at the middle of a control, in
    // pixels counted from the lower left of the 800 x 600 screen.
    static InputEvent Mouse(const Control* pkControl, int iState, int iAction = CInGameDialog::ACTION_VALIDATE)
    {
        InputEvent kEvent;
        kEvent.deviceKind = InputEvent::KIND_MOUSE;
        kEvent.state = iState;
        kEvent.action = static_cast<uint8_t>(iAction);
        if (pkControl) {
            kEvent.x = static_cast<int>((pkControl->GetX() + pkControl->GetWidth() / 2) * 800.0f);
            kEvent.y = static_cast<int>((pkControl->GetY() + pkControl->GetHeight() / 2) * 600.0f);
        }
        return kEvent;
    }
    void Click(const Control* pkControl)
    {
        GetCurrentInGameDialog()->OnInputEvent(Mouse(pkControl, InputEvent::PRESSED));
        GetCurrentInGameDialog()->OnInputEvent(Mouse(pkControl, InputEvent::RELEASED));
    }
    // The popup's button; the sample data's images give buttons their size, here the test does.
    MenuButton* Button(const char* pcName)
    {
        auto* pkButton = dynamic_cast<MenuButton*>(GetCurrentInGameDialog()->GetRoot()->FindByName(pcName));
        if (pkButton)
            pkButton->SetSize(0.1f, 0.05f);
        return pkButton;
    }

    std::unique_ptr<CMenuDriver> m_pkMenus;
    AnswerEvents m_kEvents;
};

TEST_F(InGameDialogTest, PopupKindsAnswerTheGameFlowWithTheirButtons)
{
    CInGameInterface& kHud = Load();
    struct Case {
        int kind;
        const char* button;
        int answer;
    } kCases[] = {{1, "alert_back_button", -1}, {2, "alert_yes_button", 0}, {2, "alert_no_button", 1}};
    for (const Case& c : kCases) {
        kHud.OpenPopup("Leave the race?", "", "&Yes", "&No", c.kind);
        CInGameDialog* pkPopup = GetCurrentInGameDialog();
        ASSERT_TRUE(pkPopup);
        for (const char* pcName : {"alert_back_button", "alert_yes_button", "alert_no_button", "alert_continuer_button",
                                   "alert_annuler_button"}) {
            const bool bShown = c.kind == 1 ? std::string(pcName) == "alert_back_button"
                                            : std::string(pcName) == "alert_yes_button" ||
                                                  std::string(pcName) == "alert_no_button";
            EXPECT_EQ(Button(pcName)->IsVisible(), bShown) << c.kind << " " << pcName;
        }
        EXPECT_EQ(Button("alert_no_button")->GetLabel(0)->GetText(), "No");
        EXPECT_TRUE(GetScreenManager()->IsMouseEnabled());
        Click(Button(c.button));
        EXPECT_FALSE(TickInGameDialog(0.02f));
        EXPECT_EQ(GetCurrentInGameDialog(), nullptr);
        ASSERT_EQ(m_kEvents.answers.size(), 1u);
        EXPECT_EQ(m_kEvents.answers[0], c.answer) << c.button;
        m_kEvents.answers.clear();
        // Closed: no root, no mouse.
        EXPECT_EQ(GetScreenManager()->GetRoot(), nullptr);
        EXPECT_FALSE(GetScreenManager()->IsMouseEnabled());
    }
}

// A menu button pressed before a dialog opened (the last menu screen's, or a popup's
// answered in the same frame) does not answer the new dialog.
TEST_F(InGameDialogTest, AnAnswerStoredBeforeADialogOpensDoesNotAnswerIt)
{
    CInGameInterface& kHud = Load();
    Commands kCommands;
    RecordingReplay kReplay;
    const std::function<void()> kOpen[] = {
        [&] { kHud.OpenPopup("Leave the race?", "", "&Yes", "&No", 2); },
        [&] { SetCurrentInGameDialog(std::make_unique<CIGReplay>(&kCommands, &kReplay, false)); },
    };
    for (const auto& kOpenDialog : kOpen) {
        m_pkMenus->SetReturnValue(1);
        kOpenDialog();
        CInGameDialog* pkDialog = GetCurrentInGameDialog();
        ASSERT_TRUE(pkDialog);
        EXPECT_FALSE(TickInGameDialog(0.02f));
        EXPECT_EQ(GetCurrentInGameDialog(), pkDialog);
    }
    EXPECT_TRUE(m_kEvents.answers.empty());
    EXPECT_TRUE(kCommands.commands.empty());
}

// A scene root that counts how often a camera asked to draw it (and draws nothing).
class SceneSpy : public NiAVObject {
public:
    bool ContributesToBound() const override { return true; }
    bool GetAppCulledFlag() const override
    {
        ++m_iDrawsAsked;
        return true;
    }
    mutable int m_iDrawsAsked = 0;
};

TEST_F(InGameDialogTest, TheFlatControlsPassDrawsThePopupOverTheRaceButNotTheRaceAgain)
{
    // In a race the screen camera is the race camera: its scene is the race, its range the
    // race's. The pass over the race picture clears the depths and draws only the flat
    // controls, spread over a unit depth range (at the race's range a popup's texts tied
    // with its box and lost), and leaves the camera as it found it.
    CInGameInterface& kHud = Load();
    kHud.OpenPopup("Race paused", "", "&Quit", "&Continue", 2);
    NiRef<SceneSpy> spRace = new SceneSpy;
    ASSERT_TRUE(m_spCamera->SetScene(spRace));
    NiFrustum kRace = m_spCamera->GetFrustum();
    kRace.m_fNear = 0.2f;
    kRace.m_fFar = 127.5f;
    m_spCamera->SetFrustum(kRace);
    m_spRender->ClearLog();

    CInGameDialogCursor(nullptr).Draw();

    EXPECT_EQ(spRace->m_iDrawsAsked, 0);
    EXPECT_EQ(m_spCamera->GetScene(), spRace);
    EXPECT_EQ(m_spCamera->GetFrustum().m_fNear, 0.2f);
    EXPECT_EQ(m_spCamera->GetFrustum().m_fFar, 127.5f);
    const std::vector<std::string> kNames = m_spRender->Names();
    const auto itClear = std::find(kNames.begin(), kNames.end(), "ClearTargets");
    const auto itFirst = std::find(kNames.begin(), kNames.end(), "DrawScreenPolygon");
    ASSERT_NE(itClear, kNames.end());
    EXPECT_LT(itClear, itFirst);
    EXPECT_NE(m_spRender->Lines("ClearTargets")[0].find("flags=4"), std::string::npos);
    // Every flat control of the HUD and the popup, with the unit range.
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), DrawList().size());
    ASSERT_EQ(m_spRender->Count("SetViewFrame"), 1u);
    EXPECT_NE(m_spRender->Lines("SetViewFrame")[0].find(",1,2) port"), std::string::npos)
        << m_spRender->Lines("SetViewFrame")[0];
    m_spCamera->SetScene(nullptr);
}

TEST_F(InGameDialogTest, ANewPopupRebuildsTheContainerAndDeletesTheOldControls)
{
    CInGameInterface& kHud = Load();
    kHud.OpenPopup("First", "", "&Yes", "&No", 2);
    const size_t uiDrawn = DrawList().size();
    auto* pkContainer = dynamic_cast<Container*>(GetGlobalScriptManager()->FindByName(CIGPopup::CONTAINER));
    ASSERT_TRUE(pkContainer);
    const int iChildren = pkContainer->GetChildCount();
    EXPECT_EQ(iChildren, 9);
    for (int i = 0; i < 5; ++i)
        kHud.OpenPopup("Again " + std::to_string(i), "", "&Yes", "&No", 2);
    EXPECT_EQ(pkContainer->GetChildCount(), iChildren);
    EXPECT_EQ(DrawList().size(), uiDrawn);
    auto* pkLine = dynamic_cast<FastFont*>(pkContainer->FindByName("alert_text"));
    EXPECT_EQ(pkLine->GetText(), "Again 4");
    EXPECT_NEAR(pkLine->GetX(), (1.0f - pkLine->GetTextWidth()) / 2, 0.002f);
    kHud.ClosePopup();
    EXPECT_EQ(GetCurrentInGameDialog(), nullptr);
    EXPECT_LT(DrawList().size(), uiDrawn);
}

TEST_F(InGameDialogTest, OnlyTheFirstPressOfAFrameReachesTheDialog)
{
    CInGameInterface& kHud = Load();
    kHud.OpenPopup("Leave the race?", "", "&Yes", "&No", 2);
    MenuButton* pkYes = Button("alert_yes_button");
    // A right-button press counts as the frame's press: the click on yes is not passed on.
    GetCurrentInGameDialog()->OnInputEvent(Mouse(nullptr, InputEvent::PRESSED, 12));
    GetCurrentInGameDialog()->OnInputEvent(Mouse(pkYes, InputEvent::PRESSED));
    EXPECT_FALSE(TickInGameDialog(0.02f));
    EXPECT_NE(GetCurrentInGameDialog(), nullptr);
    EXPECT_TRUE(m_kEvents.answers.empty());
    // The next frame takes a press again.
    Click(pkYes);
    TickInGameDialog(0.02f);
    EXPECT_EQ(m_kEvents.answers, (std::vector<int>{0}));
}

TEST_F(InGameDialogTest, TheCreditsStayOpenWhateverIsClickedAndEndTheRaceWhenTheyFinish)
{
    m_kFolder.Write("data/scripts/credits.txt",
                    "new Container\n{\n  name \"menu_credits\"\n  size_x 1\n  size_y 1\n  on_idle ActionCredits\n  {\n"
                    "    start_delay 0.5\n    exit_delay 0.5\n    scroll_speed 2.0\n  }\n"
                    "  new FastFont\n  {\n    text \"one\"\n  }\n  new FastFont\n  {\n    text \"two\"\n  }\n}\n");
    Load();
    SetCurrentInGameDialog(std::make_unique<CCreditsScreen>());
    auto* pkCredits = dynamic_cast<CCreditsScreen*>(GetCurrentInGameDialog());
    ASSERT_TRUE(pkCredits && pkCredits->GetCredits());
    EXPECT_FALSE(pkCredits->IsCursorVisible());
    int iFrames = 0;
    bool bEnded = false;
    while (!bEnded && iFrames < 600) {
        if (iFrames == 10)
            m_pkMenus->SetReturnValue(1);  // a button pressed: the credits do not close
        bEnded = TickInGameDialog(0.02f);
        ++iFrames;
    }
    EXPECT_TRUE(bEnded);
    EXPECT_GT(iFrames, 50);
    EXPECT_EQ(GetCurrentInGameDialog(), nullptr);
}

class ReplayBarTest : public InGameDialogTest {};

// A race scene that counts its draws.
class CountedScene : public NiAVObject {
public:
    void RecomputeWorldBound() override { m_worldBound = NiBoundSphere(NiVec3(0, 0, 0), 1e6f); }
    void DrawSelf(NiCamera*) override { ++m_iDraws; }
    int m_iDraws = 0;
};

// The race frame's dialog pass: the screen camera is the race camera. The race picture's
// depths are cleared and only the flat controls are drawn over it; the race scene, drawn
// again, would bring its depths back and hide the bar.
TEST_F(ReplayBarTest, TheDialogPassDrawsTheBarOverTheRacePictureWithoutTheRaceScene)
{
    Load();
    NiRef<CountedScene> spScene = new CountedScene;
    spScene->UpdateSubtree(0.0f);
    ASSERT_TRUE(m_spCamera->SetScene(spScene));
    // Without a dialog the race camera's own pass has drawn the HUD: nothing is drawn again.
    m_spRender->ClearLog();
    CInGameDialogCursor(nullptr).Draw();
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), 0u);
    EXPECT_EQ(m_spRender->Count("ClearTargets"), 0u);
    SetCurrentInGameDialog(std::make_unique<CIGReplay>(nullptr, nullptr, false));
    TickInGameDialog(0.02f);
    m_spRender->ClearLog();
    CInGameDialogCursor(nullptr).Draw();
    EXPECT_EQ(spScene->m_iDraws, 0);
    const std::vector<std::string> kNames = m_spRender->Names();
    ASSERT_GE(kNames.size(), 4u);
    EXPECT_EQ(kNames[0], "ClearTargets");
    EXPECT_EQ(m_spRender->Lines("ClearTargets")[0].substr(m_spRender->Lines("ClearTargets")[0].size() - 7), "flags=4");
    EXPECT_EQ(kNames[1], "SetViewFrame");
    EXPECT_EQ(kNames[2], "StartScene");
    // The background, six buttons and their parked neighbour, the caption.
    EXPECT_GE(m_spRender->Count("DrawScreenPolygon"), 9u);
    EXPECT_EQ(std::count(kNames.begin(), kNames.end(), "FinishScene"), 1);
    m_spCamera->SetScene(nullptr);
}

TEST_F(ReplayBarTest, ButtonsAreEnabledByTheRecordersStateAndPosition)
{
    Load();
    RecordingReplay kReplay;
    kReplay.kartCount = 2;
    kReplay.recordCount = 1000;  // end 986, play stops from 974
    Commands kCommands;
    SetCurrentInGameDialog(std::make_unique<CIGReplay>(&kCommands, &kReplay, false));
    auto* pkBar = dynamic_cast<CIGReplay*>(GetCurrentInGameDialog());
    ASSERT_TRUE(pkBar);
    struct Case {
        int state, cursor, endMark;
        bool stop, play, pause, rewind, forward;
    } kCases[] = {
        {1, 0, 0, false, true, true, false, true},     // the first frame
        {2, 500, 0, true, true, true, false, true},    // rewinding
        {5, 500, 0, true, true, true, true, false},    // fast forward
        {1, 973, 0, true, true, true, true, true},
        {1, 974, 0, true, false, false, true, false},  // six instants before the end
        {4, 868, 800, true, false, false, true, false},  // the end mark: 800 + 80, less 12
        {4, 867, 800, true, true, true, true, true},
    };
    for (const Case& c : kCases) {
        kReplay.state = c.state;
        kReplay.cursor = c.cursor;
        kReplay.endMark = c.endMark;
        TickInGameDialog(0.02f);
        const char* apcNames[5] = {"replayRET2", "replayRET0", "replayRET1", "replayRET3", "replayRET4"};
        const bool abEnabled[5] = {c.stop, c.play, c.pause, c.rewind, c.forward};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(pkBar->GetButton(apcNames[i])->IsActivated(), abEnabled[i])
                << c.state << " " << c.cursor << " " << apcNames[i];
        // Pause holds the shared place while playing, play otherwise.
        const float fSlot = CIGReplay::SlotX(2, 6);
        EXPECT_FLOAT_EQ(pkBar->GetButton(c.state == 1 ? "replayRET1" : "replayRET0")->GetX(), fSlot);
        EXPECT_FLOAT_EQ(pkBar->GetButton(c.state == 1 ? "replayRET0" : "replayRET1")->GetX(), CIGReplay::PARKED_X);
    }
}

TEST_F(ReplayBarTest, ClicksBecomeCommandsAndABarMadeAgainFindsItsButtons)
{
    Load();
    RecordingReplay kReplay;
    kReplay.kartCount = 1;
    kReplay.recordCount = 100;
    kReplay.cursor = 10;
    Commands kCommands;
    for (bool bMultiplayer : {true, false}) {
        // The second bar finds the first one's container (members by name).
        SetCurrentInGameDialog(std::make_unique<CIGReplay>(&kCommands, &kReplay, bMultiplayer));
        auto* pkBar = dynamic_cast<CIGReplay*>(GetCurrentInGameDialog());
        EXPECT_NE(pkBar->GetButton("replayRET6"), nullptr);  // the first bar was made for a network game
        MenuButton* pkQuit = pkBar->GetButton("replayRET7");
        ASSERT_TRUE(pkQuit);
        EXPECT_NEAR(pkQuit->GetX() + CIGReplay::BUTTON_WIDTH, 0.93526391f, 1e-5);
        kReplay.state = 4;
        TickInGameDialog(0.02f);
        Click(pkBar->GetButton("replayRET2"));
        EXPECT_FALSE(TickInGameDialog(0.02f));
        EXPECT_EQ(GetCurrentInGameDialog(), pkBar);
    }
    EXPECT_EQ(kCommands.commands, (std::vector<int>{2, 2}));
    EXPECT_FLOAT_EQ(CIGReplay::SlotX(5, 6) + CIGReplay::BUTTON_WIDTH, 0.93526391f);
    EXPECT_FLOAT_EQ(CIGReplay::SlotX(6, 7) + CIGReplay::BUTTON_WIDTH, 0.93526391f);
}

TEST_F(ReplayBarTest, TheCaptionPulsesUntilItsTimeHasPassedAndItFadesOut)
{
    Load();
    SetCurrentInGameDialog(std::make_unique<CIGReplay>(nullptr, nullptr, false));
    auto* pkBar = dynamic_cast<CIGReplay*>(GetCurrentInGameDialog());
    ASSERT_TRUE(pkBar->GetCaption());
    // Centred on the section's x (0.78), not shifted by its width once more when loaded.
    EXPECT_NEAR(pkBar->GetCaption()->GetX() + 0.5f * pkBar->GetCaption()->GetTextWidth(), 0.78f, 1e-5f);
    EXPECT_GT(pkBar->GetCaption()->GetTextWidth(), 0.0f);
    for (int i = 0; i < 95; ++i)
        TickInGameDialog(0.02f);
    EXPECT_TRUE(pkBar->GetCaption()->IsShown());  // 1.9 s of 2
    for (int i = 0; i < 10; ++i)
        TickInGameDialog(0.02f);
    EXPECT_FALSE(pkBar->GetCaption()->IsShown());  // 2.1 s: sin(3t) x 0.5 + 0.1 below 0
    for (int i = 0; i < 100; ++i)
        TickInGameDialog(0.02f);
    EXPECT_FALSE(pkBar->GetCaption()->IsShown());
}

}  // namespace

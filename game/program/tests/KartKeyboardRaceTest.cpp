// The game program in this process, raced from the keyboard: a one-lap single race of four
// karts on the shortest layout, the player's kart driven by the keyboard pilot, which presses
// the arrow keys from the kart's pose and the racing line. The player finishes and is
// classified with a time of its own, its trace keeps a drivable kart's bounds (kept as
// game/screenshots/keyboard-race.csv), the replay view plays, Escape brings the menus back,
// and closing the window ends the program with code 0 and its settings written.
// The frames follow a clock of the test's (1/20 s a frame, the longest the game counts).
// The race itself is not drawn, so it runs as fast as the machine computes it; the raced
// test draws for real (OpenGL, offscreen) only the menus before it and the replay view
// after it, whose picture it keeps as game/screenshots/replay.bmp in the build folder.
#include "game/gui/CIGReplay.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/InGameDialog.h"
#include "game/gui/List.h"
#include "game/gui/MenuButton.h"
#include "game/gui/TextBox.h"
#include "game/race/CRacingLine.h"
#include "game/program/tools/KartTrace.h"
#include "game/program/tools/KeyboardPilot.h"
#include "game/program/tools/ProgramDrive.h"
#include "game/program/CRaceSceneLink.h"
#include "game/scene/CRaceScene.h"
// The program's headers bring the window system's names: after the engine's.
#include "game/program/CGamePhysicsDriver.h"
#include "game/program/KartProgram.h"
#include "game/career/CArcadeGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CurrentGame.h"
#include "game/career/KartRecord.h"
#include "game/race/CKartPhysics.h"
#include "game/shell/CAppWindow.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "game/shell/RaceListeners.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/dinput/DInputTesting.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/sdl/SdlWindow.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProgramDir = fs::path(KART_PROGRAM).parent_path();

// DirectInput scan codes of the keys the rule presses (the default race bindings).
constexpr int KEY_UP = 200, KEY_DOWN = 208, KEY_LEFT = 203, KEY_RIGHT = 205, KEY_SPACE = 57, KEY_ESCAPE = 1;
constexpr DWORD FRAME_MS = 50;
// The pilot a test makes in the menus.
constexpr const char* MENU_PILOT = "MenuRacer";

DWORD g_dwClock = 1;
DWORD TestClock() { return g_dwClock; }

class KartKeyboardRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(kProgramDir / "data" / "Cinematiques");
        fs::remove(kProgramDir / "data" / "settings.cfg");
        // Nothing is drawn unless the test asks for pictures; the recorded calls are
        // dropped each frame.
        d3d7::SetBackend(m_bDrawn ? d3d7::Backend::OpenGL : d3d7::Backend::Recording);
        m_pkApp = CreateApplication();
        ASSERT_NE(nullptr, m_pkApp);
        m_pkKart = static_cast<CKartApplication*>(m_pkApp);
        m_pkApp->SetClock(TestClock);
        m_pkKart->SetSleep([](DWORD) {});
        WNDCLASSA wc{};
        wc.lpfnWndProc = ApplicationWindowProc;
        wc.lpszClassName = kApplicationClassName;
        RegisterClassA(&wc);
        ASSERT_TRUE(m_pkApp->Init(SW_SHOWNORMAL));
        KartProgram::SetIntroPause([](DWORD) {});
        ASSERT_TRUE(m_pkApp->Start());
        KartProgram::SetIntroPause(nullptr);
        m_hWnd = m_pkKart->GetWindowHandle();
        if (CRaceMode* pkRace = program_drive::GetRaceMode()) pkRace->SetSleep([](int) {});
    }
    void TearDown() override {
        if (m_pkApp) {
            m_pkApp->Shutdown();
            delete m_pkApp;
        }
        UnregisterClassA(kApplicationClassName, nullptr);
        d3d7::SetBackend(d3d7::Backend::OpenGL);
        fs::remove(kProgramDir / "data" / "settings.cfg");
        // The profile a test made goes once the program has written it at its end.
        fs::remove(fs::path("Save") / (std::string(MENU_PILOT) + ".svg"));
    }
    // One frame; false once the program has quit.
    bool Step() {
        g_dwClock += FRAME_MS;
        const bool bGoing = m_pkApp->PumpMessage(m_iExitCode);
        d3d7::ClearRecordedCalls();
        return bGoing;
    }
    void Press(int iKey, bool bDown, bool& rbHeld) {
        if (rbHeld == bDown) return;
        rbHeld = bDown;
        DInputTestKey(iKey, bDown);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
    }
    void Tap(int iKey) {
        bool bHeld = false;
        Press(iKey, true, bHeld);
        Step();
        Press(iKey, false, bHeld);
        Step();
    }
    // From the menus: a single race of four karts on the short track, asked for and loaded.
    void LoadSingleRace() {
        for (int i = 0; i < 300 && program_drive::MenuScreen().empty(); ++i) ASSERT_TRUE(Step());
        ASSERT_FALSE(program_drive::MenuScreen().empty());
        std::string kError;
        ASSERT_TRUE(program_drive::SetUpSingleRace(program_drive::SHORT_TRACK, 4, 1, kError)) << kError;
        for (int i = 0; i < 5 && !program_drive::IsRacing(); ++i) ASSERT_TRUE(Step());
        if (!program_drive::IsRacing()) program_drive::AskForRace();
        CRaceMode* pkRace = program_drive::GetRaceMode();
        ASSERT_NE(nullptr, pkRace);
        pkRace->SetSleep([](int) {});
        for (int i = 0; i < 100 && !pkRace->IsLoaded(); ++i) ASSERT_TRUE(Step());
        ASSERT_TRUE(pkRace->IsLoaded());
    }

    CApplication* m_pkApp = nullptr;
    CKartApplication* m_pkKart = nullptr;
    HWND m_hWnd = nullptr;
    int m_iExitCode = -1;
    bool m_bDrawn = false;
};

// The same program drawn for real: the race scene draws only when the test lets it.
class KartKeyboardRaceDrawnTest : public KartKeyboardRaceTest {
protected:
    void SetUp() override {
        m_bDrawn = true;
        KartKeyboardRaceTest::SetUp();
    }
};

TEST_F(KartKeyboardRaceDrawnTest, ASingleRaceRacedFromTheKeyboardFinishesClassifiedAndReturnsToTheMenus) {
    ASSERT_NO_FATAL_FAILURE(LoadSingleRace());
    CRaceMode* pkRace = program_drive::GetRaceMode();
    CRaceGame* pkGame = GetCurrentRaceGame();
    ASSERT_NE(nullptr, pkGame);
    ASSERT_EQ(4, pkGame->GetContestantCount());
    CRaceContestant* pkPlayer = pkGame->GetContestant(0);
    ASSERT_NE(nullptr, pkPlayer);
    const int iPlayerKart = pkPlayer->m_kPilot.PlayerId;
    CGamePhysicsDriver* pkPhysics = GetKartProgram().GetPhysics();
    ASSERT_NE(nullptr, pkPhysics);
    // The race goes undrawn (a drawn frame costs far more than the race's own work).
    ASSERT_NE(nullptr, GetKartProgram().GetRaceScene());
    CRaceScene& rkScene = GetKartProgram().GetRaceScene()->GetScene();
    rkScene.SetDrawing(false);

    // The race: at most 4 minutes, until the player's kart has ended its race.
    KeyboardPilot kPilot;
    KeyboardPilot::Keys kHeld;
    KartTrace kTrace;
    int iKeyChanges = 0;
    const int iMaxFrames = 4 * 60 * 1000 / int(FRAME_MS);
    int iFrame = 0;
    for (; iFrame < iMaxFrames; ++iFrame) {
        KartRecord* pkRecord = pkPlayer->GetKartRecord();
        if (pkRecord && pkRecord->Activity != 0) break;
        ASSERT_TRUE(Step());
        kTrace.Observe(GetKartProgram());
        CKartPhysics* pkKart = pkPhysics->GetKart(0);
        if (!pkKart || pkRace->IsReplayView()) continue;
        std::vector<KeyboardPilot::Other> kOthers;
        for (int i = 1; i < pkGame->GetContestantCount(); ++i) {
            const CReplayFrame& kOther = pkGame->GetContestant(i)->m_kFrame;
            kOthers.push_back({kOther.m_kPosition, kOther.m_kVelocity});
        }
        const KeyboardPilot::Keys k = kPilot.Decide(pkKart->GetFrame(), CRacingLine::GetInstance(), pkGame->m_fRaceClock,
                                                    FRAME_MS / 1000.0f, kOthers);
        const KeyboardPilot::Keys kBefore = kHeld;
        Press(KEY_UP, k.bUp, kHeld.bUp);
        Press(KEY_DOWN, k.bDown, kHeld.bDown);
        Press(KEY_LEFT, k.bLeft, kHeld.bLeft);
        Press(KEY_RIGHT, k.bRight, kHeld.bRight);
        Press(KEY_SPACE, k.bBack, kHeld.bBack);
        iKeyChanges += (kBefore.bUp != kHeld.bUp) + (kBefore.bLeft != kHeld.bLeft) + (kBefore.bRight != kHeld.bRight);
    }
    Press(KEY_UP, false, kHeld.bUp);
    Press(KEY_DOWN, false, kHeld.bDown);
    Press(KEY_LEFT, false, kHeld.bLeft);
    Press(KEY_RIGHT, false, kHeld.bRight);
    Press(KEY_SPACE, false, kHeld.bBack);
    ASSERT_NE(nullptr, pkPlayer->GetKartRecord());
    // Finished, on its own lap (not estimated), with a time measured by the lap table.
    EXPECT_EQ(3, pkPlayer->GetKartRecord()->Activity) << "after " << iFrame << " frames";
    EXPECT_GE(pkPlayer->m_iLapCount, 1);
    const float fTime = GetLapTable() ? GetLapTable()->GetFinishTime(iPlayerKart) : 0.0f;
    EXPECT_GT(fTime, 20.0f);
    EXPECT_LT(fTime, 240.0f);
    EXPECT_GT(iKeyChanges, 20) << "the kart was not driven by its keys";
    std::printf("the player finished in %.3f s after %d frames, %d key changes\n", fTime, iFrame, iKeyChanges);
    // Driven as a person drives: upright, on the ground, on the track, rarely put back.
    std::string kWhy;
    fs::create_directories(kProgramDir / "screenshots");
    EXPECT_TRUE(kTrace.Write((kProgramDir / "screenshots" / "keyboard-race.csv").string(), kWhy)) << kWhy;
    EXPECT_TRUE(kTrace.CheckBounds(KartTrace::Bounds(), kWhy)) << kWhy;

    // The other karts end their race; the replay view follows and plays.
    for (int i = 0; i < 120 * 1000 / int(FRAME_MS) && !pkRace->IsReplayView(); ++i) ASSERT_TRUE(Step());
    ASSERT_TRUE(pkRace->IsReplayView());
    rkScene.SetDrawing(true);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Step());
    IReplayLink* pkReplay = GetReplayLink();
    ASSERT_NE(nullptr, pkReplay);
    EXPECT_EQ(IReplayLink::STATE_PLAYING, pkReplay->GetState());
    const int iCursor = pkReplay->GetCursor();
    // The picture 2.6 s into the view: the fade-in is over and the caption's pulse near
    // its brightest.
    for (int i = 0; i < 22; ++i) ASSERT_TRUE(Step());
    std::vector<std::uint32_t> kPixels;
    int iWidth = 0, iHeight = 0;
    ASSERT_TRUE(d3d7::ReadPresentedImage(kPixels, iWidth, iHeight));
    fs::create_directories(kProgramDir / "screenshots");
    EXPECT_TRUE(d3d7::WriteBmp24((kProgramDir / "screenshots" / "replay.bmp").c_str(), kPixels, iWidth, iHeight));
    // The bar over the race picture: the stop button's light square where the bar put the
    // button, and the bar's dark strip between it and the rewind button.
    auto* pkBar = dynamic_cast<CIGReplay*>(GetCurrentInGameDialog());
    ASSERT_NE(nullptr, pkBar);
    MenuButton* pkStop = pkBar->GetButton("replayRET2");
    MenuButton* pkRewind = pkBar->GetButton("replayRET3");
    ASSERT_TRUE(pkStop && pkRewind);
    auto Pixel = [&](float fX, float fY) {  // screen units from the lower left
        const int x = std::clamp(int(fX * float(iWidth)), 0, iWidth - 1);
        const int y = std::clamp(int((1.0f - fY) * float(iHeight)), 0, iHeight - 1);
        const std::uint32_t c = kPixels[size_t(y) * size_t(iWidth) + size_t(x)];
        return std::array<int, 3>{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
    };
    const float fMiddleY = pkStop->GetY() + 0.5f * pkStop->GetHeight();
    const auto kSquare = Pixel(pkStop->GetX() + 0.5f * pkStop->GetWidth(), fMiddleY);
    EXPECT_TRUE(kSquare[0] > 180 && kSquare[1] > 180 && kSquare[2] > 180)
        << kSquare[0] << " " << kSquare[1] << " " << kSquare[2];
    const auto kStrip = Pixel(0.5f * (pkRewind->GetX() + pkRewind->GetWidth() + pkStop->GetX()), fMiddleY);
    EXPECT_LT(kStrip[0] + kStrip[1] + kStrip[2], 3 * 80) << kStrip[0] << " " << kStrip[1] << " " << kStrip[2];
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Step());
    EXPECT_GT(pkReplay->GetCursor(), iCursor) << "the replay does not move";

    // Escape: back to the menus.
    Tap(KEY_ESCAPE);
    for (int i = 0; i < 300 && (program_drive::IsRacing() || program_drive::MenuScreen().empty()); ++i)
        ASSERT_TRUE(Step());
    EXPECT_FALSE(program_drive::IsRacing());
    EXPECT_FALSE(program_drive::MenuScreen().empty());

    // The window's close button ends the program with code 0.
    PushScriptedEvent({ScriptedEvent::Close, m_hWnd});
    bool bGoing = true;
    for (int i = 0; i < 100 && bGoing; ++i) bGoing = Step();
    EXPECT_FALSE(bGoing);
    EXPECT_EQ(0, m_iExitCode);
    m_pkApp->Shutdown();
    delete m_pkApp;
    m_pkApp = nullptr;
    EXPECT_TRUE(fs::exists(kProgramDir / "data" / "settings.cfg"));
}

// The race scene's debug keys are not the game's: every one of them pressed in a race's
// window leaves the picture, the cameras, the overlay and the layout's tuning file as they
// were (a player may bind W to accelerate; Home wrote the sector sizes into the file).
TEST_F(KartKeyboardRaceTest, TheRaceSceneDebugKeysDoNothingInTheGame) {
    ASSERT_NO_FATAL_FAILURE(LoadSingleRace());
    ASSERT_NE(nullptr, GetKartProgram().GetRaceScene());
    CRaceScene& rkScene = GetKartProgram().GetRaceScene()->GetScene();
    CCameraManager* pkCameras = rkScene.GetCameraManager();
    ASSERT_NE(nullptr, pkCameras);
    // Racing, behind the player's kart (the intro's fly-by over).
    CRaceGame* pkGame = GetCurrentRaceGame();
    ASSERT_NE(nullptr, pkGame);
    for (int i = 0; i < 600 && !(pkGame->m_bClockRunning && pkCameras->GetCurrentGroup() == CCameraEntry::KART); ++i)
        ASSERT_TRUE(Step());
    ASSERT_TRUE(pkGame->m_bClockRunning);
    ASSERT_EQ(CCameraEntry::KART, pkCameras->GetCurrentGroup());

    const fs::path kTune = kProgramDir / "data" / "circuits" / (std::string(program_drive::SHORT_TRACK) + ".TUNE");
    auto Read = [](const fs::path& kFile) {
        std::ifstream in(kFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string kTuneBefore = Read(kTune);
    ASSERT_FALSE(kTuneBefore.empty()) << kTune;
    const fs::file_time_type kTuneTime = fs::last_write_time(kTune);
    const int iGroup = pkCameras->GetCurrentGroup();
    const int iTarget = pkCameras->GetTargetKart();
    CCameraEntry* pkEntry = pkCameras->GetCurrentEntry();
    const int iCamera = pkEntry ? pkEntry->m_iCurrent : -1;

    // The whole table (F2, F6, F10, F11 last), Shift up; F10 comes as a system key.
    const int kKeys[] = {VK_END, VK_HOME, VK_INSERT, VK_DELETE, 'H', 'Y', 'K', 'I', 'L', 'J', 'O', 'U',
                         'Q', 'R', 'V', 'W', VK_F1 + 1, VK_F1 + 5, VK_F10, VK_F1 + 10};
    for (int iKey : kKeys) {
        PushScriptedEvent({ScriptedEvent::KeyDown, m_hWnd, iKey});
        ASSERT_TRUE(Step());
        PushScriptedEvent({ScriptedEvent::KeyUp, m_hWnd, iKey});
        ASSERT_TRUE(Step());
    }
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Step());
    EXPECT_FALSE(rkScene.IsWireframe());
    EXPECT_FALSE(rkScene.IsOverlayShown());
    EXPECT_EQ(2, rkScene.GetDebugPage());
    EXPECT_FALSE(rkScene.IsScreenshotRequested());
    EXPECT_TRUE(rkScene.GetLastScreenshot().empty()) << rkScene.GetLastScreenshot();
    EXPECT_EQ(iGroup, pkCameras->GetCurrentGroup());
    EXPECT_EQ(iTarget, pkCameras->GetTargetKart());
    pkEntry = pkCameras->GetCurrentEntry();
    EXPECT_EQ(iCamera, pkEntry ? pkEntry->m_iCurrent : -1);
    EXPECT_EQ(kTuneBefore, Read(kTune));
    EXPECT_TRUE(kTuneTime == fs::last_write_time(kTune)) << "the layout's tuning file was written";
}

// A single race set up and started by the set-up screen's buttons alone: each press runs
// the script's own actions (the numbered requests a click sends), the circuit is the row
// the player picks in the list. The race that loads is the chosen layout, class, number
// of karts and laps, in the race stage (countdown, recording, after-race screen).
TEST_F(KartKeyboardRaceTest, ASingleRaceSetUpByTheMenuButtonsStartsAsChosen) {
    for (int i = 0; i < 300 && program_drive::MenuScreen().empty(); ++i) ASSERT_TRUE(Step());
    auto Press = [this](const char* pcButton) {
        auto* pkButton = FindMenuControl<MenuButton>(pcButton);
        ASSERT_NE(nullptr, pkButton) << pcButton;
        ASSERT_TRUE(pkButton->IsActivated()) << pcButton;
        pkButton->OnMouseDown(0.0f, 0.0f, 0);
        pkButton->OnMouseUp(0.0f, 0.0f, 0);
        ASSERT_TRUE(Step());
    };
    auto WaitForScreen = [this](const std::string& kName) {
        for (int i = 0; i < 200 && program_drive::MenuScreen() != kName; ++i)
            if (!Step()) break;
        return program_drive::MenuScreen() == kName;
    };
    // A pilot typed into the new-pilot screen, the main menu's arcade choices, single race.
    ASSERT_EQ(program_drive::MenuScreen(), CMenuDriver::NEW_PROFILE_CONTAINER);
    auto* pkName = FindMenuControl<TextBox>("sp_player_name");
    ASSERT_NE(nullptr, pkName);
    for (char c : std::string(MENU_PILOT)) pkName->OnChar(c);
    ASSERT_TRUE(Step());
    Press("menu_sp_nouveau_accepter");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::MAIN_MENU_CONTAINER)) << program_drive::MenuScreen();
    Press("menu_arcade");
    Press("arcade_single");
    ASSERT_TRUE(WaitForScreen("container_arcade_course_simple")) << program_drive::MenuScreen();
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    ASSERT_NE(nullptr, pkArcade);

    // 125cc, the stadium's long layout picked in the list, sun, two laps, five karts.
    constexpr int CLASS_125 = 1, STADIUM = 9;
    Press("classe_125cc");
    auto* pkList = FindMenuControl<List>("course_simple_liste");
    ASSERT_NE(nullptr, pkList);
    int iRow = -1;
    for (int r = 0; r < pkArcade->GetListRowCount(CLASS_125) && iRow < 0; ++r)
        if (pkArcade->GetListSite(CLASS_125, r) == STADIUM && r % 2 == 1) iRow = r;
    ASSERT_GE(iRow, 0);
    ASSERT_EQ(pkList->GetRowCount(), pkArcade->GetListRowCount(CLASS_125));
    pkList->SelectRow(iRow);
    ASSERT_TRUE(Step());
    // The layout's card from the data set shows beside the list.
    auto* pkPreview = FindMenuControl<Button>("arcade_cs_map_preview_button");
    ASSERT_NE(nullptr, pkPreview);
    ASSERT_NE(nullptr, pkPreview->GetTextureProperty());
    NiImage* pkCard = pkPreview->GetTextureProperty()->GetImage();
    ASSERT_NE(nullptr, pkCard);
    EXPECT_NE(std::string::npos, std::string(pkCard->GetFileName() ? pkCard->GetFileName() : "").find("i_stade_long.nif"));
    EXPECT_EQ(256u, pkCard->GetWidth());
    Press("arcade_cs_ensoleillee");
    const int iLaps = pkArcade->GetSettings().Laps;
    ASSERT_GT(iLaps, 2);
    for (int i = iLaps; i > 2; --i) Press("arcade_cs_tours_moins");
    const int iKarts = pkArcade->NbPlayer;
    ASSERT_LT(iKarts, 5);
    for (int i = iKarts; i < 5; ++i) Press("arcade_cs_voitures_plus");
    auto* pkLapsText = FindMenuControl<FastFont>("arcade_cs_nbrtours");
    ASSERT_NE(nullptr, pkLapsText);
    EXPECT_EQ(pkLapsText->GetText(), "2");

    // The start button: the loading screen, then the race.
    Press("arcade_cs_course");
    CRaceMode* pkRace = program_drive::GetRaceMode();
    ASSERT_NE(nullptr, pkRace);
    pkRace->SetSleep([](int) {});
    for (int i = 0; i < 400 && !(program_drive::IsRacing() && pkRace->IsLoaded()); ++i) ASSERT_TRUE(Step());
    ASSERT_TRUE(program_drive::IsRacing());
    ASSERT_TRUE(pkRace->IsLoaded());
    CRaceGame* pkGame = GetCurrentRaceGame();
    ASSERT_NE(nullptr, pkGame);
    EXPECT_EQ(5, pkGame->GetContestantCount());
    const CircuitInstance* pkCircuit = pkGame->GetCurrentCircuit();
    ASSERT_NE(nullptr, pkCircuit);
    EXPECT_EQ(STADIUM, pkCircuit->TrackIndex);
    EXPECT_EQ(1, pkCircuit->LongTrack);
    EXPECT_EQ(CLASS_125, pkCircuit->KartCategory);
    EXPECT_EQ(2, pkCircuit->Laps);
    EXPECT_EQ(WEATHER_SUNNY, pkCircuit->Weather);
    ASSERT_NE(nullptr, GetCurrentGameType());
    EXPECT_EQ(STAGE_CHAMPIONSHIP_RACE, GetCurrentGameType()->GetRaceStage());
    // The scene holds the layout's files.
    const std::string kTrack = GetKartProgram().GetRaceScene()->GetScene().GetEnvironment().m_kTrackPath;
    EXPECT_NE(std::string::npos, kTrack.find("stade-long")) << kTrack;
}

}  // namespace

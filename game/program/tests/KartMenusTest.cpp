// The game program's menus headless, in this process and without profiles: the menus
// open on the new-pilot screen; its picture shows the background, the name box and the
// pointer where the mouse is; typed keys put a name into the box, which then shows it; a
// click on a button reaches another screen (one that comes with the pointer's move in a
// single frame too).
#include "game/career/CPlayerProfile.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/TextBox.h"
#include "game/io/CSoundDriver.h"
#include "game/shell/CDriverSet.h"
// The program's headers bring the window system's names: after the engine's.
#include "game/program/CMovieScreen.h"
#include "game/program/KartProgram.h"
#include "game/shell/CAppWindow.h"
#include "game/shell/CGameRoot.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/dinput/DInputTesting.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Scripted window events (after the game headers: its platform headers define names
// the engine uses).
#include "platform/win32/sdl/SdlWindow.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProgramDir = fs::path(KART_PROGRAM).parent_path();

struct Picture {
    std::vector<std::uint32_t> kPixels;
    int iWidth = 0;
    int iHeight = 0;
    // Mean of each channel over a rectangle (top-down pixel rows).
    void Mean(int iX0, int iY0, int iX1, int iY1, double adMean[3]) const {
        adMean[0] = adMean[1] = adMean[2] = 0.0;
        for (int y = iY0; y < iY1; ++y)
            for (int x = iX0; x < iX1; ++x)
                for (int c = 0; c < 3; ++c)
                    adMean[c] += (kPixels[size_t(y) * size_t(iWidth) + size_t(x)] >> (16 - 8 * c)) & 0xFF;
        for (int c = 0; c < 3; ++c) adMean[c] /= double((iX1 - iX0) * (iY1 - iY0));
    }
    // Pixels of the rectangle that differ from the other picture's by more than a step.
    int Changed(const Picture& kOther, int iX0, int iY0, int iX1, int iY1) const {
        int iCount = 0;
        for (int y = iY0; y < iY1; ++y)
            for (int x = iX0; x < iX1; ++x) {
                const std::uint32_t a = kPixels[size_t(y) * size_t(iWidth) + size_t(x)];
                const std::uint32_t b = kOther.kPixels[size_t(y) * size_t(iWidth) + size_t(x)];
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF)) > 24) {
                        ++iCount;
                        break;
                    }
            }
        return iCount;
    }
};

class KartMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(kProgramDir / "data" / "Cinematiques");
        fs::remove(kProgramDir / "data" / "settings.cfg");
        // No profile: the first screen is the new-pilot screen.
        ASSERT_TRUE(!fs::exists("Save") || fs::is_empty("Save")) << "profiles left in " << fs::absolute("Save");
        StartProgram();
    }
    void TearDown() override {
        EndProgram();
        fs::remove(kProgramDir / "data" / "settings.cfg");
    }
    // The program as a start makes it: window, drivers, intro, menus. A new process has no
    // current profile yet; this one keeps the last program's, so it is cleared.
    void StartProgram() {
        GetCurrentProfile().SetDefaults();
        GetCurrentProfile().UserName.clear();
        m_pkApp = CreateApplication();
        ASSERT_NE(nullptr, m_pkApp);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ApplicationWindowProc;
        wc.lpszClassName = kApplicationClassName;
        RegisterClassA(&wc);
        ASSERT_TRUE(m_pkApp->Init(SW_SHOWNORMAL));
        KartProgram::SetIntroPause([](DWORD) {});
        CMovieScreen::SetSleep([](DWORD) {});
        const bool bStarted = m_pkApp->Start();
        KartProgram::SetIntroPause(nullptr);
        CMovieScreen::SetSleep(nullptr);
        ASSERT_TRUE(bStarted);
        auto* pkKart = static_cast<CKartApplication*>(m_pkApp);
        m_pkMenu = static_cast<CMenuDriver*>(pkKart->GetDriverSet()->Get(CDriverSet::MENU));
        m_hWnd = pkKart->GetWindowHandle();
    }
    // Ends a program still running (a quit asked for it) and lets it go.
    void EndProgram() {
        if (m_pkApp) {
            CGameRoot::GetCurrent()->RequestQuit();
            int iCode = -1;
            for (int i = 0; i < 100 && m_pkApp->PumpMessage(iCode); ++i) {
            }
            m_pkApp->Shutdown();
            delete m_pkApp;
            m_pkApp = nullptr;
        }
        UnregisterClassA(kApplicationClassName, nullptr);
    }
    void Pump(int iTimes) {
        int iCode = 0;
        for (int i = 0; i < iTimes; ++i) ASSERT_TRUE(m_pkApp->PumpMessage(iCode));
    }
    Picture Shot() {
        Picture k;
        EXPECT_TRUE(d3d7::ReadPresentedImage(k.kPixels, k.iWidth, k.iHeight));
        return k;
    }
    // A point of the 800 x 600 picture (y downwards) in client pixels: the picture is
    // stretched over the client area (full screen: the desktop).
    void ToClient(int& riX, int& riY) {
        RECT kClient{0, 0, 0, 0};
        GetClientRect(m_hWnd, &kClient);
        riX = riX * kClient.right / 800;
        riY = riY * kClient.bottom / 600;
    }
    // The pointer to a point of the picture; ClickAt then clicks there.
    void MoveTo(int iX, int iY) {
        ToClient(iX, iY);
        PushScriptedEvent({ScriptedEvent::MouseMove, m_hWnd, 0, false, false, iX, iY});
        Pump(2);
        DInputTestMouseMove(1, 0);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        Pump(3);
    }
    void ClickAt(int iX, int iY) {
        MoveTo(iX, iY);
        DInputTestMouseButton(0, true);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        Pump(2);
        DInputTestMouseButton(0, false);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        Pump(3);
    }
    // A move to a point of the 800 x 600 picture and a left click there, all before one
    // frame, as on a slow machine: the device reports the button (read at once by the input
    // thread) before the frame handles the window messages of the move and the click.
    void MoveAndClickInOneFrame(int iX, int iY) {
        ToClient(iX, iY);
        PushScriptedEvent({ScriptedEvent::MouseMove, m_hWnd, 0, false, false, iX, iY});
        for (bool bDown : {true, false}) {
            ScriptedEvent kButton{bDown ? ScriptedEvent::ButtonDown : ScriptedEvent::ButtonUp, m_hWnd};
            kButton.button = 1;
            kButton.x = iX;
            kButton.y = iY;
            PushScriptedEvent(kButton);
            DInputTestMouseButton(0, bDown);
            ASSERT_TRUE(DInputTestWaitForReaders(5000));
        }
        Pump(1);
    }
    // A click on the middle of a control of the screen shown (script positions: from the
    // lower left corner, in screen fractions).
    void ClickControl(const std::string& kName) {
        auto* pkControl = FindMenuControl<BaseGUI>(kName);
        ASSERT_NE(nullptr, pkControl) << kName;
        // The same steps as ClickAt with fewer frames between them (each frame is costly).
        RECT kClient{0, 0, 0, 0};
        GetClientRect(m_hWnd, &kClient);
        const float fX = pkControl->GetX() + pkControl->GetWidth() * 0.5f;
        const float fY = 1.0f - pkControl->GetY() - pkControl->GetHeight() * 0.5f;
        PushScriptedEvent({ScriptedEvent::MouseMove, m_hWnd, 0, false, false, int(fX * float(kClient.right)),
                           int(fY * float(kClient.bottom))});
        Pump(1);
        DInputTestMouseMove(1, 0);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        Pump(1);
        for (bool bDown : {true, false}) {
            DInputTestMouseButton(0, bDown);
            ASSERT_TRUE(DInputTestWaitForReaders(5000));
            Pump(2);
        }
    }
    void Type(const std::string& kText) {
        for (char c : kText) {
            const bool bUpper = c >= 'A' && c <= 'Z';
            const int vk = c == ' ' ? int(VK_SPACE) : c == '\b' ? int(VK_BACK) : bUpper ? c : c - 'a' + 'A';
            if (bUpper) PushScriptedEvent({ScriptedEvent::KeyDown, m_hWnd, int(VK_SHIFT)});
            PushScriptedEvent({ScriptedEvent::KeyDown, m_hWnd, vk});
            PushScriptedEvent({ScriptedEvent::KeyUp, m_hWnd, vk});
            if (bUpper) PushScriptedEvent({ScriptedEvent::KeyUp, m_hWnd, int(VK_SHIFT)});
            Pump(3);
        }
        Pump(3);
    }
    // Frames until the screen shows (fades take their time: at most 20 s).
    bool WaitForScreen(const std::string& kName) {
        const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (RootName() != kName && std::chrono::steady_clock::now() < kEnd) Pump(1);
        return RootName() == kName;
    }
    std::string RootName() const {
        Container* pkRoot = GetScreenManager()->GetRoot();
        return pkRoot ? pkRoot->GetName() : "";
    }

    CApplication* m_pkApp = nullptr;
    CMenuDriver* m_pkMenu = nullptr;
    HWND m_hWnd = nullptr;
};

TEST_F(KartMenusTest, NewPilotScreenShowsItsPartsTakesATypedNameAndAButtonChangesTheScreen) {
    ASSERT_NE(nullptr, m_pkMenu);
    for (int i = 0; i < 200 && RootName() != CMenuDriver::NEW_PROFILE_CONTAINER; ++i) Pump(1);
    ASSERT_EQ(RootName(), CMenuDriver::NEW_PROFILE_CONTAINER);
    EXPECT_EQ(m_pkMenu->GetCurrentContainer(), CMenuDriver::NEW_PROFILE_CONTAINER);
    Pump(5);
    const Picture kFirst = Shot();
    ASSERT_EQ(kFirst.iWidth, 800);
    ASSERT_EQ(kFirst.iHeight, 600);

    // The background: an area with nothing on it has the colours of the background picture
    // (dark blue and violet), not the cleared black.
    double adMean[3];
    kFirst.Mean(600, 380, 780, 440, adMean);
    EXPECT_GT(adMean[0] + adMean[1] + adMean[2], 40.0);
    EXPECT_GT(adMean[2], adMean[1]);
    // The name box (0.2-0.8 across, 0.5-0.575 up): its light blue frame on its top edge.
    int iFrame = 0;
    for (int x = 200; x < 600; ++x) {
        for (int y = 250; y < 262; ++y) {
            const std::uint32_t p = kFirst.kPixels[size_t(y) * 800 + size_t(x)];
            if ((p & 0xFF) > 180 && ((p >> 8) & 0xFF) > 150 && ((p >> 16) & 0xFF) < 160) {
                ++iFrame;
                break;
            }
        }
    }
    EXPECT_GT(iFrame, 300) << "the name box's frame is not drawn";

    // The pointer follows the mouse: drawn where it is moved to, gone from where it was.
    MoveTo(660, 500);
    const Picture kPointerHere = Shot();
    MoveTo(700, 120);
    const Picture kPointerThere = Shot();
    EXPECT_GT(kPointerHere.Changed(kPointerThere, 660, 500, 676, 516), 20);
    EXPECT_GT(kPointerThere.Changed(kPointerHere, 700, 120, 716, 136), 20);
    EXPECT_EQ(kPointerHere.Changed(kPointerThere, 300, 500, 316, 516), 0);

    // A click gives the box the focus; typed keys go into it and show.
    ClickAt(400, 277);
    const Picture kEmpty = Shot();
    for (int vk : {int(VK_SHIFT), int('A')}) PushScriptedEvent({ScriptedEvent::KeyDown, m_hWnd, vk});
    for (int vk : {int('A'), int(VK_SHIFT)}) PushScriptedEvent({ScriptedEvent::KeyUp, m_hWnd, vk});
    Pump(3);
    for (int vk : {'N', 'N', 'A'}) {
        PushScriptedEvent({ScriptedEvent::KeyDown, m_hWnd, vk});
        PushScriptedEvent({ScriptedEvent::KeyUp, m_hWnd, vk});
        Pump(3);
    }
    Pump(3);
    auto* pkBox = FindMenuControl<TextBox>("sp_player_name");
    ASSERT_NE(nullptr, pkBox);
    EXPECT_EQ(pkBox->GetText(), "Anna");
    EXPECT_GT(Shot().Changed(kEmpty, 170, 262, 400, 292), 40) << "the typed name does not show";

    // "Back" (0.54-0.80 across, 0.34-0.41 up) shows the pilots' screen, also when the
    // pointer comes from the name box in the same frame as the click.
    MoveAndClickInOneFrame(536, 375);
    Pump(3);
    EXPECT_EQ(RootName(), CMenuDriver::BASE_CONTAINER);
}

// A player's first three starts, by the pointer and the keys. The first start types a
// name: one of spaces only is refused with an alert, "Ada" makes her profile and opens the
// main menu; in the options the effect volume goes down, a graphics switch flips, a key is
// captured and another video mode is applied. The second start opens the pilots' list, and
// choosing Ada there her main menu with the volume and the key kept; a second "Ada" is
// refused with the buzzer's alert; her
// deletion answered "no" keeps her, "yes" removes her. A damaged profile of her name starts
// the third time with its defaults, and the quit button ends with code 0 and the settings
// written.
TEST_F(KartMenusTest, APilotMadeAtTheFirstStartKeepsHerMenuAndOptionsOverRestarts) {
    const fs::path kProfile = fs::path("Save") / "Ada.svg";
    struct RemoveProfile {
        fs::path k;
        ~RemoveProfile() {
            fs::remove(k);
            fs::remove(fs::path(k).concat(".damaged"));
        }
    } kCleanUp{kProfile};
    ASSERT_TRUE(WaitForScreen(CMenuDriver::NEW_PROFILE_CONTAINER));
    Pump(3);
    const Picture kNewPilot = Shot();

    // A name of spaces only: refused with an alert.
    ClickControl("sp_player_name");
    Type(" ");
    ClickControl("menu_sp_nouveau_accepter");
    EXPECT_EQ(RootName(), "alert_container");
    EXPECT_EQ(6, m_pkMenu->GetAlertCode());
    ClickControl("alert_back_button");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::NEW_PROFILE_CONTAINER));
    EXPECT_TRUE(fs::is_empty("Save"));

    ClickControl("sp_player_name");
    Type("\bAda");
    auto* pkBox = FindMenuControl<TextBox>("sp_player_name");
    ASSERT_NE(nullptr, pkBox);
    EXPECT_EQ(pkBox->GetText(), "Ada");
    ClickControl("menu_sp_nouveau_accepter");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::MAIN_MENU_CONTAINER));
    EXPECT_TRUE(fs::exists(kProfile));
    Pump(3);
    // The main menu's picture: its column of buttons where the name box was.
    EXPECT_GT(Shot().Changed(kNewPilot, 160, 240, 640, 300), 500);

    // Sound options: the effect volume one step down, shown on the screen.
    CSoundDriver* pkSound = CSoundDriver::GetInstance();
    ASSERT_NE(nullptr, pkSound);
    const int iVolume = pkSound->m_iEffectVolume;
    ClickControl("menu_options");
    ASSERT_TRUE(WaitForScreen("container_options"));
    ClickControl("options_audio");
    ASSERT_TRUE(WaitForScreen("container_option_audio"));
    ClickControl("audio_effets_moins");
    Pump(2);
    const int iLowered = pkSound->m_iEffectVolume;
    EXPECT_LT(iLowered, iVolume);
    auto* pkShown = FindMenuControl<FastFont>("option_volume_effet");
    ASSERT_NE(nullptr, pkShown);
    EXPECT_EQ(std::string(pkShown->GetText()), std::to_string(iLowered) + "%");

    // Graphics: the smooth textures switch shows its other value.
    ClickControl("audio_retour");
    ASSERT_TRUE(WaitForScreen("container_options"));
    ClickControl("options_graphiques");
    ASSERT_TRUE(WaitForScreen("container_option_graphique"));
    auto* pkSmooth = FindMenuControl<FastFont>("option_trilerp");
    ASSERT_NE(nullptr, pkSmooth);
    const std::string kSmooth = pkSmooth->GetText();
    ClickControl("graphique_changer_1");
    EXPECT_NE(pkSmooth->GetText(), kSmooth);

    // Controls: J captured for accelerating shows on the screen and goes into her profile.
    ClickControl("graphique_retour");
    ASSERT_TRUE(WaitForScreen("container_options"));
    ClickControl("options_controles");
    ASSERT_TRUE(WaitForScreen("container_option_controle"));
    auto* pkAccelerate = FindMenuControl<FastFont>("option_control_0");
    ASSERT_NE(nullptr, pkAccelerate);
    const std::string kAccelerate = pkAccelerate->GetText();
    ClickControl("controle_changer_0");
    constexpr int KEY_J = 36;
    for (bool bDown : {true, false}) {
        DInputTestKey(KEY_J, bDown);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        Pump(3);
    }
    EXPECT_NE(pkAccelerate->GetText(), kAccelerate);
    const auto kBindings = GetCurrentProfile().KeyBindings;
    EXPECT_EQ(1u, kBindings.count(KEY_J));

    // Video: another mode of the list applied; the picture takes its size.
    ClickControl("controle_retour");
    ASSERT_TRUE(WaitForScreen("container_options"));
    ClickControl("options_video");
    ASSERT_TRUE(WaitForScreen("container_option_video"));
    auto* pkModes = FindMenuControl<List>("video_mode_list");
    ASSERT_NE(nullptr, pkModes);
    int iModeRow = -1, iModeWidth = 0, iRow = 0;
    std::string kRows;
    for (int i = 0; i < pkModes->GetChildCount(); ++i) {
        auto* pkRow = dynamic_cast<FastFont*>(pkModes->GetChild(i));
        if (!pkRow) continue;
        const std::string kText = pkRow->GetText();
        kRows += kText + "; ";
        const int iWidth = std::atoi(kText.c_str());
        // The smallest other mode: the later frames cost the least.
        if (iWidth != 800 && iWidth > 0 && (iModeRow < 0 || iWidth < iModeWidth)) {
            iModeRow = iRow;
            iModeWidth = iWidth;
        }
        ++iRow;
    }
    ASSERT_GE(iModeRow, 0) << kRows;
    pkModes->SelectRow(iModeRow);
    Pump(2);
    ClickControl("video_appliquer");
    Pump(5);
    EXPECT_EQ(Shot().iWidth, iModeWidth) << kRows;
    EndProgram();

    // Second start: a profile made is not yet the one the start opens, so the pilots' list
    // comes; chosen there, Ada's main menu, her volume kept; the same name again is refused.
    StartProgram();
    ASSERT_TRUE(WaitForScreen(CMenuDriver::BASE_CONTAINER)) << RootName();
    Pump(2);
    auto* pkPilots = FindMenuControl<List>("PilotList");
    ASSERT_NE(nullptr, pkPilots);
    int iAda = -1;
    for (int i = 0, iRow = 0; i < pkPilots->GetChildCount(); ++i)
        if (auto* pkRow = dynamic_cast<FastFont*>(pkPilots->GetChild(i))) {
            if (std::string(pkRow->GetText()) == "Ada") iAda = iRow;
            ++iRow;
        }
    ASSERT_GE(iAda, 0);
    pkPilots->SelectRow(iAda);
    Pump(2);
    ClickControl("menu_sp_charger");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::MAIN_MENU_CONTAINER)) << RootName();
    ASSERT_NE(nullptr, CSoundDriver::GetInstance());
    EXPECT_EQ(iLowered, CSoundDriver::GetInstance()->m_iEffectVolume);
    EXPECT_EQ(kBindings, GetCurrentProfile().KeyBindings);
    ClickControl("menu_pilote");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::BASE_CONTAINER));
    ClickControl("menu_sp_nouveau");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::NEW_PROFILE_CONTAINER));
    ClickControl("sp_player_name");
    Type("Ada");
    ClickControl("menu_sp_nouveau_accepter");
    EXPECT_EQ(RootName(), "alert_container");
    EXPECT_EQ(6, m_pkMenu->GetAlertCode());
    // Deleting her from the pilots' list: "no" keeps her file, "yes" removes it for good.
    ClickControl("alert_back_button");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::NEW_PROFILE_CONTAINER));
    ClickControl("menu_sp_nouveau_retour");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::BASE_CONTAINER));
    ClickControl("menu_sp_effacer");
    ASSERT_EQ(RootName(), "alert_container");
    ClickControl("alert_no_button");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::BASE_CONTAINER));
    EXPECT_TRUE(fs::exists(kProfile));
    ClickControl("menu_sp_effacer");
    ASSERT_EQ(RootName(), "alert_container");
    ClickControl("alert_yes_button");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::BASE_CONTAINER));
    EXPECT_FALSE(fs::exists(kProfile));
    EndProgram();
    EXPECT_FALSE(fs::exists(kProfile)) << "the deleted profile was written again at the end";

    // Third start with a damaged profile: her main menu, the profile's defaults, the
    // damaged file kept beside it; the quit button ends the program with code 0.
    // The damaged file is told on screen over her main menu; back shows the menu.
    std::ofstream(kProfile, std::ios::trunc) << "VERSION1 damaged";
    StartProgram();
    ASSERT_TRUE(WaitForScreen("alert_container")) << RootName();
    EXPECT_EQ(CMenuDriver::FILE_TROUBLE_ALERT, m_pkMenu->GetAlertCode());
    ClickControl("alert_back_button");
    ASSERT_TRUE(WaitForScreen(CMenuDriver::MAIN_MENU_CONTAINER)) << RootName();
    EXPECT_TRUE(fs::exists(fs::path(kProfile).concat(".damaged")));
    auto* pkQuit = FindMenuControl<BaseGUI>("menu_quitter");
    ASSERT_NE(nullptr, pkQuit);
    MoveTo(int((pkQuit->GetX() + pkQuit->GetWidth() * 0.5f) * 800.0f),
           int((1.0f - pkQuit->GetY() - pkQuit->GetHeight() * 0.5f) * 600.0f));
    DInputTestMouseButton(0, true);
    ASSERT_TRUE(DInputTestWaitForReaders(5000));
    int iCode = -1;
    bool bGoing = true;
    for (int i = 0; i < 3 && bGoing; ++i) bGoing = m_pkApp->PumpMessage(iCode);
    DInputTestMouseButton(0, false);
    for (int i = 0; i < 200 && bGoing; ++i) bGoing = m_pkApp->PumpMessage(iCode);
    EXPECT_FALSE(bGoing);
    EXPECT_EQ(0, iCode);
    m_pkApp->Shutdown();
    delete m_pkApp;
    m_pkApp = nullptr;
    std::ifstream kIn(kProgramDir / "data" / "settings.cfg");
    const std::string kSettings((std::istreambuf_iterator<char>(kIn)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, kSettings.find("Sound.EffectVolume " + std::to_string(iLowered) + "\n")) << kSettings;
    EXPECT_NE(std::string::npos, kSettings.find("Profile.LastProfile \"Ada\"")) << kSettings;
    EXPECT_NE(std::string::npos, kSettings.find("Render.Width " + std::to_string(iModeWidth) + "\n")) << kSettings;
}

}  // namespace

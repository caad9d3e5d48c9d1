// The game program headless: in this process, start-up plays an intro movie written by
// the test (the missing second one is skipped), shows the intro's container screen with
// its background between the two, reaches the menu mode and ends with code 0
// on a posted quit, writing data/settings.cfg; without movie files the intro's picture
// still shows in the movies' 640 x 480; as a separate process, `kart` ends with 0
// on SIGTERM having written its settings, and a second copy started meanwhile shows
// string 901 and ends with 0, leaving the first running.
#include "game/career/CPlayerProfile.h"
#include "game/gui/CMenuDriver.h"
#include "game/shell/CAppWindow.h"
#include "game/program/CMovieScreen.h"
#include "game/program/KartProgram.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/StringTable.h"
#include "engine/core/NiImageFile.h"
#include "engine/core/NiRawImageData.h"
#include "platform/bink/testing/BinkTestClip.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program's folder: the build's game folder, where data/ was copied.
const fs::path kProgramDir = fs::path(KART_PROGRAM).parent_path();
const fs::path kMovies = kProgramDir / "data" / "Cinematiques";
const fs::path kSettings = kProgramDir / "data" / "settings.cfg";

// A started program; one still running when its test ends (a failed assertion returns
// early) is killed, so that it does not keep the single-instance lock from the next tests.
struct Child {
    pid_t pid = -1;
    std::string outputFile;
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& other) noexcept : pid(std::exchange(other.pid, -1)), outputFile(std::move(other.outputFile)) {}
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

Child StartKart(const std::string& tag) {
    Child c;
    c.outputFile = (fs::temp_directory_path() / ("kart-" + tag + "-" + std::to_string(getpid()) + ".log")).string();
    c.pid = fork();
    if (c.pid == 0) {
        FILE* out = freopen(c.outputFile.c_str(), "w", stderr);
        (void)out;
        execl(KART_PROGRAM, KART_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

int WaitExit(Child& child, int seconds) {
    const pid_t pid = std::exchange(child.pid, -1);
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1000;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits until the file holds the text (the program reached that point).
bool WaitFor(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class KartProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove(kSettings);
        fs::remove_all(kMovies);
    }
    void TearDown() override {
        fs::remove_all(kMovies);
        fs::remove(kSettings);
    }
};

// The picture presented while the intro's container is shown.
std::vector<std::uint32_t> g_kIntroPicture;
int g_iIntroWidth = 0;
int g_iIntroHeight = 0;

void CaptureIntroPicture(DWORD) {
    d3d7::ReadPresentedImage(g_kIntroPicture, g_iIntroWidth, g_iIntroHeight);
}

TEST_F(KartProgramTest, PlaysTheIntroReachesTheMenusAndQuitsWithCodeZero) {
    fs::create_directories(kMovies);
    std::string error;
    ASSERT_TRUE(bink_testing::WriteSolidColourClip((kMovies / "intro.bik").string(), 64, 48,
                                                   {0xFF0000, 0x00FF00, 0x0000FF}, 30, &error))
        << error;
    static std::string s_debug;
    s_debug.clear();
    KartSetDebugOutputSink([](const char* line) { s_debug += line; });

    CApplication* app = CreateApplication();
    ASSERT_NE(nullptr, app);
    auto* kart = static_cast<CKartApplication*>(app);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.lpszClassName = kApplicationClassName;
    RegisterClassA(&wc);
    ASSERT_TRUE(app->Init(SW_SHOWNORMAL));
    g_kIntroPicture.clear();
    KartProgram::SetIntroPause(CaptureIntroPicture);
    ASSERT_TRUE(app->Start());
    KartProgram::SetIntroPause(nullptr);
    // The intro's container showed its background, drawn at the movies' 640 x 480.
    NiRef<NiRawImageData> spBackground = new NiRawImageData;
    ASSERT_TRUE(NiLoadImageFile((kProgramDir / "data/menus/drevalin.nif").string().c_str(), spBackground));
    ASSERT_EQ(g_iIntroWidth, 640);
    ASSERT_EQ(g_iIntroHeight, 480);
    ASSERT_EQ(spBackground->GetWidth(), 640u);
    for (auto [x, y] : {std::pair{20, 20}, std::pair{320, 250}, std::pair{330, 420}, std::pair{600, 460}}) {
        const uint8_t* pucExpected = spBackground->GetPixels() + y * spBackground->GetRowStride() + x * 3;
        const std::uint32_t uiShown = g_kIntroPicture[size_t(y) * 640 + size_t(x)];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int((uiShown >> (16 - 8 * c)) & 0xFF), int(pucExpected[c]), 6) << x << "," << y << " channel " << c;
    }
    EXPECT_NE(std::string::npos, s_debug.find("Movie intro.bik: played")) << s_debug;
    EXPECT_NE(std::string::npos, s_debug.find("Movie Devozev_Intro.bik: missing")) << s_debug;
    EXPECT_EQ(1, GetKartProgram().GetMoviesPlayed());
    // The window has the configured size once the movie's 640 x 480 mode is undone.
    EXPECT_NE(nullptr, kart->GetDriverSet()->GetRenderDriver()->GetRenderer());
    EXPECT_EQ(800, kart->GetWindow()->GetWidth());

    int code = -1;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(app->PumpMessage(code));
    auto* menu = static_cast<CMenuDriver*>(kart->GetDriverSet()->Get(CDriverSet::MENU));
    EXPECT_NE(nullptr, menu->GetCursor());
    EXPECT_GT(menu->GetMenuClock(), 0.0f);

    CGameRoot::GetCurrent()->RequestQuit();
    int passes = 0;
    while (app->PumpMessage(code) && ++passes < 100) {
    }
    EXPECT_EQ(0, code);
    app->Shutdown();
    EXPECT_EQ(nullptr, menu->GetCursor());
    // The current profile is written under its user name when the program ends; the
    // defaults of a start without any profile write nothing.
    const std::string profileName = "Program Test " + std::to_string(getpid());
    const fs::path profileFile = fs::path("Save") / (profileName + ".svg");
    ASSERT_FALSE(fs::exists(GetProfilePath(DEFAULT_PROFILE_NAME)));
    ASSERT_EQ(0, CreateProfile(profileName));
    GetCurrentProfile().SetDefaults();
    GetCurrentProfile().UserName = profileName;
    GetCurrentProfile().KartNumber = 42;
    delete app;
    ASSERT_TRUE(fs::exists(profileFile));
    EXPECT_FALSE(fs::exists(GetProfilePath(DEFAULT_PROFILE_NAME)));
    GetCurrentProfile().SetDefaults();
    GetCurrentProfile().UserName.clear();
    LoadProfile(profileName);
    EXPECT_EQ(42, GetCurrentProfile().KartNumber);
    fs::remove(profileFile);
    GetCurrentProfile().SetDefaults();
    UnregisterClassA(kApplicationClassName, nullptr);
    KartSetDebugOutputSink(nullptr);
    EXPECT_EQ(0, GetFatalExitCode());
    EXPECT_NE(std::string::npos, ReadFile(kSettings.string()).find("Render.Width 800")) << ReadFile(kSettings.string());
}

// Without movie files the start still switches to the movies' 640 x 480, waits 2 s for
// the display, shows the intro's picture in that mode and comes back to the configured one.
std::vector<DWORD> g_kModePauses;

TEST_F(KartProgramTest, WithoutMoviesTheIntroPictureStillShowsInTheMoviesMode) {
    static std::string s_debug;
    s_debug.clear();
    KartSetDebugOutputSink([](const char* line) { s_debug += line; });
    CApplication* app = CreateApplication();
    ASSERT_NE(nullptr, app);
    auto* kart = static_cast<CKartApplication*>(app);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.lpszClassName = kApplicationClassName;
    RegisterClassA(&wc);
    ASSERT_TRUE(app->Init(SW_SHOWNORMAL));
    g_kIntroPicture.clear();
    g_iIntroWidth = g_iIntroHeight = 0;
    g_kModePauses.clear();
    KartProgram::SetIntroPause(CaptureIntroPicture);
    CMovieScreen::SetSleep([](DWORD ms) { g_kModePauses.push_back(ms); });
    const bool bStarted = app->Start();
    KartProgram::SetIntroPause(nullptr);
    CMovieScreen::SetSleep(nullptr);
    ASSERT_TRUE(bStarted);
    EXPECT_EQ(g_iIntroWidth, 640);
    EXPECT_EQ(g_iIntroHeight, 480);
    EXPECT_EQ(g_kModePauses, std::vector<DWORD>{2000});
    EXPECT_NE(std::string::npos, s_debug.find("Movie intro.bik: missing")) << s_debug;
    EXPECT_NE(std::string::npos, s_debug.find("Movie Devozev_Intro.bik: missing")) << s_debug;
    EXPECT_EQ(800, kart->GetWindow()->GetWidth());
    EXPECT_EQ(800, kart->GetDriverSet()->GetRenderDriver()->GetSettings().m_iWidth);

    CGameRoot::GetCurrent()->RequestQuit();
    int code = -1;
    int passes = 0;
    while (app->PumpMessage(code) && ++passes < 100) {
    }
    EXPECT_EQ(0, code);
    app->Shutdown();
    delete app;
    UnregisterClassA(kApplicationClassName, nullptr);
    KartSetDebugOutputSink(nullptr);
}

TEST_F(KartProgramTest, EndsOnSigtermAndASecondCopyLeavesTheFirstRunning) {
    Child first = StartKart("first");
    // The first copy is up once its intro movies were looked for.
    ASSERT_TRUE(WaitFor(first.outputFile, "Movie Devozev_Intro.bik", 60)) << ReadFile(first.outputFile);
    Child second = StartKart("second");
    EXPECT_EQ(0, WaitExit(second, 60));
    StringTable table;
    table.Load((kProgramDir / "data/scripts/local.txt").string().c_str());
    EXPECT_NE(std::string::npos, ReadFile(second.outputFile).find(table.GetText(901))) << ReadFile(second.outputFile);
    EXPECT_EQ(0, kill(first.pid, 0));  // still running
    EXPECT_FALSE(fs::exists(kSettings));

    kill(first.pid, SIGTERM);
    EXPECT_EQ(0, WaitExit(first, 60)) << ReadFile(first.outputFile);
    EXPECT_TRUE(fs::exists(kSettings));
    fs::remove(first.outputFile);
    fs::remove(second.outputFile);
}

// Replaces the setting's line in the settings text ("Name value").
std::string WithSetting(std::string text, const std::string& name, const std::string& value) {
    const size_t at = text.find(name + " ");
    if (at == std::string::npos) return text + name + " " + value + "\n";
    const size_t end = text.find('\n', at);
    return text.replace(at, end - at, name + " " + value);
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The program as a player starts it again and again: what was chosen survives each end by
// SIGTERM; a settings file damaged past the profile's line and a damaged profile start the
// game with a log line each (defaults from there on), the damaged profile kept beside it.
TEST_F(KartProgramTest, ChoicesSurviveARestartAndDamagedFilesStartWithDefaults) {
    const std::string name = "Restart Pilot " + std::to_string(getpid());
    const fs::path save = kProgramDir / "Save";
    const fs::path profile = save / (name + ".svg");
    const fs::path kept = save / (name + ".svg.damaged");
    fs::create_directories(save);
    // The profile files go whatever the outcome: a profile left in the program's folder
    // would change what the next program tests see at start.
    struct RemoveAtEnd {
        std::vector<fs::path> paths;
        ~RemoveAtEnd() {
            std::error_code ec;
            for (const fs::path& path : paths) fs::remove(path, ec);
        }
    } removeAtEnd{{profile, kept}};
    // Runs the program until its main menu shows, then ends it with SIGTERM.
    auto RunToMainMenu = [](const std::string& tag, std::string& log) {
        Child child = StartKart(tag);
        const bool shown = WaitFor(child.outputFile, "Menu screen \"container_menu_principal\"", 120);
        kill(child.pid, SIGTERM);
        const int code = WaitExit(child, 60);
        log = ReadFile(child.outputFile);
        fs::remove(child.outputFile);
        EXPECT_TRUE(shown) << log;
        return code;
    };
    // A first start without settings writes the defaults at its end.
    std::string log;
    {
        Child child = StartKart("defaults");
        ASSERT_TRUE(WaitFor(child.outputFile, "Menu screen \"container_sp_nouveau\"", 120)) << ReadFile(child.outputFile);
        kill(child.pid, SIGTERM);
        EXPECT_EQ(0, WaitExit(child, 60));
        log = ReadFile(child.outputFile);
        fs::remove(child.outputFile);
    }
    EXPECT_NE(std::string::npos, log.find("Settings: no file")) << log;
    std::string settings = ReadFile(kSettings.string());
    ASSERT_NE(std::string::npos, settings.find("Profile.LastProfile")) << settings;

    // The player's choices: a video mode, volumes, imperial units, a profile with a key of
    // its own (A accelerates).
    for (auto [key, value] : {std::pair{"Render.FullScreen", "0"}, {"Render.Width", "1024"}, {"Render.Height", "768"},
                              {"Sound.MusicVolume", "33"}, {"Sound.EffectVolume", "44"}, {"MeasurementSystem", "1"}})
        settings = WithSetting(settings, key, value);
    settings = WithSetting(settings, "Profile.LastProfile", "\"" + name + "\"");
    WriteText(kSettings, settings);
    const fs::path before = fs::current_path();
    fs::current_path(kProgramDir);
    GetCurrentProfile().SetDefaults();
    GetCurrentProfile().KeyBindings[30] = 179;
    ASSERT_TRUE(SaveProfile(name));
    fs::current_path(before);

    EXPECT_EQ(0, RunToMainMenu("choices", log));
    const std::string kept_settings = ReadFile(kSettings.string());
    for (const char* line : {"Render.FullScreen 0\n", "Render.Width 1024\n", "Render.Height 768\n",
                             "Sound.MusicVolume 33\n", "Sound.EffectVolume 44\n", "MeasurementSystem 1\n"})
        EXPECT_NE(std::string::npos, kept_settings.find(line)) << line << " missing from\n" << kept_settings;
    EXPECT_NE(std::string::npos, kept_settings.find("Profile.LastProfile \"" + name + "\"")) << kept_settings;
    fs::current_path(kProgramDir);
    GetCurrentProfile().SetDefaults();
    GetCurrentProfile().UserName.clear();
    LoadProfile(name);
    EXPECT_EQ(179, GetCurrentProfile().KeyBindings[30]);
    GetCurrentProfile().UserName.clear();
    fs::current_path(before);

    // Damage: a line the settings do not know after the profile's, and the profile itself.
    WriteText(kSettings, kept_settings + "Render.NoSuchThing 1\nMeasurementSystem 0\n");
    WriteText(profile, "VERSION1 damaged");
    EXPECT_EQ(0, RunToMainMenu("damaged", log));
    EXPECT_NE(std::string::npos, log.find("Settings: \"data/settings.cfg\" is damaged at line")) << log;
    EXPECT_NE(std::string::npos, log.find("Profile \"" + name + "\": the file is damaged")) << log;
    EXPECT_EQ("VERSION1 damaged", ReadFile(kept.string()));
    // The settings are written back whole; the profile is written over with its defaults.
    const std::string mended = ReadFile(kSettings.string());
    EXPECT_EQ(std::string::npos, mended.find("NoSuchThing")) << mended;
    EXPECT_NE(std::string::npos, mended.find("MeasurementSystem 1\n")) << mended;
    fs::current_path(kProgramDir);
    LoadProfile(name);
    EXPECT_EQ(0u, GetCurrentProfile().KeyBindings.count(30));
    GetCurrentProfile().SetDefaults();
    GetCurrentProfile().UserName.clear();
    fs::current_path(before);
    fs::remove(profile);
    fs::remove(kept);
}

}  // namespace

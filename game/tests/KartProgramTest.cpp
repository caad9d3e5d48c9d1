// The game program headless: in this process, start-up plays an intro movie written by
// the test (the missing second one is skipped), shows the intro's container screen with
// its background between the two, reaches the menu mode and ends with code 0
// on a posted quit, writing data/settings.cfg; as a separate process, `kart` ends with 0
// on SIGTERM having written its settings, and a second copy started meanwhile shows
// string 901 and ends with 0, leaving the first running.
#include "game/IdleSubsystems.h"
#include "game/career/CPlayerProfile.h"
#include "game/gui/CMenuDriver.h"
#include "game/shell/CAppWindow.h"
#include "game/KartProgram.h"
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
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program's folder: the build's game folder, where data/ was copied.
const fs::path kProgramDir = fs::path(KART_PROGRAM).parent_path();
const fs::path kMovies = kProgramDir / "data" / "Cinematiques";
const fs::path kSettings = kProgramDir / "data" / "settings.cfg";

struct Child {
    pid_t pid = -1;
    std::string outputFile;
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

int WaitExit(pid_t pid, int seconds) {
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

TEST_F(KartProgramTest, EndsOnSigtermAndASecondCopyLeavesTheFirstRunning) {
    Child first = StartKart("first");
    // The first copy is up once its intro movies were looked for.
    ASSERT_TRUE(WaitFor(first.outputFile, "Movie Devozev_Intro.bik", 60)) << ReadFile(first.outputFile);
    Child second = StartKart("second");
    EXPECT_EQ(0, WaitExit(second.pid, 60));
    StringTable table;
    table.Load((kProgramDir / "data/scripts/local.txt").string().c_str());
    EXPECT_NE(std::string::npos, ReadFile(second.outputFile).find(table.GetText(901))) << ReadFile(second.outputFile);
    EXPECT_EQ(0, kill(first.pid, 0));  // still running
    EXPECT_FALSE(fs::exists(kSettings));

    kill(first.pid, SIGTERM);
    EXPECT_EQ(0, WaitExit(first.pid, 60)) << ReadFile(first.outputFile);
    EXPECT_TRUE(fs::exists(kSettings));
    fs::remove(first.outputFile);
    fs::remove(second.outputFile);
}

}  // namespace

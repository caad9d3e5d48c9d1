// The game application's start-up over a program double: the save-folder failures (904,
// 905) with exit code 1, the settings read (and put back in range) before the game root
// and written at shut-down, the video mode with its safe retry ending in string 900, and
// the mode applied only when it changed.
#include "game/shell/CAppWindow.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"
#include "game/shell/tests/RenderDoubles.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Box {
    std::string text;
    UINT type;
};

// The renderer's creation answers from a script; each attempt records its mode.
class ScriptedScene : public RecordingScene {
public:
    explicit ScriptedScene(std::vector<bool> answers) : answers(std::move(answers)) {}
    bool CreateRenderer(const CRenderSettings& s, HWND) override {
        attempts.push_back(s);
        size_t i = attempts.size() - 1;
        return i < answers.size() ? answers[i] : true;
    }
    std::vector<bool> answers;
    std::vector<CRenderSettings> attempts;
};

class TestProgram : public IKartProgram {
public:
    CDriver* CreateDriver(int i) override {
        if (i != CDriverSet::RENDER) return nullptr;
        auto pkScene = std::make_unique<ScriptedScene>(answers);
        scene = pkScene.get();
        return new CRenderDriver(std::move(pkScene), std::make_unique<RecordingHud>());
    }
    std::unique_ptr<CGameMode> CreateRaceMode(CGameFlow*) override { return nullptr; }
    void RegisterDriverSettings() override {}
    void LoadChampionshipData() override { log.push_back("championship"); }
    void DeleteGameType() override { log.push_back("delete game type"); }
    void SaveProfile() override { log.push_back("save profile"); }
    void FreeChampionshipData() override { log.push_back("free championship"); }
    void* GetGame() override { return nullptr; }
    void PlayIntro() override {}
    bool IsQuitting() override { return false; }
    std::unique_ptr<ILoadingScreen> CreateLoadingScreen() override { return nullptr; }
    void SwitchToMenuGame() override {}
    void SwitchToRaceGame() override {}
    void ProcessRaceResults() override {}
    void StoreRaceResults(const CNetRaceResults*) override {}
    int GetGameType() override { return 0; }
    int GetSeriesKind() override { return 0; }
    bool GetGhostOption() override { return false; }
    void FailInput() override {}
    std::unique_ptr<IKartPreview> CreateKartPreview() override { return nullptr; }

    std::vector<bool> answers;
    ScriptedScene* scene = nullptr;
    std::vector<std::string> log;
};

void NoSleep(DWORD) {}

class KartApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScriptedEventsOnly(true);
        m_kOld = fs::current_path();
        m_kDir = fs::temp_directory_path() / ("kart-app-" + std::to_string(getpid()));
        fs::remove_all(m_kDir);
        fs::create_directories(m_kDir / "data");
        fs::current_path(m_kDir);
        m_kOldPresenter = KartSetMessageBoxPresenter([this](const char* t, const char*, UINT type) {
            boxes.push_back({t ? t : "", type});
            return IDOK;
        });
        std::ofstream("strings.txt") << "1,Kart\n900,No display\n904,No save folder\n905,Save folder not writable\n";
        StringTable::GetInstance().Load("strings.txt");
        SetFatalExitCode(0);
        CKartApplication::ForgetAppliedVideoMode();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ApplicationWindowProc;
        wc.lpszClassName = kApplicationClassName;
        RegisterClassA(&wc);
    }
    void TearDown() override {
        UnregisterClassA(kApplicationClassName, nullptr);
        KartSetMessageBoxPresenter(m_kOldPresenter);
        fs::current_path(m_kOld);
        fs::remove_all(m_kDir);
        SetFatalExitCode(0);
    }
    static std::string Read(const char* path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<Box> boxes;
    TestProgram program;
    fs::path m_kDir, m_kOld;
    KartMessageBoxPresenter m_kOldPresenter;
};

TEST_F(KartApplicationTest, SaveFolderFailuresEndWithCodeOne) {
    struct Case { const char* name; int string; std::function<void()> prepare; };
    const fs::path gone = m_kDir / "gone";
    const Case cases[] = {
        // The working folder was deleted: nothing can be created in it.
        {"no working folder", 904, [&] {
             fs::create_directories(gone);
             fs::current_path(gone);
             fs::remove(gone);
         }},
        {"the probe cannot be written", 905, [&] {
             fs::current_path(m_kDir);
             fs::create_directories("Save/tmp.tmp");
         }},
    };
    for (const Case& c : cases) {
        c.prepare();
        boxes.clear();
        SetFatalExitCode(0);
        {
            CKartApplication app("Kart", &program);
            EXPECT_TRUE(app.HasFailed()) << c.name;
            EXPECT_FALSE(app.Init(SW_SHOWNORMAL)) << c.name;
        }
        EXPECT_EQ(1, GetFatalExitCode()) << c.name;
        ASSERT_EQ(1u, boxes.size()) << c.name;
        EXPECT_EQ(GetLocalText(c.string), boxes[0].text) << c.name;
        EXPECT_EQ(UINT(MB_ICONERROR), boxes[0].type & MB_ICONMASK) << c.name;
    }
    // Nothing was created, so nothing is saved at the end.
    EXPECT_FALSE(fs::exists(m_kDir / "data/settings.cfg"));
}

TEST_F(KartApplicationTest, SettingsAreReadCheckedAndWrittenBack) {
    std::ofstream("data/settings.cfg") << "Render.Width 0\nRender.Height 480\nRender.Device -7\n"
                                          "Render.FullScreen 0\nGame.NetPort 4000\n";
    {
        CKartApplication app("Kart", &program);
        ASSERT_FALSE(app.HasFailed());
        CRenderSettings& s = app.GetDriverSet()->GetRenderDriver()->GetSettings();
        // Values out of range go back to their defaults; the others are kept.
        EXPECT_EQ(800, s.m_iWidth);
        EXPECT_EQ(480, s.m_iHeight);
        EXPECT_EQ(-1, s.m_iDevice);
        EXPECT_FALSE(s.m_bFullScreen);
        EXPECT_EQ(4000, app.GetNetPort());
        EXPECT_EQ((std::vector<std::string>{"championship"}), program.log);
        ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
        ASSERT_TRUE(app.Start());
        app.Shutdown();
    }
    EXPECT_EQ((std::vector<std::string>{"championship", "delete game type", "save profile",
                                        "free championship"}),
              program.log);
    std::string saved = Read("data/settings.cfg");
    EXPECT_NE(std::string::npos, saved.find("Render.Width 800\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("Game.NetPort 4000\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("MeasurementSystem 0\n")) << saved;
}

// The settings file's keywords, in the order written.
std::vector<std::string> Keywords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) words.push_back(line.substr(0, line.find(' ')));
    return words;
}

TEST_F(KartApplicationTest, TheSettingsFileHoldsItsListedVariablesAlone) {
    std::ofstream("data/settings.cfg") << "Render.FullScreen 0\nDebug.Keys 1\n";
    {
        CKartApplication app("Kart", &program);
        ASSERT_FALSE(app.HasFailed());
        ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
        app.Shutdown();
    }
    // The file written back holds the settings variables and nothing else (the program's
    // sound settings, between the profile and the units, are not registered by this double).
    EXPECT_EQ((std::vector<std::string>{"Render.FullScreen", "Render.Width", "Render.Height", "Render.Trilerp",
                                        "Render.32Bits", "Render.KartResolution", "Render.Device",
                                        "Render.LensFlareEffect", "Render.KartReflection", "Render.KartShading",
                                        "Render.ParticleEffect", "Render.Multitexture", "Game.NetPort",
                                        "Profile.LastProfile", "MeasurementSystem"}),
              Keywords(Read("data/settings.cfg")));
}

TEST_F(KartApplicationTest, VideoModeFallsBackToTheSafeModeThenEndsWithString900) {
    struct Case { std::vector<bool> answers; size_t attempts; bool failed; };
    const Case cases[] = {{{true}, 1, false}, {{false, true}, 2, false}, {{false, false}, 2, true}};
    for (const Case& c : cases) {
        // Each run saves the mode it ended with (the safe one after a fallback).
        std::ofstream("data/settings.cfg") << "Render.Width 1024\nRender.Height 768\nRender.32Bits 1\n"
                                              "Render.FullScreen 0\nRender.Device 2\n";
        program.answers = c.answers;
        boxes.clear();
        SetFatalExitCode(0);
        CKartApplication::ForgetAppliedVideoMode();
        CKartApplication app("Kart", &program);
        app.SetSleep(NoSleep);
        ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
        app.ApplyVideoMode();
        ASSERT_EQ(c.attempts, program.scene->attempts.size());
        const CRenderSettings& first = program.scene->attempts[0];
        EXPECT_EQ(1024, first.m_iWidth);
        EXPECT_EQ(2, first.m_iDevice);
        if (c.attempts == 2) {
            const CRenderSettings& safe = program.scene->attempts[1];
            EXPECT_TRUE(safe.m_bFullScreen);
            EXPECT_EQ(800, safe.m_iWidth);
            EXPECT_EQ(600, safe.m_iHeight);
            EXPECT_FALSE(safe.m_b32Bits);
            EXPECT_EQ(-1, safe.m_iDevice);
        }
        if (c.failed) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ("No display", boxes[0].text);
            EXPECT_EQ(UINT(MB_ICONWARNING), boxes[0].type & MB_ICONMASK);
            EXPECT_EQ(1, GetFatalExitCode());
            EXPECT_TRUE(app.IsQuitRequested());
            EXPECT_FALSE(app.Start());
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(0, GetFatalExitCode());
        }
        app.Shutdown();
    }
}

TEST_F(KartApplicationTest, VideoModeIsAppliedOnlyWhenItChanged) {
    std::ofstream("data/settings.cfg") << "Render.Width 640\nRender.Height 480\nRender.FullScreen 0\n";
    CKartApplication app("Kart", &program);
    static std::vector<DWORD> s_sleeps;
    s_sleeps.clear();
    app.SetSleep([](DWORD ms) { s_sleeps.push_back(ms); });
    // A configured 640 x 480 mode creates the renderer in Init, then pauses 2 s.
    ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
    EXPECT_EQ(1u, program.scene->attempts.size());
    EXPECT_EQ((std::vector<DWORD>{2000}), s_sleeps);
    CRenderSettings& s = app.GetDriverSet()->GetRenderDriver()->GetSettings();
    app.ApplyVideoMode();
    s.m_iKartResolution = 2;
    app.ApplyVideoMode();
    EXPECT_EQ(1u, program.scene->attempts.size());
    s.m_b32Bits = true;
    app.ApplyVideoMode();
    EXPECT_EQ(2u, program.scene->attempts.size());
    app.Shutdown();
}

}  // namespace

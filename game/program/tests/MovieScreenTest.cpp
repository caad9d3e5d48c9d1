// The movie screen: the display is switched to 640 x 480 for the movie and back at the
// end (nothing changes, and nobody waits, when the mode already is 640 x 480); the fade
// takes 66 steps of 5 ms; a missing movie is skipped.
#include "game/program/CMovieScreen.h"
#include "game/shell/tests/RenderDoubles.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/IGameContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<DWORD> g_sleeps;
void RecordSleep(DWORD ms) { g_sleeps.push_back(ms); }

// Records the mode each application of the video mode sees.
class ModeContext : public IGameContext {
public:
    explicit ModeContext(CRenderDriver& r) : render(r) {}
    HWND GetWindowHandle() override { return nullptr; }
    CAppWindow* GetWindow() override { return nullptr; }
    HINSTANCE GetInstance() override { return nullptr; }
    CGameRoot* GetGameRoot() override { return nullptr; }
    CDriverSet* GetDriverSet() override { return nullptr; }
    void* GetLobbyListener() override { return nullptr; }
    void* GetGame() override { return nullptr; }
    void* GetMenuGame() override { return nullptr; }
    void* GetRaceGame() override { return nullptr; }
    float GetTotalTime() override { return 0; }
    bool IsAppActive() override { return true; }
    void ApplyVideoMode() override {
        const CRenderSettings& s = render.GetSettings();
        applied.push_back({s.m_iWidth, s.m_iHeight});
    }
    const std::string& GetMoviesFolder() override { return folder; }
    const std::string& GetTracksFolder() override { return folder; }
    const std::string& GetMusicFolder() override { return folder; }
    bool IsBatchMode() override { return false; }
    CRenderDriver& render;
    std::string folder;
    std::vector<std::pair<int, int>> applied;
};

class FadingScreen : public CMovieScreen {
public:
    using CMovieScreen::CMovieScreen;
    void Fade(int flag) {
        m_iFade = flag;
        FadeOut();
    }
};

TEST(MovieScreenTest, SwitchesToTheMovieModeAndBack) {
    CMovieScreen::SetSleep(RecordSleep);
    struct Case { int width, height; std::vector<std::pair<int, int>> applied; std::vector<DWORD> sleeps; };
    const Case cases[] = {
        {800, 600, {{640, 480}, {800, 600}}, {2000}},
        {640, 480, {}, {}},
    };
    for (const Case& c : cases) {
        g_sleeps.clear();
        CRenderDriver render(nullptr, std::make_unique<RecordingHud>());
        render.GetSettings().m_iWidth = c.width;
        render.GetSettings().m_iHeight = c.height;
        render.GetSettings().m_b32Bits = true;
        ModeContext context(render);
        {
            CMovieScreen screen(&render, &context);
            EXPECT_EQ(CMovieScreen::PLAY_NO_MOVIE, screen.Play("no/such/movie.bik", 0.0f, 1));
            screen.End();
        }
        EXPECT_EQ(c.applied, context.applied) << c.width;
        EXPECT_EQ(c.sleeps, g_sleeps) << c.width;
        EXPECT_EQ(c.width, render.GetSettings().m_iWidth);
        EXPECT_TRUE(render.GetSettings().m_b32Bits);
    }
    CMovieScreen::SetSleep(nullptr);
}

TEST(MovieScreenTest, FadeTakesSixtySixStepsOfFiveMilliseconds) {
    CMovieScreen::SetSleep(RecordSleep);
    CRenderDriver render(nullptr, std::make_unique<RecordingHud>());
    render.GetSettings().m_iWidth = 640;
    render.GetSettings().m_iHeight = 480;
    ModeContext context(render);
    FadingScreen screen(&render, &context);
    g_sleeps.clear();
    screen.Fade(1);
    EXPECT_EQ(66, screen.GetFadeSteps());
    EXPECT_EQ(std::vector<DWORD>(66, 5), g_sleeps);
    g_sleeps.clear();
    screen.Fade(2);  // only flag 1 fades
    EXPECT_TRUE(g_sleeps.empty());
    CMovieScreen::SetSleep(nullptr);
}

}  // namespace

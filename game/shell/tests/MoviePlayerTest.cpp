// The movie frame loop: every frame shown once (the last one too), the skip rules, the
// window closing during a movie, lost surfaces, and the failures. Movies are written by the
// test; frames land in a recording-backend surface; window input is scripted.
#include "game/shell/MoviePlayer.h"
#include "platform/bink/testing/BinkTestClip.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};

LRESULT PlainWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    return DefWindowProcA(hwnd, msg, w, l);
}

// Frames go to a 16 x 16 offscreen surface; each Present records the colour at its centre.
class RecordingMoviePlayer : public MoviePlayer {
public:
    explicit RecordingMoviePlayer(IDirectDraw7* dd) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = d.dwHeight = 16;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_RGB;
        d.ddpfPixelFormat.dwRGBBitCount = 32;
        d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
        d.ddpfPixelFormat.dwGBitMask = 0xFF00;
        d.ddpfPixelFormat.dwBBitMask = 0xFF;
        EXPECT_EQ(DD_OK, dd->CreateSurface(&d, &m_pkSurface, nullptr));
    }
    ~RecordingMoviePlayer() override {
        if (m_pkSurface) m_pkSurface->Release();
    }

    std::vector<uint32_t> presented;  // colour at the centre, one per Present
    int clears = 0;
    bool targetReady = true;
    std::function<void(size_t)> onPresent;  // called with the number of presents so far

protected:
    int PrepareTarget() override {
        m_pkTarget = targetReady ? m_pkSurface : nullptr;
        return targetReady ? 0 : 3;
    }
    void Present() override {
        presented.push_back(Centre());
        if (onPresent) onPresent(presented.size());
    }
    void Clear() override {
        ++clears;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        if (m_pkSurface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) == DD_OK) {
            for (DWORD y = 0; y < d.dwHeight; ++y)
                std::memset(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, 0, d.dwWidth * 4);
            m_pkSurface->Unlock(nullptr);
        }
    }

private:
    uint32_t Centre() {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        uint32_t pixel = 0xDEADBEEF;
        if (m_pkSurface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) == DD_OK) {
            std::memcpy(&pixel, static_cast<uint8_t*>(d.lpSurface) + 8 * d.lPitch + 8 * 4, 4);
            m_pkSurface->Unlock(nullptr);
        }
        return pixel & 0xFFFFFF;
    }
    IDirectDrawSurface7* m_pkSurface = nullptr;
};

class MoviePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowSystem();
        SetScriptedEventsOnly(true);
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.lpszClassName = "MovieTestWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
        m_hWnd = CreateWindowExA(0, "MovieTestWindow", "movie", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        d3d7::SetBackend(d3d7::Backend::Recording);
        ASSERT_EQ(DD_OK, DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&m_pkDD),
                                            IID_IDirectDraw7, nullptr));
        ASSERT_EQ(DD_OK, m_pkDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
        m_kPath = (std::filesystem::temp_directory_path() / "movie_player_test.bik").string();
        std::string error;
        // 100 frames a second keeps the test short; the timing is the movie layer's.
        ASSERT_TRUE(bink_testing::WriteSolidColourClip(m_kPath, 16, 16, kColours, 100, &error))
            << error;
    }
    void TearDown() override {
        if (m_pkDD) m_pkDD->Release();
        std::filesystem::remove(m_kPath);
        ResetWindowSystem();
        SetScriptedEventsOnly(false);
    }
    static std::vector<uint32_t> Frames(const RecordingMoviePlayer& player) {
        // The first two presents show the cleared (black) buffers.
        return std::vector<uint32_t>(player.presented.begin() + 2, player.presented.end());
    }
    static void Push(ScriptedEvent::Kind kind, int vk = 0, int button = 0) {
        ScriptedEvent e;
        e.kind = kind;
        e.vk = vk;
        e.button = button;
        PushScriptedEvent(e);
    }

    HWND m_hWnd = nullptr;
    IDirectDraw7* m_pkDD = nullptr;
    std::string m_kPath;
};

TEST_F(MoviePlayback, ShowsEveryFrameOnceTheLastIncluded) {
    RecordingMoviePlayer player(m_pkDD);
    EXPECT_EQ(MoviePlayer::PLAY_DONE, player.Play(m_kPath.c_str(), 0.0f, 0));
    ASSERT_GE(player.presented.size(), 2u);
    EXPECT_EQ(player.presented[0], 0u);
    EXPECT_EQ(player.presented[1], 0u);
    EXPECT_EQ(Frames(player), kColours);
    EXPECT_EQ(player.clears, 3);
    EXPECT_FALSE(player.IsSkipped());
}

TEST_F(MoviePlayback, InputBeforeTheMovieIsDroppedInputDuringItSkipsAfterTheCurrentFrame) {
    struct Case {
        const char* what;
        ScriptedEvent::Kind kind;
        int vk, button;
    } cases[] = {
        {"key", ScriptedEvent::KeyDown, 'A', 0},
        {"left button", ScriptedEvent::ButtonDown, 0, 1},
        {"middle button", ScriptedEvent::ButtonDown, 0, 2},
        {"right button", ScriptedEvent::ButtonDown, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pressed before the movie: the whole movie plays.
        Push(c.kind, c.vk, c.button);
        RecordingMoviePlayer before(m_pkDD);
        EXPECT_EQ(MoviePlayer::PLAY_DONE, before.Play(m_kPath.c_str(), 0.0f, 0));
        EXPECT_EQ(Frames(before), kColours);

        // Pressed while the second frame shows: the third one is the last.
        RecordingMoviePlayer during(m_pkDD);
        during.onPresent = [&](size_t count) {
            if (count == 4) Push(c.kind, c.vk, c.button);
        };
        EXPECT_EQ(MoviePlayer::PLAY_DONE, during.Play(m_kPath.c_str(), 0.0f, 0));
        EXPECT_TRUE(during.IsSkipped());
        EXPECT_EQ(Frames(during), std::vector<uint32_t>(kColours.begin(), kColours.begin() + 3));
    }
}

TEST_F(MoviePlayback, ClosingTheWindowEndsTheMovieAndLeavesAQuitForTheMainLoop) {
    RecordingMoviePlayer player(m_pkDD);
    player.onPresent = [&](size_t count) {
        if (count == 3) Push(ScriptedEvent::Close);
    };
    EXPECT_EQ(MoviePlayer::PLAY_DONE, player.Play(m_kPath.c_str(), 0.0f, 0));
    EXPECT_TRUE(player.IsSkipped());
    EXPECT_EQ(Frames(player).size(), 2u);
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(MoviePlayback, LostSurfacesDropFramesUntilTheyAreRestored) {
    RecordingMoviePlayer player(m_pkDD);
    player.onPresent = [&](size_t count) {
        if (count == 3) d3d7::LoseAllSurfaces();  // after the first frame
    };
    EXPECT_EQ(MoviePlayer::PLAY_DONE, player.Play(m_kPath.c_str(), 0.0f, 0));
    EXPECT_FALSE(player.IsSkipped());
    EXPECT_EQ(Frames(player), std::vector<uint32_t>{kColours[0]});
}

TEST_F(MoviePlayback, MissingMovieOrTargetFails) {
    RecordingMoviePlayer player(m_pkDD);
    EXPECT_EQ(MoviePlayer::PLAY_NO_MOVIE, player.Play("no/such/movie.bik", 0.0f, 0));
    EXPECT_TRUE(player.presented.empty());
    player.targetReady = false;
    EXPECT_EQ(MoviePlayer::PLAY_NO_TARGET, player.Play(m_kPath.c_str(), 0.0f, 0));
    EXPECT_TRUE(player.presented.empty());
    EXPECT_EQ(player.clears, 0);
}

}  // namespace

// The slideshow starter: configuration reading with its errors, the show of two BMP
// images in turn under the dummy video driver, and the start of a stand-in program.
#include "starter/SplashState.h"

#include "platform/win32/windows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_boxes;

void WriteBmp(const fs::path& path, Uint8 r, Uint8 g, Uint8 b, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

class Starter : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        char tmpl[] = "/tmp/kart-starter-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::create_directory(m_dir / "splash");
        WriteBmp(m_dir / "splash" / "a.bmp", 255, 0, 0, 16, 16);
        WriteBmp(m_dir / "splash" / "b.bmp", 0, 255, 0, 8, 8);
        std::ofstream(m_dir / "standin.sh") << "#!/bin/sh\necho started > started.txt\n";
        fs::permissions(m_dir / "standin.sh", fs::perms::owner_all);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        g_boxes.clear();
        m_oldPresenter = KartSetMessageBoxPresenter([](const char* text, const char* caption, UINT type) {
            g_boxes.push_back(std::string(caption) + ": " + text);
            EXPECT_EQ(type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
            return IDOK;
        });
    }
    void TearDown() override {
        KartSetMessageBoxPresenter(m_oldPresenter);
        SetSplashFrameObserver(nullptr);
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    void WriteConfig(const std::string& text) {
        std::ofstream(m_dir / "splash" / "config.txt", std::ios::binary) << text;
    }
    bool WaitForStart() {
        for (int i = 0; i < 300 && !fs::exists(m_dir / "started.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(m_dir / "started.txt");
    }
    fs::path m_dir, m_oldCwd;
    KartMessageBoxPresenter m_oldPresenter;
};

TEST_F(Starter, ConfigurationFiles) {
    struct Case {
        const char* what;
        const char* text;  // null: no file
        bool ok;
        size_t images;
        std::uint32_t time;
        int width;
        int height;
        std::vector<std::string> boxes;
    } cases[] = {
        {"empty file: defaults", "", true, 0, 1000, 800, 600, {}},
        {"images and program", "time 0 img a.bmp\nimg b.bmp exe standin.sh", true, 2, 0, 800, 600, {}},
        {"windows line ends, later values win", "width 640\r\nheight 480\r\nwidth 320\r\n", true, 0, 1000, 320, 480,
         {}},
        {"value missing at the end", "img a.bmp time", true, 1, 0, 800, 600, {}},
        {"image that does not load is skipped", "img missing.bmp img A.BMP", true, 1, 1000, 800, 600, {}},
        {"missing program", "img a.bmp exe nothere.exe", false, 0, 1000, 800, 600,
         {"Fatal error: Executable not found"}},
        {"unknown key", "img a.bmp colour red", false, 0, 1000, 800, 600, {"Fatal error: Invalid config file"}},
        {"no file", nullptr, false, 0, 1000, 800, 600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(m_dir / "splash" / "config.txt");
        if (c.text)
            WriteConfig(c.text);
        g_boxes.clear();
        SplashState state;
        EXPECT_EQ(LoadSplashConfig(state), c.ok);
        EXPECT_EQ(state.images.size(), c.images);
        EXPECT_EQ(state.time, c.time);
        EXPECT_EQ(state.width, c.width);
        EXPECT_EQ(state.height, c.height);
        EXPECT_EQ(g_boxes, c.boxes);
    }
}

TEST_F(Starter, ShowsTheImagesInTurnThenStartsTheProgram) {
    WriteConfig("time 60 width 64 height 48\nimg a.bmp img b.bmp exe ./standin.sh\n");
    struct Shot {
        int index;
        Uint8 corner[3];
        Uint8 beyondSecond[3];  // a pixel the second (8x8) image does not cover
    };
    static std::vector<Shot> shots;
    shots.clear();
    SetSplashFrameObserver([](SDL_Surface* screen, int index) {
        Shot shot{index, {}, {}};
        SDL_LockSurface(screen);
        auto read = [&](int x, int y, Uint8* rgb) {
            Uint8* p = static_cast<Uint8*>(screen->pixels) + y * screen->pitch + x * screen->format->BytesPerPixel;
            Uint32 v = 0;
            std::memcpy(&v, p, screen->format->BytesPerPixel);
            SDL_GetRGB(v, screen->format, &rgb[0], &rgb[1], &rgb[2]);
        };
        read(0, 0, shot.corner);
        read(12, 12, shot.beyondSecond);
        SDL_UnlockSurface(screen);
        shots.push_back(shot);
        // A quit request and a key press do not shorten the show.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunSplash(), 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 115);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].corner[0], 255);
    EXPECT_EQ(shots[0].corner[1], 0);
    EXPECT_EQ(shots[1].corner[0], 0);
    EXPECT_EQ(shots[1].corner[1], 255);
    // The window is not cleared between images: the first one still shows beyond the second.
    EXPECT_EQ(shots[1].beyondSecond[0], 255);
    EXPECT_TRUE(GetSplashState().images.empty());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(WaitForStart());
}

TEST_F(Starter, BadConfigurationShowsBothMessagesAndStartsNothing) {
    WriteConfig("img a.bmp exe ./standin.sh frobnicate 1\n");
    EXPECT_EQ(RunSplash(), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Fatal error: Invalid config file",
                                                 "Fatal error: Error while loading configuration file"}));
    EXPECT_TRUE(GetSplashState().images.empty());
    fs::remove(m_dir / "splash" / "config.txt");
    g_boxes.clear();
    EXPECT_EQ(RunSplash(), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Fatal error: Error while loading configuration file"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(m_dir / "started.txt"));
}

}  // namespace

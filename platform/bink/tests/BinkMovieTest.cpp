// Movies made by the clip writer are decoded frame by frame and copied into surfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/bink/bink.h"
#include "platform/bink/testing/BinkTestClip.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/d3d7/ddraw.h"

namespace {

const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x804020};

std::string MakeClip(const char* name, int fps = 25, int width = 8, int height = 6) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::string error;
    EXPECT_TRUE(bink_testing::WriteSolidColourClip(path, width, height, kColours, fps, &error))
        << error;
    return path;
}

uint32_t Pixel32(const std::vector<uint8_t>& buffer, int pitch, int x, int y) {
    uint32_t p;
    std::memcpy(&p, buffer.data() + y * pitch + x * 4, 4);
    return p & 0xFFFFFFu;
}

TEST(BinkMovie, EveryFrameIsDecodedInOrderAndTheLastOneIsShown) {
    const std::string path = MakeClip("bink_frames.mkv");
    ASSERT_EQ(1, BinkSetSoundSystem(BinkOpenDirectSound, 0));
    HBINK bink = BinkOpen(path.c_str(), 0);
    ASSERT_NE(bink, nullptr) << BinkGetError();
    EXPECT_EQ(bink->Width, 8u);
    EXPECT_EQ(bink->Height, 6u);
    ASSERT_EQ(bink->Frames, kColours.size());
    EXPECT_EQ(bink->FrameRate / bink->FrameRateDiv, 25u);

    // The caller's loop: show the frame, stop after the last one, else move on.
    const int pitch = 8 * 4;
    std::vector<uint8_t> surface(pitch * 6);
    std::vector<uint32_t> shown;
    for (;;) {
        ASSERT_EQ(0, BinkDoFrame(bink));
        ASSERT_EQ(0, BinkCopyToBuffer(bink, surface.data(), pitch, 6, 0, 0,
                                      BINKSURFACE32 | BINKCOPYALL));
        shown.push_back(Pixel32(surface, pitch, 7, 5));
        EXPECT_EQ(surface[3], 0xFF);  // alpha filled
        if (bink->FrameNum + 1 == bink->Frames) break;
        BinkNextFrame(bink);
    }
    EXPECT_EQ(shown, kColours);
    BinkNextFrame(bink);  // past the end stays on the last frame
    EXPECT_EQ(bink->FrameNum, bink->Frames - 1);
    BinkClose(bink);
    std::filesystem::remove(path);
}

TEST(BinkMovie, CopiesIntoEachLayoutClippedToTheDestination) {
    const std::string path = MakeClip("bink_layouts.mkv");
    HBINK bink = BinkOpen(path.c_str(), 0);
    ASSERT_NE(bink, nullptr) << BinkGetError();
    ASSERT_EQ(0, BinkDoFrame(bink));  // red
    struct Case {
        int32_t layout;
        int bytes;
        uint32_t red;
    };
    const Case cases[] = {
        {BINKSURFACE32, 4, 0xFFFF0000u},
        {BINKSURFACE24, 3, 0xFF0000u},
        {BINKSURFACE565, 2, 0xF800u},
        {BINKSURFACE555, 2, 0x7C00u},
    };
    for (const Case& c : cases) {
        // A 5 x 4 destination with the movie placed at (3, 2): a 2 x 2 corner is written.
        const int pitch = 5 * c.bytes;
        std::vector<uint8_t> dest(pitch * 4, 0);
        ASSERT_EQ(0, BinkCopyToBuffer(bink, dest.data(), pitch, 4, 3, 2, c.layout));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, dest.data() + y * pitch + x * c.bytes, c.bytes);
                const bool inside = x >= 3 && y >= 2;
                EXPECT_EQ(value, inside ? c.red : 0u) << "layout " << c.layout << " at " << x << "," << y;
            }
        }
    }
    std::vector<uint8_t> dest(16);
    EXPECT_NE(0, BinkCopyToBuffer(bink, dest.data(), 16, 1, 0, 0, 7));           // unknown layout
    EXPECT_NE(0, BinkCopyToBuffer(bink, nullptr, 16, 1, 0, 0, BINKSURFACE32));  // no memory
    EXPECT_NE(0, BinkCopyToBuffer(bink, dest.data(), 3, 1, 0, 0, BINKSURFACE32));  // pitch < pixel
    EXPECT_EQ(0, BinkCopyToBuffer(bink, dest.data(), 16, 1, 9, 0, BINKSURFACE32));  // off to the side
    BinkClose(bink);
    std::filesystem::remove(path);
}

TEST(BinkMovie, WaitHoldsTheNextFrameUntilItIsDue) {
    const std::string path = MakeClip("bink_wait.mkv", 10);
    HBINK bink = BinkOpen(path.c_str(), 0);
    ASSERT_NE(bink, nullptr) << BinkGetError();
    EXPECT_EQ(0, BinkWait(bink));  // nothing shown yet: no wait
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, BinkDoFrame(bink));
    BinkNextFrame(bink);
    EXPECT_NE(0, BinkWait(bink));
    while (BinkWait(bink)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(99));
    BinkClose(bink);
    std::filesystem::remove(path);
}

TEST(BinkMovie, MissingOrDamagedMoviesDoNotOpen) {
    EXPECT_EQ(BinkOpen(nullptr, 0), nullptr);
    EXPECT_EQ(BinkOpen("/nonexistent/intro.bik", 0), nullptr);
    EXPECT_NE(std::strlen(BinkGetError()), 0u);

    const std::string garbage = (std::filesystem::temp_directory_path() / "bink_garbage.bik").string();
    {
        std::ofstream out(garbage, std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 37) ^ (i >> 3)));
    }
    EXPECT_EQ(BinkOpen(garbage.c_str(), 0), nullptr);

    // A real movie cut short: it either refuses to open or plays what it holds and ends.
    const std::string path = MakeClip("bink_cut.mkv", 25, 64, 48);
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size * 2 / 3);
    if (HBINK bink = BinkOpen(path.c_str(), 0)) {
        std::vector<uint8_t> surface(64 * 4 * 48);
        for (int guard = 0; guard < 100; ++guard) {
            BinkDoFrame(bink);
            BinkCopyToBuffer(bink, surface.data(), 64 * 4, 48, 0, 0, BINKSURFACE32);
            if (bink->FrameNum + 1 == bink->Frames) break;
            BinkNextFrame(bink);
        }
        EXPECT_EQ(bink->FrameNum + 1, bink->Frames);
        BinkClose(bink);
    }
    BinkClose(nullptr);
    std::filesystem::remove(path);
    std::filesystem::remove(garbage);
}

TEST(BinkMovie, SurfaceLayoutFollowsThePixelFormat) {
    d3d7::SetBackend(d3d7::Backend::Recording);
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DD_OK, DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr));
    ASSERT_EQ(DD_OK, dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
    struct Case {
        DWORD bits, r, g, b;
        int32_t expected;
    };
    const Case cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, BINKSURFACE32},
        {16, 0xF800, 0x7E0, 0x1F, BINKSURFACE565},
        {16, 0x7C00, 0x3E0, 0x1F, BINKSURFACE555},
        {16, 0x0F00, 0xF0, 0xF, BINKSURFACEUNKNOWN},
    };
    for (const Case& c : cases) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = d.dwHeight = 4;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_RGB;
        d.ddpfPixelFormat.dwRGBBitCount = c.bits;
        d.ddpfPixelFormat.dwRBitMask = c.r;
        d.ddpfPixelFormat.dwGBitMask = c.g;
        d.ddpfPixelFormat.dwBBitMask = c.b;
        IDirectDrawSurface7* surface = nullptr;
        ASSERT_EQ(DD_OK, dd->CreateSurface(&d, &surface, nullptr)) << c.bits;
        EXPECT_EQ(BinkDDSurfaceType(surface), c.expected);
        surface->Release();
    }
    EXPECT_EQ(BinkDDSurfaceType(nullptr), BINKSURFACEUNKNOWN);
    dd->Release();
}

}  // namespace

// The presented picture, pixel for pixel: every value of the back buffer through the gamma
// ramp, rounded to 8 bits, for presents that hand the whole picture over and for those
// that copy part of it; the back buffer keeps its picture after being presented.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL.h>

#include "platform/d3d7/D3D7Internal.h"
#include "platform/d3d7/tests/D3D7TestScene.h"
#include "platform/d3d7/tests/XWindowPicture.h"
#include "platform/win32/sdl/SdlWindow.h"

namespace {

using namespace d3d7test;

LRESULT PlainWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// A plain window (96 x 64 unless asked) of a class of its own (registered again on each
// use: the second registration of a class changes nothing).
HWND PlainWindow(const char* className, int width = 96, int height = 64) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowExA(0, className, className, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

struct ColorVertex {
    float x, y, z, rhw;
    DWORD diffuse;
};

// A render target and the device drawing into it.
struct Target {
    IDirect3DDevice7* device;
    IDirectDrawSurface7* target;
    DWORD width, height;
};

// Fills the target with gradients (one colour per corner) so that most 8-bit values of
// every channel occur, plus a band of a solid colour.
void DrawPattern(const Target& s, DWORD a, DWORD b, DWORD c, DWORD d) {
    const float w = float(s.width), h = float(s.height);
    const ColorVertex quad[4] = {{0, 0, 0.5f, 1, a}, {w, 0, 0.5f, 1, b}, {w, h, 0.5f, 1, c}, {0, h, 0.5f, 1, d}};
    ASSERT_EQ(D3D_OK, s.device->BeginScene());
    ASSERT_EQ(D3D_OK, s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE));
    ASSERT_EQ(D3D_OK, s.device->SetTexture(0, nullptr));
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                              const_cast<ColorVertex*>(quad), 4, 0));
    D3DRECT band{{2}, {3}, {LONG(s.width) - 2}, {7}};
    ASSERT_EQ(D3D_OK, s.device->Clear(1, &band, D3DCLEAR_TARGET, 0x00C08040u, 1.0f, 0));
    ASSERT_EQ(D3D_OK, s.device->EndScene());
}

// The target's picture as 0x00RRGGBB, rows top-down.
std::vector<std::uint32_t> ReadTarget(const Target& s) {
    std::vector<std::uint32_t> out(size_t(s.width) * s.height);
    DDSURFACEDESC2 d = Desc();
    EXPECT_EQ(DD_OK, s.target->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
    for (DWORD y = 0; y < s.height; ++y)
        for (DWORD x = 0; x < s.width; ++x)
            std::memcpy(&out[size_t(y) * s.width + x],
                        static_cast<const std::uint8_t*>(d.lpSurface) + size_t(y) * d.lPitch + x * 4, 4);
    s.target->Unlock(nullptr);
    for (std::uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
}

// A picture through a ramp, as the present shows it: each 16-bit entry rounded to 8 bits.
std::vector<std::uint32_t> Ramped(const std::vector<std::uint32_t>& picture, const DDGAMMARAMP& ramp) {
    auto eight = [](WORD v) { return std::uint32_t((std::uint32_t(v) * 255 + 32767) / 65535); };
    std::vector<std::uint32_t> out(picture.size());
    for (size_t i = 0; i < picture.size(); ++i) {
        const std::uint32_t p = picture[i];
        out[i] = eight(ramp.red[(p >> 16) & 0xFF]) << 16 | eight(ramp.green[(p >> 8) & 0xFF]) << 8 |
                 eight(ramp.blue[p & 0xFF]);
    }
    return out;
}

::testing::AssertionResult SamePicture(const std::vector<std::uint32_t>& actual, int actualWidth,
                                       const std::vector<std::uint32_t>& expected, int width, int height) {
    if (actual.size() < size_t(width) * height || actualWidth != width)
        return ::testing::AssertionFailure() << "picture of width " << actualWidth << ", expected " << width;
    int wrong = 0;
    ::testing::AssertionResult first = ::testing::AssertionSuccess();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = actual[size_t(y) * actualWidth + x] & 0xFFFFFFu;
            const std::uint32_t e = expected[size_t(y) * width + x];
            if (a != e && wrong++ == 0)
                first = ::testing::AssertionFailure() << std::hex << "at (" << std::dec << x << ", " << y
                                                      << ") 0x" << std::hex << a << ", expected 0x" << e;
        }
    if (wrong) return first << std::dec << "; " << wrong << " pixels differ";
    return ::testing::AssertionSuccess();
}

// What the window shows, as 0x00RRGGBB rows top-down (read from its GL surface with the
// layer's context of this thread, once the layer's presenting thread has let it go).
std::vector<std::uint32_t> WindowPixels(HWND hwnd, int width, int height) {
    d3d7::FinishPresents();
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    SDL_Window* previous = SDL_GL_GetCurrentWindow();
    std::vector<std::uint32_t> out;
    if (!window || !context || SDL_GL_MakeCurrent(window, context) != 0) return out;
    std::vector<std::uint8_t> rgba(size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    SDL_GL_MakeCurrent(previous, context);
    out.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
            out[size_t(y) * width + x] = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
    return out;
}

std::vector<std::uint32_t> Presented(int& width, int& height) {
    std::vector<std::uint32_t> px;
    EXPECT_TRUE(d3d7::ReadPresentedImage(px, width, height));
    return px;
}

// The window's primary surface with a clipper bound to the window, as a windowed program
// presents through (after taking the normal cooperative level for the window).
void WindowedPrimary(IDirectDraw7* dd, HWND hwnd, IDirectDrawSurface7*& primary, IDirectDrawClipper*& clipper) {
    ASSERT_EQ(DD_OK, dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL | DDSCL_MULTITHREADED));
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(DD_OK, dd->CreateSurface(&d, &primary, nullptr));
    ASSERT_EQ(DD_OK, dd->CreateClipper(0, &clipper, nullptr));
    clipper->SetHWnd(0, hwnd);
    primary->SetClipper(clipper);
}

DDGAMMARAMP MakeRamp(double (*curve)(int)) {
    DDGAMMARAMP r{};
    for (int i = 0; i < 256; ++i)
        r.red[i] = r.green[i] = r.blue[i] = WORD(std::lround(std::fmin(std::fmax(curve(i), 0.0), 65535.0)));
    r.green[200] = 1000;  // one channel's entry alone
    return r;
}

struct RampCase {
    const char* name;
    double (*curve)(int);
};

// The identity, a curve, the game's fade and dazzle offsets, and a ramp that is not the
// identity entry for entry but rounds to it.
const RampCase kRamps[] = {
    {"identity", [](int i) { return i * 257.0; }},
    {"curve", [](int i) { return 65535.0 * std::pow(i / 255.0, 2.2); }},
    {"fade", [](int i) { return i * 257.0 - 30000.0; }},
    {"dazzle", [](int i) { return i * 257.0 + 18000.0; }},
    {"rounds to identity", [](int i) { return i * 257.0 + (i % 2 ? 120.0 : -120.0); }},
};

// Each ramp, shown by the layer's presenting thread and by the drawing thread itself.
class PresentedPicture : public ::testing::TestWithParam<std::tuple<RampCase, bool>> {
protected:
    void SetUp() override {
        m_kept = d3d7::GetSpeedOptions();
        d3d7::SpeedOptions options = m_kept;
        options.presentOnOwnThread = std::get<1>(GetParam());
        d3d7::SetSpeedOptions(options);
    }
    void TearDown() override { d3d7::SetSpeedOptions(m_kept); }
    const RampCase& Ramp() const { return std::get<0>(GetParam()); }

private:
    d3d7::SpeedOptions m_kept;
};

TEST_P(PresentedPicture, IsTheBackBufferThroughTheRamp) {
    HWND hwnd = PlainWindow("d3d7present");
    ASSERT_NE(hwnd, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    const int w = int(client.right), h = int(client.bottom);
    Scene scene{DWORD(w), DWORD(h)};
    const Target s{scene.device, scene.target, scene.width, scene.height};
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_NO_FATAL_FAILURE(WindowedPrimary(scene.dd, hwnd, primary, clipper));
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(DD_OK, primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)));
    DDGAMMARAMP ramp = MakeRamp(Ramp().curve);
    ASSERT_EQ(DD_OK, gamma->SetGammaRamp(0, &ramp));

    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    auto onScreen = [&origin](RECT r) {
        r.left += origin.x;
        r.right += origin.x;
        r.top += origin.y;
        r.bottom += origin.y;
        return r;
    };
    const RECT all{0, 0, w, h};
    int pw = 0, ph = 0;

    // The whole back buffer shown, twice (a second frame after the first).
    for (DWORD tint : {0u, 0x00301008u}) {
        DrawPattern(s, 0x00FF0000u ^ tint, 0x0000FF00u ^ tint, 0x000000FFu ^ tint, 0x00FFFFFFu ^ tint);
        const std::vector<std::uint32_t> back = ReadTarget(s);
        RECT dst = onScreen(all);
        ASSERT_EQ(DD_OK, primary->Blt(&dst, s.target, const_cast<RECT*>(&all), DDBLT_WAIT | DDBLT_DDFX, nullptr));
        std::vector<std::uint32_t> shown = Presented(pw, ph);
        EXPECT_TRUE(SamePicture(shown, pw, Ramped(back, ramp), w, h)) << Ramp().name;
        EXPECT_EQ(ph, h);
        EXPECT_TRUE(SamePicture(WindowPixels(hwnd, w, h), w, Ramped(back, ramp), w, h)) << Ramp().name;
        // The back buffer keeps its picture: read, drawn over in part, and cleared whole.
        EXPECT_TRUE(SamePicture(ReadTarget(s), w, back, w, h)) << Ramp().name;
    }

    // Written in part after being shown (through a lock, then a clear): the rest of the
    // picture is still there.
    std::vector<std::uint32_t> back = ReadTarget(s);
    RECT dst = onScreen(all);
    ASSERT_EQ(DD_OK, primary->Blt(&dst, s.target, const_cast<RECT*>(&all), DDBLT_WAIT | DDBLT_DDFX, nullptr));
    DDSURFACEDESC2 l = Desc();
    ASSERT_EQ(DD_OK, s.target->Lock(nullptr, &l, DDLOCK_WAIT, nullptr));
    for (int x = 3; x < 9; ++x) {
        const std::uint32_t c = 0x00406080u;
        std::memcpy(static_cast<std::uint8_t*>(l.lpSurface) + 10 * l.lPitch + x * 4, &c, 4);
        back[size_t(10) * w + x] = c;
    }
    ASSERT_EQ(DD_OK, s.target->Unlock(nullptr));
    D3DRECT corner{{0}, {0}, {5}, {4}};
    ASSERT_EQ(D3D_OK, s.device->Clear(1, &corner, D3DCLEAR_TARGET, 0x00102030u, 1.0f, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) back[size_t(y) * w + x] = 0x102030u;
    EXPECT_TRUE(SamePicture(ReadTarget(s), w, back, w, h)) << Ramp().name;

    // Part of the back buffer copied to part of the primary: the rest shows what was there.
    DrawPattern(s, 0x00804020u, 0x00208040u, 0x00402080u, 0x00000000u);
    const std::vector<std::uint32_t> next = ReadTarget(s);
    const RECT part{w / 4, h / 4, w / 2, h / 2};
    RECT partDst = onScreen(part);
    const std::vector<std::uint32_t> previous = Presented(pw, ph);
    ASSERT_EQ(DD_OK, primary->Blt(&partDst, s.target, const_cast<RECT*>(&part), DDBLT_WAIT, nullptr));
    std::vector<std::uint32_t> expected(previous.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
            const size_t i = size_t(y) * w + x;
            expected[i] = inside ? Ramped({next[i]}, ramp)[0] : previous[i] & 0xFFFFFFu;
        }
    const std::vector<std::uint32_t> shown = Presented(pw, ph);
    EXPECT_TRUE(SamePicture(shown, pw, expected, w, h)) << Ramp().name;

    gamma->Release();
    clipper->Release();
    primary->Release();
    DestroyWindow(hwnd);
}

// A flipping chain shows its back buffer the same way (the window, of the desktop's size,
// shows it scaled).
TEST(PresentedPicture, FlipShowsTheBackBufferThroughTheRamp) {
    HWND hwnd = PlainWindow("d3d7flip");
    ASSERT_NE(hwnd, nullptr);
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DD_OK, DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr));
    ASSERT_EQ(DD_OK, dd->SetCooperativeLevel(hwnd, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE));
    ASSERT_EQ(DD_OK, dd->SetDisplayMode(640, 480, 32, 0, 0));
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    d.dwBackBufferCount = 1;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(DD_OK, dd->CreateSurface(&d, &primary, nullptr));
    DDSCAPS2 backCaps{DDSCAPS_BACKBUFFER, 0, 0, {0}};
    IDirectDrawSurface7* back = nullptr;
    ASSERT_EQ(DD_OK, primary->GetAttachedSurface(&backCaps, &back));
    IDirect3D7* d3d = nullptr;
    ASSERT_EQ(DD_OK, dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)));
    IDirect3DDevice7* device = nullptr;
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(IID_IDirect3DTnLHalDevice, back, &device));
    const Target s{device, back, 640, 480};
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(DD_OK, primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)));
    for (const RampCase& c : {kRamps[0], kRamps[1]}) {
        DDGAMMARAMP ramp = MakeRamp(c.curve);
        ASSERT_EQ(DD_OK, gamma->SetGammaRamp(0, &ramp));
        DrawPattern(s, 0x00FF8000u, 0x0000FF80u, 0x008000FFu, 0x00FFFFFFu);
        const std::vector<std::uint32_t> picture = ReadTarget(s);
        ASSERT_EQ(DD_OK, primary->Flip(nullptr, DDFLIP_WAIT));
        int pw = 0, ph = 0;
        const std::vector<std::uint32_t> shown = Presented(pw, ph);
        EXPECT_TRUE(SamePicture(shown, pw, Ramped(picture, ramp), 640, 480)) << c.name;
        EXPECT_TRUE(SamePicture(ReadTarget(s), 640, picture, 640, 480)) << c.name;
    }
    gamma->Release();
    device->Release();
    back->Release();
    d3d->Release();
    primary->Release();
    dd->Release();
    DestroyWindow(hwnd);
}

// Frames presented one after the other without waiting, each drawing a band over the last
// one's picture: whether two or four presents wait to be shown, every band drawn stays in
// the back buffer, and the window and the presented picture show them all.
TEST(PresentedPicture, FramesPresentedInARowKeepEveryBand) {
    const d3d7::SpeedOptions kept = d3d7::GetSpeedOptions();
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "four presents in hand" : "two presents in hand");
        d3d7::SpeedOptions options = kept;
        options.presentOnOwnThread = true;
        options.deepPresentQueue = deep;
        d3d7::SetSpeedOptions(options);
        HWND hwnd = PlainWindow("d3d7inarow");
        ASSERT_NE(hwnd, nullptr);
        RECT client{};
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        const int w = int(client.right), h = int(client.bottom);
        ASSERT_GE(h, 32);
        Scene scene{DWORD(w), DWORD(h)};
        const Target s{scene.device, scene.target, scene.width, scene.height};
        IDirectDrawSurface7* primary = nullptr;
        IDirectDrawClipper* clipper = nullptr;
        ASSERT_NO_FATAL_FAILURE(WindowedPrimary(scene.dd, hwnd, primary, clipper));
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        const RECT all{0, 0, w, h};
        RECT dst{origin.x, origin.y, origin.x + w, origin.y + h};

        DrawPattern(s, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu);
        std::vector<std::uint32_t> expected = ReadTarget(s);
        ASSERT_EQ(DD_OK, primary->Blt(&dst, s.target, const_cast<RECT*>(&all), DDBLT_WAIT, nullptr));
        const int bands = 10;
        for (int k = 0; k < bands; ++k) {
            const std::uint32_t colour = 0x00102030u * std::uint32_t(k + 1);
            D3DRECT band{{1}, {LONG(k * 3 + 1)}, {LONG(w - 1 - k)}, {LONG(k * 3 + 3)}};
            ASSERT_EQ(D3D_OK, s.device->Clear(1, &band, D3DCLEAR_TARGET, colour, 1.0f, 0));
            for (int y = band.y1; y < band.y2; ++y)
                for (int x = band.x1; x < band.x2; ++x) expected[size_t(y) * w + x] = colour;
            ASSERT_EQ(DD_OK, primary->Blt(&dst, s.target, const_cast<RECT*>(&all), DDBLT_WAIT, nullptr));
        }
        EXPECT_TRUE(SamePicture(WindowPixels(hwnd, w, h), w, expected, w, h));
        int pw = 0, ph = 0;
        const std::vector<std::uint32_t> shown = Presented(pw, ph);
        EXPECT_TRUE(SamePicture(shown, pw, expected, w, h));
        EXPECT_TRUE(SamePicture(ReadTarget(s), w, expected, w, h));
        clipper->Release();
        primary->Release();
        DestroyWindow(hwnd);
    }
    d3d7::SetSpeedOptions(kept);
}

// A window destroyed while presents handed over for it still wait to be shown, as when the
// program ends between two frames (a signal closes its window): whoever shows them lets go
// of the window before it goes (in a real X window, drawing into one already destroyed is
// an X error, which ends the process), and the next window shows its pictures. With the
// presenting thread and without it.
TEST(PresentedPicture, WindowDestroyedWithPresentsWaitingLeavesTheNextWindowShowing) {
    const d3d7::SpeedOptions kept = d3d7::GetSpeedOptions();
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "presenting thread" : "drawing thread");
        d3d7::SpeedOptions options = kept;
        options.presentOnOwnThread = ownThread;
        options.deepPresentQueue = true;
        d3d7::SetSpeedOptions(options);
        for (const char* className : {"d3d7going", "d3d7going", "d3d7going", "d3d7going", "d3d7next"}) {
            SCOPED_TRACE(className);
            HWND hwnd = PlainWindow(className, 400, 300);
            ASSERT_NE(hwnd, nullptr);
            RECT client{};
            ASSERT_TRUE(GetClientRect(hwnd, &client));
            const int w = int(client.right), h = int(client.bottom);
            Scene scene{DWORD(w), DWORD(h)};
            const Target s{scene.device, scene.target, scene.width, scene.height};
            IDirectDrawSurface7* primary = nullptr;
            IDirectDrawClipper* clipper = nullptr;
            ASSERT_NO_FATAL_FAILURE(WindowedPrimary(scene.dd, hwnd, primary, clipper));
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            const RECT all{0, 0, w, h};
            RECT dst{origin.x, origin.y, origin.x + w, origin.y + h};
            DrawPattern(s, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu);
            const std::vector<std::uint32_t> picture = ReadTarget(s);
            // Frames in a row, each handed over without waiting for the one before.
            for (int k = 0; k < 8; ++k)
                ASSERT_EQ(DD_OK, primary->Blt(&dst, s.target, const_cast<RECT*>(&all), DDBLT_WAIT, nullptr));
            if (std::strcmp(className, "d3d7next") == 0)
                EXPECT_TRUE(SamePicture(WindowPixels(hwnd, w, h), w, picture, w, h));
            DestroyWindow(hwnd);
            clipper->Release();
            primary->Release();
        }
    }
    d3d7::SetSpeedOptions(kept);
}

// Whether the X window shows one colour all over, read until it does or the time is up.
bool XWindowShowsWithin(SDL_Window* window, int w, int h, std::uint32_t colour, int milliseconds) {
    std::vector<std::uint32_t> pixels;
    for (int waited = 0;; waited += 10) {
        if (XWindowPicture(window, w, h, pixels) &&
            std::all_of(pixels.begin(), pixels.end(), [colour](std::uint32_t p) { return p == colour; }))
            return true;
        if (waited >= milliseconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The presenting thread makes its GL calls only while no other thread is in the layer: a
// software rasteriser's contexts are not safe to use from two threads at once (one
// context's check whether a texture is in use reads the other contexts' queued work while
// their threads change it; the program crashed so inside the rasteriser). While a thread
// stays in the layer, a present handed over is not shown; once it leaves, it is. Read from
// the X server, in a real X window (platform_d3d7_x11).
TEST(PresentedPicture, ShownOnlyWhileNoOtherThreadIsInTheLayer) {
    const d3d7::SpeedOptions kept = d3d7::GetSpeedOptions();
    d3d7::SpeedOptions options = kept;
    options.presentOnOwnThread = true;
    d3d7::SetSpeedOptions(options);
    HWND hwnd = PlainWindow("d3d7inlayer");
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    const int w = int(client.right), h = int(client.bottom);
    SDL_Window* window = SdlWindowFromHwnd(hwnd);
    std::vector<std::uint32_t> pixels;
    if (!XWindowPicture(window, w, h, pixels)) {
        DestroyWindow(hwnd);
        d3d7::SetSpeedOptions(kept);
        GTEST_SKIP() << "not a real X window";
    }
    {
        Scene scene{DWORD(w), DWORD(h)};
        IDirectDrawSurface7* primary = nullptr;
        IDirectDrawClipper* clipper = nullptr;
        ASSERT_NO_FATAL_FAILURE(WindowedPrimary(scene.dd, hwnd, primary, clipper));
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        RECT all{0, 0, w, h};
        RECT dst{origin.x, origin.y, origin.x + w, origin.y + h};
        D3DRECT whole{{0}, {0}, {w}, {h}};
        ASSERT_EQ(D3D_OK, scene.device->Clear(1, &whole, D3DCLEAR_TARGET, 0x00C02010u, 1.0f, 0));
        ASSERT_EQ(DD_OK, primary->Blt(&dst, scene.target, &all, DDBLT_WAIT, nullptr));
        ASSERT_TRUE(XWindowShowsWithin(window, w, h, 0xC02010u, 10000));
        {
            D3D7_LOCK;
            ASSERT_EQ(D3D_OK, scene.device->Clear(1, &whole, D3DCLEAR_TARGET, 0x001040C0u, 1.0f, 0));
            ASSERT_EQ(DD_OK, primary->Blt(&dst, scene.target, &all, DDBLT_WAIT, nullptr));
            EXPECT_FALSE(XWindowShowsWithin(window, w, h, 0x1040C0u, 1000))
                << "the present was shown while this thread was in the layer";
        }
        EXPECT_TRUE(XWindowShowsWithin(window, w, h, 0x1040C0u, 10000));
        clipper->Release();
        primary->Release();
    }
    DestroyWindow(hwnd);
    d3d7::SetSpeedOptions(kept);
}

INSTANTIATE_TEST_SUITE_P(Ramps, PresentedPicture, ::testing::Combine(::testing::ValuesIn(kRamps), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RampCase, bool>>& info) {
                             std::string name = std::get<0>(info.param).name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name + (std::get<1>(info.param) ? "_own_thread" : "_drawing_thread");
                         });

}  // namespace

// A picture written as a 24-bit BMP: rows bottom-up, blue first, each row padded to four
// bytes; a size that does not match the pixels writes nothing.
TEST(PresentedPicture, WritesAsABottomUpBmp) {
    const std::string path = ::testing::TempDir() + "presented_picture.bmp";
    const std::vector<std::uint32_t> pixels = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu, 0xFFDDEEFFu, 0xFF010203u};
    ASSERT_TRUE(d3d7::WriteBmp24(path.c_str(), pixels, 3, 2));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> bytes(200);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[28], 24);
    const std::vector<unsigned char> bottomRow = {0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x03, 0x02, 0x01, 0, 0, 0};
    const std::vector<unsigned char> topRow = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 54, bytes.begin() + 66), bottomRow);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 66, bytes.end()), topRow);
    EXPECT_FALSE(d3d7::WriteBmp24(path.c_str(), pixels, 4, 2));
    std::remove(path.c_str());
}

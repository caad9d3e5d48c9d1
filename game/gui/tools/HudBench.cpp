// hudbench: the race HUD of the data set (every control, 8 karts moving, a message and
// lap announcements on screen) through the renderer's GL back end; prints the HUD's update
// time and its draw time per frame at 640 x 480 and at 800 x 600, and the process's share of
// the processor over the timed frames (100 % = one core). Run it from the folder that holds
// data/ (the build folder). --shot writes the last 640 x 480 picture as a 24-bit BMP;
// --default-heap leaves the allocator's thresholds as they are (the GL layer's
// keepFrameMemory off; the same as --without frame-memory). --without switches off ways of
// saving work: stream-vertices, lock-no-wait and batch-scenes (as raceview describes them),
// frame-memory, idle-depth (a depth test that passes all and writes nothing left on),
// transparent-border (no scissor to the box of a texture's visible texels),
// group-polygons (screen polygons drawn in list order), present-thread (the picture shown in
// the window by the drawing thread, which waits for its drawing), depth-on-use (the z-buffer
// attached and cleared for every draw, not only for those that test it), eight-bit-shading
// (textures stored red first and every stage clamped, which keeps a software rasteriser off
// its 8-bit shading), texture-atlas (small textures sampled from their own textures, not from
// cells of one shared texture), steady-pointers (the vertex pointers moved to each draw's
// vertices in the stream buffer), deep-present-queue (two presents waiting to be shown at
// most, not four). --against REF.bmp compares the shot with a picture of the same size:
// it prints how many pixels differ and by how much, and fails above --tolerance levels per
// channel (default 0).
//
//   hudbench [--frames N] [--shot OUT.bmp [--against REF.bmp [--tolerance L]]] [--default-heap]
//            [--without WAYS]
//
// Run it pinned, e.g.: LP_NUM_THREADS=2 taskset -c 0,1 hudbench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiImageFile.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRawImageData.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/career/CReplayFrame.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/HudRaceSource.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Window.h"

namespace {

// The ways of saving work --without switches off: the camera's grouping of screen polygons
// and the GL layer's own.
std::string Ways()
{
    return std::string("group-polygons,") + d3d7::SPEED_WAY_NAMES;
}

LRESULT WindowProc(HWND hWnd, UINT uiMessage, WPARAM w, LPARAM l) { return DefWindowProcA(hWnd, uiMessage, w, l); }

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of every thread of the process (ours and the rasteriser's).
double ProcessSeconds()
{
    timespec kNow{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &kNow);
    return double(kNow.tv_sec) + double(kNow.tv_nsec) * 1e-9;
}

// The presented picture as a 24-bit BMP; with a reference picture, the two compared: true
// when every channel of every pixel is within the tolerance.
bool WriteShot(const char* pcPath, const char* pcAgainst, int iTolerance)
{
    std::vector<std::uint32_t> kPixels;
    int iWidth = 0;
    int iHeight = 0;
    if (!d3d7::ReadPresentedImage(kPixels, iWidth, iHeight) || !d3d7::WriteBmp24(pcPath, kPixels, iWidth, iHeight)) {
        std::fprintf(stderr, "hudbench: cannot write %s\n", pcPath);
        return false;
    }
    if (!pcAgainst)
        return true;
    NiRef<NiRawImageData> spReference = new NiRawImageData;
    if (!NiLoadImageFile(pcAgainst, spReference) || spReference->GetWidth() != std::uint32_t(iWidth) ||
        spReference->GetHeight() != std::uint32_t(iHeight)) {
        std::fprintf(stderr, "hudbench: %s is no %dx%d picture\n", pcAgainst, iWidth, iHeight);
        return false;
    }
    int iDiffering = 0, iMost = 0;
    for (int y = 0; y < iHeight; ++y)
        for (int x = 0; x < iWidth; ++x) {
            const std::uint32_t uShot = kPixels[size_t(y) * size_t(iWidth) + size_t(x)];
            const std::uint32_t uReference = spReference->GetRgb(std::uint32_t(x), std::uint32_t(y));
            int iPixel = 0;
            for (int iShift = 0; iShift < 24; iShift += 8)
                iPixel = std::max(iPixel, std::abs(int((uShot >> iShift) & 0xFF) - int((uReference >> iShift) & 0xFF)));
            iDiffering += iPixel > 0;
            iMost = std::max(iMost, iPixel);
        }
    std::printf("%s against %s: %d of %d pixels differ, by at most %d levels (tolerance %d)\n", pcPath, pcAgainst,
                iDiffering, iWidth * iHeight, iMost, iTolerance);
    return iMost <= iTolerance;
}

// Eight karts going round a circle on the stadium's short layout.
class BenchRace : public IHudRaceSource {
public:
    CReplayFrame frames[8];
    float clock = -5.0f;
    int GetKartCount() const override { return 8; }
    int KartOfSlot(int s) const override { return s >= 0 && s < 8 ? s : -1; }
    const CReplayFrame* GetKartFrame(int s) const override { return s >= 0 && s < 8 ? &frames[s] : nullptr; }
    std::string GetPilotName(int s) const override { return "Pilot " + std::to_string(s + 1); }
    NiRgba GetPilotColour(int s) const override { return {s / 7.0f, 0.5f, 1.0f - s / 7.0f, 1.0f}; }
    int GetEndStatus(int) const override { return 0; }
    int GetRaceOrderEntry(int p) const override { return p >= 0 && p < 8 ? p : -1; }
    int GetLapsInRace() const override { return 12; }
    int GetKartCategory() const override { return 1; }
    std::string GetTrackStem() const override { return "stade-court"; }
    bool IsGameType(int c) const override { return c == 1; }
    int GetSeriesKind() const override { return 2; }
    bool IsReplayAllowed() const override { return false; }
    float GetRaceClock() const override { return clock; }
    float GetBestLapTime(int k) const override { return 40.0f + k; }
    float GetLastLapTime(int k) const override { return 41.0f + k; }
    float GetFinishTime(int) const override { return 0.0f; }
    int GetWatchedKart() const override { return 0; }
    bool IsPaused() const override { return false; }
    bool IsReplayView() const override { return false; }
    bool GetGhostPosition(float&, float&) const override { return false; }
    float GetRpmScale() const override { return 13500.0f; }
    void PlayFinishAnimation(int, int) override {}
};

// One size: the HUD loaded for it, frames run, the two times printed. False without a
// renderer or without the HUD's files.
bool Run(int iWidth, int iHeight, int iFrames, const char* pcShot, const char* pcAgainst, int iTolerance)
{
    HWND hWnd = CreateWindowExA(0, "hudbench", "hudbench", WS_POPUP, 0, 0, iWidth, iHeight, nullptr, nullptr,
                                nullptr, nullptr);
    NiD3DRender::ResetDeviceList();
    NiRef<NiD3DRender> spRender = NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, uint32_t(iWidth),
                                                              uint32_t(iHeight), 3, hWnd, nullptr, nullptr);
    if (!spRender) {
        std::fprintf(stderr, "hudbench: no renderer\n");
        return false;
    }
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(spRender);
    NiRef<NiNode> spRoot = new NiNode;
    NiNode* apkCorner[2] = {new NiNode, new NiNode};
    apkCorner[0]->AssignName("position01");
    apkCorner[1]->AssignName("position02");
    apkCorner[0]->m_worldTranslate = NiVec3(-100.0f, 0.0f, -100.0f);
    apkCorner[1]->m_worldTranslate = NiVec3(100.0f, 0.0f, 100.0f);
    spRoot->InsertChild(apkCorner[0]);
    spRoot->InsertChild(apkCorner[1]);
    bool bOk = true;
    {
        CMenuDriver kMenus;  // the menu font
        GetScreenManager()->SetRenderTargets(spRender, spCamera, spRoot);
        CTextureCache::Get().SetRenderer(spRender);
        int iSetting = iWidth;
        GetGlobalScriptManager()->AddProperty("Render.Width", ScriptBinding::BindInt(&iSetting));
        BenchRace kRace;
        SetHudRaceSource(&kRace);
        auto pkHud = std::make_unique<CInGameInterface>();
        pkHud->Load();
        if (!pkHud->GetRoot()) {
            std::fprintf(stderr, "hudbench: no HUD (run it from the folder that holds data/)\n");
            bOk = false;
        } else {
            pkHud->StartCountDown(true);
            pkHud->AddMessage("Wrong way!|Turn back", 0, 0);
            double dUpdate = 0.0, dDraw = 0.0;
            double dWallStart = 0.0, dCpuStart = 0.0;
            int iMeasured = 0;
            const int iWarm = 20;
            for (int i = 0; i < iWarm + iFrames; ++i) {
                kRace.clock += 1.0f / 60.0f;
                for (int s = 0; s < 8; ++s) {
                    const float a = 0.785398f * s + kRace.clock * 0.1f;
                    kRace.frames[s].m_kPosition = NiVec3(80.0f * std::cos(a), 0.0f, 80.0f * std::sin(a));
                    kRace.frames[s].m_fSpeed = 15.0f + s;
                    kRace.frames[s].m_fRpm = 6000.0f + 500.0f * std::sin(kRace.clock);
                    kRace.frames[s].m_iGear = 3;
                }
                // A lap of every kart every 2 s keeps announcement rows on screen.
                if (i % 15 == 0)
                    pkHud->OnLapCompleted((i / 15) % 8, 1 + i / 120, 40.0f + (i / 15) % 8 * 0.3f);
                if (i == iWarm) {
                    dWallStart = Seconds();
                    dCpuStart = ProcessSeconds();
                }
                const double d0 = Seconds();
                pkHud->Update(1.0f / 60.0f);
                const double d1 = Seconds();
                spRender->SetClearColour(NiRgb(0, 0, 0));
                spRender->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
                spCamera->DrawScene();
                spCamera->PresentFrame();
                const double d2 = Seconds();
                if (i >= iWarm) {
                    dUpdate += d1 - d0;
                    dDraw += d2 - d1;
                    ++iMeasured;
                }
            }
            const double dWall = Seconds() - dWallStart;
            const double dCpu = ProcessSeconds() - dCpuStart;
            std::printf("HUD at %dx%d (8 karts, every control, a message, announcement rows): update %.3f ms, "
                        "draw and present %.3f ms per frame (%d frames), process CPU share %.0f %%\n",
                        iWidth, iHeight, dUpdate * 1000.0 / iMeasured, dDraw * 1000.0 / iMeasured, iMeasured,
                        dWall > 0.0 ? 100.0 * dCpu / dWall : 0.0);
            if (pcShot && !WriteShot(pcShot, pcAgainst, iTolerance))
                bOk = false;
        }
        pkHud.reset();
        SetHudRaceSource(nullptr);
        GetGlobalScriptManager()->RemoveProperty("Render.Width");
        GetGlobalScriptManager()->Clear();
        GetScreenManager()->SetRoot(nullptr);
    }
    spCamera = nullptr;
    spRender = nullptr;
    DestroyWindow(hWnd);
    return bOk;
}

}  // namespace

int main(int argc, char** argv)
{
    int iFrames = 300;
    const char* pcShot = nullptr;
    const char* pcAgainst = nullptr;
    int iTolerance = 0;
    for (int i = 1; i < argc; ++i) {
        const bool bValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--frames") && bValue) {
            iFrames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--shot") && bValue) {
            pcShot = argv[++i];
        } else if (!std::strcmp(argv[i], "--against") && bValue) {
            pcAgainst = argv[++i];
        } else if (!std::strcmp(argv[i], "--tolerance") && bValue) {
            iTolerance = std::max(0, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--without") && bValue) {
            // Ways of saving work switched off, to measure each one or to compare pictures.
            const std::string kList = argv[++i];
            d3d7::SpeedOptions kSpeed = d3d7::GetSpeedOptions();
            size_t uStart = 0;
            while (uStart <= kList.size()) {
                const size_t uEnd = std::min(kList.find(',', uStart), kList.size());
                const std::string kWay = kList.substr(uStart, uEnd - uStart);
                if (kWay == "group-polygons") {
                    NiCamera::SetGroupScreenPolygons(false);
                } else if (!d3d7::SwitchOffSpeedWay(kWay, kSpeed)) {
                    std::fprintf(stderr, "hudbench: --without takes %s, not \"%s\"\n", Ways().c_str(), kWay.c_str());
                    return 2;
                }
                uStart = uEnd + 1;
            }
            d3d7::SetSpeedOptions(kSpeed);
        } else if (!std::strcmp(argv[i], "--default-heap")) {
            d3d7::SpeedOptions kSpeed = d3d7::GetSpeedOptions();
            kSpeed.keepFrameMemory = false;
            d3d7::SetSpeedOptions(kSpeed);
        } else {
            std::fprintf(stderr, "usage: hudbench [--frames N] [--shot OUT.bmp [--against REF.bmp [--tolerance L]]]\n"
                         "                [--default-heap] [--without WAYS]\n"
                         "  WAYS: comma-separated, from %s\n", Ways().c_str());
            return 2;
        }
    }
    NiRegisterAllEngineClasses();
    KartSetDebugOutputSink([](const char*) {});
    StringTable::GetInstance().Load("data/scripts/local.txt");
    WNDCLASSA kClass{};
    kClass.lpfnWndProc = WindowProc;
    kClass.lpszClassName = "hudbench";
    RegisterClassA(&kClass);
    const bool bOk = Run(640, 480, iFrames, pcShot, pcAgainst, iTolerance) && Run(800, 600, iFrames, nullptr, nullptr, 0);
    return bOk ? 0 : 1;
}

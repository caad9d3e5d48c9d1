// menubench: the game's menus through the menu driver on the GL renderer, from the folder
// that holds data/ (the build folder). Prints the time of one main-menu frame (the
// driver's update: idle work, background, scene and draw list, pointer, present) and of a
// screen change (the script loaded and its container shown; the fades left out), with the
// process's processor time per frame, and can write the picture of a screen.
//
//   menubench [--frames N] [--changes N] [--size WxH] [--screen SCRIPT CONTAINER]
//             [--pointer X,Y] [--shot OUT.bmp]
//
// Run it pinned, e.g.: LP_NUM_THREADS=2 taskset -c 0,1 ./game/gui/tools/menubench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiNode.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"
#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Window.h"

namespace {

LRESULT WindowProc(HWND hWnd, UINT uiMessage, WPARAM w, LPARAM l) { return DefWindowProcA(hWnd, uiMessage, w, l); }

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process (all its threads, the renderer's included), seconds.
double ProcessSeconds()
{
    timespec kTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &kTime);
    return static_cast<double>(kTime.tv_sec) + static_cast<double>(kTime.tv_nsec) * 1e-9;
}

// The presented picture as a 24-bit BMP.
bool WriteShot(const char* pcPath)
{
    std::vector<std::uint32_t> kPixels;
    int iWidth = 0;
    int iHeight = 0;
    return d3d7::ReadPresentedImage(kPixels, iWidth, iHeight) && d3d7::WriteBmp24(pcPath, kPixels, iWidth, iHeight);
}

}  // namespace

int main(int argc, char** argv)
{
    int iFrames = 300;
    int iChanges = 20;
    int iWidth = 800;
    int iHeight = 600;
    std::string kScript = CMenuDriver::MAIN_SCRIPT;
    std::string kContainer = CMenuDriver::MAIN_MENU_CONTAINER;
    const char* pcShot = nullptr;
    int iPointerX = -1;
    int iPointerY = -1;
    for (int i = 1; i < argc; ++i) {
        const bool bValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--frames") && bValue)
            iFrames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--changes") && bValue)
            iChanges = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--size") && bValue)
            std::sscanf(argv[++i], "%dx%d", &iWidth, &iHeight);
        else if (!std::strcmp(argv[i], "--pointer") && bValue)
            std::sscanf(argv[++i], "%d,%d", &iPointerX, &iPointerY);
        else if (!std::strcmp(argv[i], "--shot") && bValue)
            pcShot = argv[++i];
        else if (!std::strcmp(argv[i], "--screen") && i + 2 < argc) {
            kScript = argv[++i];
            kContainer = argv[++i];
        } else {
            std::fprintf(stderr, "usage: menubench [--frames N] [--changes N] [--size WxH] [--screen SCRIPT "
                                 "CONTAINER] [--pointer X,Y] [--shot OUT.bmp]\n");
            return 2;
        }
    }
    NiRegisterAllEngineClasses();
    KartSetDebugOutputSink([](const char* pcLine) { std::fputs(pcLine, stderr); });
    StringTable::GetInstance().Load("data/scripts/local.txt");
    WNDCLASSA kClass{};
    kClass.lpfnWndProc = WindowProc;
    kClass.lpszClassName = "menubench";
    RegisterClassA(&kClass);
    HWND hWnd = CreateWindowExA(0, "menubench", "menubench", WS_POPUP, 0, 0, iWidth, iHeight, nullptr, nullptr,
                                nullptr, nullptr);
    NiRef<NiD3DRender> spRender = NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, static_cast<uint32_t>(iWidth),
                                                              static_cast<uint32_t>(iHeight), 3, hWnd, nullptr, nullptr);
    if (!spRender) {
        std::fprintf(stderr, "menubench: no renderer\n");
        return 1;
    }
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(spRender);
    NiRef<NiNode> spRoot = new NiNode;

    int iCode = 0;
    {
        CMenuDriver kDriver;
        kDriver.SetRenderTargets(spCamera, spRender, spRoot);
        kDriver.Start();
        kDriver.RequestScript(kScript, kContainer, true);
        kDriver.Update(0.02f);
        if (!kDriver.GetRoot() || kDriver.GetCurrentContainer() != kContainer) {
            std::fprintf(stderr, "menubench: the screen %s / %s cannot be shown (run from the folder that holds "
                                 "data/)\n", kScript.c_str(), kContainer.c_str());
            iCode = 1;
        } else {
            if (iPointerX >= 0) {
                InputEvent kMove;
                kMove.deviceKind = InputEvent::KIND_MOUSE;
                kMove.state = InputEvent::MOVED;
                kMove.x = iPointerX;
                kMove.y = iPointerY;
                kDriver.OnInputEvent(&kMove);
            }
            // A menu frame: the pointer's animation, idle work, background, draw list,
            // pointer, present.
            for (int i = 0; i < 20; ++i)
                kDriver.Update(0.02f);
            const double dStart = Seconds();
            const double dCpuStart = ProcessSeconds();
            for (int i = 0; i < iFrames; ++i)
                kDriver.Update(0.02f);
            const double dFrame = (Seconds() - dStart) / iFrames;
            const double dFrameCpu = (ProcessSeconds() - dCpuStart) / iFrames;
            if (pcShot && !WriteShot(pcShot)) {
                std::fprintf(stderr, "menubench: cannot write %s\n", pcShot);
                iCode = 1;
            }
            // A screen change: the script read, its objects made, its container shown.
            const double dChangeStart = Seconds();
            for (int i = 0; i < iChanges; ++i) {
                kDriver.RequestScript(kScript, kContainer, true);
                kDriver.PerformPendingScript();
            }
            const double dChange = (Seconds() - dChangeStart) / iChanges;
            std::printf("menu frame at %dx%d (%s / %s): %.3f ms (%.1f frames per second, %d frames)\n", iWidth,
                        iHeight, kScript.c_str(), kContainer.c_str(), dFrame * 1000.0, 1.0 / dFrame, iFrames);
            std::printf("process processor time per frame (all threads): %.3f ms\n", dFrameCpu * 1000.0);
            std::printf("screen change (load and show, no fades): %.3f ms (%d changes)\n", dChange * 1000.0,
                        iChanges);
        }
        kDriver.Stop();
    }
    spRoot = nullptr;
    spCamera = nullptr;
    spRender = nullptr;
    DestroyWindow(hWnd);
    return iCode;
}

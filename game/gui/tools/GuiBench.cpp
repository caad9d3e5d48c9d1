// guibench: a menu screen of 800 x 600 pixels (a full-screen background, 40 buttons with
// over images and 60 texts on a glyph page), drawn frame after frame through the renderer
// on its GL back end, with the pointer moving over it; prints the time of one GUI frame
// (update, background, draw list, present) and of 100 text layouts.
//
//   guibench [--frames N]
//
// Run it pinned, e.g.: LP_NUM_THREADS=2 taskset -c 0,1 guibench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/GuiRegistration.h"
#include "game/sampledata/SampleGuiBuilder.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Window.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int BUTTONS = 40;
constexpr int TEXTS = 60;
constexpr int LAYOUTS = 100;

LRESULT WindowProc(HWND hWnd, UINT uiMessage, WPARAM w, LPARAM l) { return DefWindowProcA(hWnd, uiMessage, w, l); }

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The screen's files in a scratch folder: background, button images, glyph page; the
// script's text.
std::string WriteScreen(const std::filesystem::path& kFolder, std::string& rkError)
{
    SampleCanvas kBackground(WIDTH, HEIGHT);
    kBackground.VerticalGradient(SampleRgb(0.1f, 0.2f, 0.5f), SampleRgb(0.4f, 0.1f, 0.3f));
    kBackground.Noise(3, 0.1f, 16);
    const std::string kBackgroundFile = (kFolder / "background.nif").string();
    WriteSampleImageNif(kBackgroundFile, kBackground, false);
    SampleCanvas kButton(128, 32, SampleRgb(0.8f, 0.2f, 0.1f, 0.9f));
    SampleCanvas kOver(128, 32, SampleRgb(0.2f, 0.8f, 0.1f, 0.9f));
    WriteSampleImageNif((kFolder / "button.nif").string(), kButton, true);
    WriteSampleImageNif((kFolder / "button_over.nif").string(), kOver, true);

    SampleCanvas kPage(1, 1);
    std::vector<SampleGlyphBox> kBoxes;
    if (!BuildSampleGlyphPage(SampleGuiFontPath(), 14, SamplePrintableAscii(), kPage, kBoxes, rkError))
        return "";
    const std::string kPageFile = (kFolder / "font.nif").string();
    WriteSampleImageNif(kPageFile, kPage, true);
    FontGlyphTable kTable{};
    for (const SampleGlyphBox& k : kBoxes)
        kTable[size_t(k.m_iCode)] = {k.m_iLeft, k.m_iTop, k.m_iRight, k.m_iBottom, 0};
    AddFont(kPageFile.c_str(), kPageFile.c_str(), kTable);

    std::string kScript = "new Container\n{\n name \"bench\"\n background \"" + kBackgroundFile + "\"\n";
    for (int i = 0; i < BUTTONS; ++i) {
        char acButton[512];
        std::snprintf(acButton, sizeof acButton,
                      " new Button\n {\n  name \"b%d\"\n  x %.3f\n  y %.3f\n  z 0.4\n  size_x 0.16\n  size_y 0.05\n"
                      "  initial_image \"%s\"\n  over_image \"%s\"\n }\n",
                      i, 0.02 + (i % 5) * 0.2, 0.05 + (i / 5) * 0.11, (kFolder / "button.nif").c_str(),
                      (kFolder / "button_over.nif").c_str());
        kScript += acButton;
    }
    for (int i = 0; i < TEXTS; ++i) {
        char acText[256];
        std::snprintf(acText, sizeof acText,
                      " new FastFont\n {\n  name \"t%d\"\n  x %.3f\n  y %.3f\n  z 0.3\n  ratio 1\n"
                      "  text \"Option %d: value %d\"\n  over_color <1,1,0,1>\n }\n",
                      i, 0.03 + (i % 5) * 0.2, 0.1 + (i / 5) * 0.075, i, i * 37);
        kScript += acText;
    }
    kScript += "}\n";
    const std::string kScriptFile = (kFolder / "bench.txt").string();
    FILE* pkFile = std::fopen(kScriptFile.c_str(), "wb");
    if (!pkFile) {
        rkError = "cannot write " + kScriptFile;
        return "";
    }
    std::fwrite(kScript.data(), 1, kScript.size(), pkFile);
    std::fclose(pkFile);
    return kScriptFile;
}

}  // namespace

int main(int argc, char** argv)
{
    int iFrames = 300;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--frames"))
            iFrames = std::max(1, std::atoi(argv[i + 1]));
    NiRegisterAllEngineClasses();
    KartSetDebugOutputSink([](const char*) {});
    WNDCLASSA kClass{};
    kClass.lpfnWndProc = WindowProc;
    kClass.lpszClassName = "guibench";
    RegisterClassA(&kClass);
    HWND hWnd = CreateWindowExA(0, "guibench", "guibench", WS_POPUP, 0, 0, WIDTH, HEIGHT, nullptr, nullptr, nullptr,
                                nullptr);
    NiRef<NiD3DRender> spRender =
        NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, WIDTH, HEIGHT, 3, hWnd, nullptr, nullptr);
    if (!spRender) {
        std::fprintf(stderr, "guibench: no renderer\n");
        return 1;
    }
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(spRender);
    CScreenManager* pkScreens = GetScreenManager();
    pkScreens->SetRenderTargets(spRender, spCamera, nullptr);
    CTextureCache::Get().SetRenderer(spRender);
    RegisterGuiScriptClasses();

    const std::filesystem::path kFolder =
        std::filesystem::temp_directory_path() / ("guibench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(kFolder);
    std::string kError;
    const std::string kScript = WriteScreen(kFolder, kError);
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    if (kScript.empty() || pkScripts->LoadFile(kScript.c_str(), false) != SCRIPT_FILE_OK) {
        std::fprintf(stderr, "guibench: the screen cannot be made: %s\n", kError.c_str());
        return 1;
    }
    pkScripts->OnSceneLoaded();
    auto* pkScreen = dynamic_cast<Container*>(pkScripts->FindByName("bench"));
    pkScreens->SetRoot(pkScreen);

    // One GUI frame: the pointer moves (enter and leave events, image swaps), the screen
    // updates, the opaque background and the draw list are drawn and presented.
    auto Frame = [&](int i) {
        pkScreens->OnMouse((i * 37) % WIDTH, (i * 53) % HEIGHT, 0, 0);
        pkScreens->UpdateRoot();
        pkScreens->DrawBackground();
        spCamera->DrawScene();
        spCamera->PresentFrame();
    };
    for (int i = 0; i < 20; ++i)
        Frame(i);
    const double dStart = Seconds();
    for (int i = 0; i < iFrames; ++i)
        Frame(i);
    const double dFrame = (Seconds() - dStart) / iFrames;

    // Text layouts: 100 texts given a new text each.
    std::vector<FastFont*> kTexts;
    for (int i = 0; i < TEXTS; ++i)
        kTexts.push_back(dynamic_cast<FastFont*>(pkScripts->FindByName("t" + std::to_string(i))));
    const int iRounds = 50;
    const double dLayoutStart = Seconds();
    for (int r = 0; r < iRounds; ++r)
        for (int i = 0; i < LAYOUTS; ++i) {
            char acText[64];
            std::snprintf(acText, sizeof acText, "Lap %d|%02d:%02d.%02d|%d pts", i, r, i % 60, (i * 7) % 100, r * i);
            kTexts[size_t(i % TEXTS)]->SetText(acText);
        }
    const double dLayouts = (Seconds() - dLayoutStart) / iRounds;

    std::printf("GUI frame at %dx%d (background, %d buttons, %d texts): %.3f ms (%.1f frames per second, %d frames)\n",
                WIDTH, HEIGHT, BUTTONS, TEXTS, dFrame * 1000.0, 1.0 / dFrame, iFrames);
    std::printf("%d text layouts: %.3f ms (%.2f us each)\n", LAYOUTS, dLayouts * 1000.0, dLayouts * 1e6 / LAYOUTS);

    pkScreens->SetRoot(nullptr);
    pkScripts->Clear();
    ReleaseGuiResources();
    spCamera = nullptr;
    spRender = nullptr;
    DestroyWindow(hWnd);
    std::error_code kCode;
    std::filesystem::remove_all(kFolder, kCode);
    return 0;
}

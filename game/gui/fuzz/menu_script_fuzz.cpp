// Fuzz target: bytes used as a menu script the menu driver loads as a screen. Each of its
// containers is asked for and shown (PerformPendingScript), then menu frames run with
// input injected between them: pointer moves, presses and releases over a grid, menu keys,
// typed characters, a key capture with its events, questions asked and answered. A
// screen that cannot load must leave a screen shown (the previous one or the base).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/gui/BitmapFontCache.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/Container.h"
#include "game/gui/MenuProfileOptions.h"
#include "game/gui/fuzz/GuiFuzzSupport.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GameLinks.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/InputEvent.h"
#include "game/shell/RendererLock.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

namespace {

// The driver reads "data/scripts/" under the working folder: a folder of this run's own,
// with a base screen to fall back to.
struct MenuSetup {
    std::unique_ptr<CMenuDriver> m_pkDriver;
    MenuSetup()
    {
        const std::filesystem::path& kFolder = win32_testing::ProcessScratchFolder("menufuzz");
        std::filesystem::create_directories(kFolder / "data" / "scripts");
        std::filesystem::current_path(kFolder);
        const char acBase[] = "new Container\n{\n  name \"base_container\"\n}\n";
        if (std::FILE* pkFile = std::fopen("data/scripts/menu_principal.txt", "wb")) {
            std::fwrite(acBase, 1, sizeof acBase - 1, pkFile);
            std::fclose(pkFile);
        }
        guifuzz::Setup& kSetup = guifuzz::Ready();
        m_pkDriver = std::make_unique<CMenuDriver>();
        m_pkDriver->SetRenderTargets(kSetup.m_spCamera, kSetup.m_spRender, kSetup.m_spSceneRoot);
        m_pkDriver->SetQuitRequest([] {});
        m_pkDriver->SetApplyVideoMode([] {});
        // The numbered requests and screen handlers run as in the game.
        RegisterProfileOptionRequests();
        RegisterProfileOptionIdleHandlers();
    }
};

InputEvent MakeEvent(int iKind, int iState, int iAction, int iCode, int iX, int iY)
{
    InputEvent k;
    k.deviceKind = static_cast<std::uint8_t>(iKind);
    k.state = static_cast<std::uint8_t>(iState);
    k.action = static_cast<std::uint8_t>(iAction);
    k.code = static_cast<std::uint8_t>(iCode);
    k.x = iX;
    k.y = iY;
    return k;
}

// One menu frame; the recording renderer's calls of it are dropped afterwards, so the log
// never grows across frames and inputs.
void Frame(CMenuDriver& rkDriver)
{
    rkDriver.Update(0.05f);
    guifuzz::Ready().m_spRender->ClearLog();
}

void Frames(CMenuDriver& rkDriver, uint8_t ucSeed)
{
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 2; ++j) {
            const int iX = 100 + 300 * i;
            const int iY = 75 + 225 * j;
            InputEvent kMove = MakeEvent(InputEvent::KIND_MOUSE, InputEvent::MOVED, 0, 0, iX, iY);
            rkDriver.OnInputEvent(&kMove);
            InputEvent kPress = MakeEvent(InputEvent::KIND_MOUSE, InputEvent::PRESSED, CMenuDriver::ACTION_VALIDATE,
                                          0, iX, iY);
            rkDriver.OnInputEvent(&kPress);
            rkDriver.OnInputEvent(&kPress);  // a second press in one frame is dropped
            kPress.state = InputEvent::RELEASED;
            rkDriver.OnInputEvent(&kPress);
            Frame(rkDriver);
        }
        for (int iKey : {1, 2, 3, 4, 11, 12, int(ucSeed)}) {
            InputEvent kKey = MakeEvent(InputEvent::KIND_KEYBOARD_2, InputEvent::PRESSED, iKey, iKey, 0, 0);
            rkDriver.OnInputEvent(&kKey);
        }
        for (int c : {int('a'), int('|'), 8, 200, int(ucSeed), 13})
            rkDriver.OnCharacter(static_cast<std::uint8_t>(c));
        Frame(rkDriver);
    }
    // A key capture: a stick direction, Escape, then a key.
    rkDriver.StartKeyCapture(ucSeed % CMenuDriver::CONTROL_COUNT);
    for (auto [iKind, iCode] : {std::pair{int(InputEvent::KIND_JOYSTICK), 200},
                                std::pair{int(InputEvent::KIND_KEYBOARD_1), int(CMenuDriver::KEY_ESCAPE)},
                                std::pair{int(InputEvent::KIND_KEYBOARD_1), int(ucSeed)}}) {
        InputEvent kEvent = MakeEvent(iKind, InputEvent::PRESSED, 0, iCode, 0, 0);
        rkDriver.OnInputEvent(&kEvent);
        Frame(rkDriver);
    }
    rkDriver.CancelKeyCapture();
    // A question and its answer.
    rkDriver.ShowContinueCancelAlert(1204);
    Frame(rkDriver);
    rkDriver.SetReturnValue(1 + ucSeed % 3);
    Frame(rkDriver);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uiSize)
{
    static MenuSetup s_kSetup;
    CMenuDriver& rkDriver = *s_kSetup.m_pkDriver;
    NiRecordingRender& kRender = *guifuzz::Ready().m_spRender;
    // The last input's calls were all dropped with its frames.
    if (!kRender.GetCalls().empty())
        std::abort();
    if (std::FILE* pkFile = std::fopen("data/scripts/fuzz.txt", "wb")) {
        if (uiSize)
            std::fwrite(pucData, 1, uiSize, pkFile);
        std::fclose(pkFile);
    }
    // The containers the file defines, by name (loaded once to learn them).
    std::vector<std::string> kNames;
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->Clear();
    if (pkScripts->LoadFile("data/scripts/fuzz.txt", false) == SCRIPT_FILE_OK)
        for (Anything* pkObject : pkScripts->GetChildren())
            if (auto* pkScreen = dynamic_cast<Container*>(pkObject))
                if (pkScreen->GetName() && *pkScreen->GetName() && kNames.size() < 2)
                    kNames.emplace_back(pkScreen->GetName());
    pkScripts->Clear();
    kNames.push_back("no_such_container");
    const uint8_t ucSeed = uiSize ? pucData[uiSize / 2] : 0;
    for (const std::string& kName : kNames) {
        rkDriver.RequestScript("fuzz.txt", kName, (ucSeed & 1) != 0);
        rkDriver.PerformPendingScript();
        // Whatever the file held, a screen is shown.
        if (!rkDriver.GetRoot())
            std::abort();
        Frames(rkDriver, ucSeed);
        rkDriver.RequestPreviousScript();
        Frame(rkDriver);
    }
    rkDriver.Stop();
    rkDriver.Start();
    // A loading screen the input opened stops drawing before the next run.
    SetCurrentLoadingScreen(nullptr);
    // Names from the input stay out of the caches of the next run.
    CRendererLock kLock;
    CTextureCache::Get().Clear();
    Container::ReleaseSharedBackgrounds();
    BitmapFontCache::Get().Release();
    GetScreenManager()->ClearTextInput();
    kRender.ClearLog();
    return 0;
}

// Fuzz target: bytes used as a GUI script: the screens it defines are loaded, each shown as
// the root, updated, pressed, released and moved over on a grid of points (with the mouse
// on and off), drawn through the recording renderer, hidden and deleted.
#include "game/gui/Container.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/fuzz/GuiFuzzSupport.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uiSize)
{
    guifuzz::Setup& kSetup = guifuzz::Ready();
    static const bool s_bRegistered = [] {
        RegisterGuiScriptClasses();
        return true;
    }();
    (void)s_bRegistered;
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    const std::string kPath = guifuzz::WriteInput("screen.txt", pucData, uiSize);
    if (pkScripts->LoadFile(kPath.c_str(), true) == SCRIPT_FILE_OK) {
        pkScripts->OnSceneLoaded();
        std::vector<Container*> kScreens;
        for (Anything* pkObject : pkScripts->GetChildren())
            if (auto* pkScreen = dynamic_cast<Container*>(pkObject))
                kScreens.push_back(pkScreen);
        CScreenManager* pkManager = GetScreenManager();
        for (Container* pkScreen : kScreens) {
            pkManager->SetRoot(pkScreen);
            for (int i = 0; i <= 4; ++i) {
                for (int j = 0; j <= 4; ++j) {
                    const int iX = 200 * i;
                    const int iY = 150 * j;
                    pkManager->SetMenuClock(static_cast<float>(i * 5 + j) * 0.3f);
                    if (pkManager->GetRoot())
                        pkManager->GetRoot()->MouseDownAt(iX, iY, 0);
                    pkManager->OnMouse(iX, iY, 0, j - 2);
                    if (pkManager->GetRoot())
                        pkManager->GetRoot()->MouseUpAt(iX, iY, 0);
                    pkManager->UpdateRoot();
                }
                if (i == 2)
                    pkManager->DisableMouse();
            }
            pkManager->EnableMouse();
            if (pkManager->GetRoot()) {
                pkManager->GetRoot()->OnKey(11);
                pkManager->GetRoot()->OnChar('a');
                pkManager->GetRoot()->SetAlpha(0.5f);
                pkManager->GetRoot()->SetActivated(false);
                pkManager->UpdateRoot();
            }
            pkManager->DrawBackground();
            kSetup.m_spCamera->DrawScene();
            pkManager->SetRoot(nullptr);
        }
        kSetup.m_spRender->ClearLog();
    }
    pkScripts->Clear();
    // Names from the input stay out of the caches of the next run.
    CTextureCache::Get().Clear();
    Container::ReleaseSharedBackgrounds();
    return 0;
}

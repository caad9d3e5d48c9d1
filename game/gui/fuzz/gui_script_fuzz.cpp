// Fuzz target: bytes used as a GUI script: the screens it defines are loaded, each shown as
// the root, updated, pressed, released and moved over on a grid of points (with the mouse
// on and off); its widgets are used as their screens use them (text typed, erased and
// validated, lists scrolled and selected, bar values, bitmap texts changed, model views
// animated and ticked); drawn through the recording renderer with the 3-D scene and the
// glyph copies, hidden and deleted. The scene root must be empty again afterwards.
#include <cstdlib>
#include <vector>

#include "game/gui/ActionRotate3DObject.h"
#include "game/gui/BMPFont.h"
#include "game/gui/BitmapFontCache.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/List.h"
#include "game/gui/ProgressBar.h"
#include "game/gui/TextBox.h"
#include "game/gui/fuzz/GuiFuzzSupport.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

// Uses the widgets below the control as the menu screens do.
void UseWidgets(Control* pkControl, int iRound)
{
    if (!pkControl)
        return;
    for (int e = 0; e < BaseGUI::EVENT_COUNT; ++e) {
        if (auto* pkView = dynamic_cast<ActionRotate3DObject*>(pkControl->GetEventAction(BaseGUI::Event(e)))) {
            pkView->SetAnimation(pkView->GetFile(), iRound % 2 == 0, 60.0f);
            pkView->Execute();
            pkView->Tick(0.25f * static_cast<float>(iRound));
        }
    }
    if (auto* pkBox = dynamic_cast<TextBox*>(pkControl)) {
        pkBox->SetFocus(true);
        for (int c : {int('a'), int('|'), int('B'), 200, 8, int('7'), int(' ')})
            pkBox->OnChar(c);
        pkBox->OnKey(TextBox::ACTION_ERASE);
        pkBox->UpdateFrame();
        pkBox->OnKey(TextBox::ACTION_VALIDATE);
        pkBox->AssignText(pkBox->TakeText() + "x");
    } else if (auto* pkBar = dynamic_cast<ProgressBar*>(pkControl)) {
        pkBar->SetValue(0.37f * static_cast<float>(iRound) - 0.2f);
    } else if (auto* pkText = dynamic_cast<BMPFont*>(pkControl)) {
        pkText->ChangeText(iRound % 2 ? "" : pkText->GetText() + " 9 %");
    }
    if (auto* pkList = dynamic_cast<List*>(pkControl)) {
        pkList->SetFocus(true);
        for (int iKey : {List::ACTION_DOWN, List::ACTION_PAGE_DOWN, List::ACTION_UP, List::ACTION_PAGE_UP})
            pkList->OnKey(iKey);
        pkList->SelectRow(iRound);
        pkList->OnMouseMove(0.5f, 0.5f, 0, -1.0f);
        (void)pkList->GetSelectedIndex();
        if (auto* pkRow = dynamic_cast<FastFont*>(pkList->GetChild(0)))
            pkList->ApplyColumns(pkRow);
        if (iRound == 3)
            pkList->Clear();
    }
    if (auto* pkContainer = dynamic_cast<Container*>(pkControl))
        for (int i = 0; i < pkContainer->GetChildCount(); ++i)
            UseWidgets(pkContainer->GetChild(i), iRound);
}

}  // namespace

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
                if (pkManager->GetRoot())
                    UseWidgets(pkManager->GetRoot(), i);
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
            pkManager->DrawQueuedBlits();
            pkManager->SetRoot(nullptr);
        }
        kSetup.m_spRender->ClearLog();
    }
    pkScripts->Clear();
    // Deleted with their screens, the model views leave nothing in the 3-D scene.
    if (kSetup.m_spSceneRoot->GetUsedChildCount() != 0)
        std::abort();
    // Names from the input stay out of the caches of the next run.
    CTextureCache::Get().Clear();
    Container::ReleaseSharedBackgrounds();
    BitmapFontCache::Get().Release();
    GetScreenManager()->ClearTextInput();
    return 0;
}

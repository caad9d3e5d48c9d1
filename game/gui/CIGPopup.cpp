// CIGPopup: the popup's controls and its answer.
#include "game/gui/CIGPopup.h"

#include <algorithm>

#include "game/gui/ActionAnimableImage.h"
#include "game/gui/Button.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/MenuButton.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/StringTable.h"

namespace {

enum { STRING_CONTINUE = 13, STRING_CANCEL = 14 };
constexpr const char* LINES[3] = {"alert_text", "alert_text2", "alert_text3"};
constexpr float LINE_Y[3] = {0.57f, 0.53f, 0.49f};
constexpr const char* BACK = "alert_back_button";
constexpr const char* YES = "alert_yes_button";
constexpr const char* NO = "alert_no_button";
constexpr const char* CONTINUE = "alert_continuer_button";
constexpr const char* CANCEL = "alert_annuler_button";

std::string Quoted(const std::string& kText)
{
    return "\"" + kText + "\"";
}

// A button as a script gives it: name, place, return value and text.
MenuButton* MakeButton(const char* pcName, float fX, int iReturn, const std::string& kText)
{
    auto* pkButton = new MenuButton;
    pkButton->SetProperty("name", Quoted(pcName));
    pkButton->SetProperty("x", std::to_string(fX));
    pkButton->SetProperty("y", "0.39");
    pkButton->SetProperty("z", "0.0002");
    pkButton->SetProperty("return_value", std::to_string(iReturn));
    pkButton->SetLabelTexts(kText, "");
    return pkButton;
}

void CentreLine(FastFont* pkLine, float fY)
{
    pkLine->SetPosition((1.0f - pkLine->GetTextWidth()) * 0.5f, fY, pkLine->GetZ());
}

}  // namespace

void DeleteContainerChildren(Container* pkContainer)
{
    if (!pkContainer)
        return;
    while (pkContainer->GetChildCount() > 0) {
        Control* pkChild = pkContainer->GetChild(0);
        if (!pkChild)
            break;
        pkContainer->RemoveChild(pkChild);
        pkChild->Hide();
        delete pkChild;
    }
}

std::string CIGPopup::WithoutHotKeyMarks(const std::string& kText)
{
    std::string kOut = kText;
    kOut.erase(std::remove(kOut.begin(), kOut.end(), '&'), kOut.end());
    return kOut;
}

CIGPopup::CIGPopup(const std::string& kText, const std::string& kText2, const std::string& kButton1,
                   const std::string& kButton2, int iKind)
{
    const std::string kFirst = WithoutHotKeyMarks(kButton1);
    const std::string kSecond = WithoutHotKeyMarks(kButton2);
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    auto* pkContainer = dynamic_cast<Container*>(pkScripts->FindByName(CONTAINER));
    const bool bMade = pkContainer == nullptr;
    if (pkContainer) {
        // The earlier popup's controls go (a script's own container keeps its settings).
        DeleteContainerChildren(pkContainer);
    } else {
        pkContainer = new Container;
        pkContainer->SetName(CONTAINER);
        pkContainer->SetPosition(0.0f, 0.0f, 0.0003f);
        pkContainer->SetSize(1.0f, 1.0f);
        pkContainer->RunLoadedHook();
        pkContainer->SetParent(pkScripts);
    }

    std::vector<Control*> kChildren;
    auto* pkBox = new Button;
    pkBox->SetPosition(0.2f, 0.37f, 0.0003f);
    pkBox->SetSize(0.6f, 0.3f);
    auto* pkImage = new ActionAnimableImage;
    pkImage->SetProperty("list", "(" + Quoted(BOX_IMAGE) + ")");
    pkImage->SetParent(pkBox);
    pkImage->RunLoadedHook();
    if (ScriptProperty* pkStates = pkBox->FindProperty("state_normal"))
        static_cast<ScriptObjectList*>(pkStates->GetTarget())->Add(pkImage);
    else
        delete pkImage;
    kChildren.push_back(pkBox);
    const NiRgba kBlue{0.0f, 0.66f, 1.0f, 1.0f};
    const NiRgba kClear{0.0f, 0.0f, 0.0f, 0.0f};
    FastFont* apkLines[3] = {};
    for (int i = 0; i < 3; ++i) {
        apkLines[i] = new FastFont("", 0.26f, kBlue, kClear, kClear, 0);
        apkLines[i]->SetName(LINES[i]);
        apkLines[i]->SetPosition(0.5f, LINE_Y[i], 0.0001f);
        kChildren.push_back(apkLines[i]);
    }
    kChildren.push_back(MakeButton(BACK, 0.45f, 0, kFirst));
    kChildren.push_back(MakeButton(YES, 0.26f, 1, kFirst));
    kChildren.push_back(MakeButton(NO, 0.64f, 2, kSecond));
    kChildren.push_back(MakeButton(CONTINUE, 0.26f, 1, GetLocalString(STRING_CONTINUE)));
    kChildren.push_back(MakeButton(CANCEL, 0.64f, 2, GetLocalString(STRING_CANCEL)));
    for (Control* pkChild : kChildren) {
        pkChild->RunLoadedHook();
        pkContainer->AddChild(pkChild);
    }
    if (bMade)
        pkScripts->AddChild(pkContainer);
    pkContainer->OnSceneLoaded();

    const std::string akText[3] = {kText, kText2, ""};
    for (int i = 0; i < 3; ++i) {
        apkLines[i]->SetText(akText[i].c_str());
        CentreLine(apkLines[i], LINE_Y[i]);
    }

    for (const char* pcName : {BACK, YES, NO, CONTINUE, CANCEL})
        if (auto* pkButton = dynamic_cast<MenuButton*>(pkContainer->FindByName(pcName)))
            pkButton->HideAndDeactivate();
    for (const char* pcName : iKind == KIND_BACK_ONLY ? std::vector<const char*>{BACK} : std::vector<const char*>{YES, NO})
        if (auto* pkButton = dynamic_cast<MenuButton*>(pkContainer->FindByName(pcName))) {
            pkButton->SetVisible(true);
            pkButton->ShowAndActivate();
        }

    m_pkRoot = pkContainer;
    m_pkScreens->ReplaceRoot(pkContainer);
    pkContainer->Show();
    m_pkScreens->UpdateRoot();
    EnableDialogMouse();
}

bool CIGPopup::OnAnswer(int iAnswer)
{
    if (IRaceEvents* pkEvents = GetRaceEvents())
        pkEvents->OnDialogAnswer(iAnswer - 1);
    return false;
}

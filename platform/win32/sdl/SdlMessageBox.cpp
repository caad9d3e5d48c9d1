// Message boxes on a display through SDL2 (SDL video is started for a box shown before
// the first window), or in the layer's own window where SDL's box cannot be shown;
// standard error as well, and alone where SDL finds no real display (offscreen, dummy,
// none).
#include "platform/win32/Win32Debug.h"
#include "platform/win32/sdl/PlainMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool HasDisplay()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    const char* pcDriver = SDL_GetCurrentVideoDriver();
    if (!pcDriver)
        return false;
    return std::strcmp(pcDriver, "offscreen") != 0 && std::strcmp(pcDriver, "dummy") != 0;
}

struct ButtonSet {
    std::vector<SDL_MessageBoxButtonData> kButtons;
};

ButtonSet ButtonsOf(UINT uType)
{
    ButtonSet kSet;
    auto Add = [&](int iId, const char* pcText) {
        SDL_MessageBoxButtonData kButton{};
        kButton.buttonid = iId;
        kButton.text = pcText;
        kSet.kButtons.push_back(kButton);
    };
    switch (uType & MB_TYPEMASK) {
    case MB_OKCANCEL: Add(IDOK, "OK"); Add(IDCANCEL, "Cancel"); break;
    case MB_ABORTRETRYIGNORE: Add(IDABORT, "Abort"); Add(IDRETRY, "Retry"); Add(IDIGNORE, "Ignore"); break;
    case MB_YESNOCANCEL: Add(IDYES, "Yes"); Add(IDNO, "No"); Add(IDCANCEL, "Cancel"); break;
    case MB_YESNO: Add(IDYES, "Yes"); Add(IDNO, "No"); break;
    case MB_RETRYCANCEL: Add(IDRETRY, "Retry"); Add(IDCANCEL, "Cancel"); break;
    default: Add(IDOK, "OK"); break;
    }
    // The default button answers Return; the last button (or the only one) answers Escape.
    std::size_t uiDefault = ((uType & MB_DEFMASK) >> 8);
    if (uiDefault >= kSet.kButtons.size())
        uiDefault = 0;
    kSet.kButtons[uiDefault].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    kSet.kButtons.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    return kSet;
}

Uint32 FlagsOf(UINT uType)
{
    switch (uType & MB_ICONMASK) {
    case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// The box in the layer's own window, with the same buttons.
int ShowPlainBox(const char* pcText, const char* pcCaption, const ButtonSet& kSet, int iFirst)
{
    std::vector<PlainBoxButton> kButtons;
    int iDefault = kSet.kButtons.front().buttonid;
    for (const SDL_MessageBoxButtonData& kButton : kSet.kButtons) {
        kButtons.push_back({kButton.buttonid, kButton.text});
        if (kButton.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT)
            iDefault = kButton.buttonid;
    }
    const int iAnswer = RunPlainBox(pcCaption, pcText, kButtons, iDefault, kSet.kButtons.back().buttonid);
    return iAnswer < 0 ? iFirst : iAnswer;
}

int ShowOnDisplay(const char* pcText, const char* pcCaption, UINT uType, int iFirst)
{
    if (!HasDisplay())
        return iFirst;
    ButtonSet kSet = ButtonsOf(uType);
    SDL_MessageBoxData kData{};
    kData.flags = FlagsOf(uType);
    kData.window = nullptr;
    kData.title = pcCaption;
    kData.message = pcText;
    kData.numbuttons = static_cast<int>(kSet.kButtons.size());
    kData.buttons = kSet.kButtons.data();
    int iPressed = -1;
    // SDL's box fails where it finds no dialog program and no X core font to draw with:
    // the layer's own window shows the text then.
    if (SDL_ShowMessageBox(&kData, &iPressed) != 0) {
        std::fprintf(stderr, "Message box: no box of the system could be shown (%s); the layer shows its own\n",
                     SDL_GetError());
        return ShowPlainBox(pcText, pcCaption, kSet, iFirst);
    }
    // Closing the box without a button counts as Cancel where there is one, else OK.
    if (iPressed < 0)
        return kSet.kButtons.back().buttonid;
    return iPressed;
}

int SdlMessageBox(const char* pcText, const char* pcCaption, UINT uType)
{
    // The text always goes to standard error as well, so that logs keep it.
    const int iFirst = KartStderrMessageBox(pcText, pcCaption, uType);
    // A box before the first window (a start-up check) finds SDL video not running: it is
    // started for the box alone, and shows it where there is a display.
    const bool bStarted = SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const int iAnswer = ShowOnDisplay(pcText, pcCaption, uType, iFirst);
    if (bStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return iAnswer;
}

} // namespace

void KartInstallSdlMessageBoxPresenter()
{
    KartSetMessageBoxPresenter(SdlMessageBox);
}

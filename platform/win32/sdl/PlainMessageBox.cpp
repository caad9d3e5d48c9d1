// The layer's own message box window: layout, painting and its small event loop.
#include "platform/win32/sdl/PlainMessageBox.h"

#include "platform/win32/sdl/GdiFont.h"

#include <algorithm>

namespace {

constexpr int kMargin = 20;
constexpr int kLineGap = 4;
constexpr int kButtonHeight = 32;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonGap = 12;
constexpr int kMinWidth = 280;
constexpr Uint32 kBackground = 0xE8E8E8;
constexpr Uint32 kInk = 0x101010;
constexpr Uint32 kButtonFace = 0xD2D2D2;
constexpr Uint32 kButtonEdge = 0x606060;
constexpr Uint32 kHotEdge = 0x1E4FA0;

// The text cut at its line ends, each line wrapped at blanks (a word longer than a line is
// cut).
std::vector<std::string> WrapLines(const std::string& kText)
{
    std::vector<std::string> kLines;
    size_t uiStart = 0;
    while (uiStart <= kText.size()) {
        size_t uiEnd = kText.find('\n', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = kText.size();
        std::string kRest = kText.substr(uiStart, uiEnd - uiStart);
        if (!kRest.empty() && kRest.back() == '\r')
            kRest.pop_back();
        do {
            if (kRest.size() <= static_cast<size_t>(kPlainBoxLineCharacters)) {
                kLines.push_back(kRest);
                break;
            }
            size_t uiCut = kRest.rfind(' ', static_cast<size_t>(kPlainBoxLineCharacters));
            if (uiCut == std::string::npos || uiCut == 0)
                uiCut = static_cast<size_t>(kPlainBoxLineCharacters);
            kLines.push_back(kRest.substr(0, uiCut));
            kRest.erase(0, kRest[uiCut] == ' ' ? uiCut + 1 : uiCut);
        } while (!kRest.empty());
        uiStart = uiEnd + 1;
    }
    return kLines;
}

int ButtonWidth(const PlainBoxButton& kButton)
{
    return std::max(kButtonMinWidth, static_cast<int>(kButton.kLabel.size()) * kPlainBoxCellWidth + 24);
}

void Fill(SDL_Surface* pkSurface, int x, int y, int w, int h, Uint32 uiRgb)
{
    SDL_Rect kRect{x, y, w, h};
    SDL_FillRect(pkSurface, &kRect, SDL_MapRGB(pkSurface->format, static_cast<Uint8>(uiRgb >> 16),
                                                static_cast<Uint8>(uiRgb >> 8), static_cast<Uint8>(uiRgb)));
}

void Outline(SDL_Surface* pkSurface, const SDL_Rect& r, int iThickness, Uint32 uiRgb)
{
    Fill(pkSurface, r.x, r.y, r.w, iThickness, uiRgb);
    Fill(pkSurface, r.x, r.y + r.h - iThickness, r.w, iThickness, uiRgb);
    Fill(pkSurface, r.x, r.y, iThickness, r.h, uiRgb);
    Fill(pkSurface, r.x + r.w - iThickness, r.y, iThickness, r.h, uiRgb);
}

void DrawText(SDL_Surface* pkSurface, const std::string& kText, int x, int y)
{
    const int iScale = kPlainBoxCellWidth / kGdiFontCellWidth;
    for (size_t i = 0; i < kText.size(); ++i)
        for (int row = 0; row < kGdiFontCellHeight; ++row)
            for (int col = 0; col < kGdiFontCellWidth; ++col)
                if (GdiGlyphPixel(static_cast<unsigned char>(kText[i]), col, row))
                    Fill(pkSurface, x + static_cast<int>(i) * kPlainBoxCellWidth + col * iScale, y + row * iScale,
                         iScale, iScale, kInk);
}

int ButtonAt(const PlainBoxLayout& kLayout, int x, int y)
{
    const SDL_Point kPoint{x, y};
    for (size_t i = 0; i < kLayout.kButtons.size(); ++i)
        if (SDL_PointInRect(&kPoint, &kLayout.kButtons[i]))
            return static_cast<int>(i);
    return -1;
}

int IndexOf(const std::vector<PlainBoxButton>& kButtons, int iId)
{
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].iId == iId)
            return static_cast<int>(i);
    return 0;
}

} // namespace

PlainBoxLayout LayOutPlainBox(const std::string& kText, const std::vector<PlainBoxButton>& kButtons)
{
    PlainBoxLayout kLayout;
    kLayout.kLines = WrapLines(kText);
    size_t uiWidest = 0;
    for (const std::string& kLine : kLayout.kLines)
        uiWidest = std::max(uiWidest, kLine.size());
    const int iTextWidth = static_cast<int>(uiWidest) * kPlainBoxCellWidth;
    const int iTextHeight = static_cast<int>(kLayout.kLines.size()) * (kPlainBoxCellHeight + kLineGap) - kLineGap;
    int iRowWidth = 0;
    for (const PlainBoxButton& kButton : kButtons)
        iRowWidth += ButtonWidth(kButton) + (iRowWidth > 0 ? kButtonGap : 0);
    kLayout.iWidth = std::max({kMinWidth, iTextWidth + 2 * kMargin, iRowWidth + 2 * kMargin});
    kLayout.iHeight = kMargin + iTextHeight + kMargin + kButtonHeight + kMargin;
    kLayout.iTextX = kMargin;
    kLayout.iTextY = kMargin;
    // The buttons centred in a row under the text.
    int x = (kLayout.iWidth - iRowWidth) / 2;
    const int y = kLayout.iHeight - kMargin - kButtonHeight;
    for (const PlainBoxButton& kButton : kButtons) {
        kLayout.kButtons.push_back(SDL_Rect{x, y, ButtonWidth(kButton), kButtonHeight});
        x += ButtonWidth(kButton) + kButtonGap;
    }
    return kLayout;
}

void DrawPlainBox(SDL_Surface* pkSurface, const PlainBoxLayout& kLayout, const std::vector<PlainBoxButton>& kButtons,
                  int iHot)
{
    Fill(pkSurface, 0, 0, kLayout.iWidth, kLayout.iHeight, kBackground);
    int y = kLayout.iTextY;
    for (const std::string& kLine : kLayout.kLines) {
        DrawText(pkSurface, kLine, kLayout.iTextX, y);
        y += kPlainBoxCellHeight + kLineGap;
    }
    for (size_t i = 0; i < kLayout.kButtons.size() && i < kButtons.size(); ++i) {
        const SDL_Rect& r = kLayout.kButtons[i];
        Fill(pkSurface, r.x, r.y, r.w, r.h, kButtonFace);
        const bool bHot = static_cast<int>(i) == iHot;
        Outline(pkSurface, r, bHot ? 2 : 1, bHot ? kHotEdge : kButtonEdge);
        const int iLabel = static_cast<int>(kButtons[i].kLabel.size()) * kPlainBoxCellWidth;
        DrawText(pkSurface, kButtons[i].kLabel, r.x + (r.w - iLabel) / 2, r.y + (r.h - kPlainBoxCellHeight) / 2);
    }
}

int RunPlainBox(const char* pcCaption, const std::string& kText, const std::vector<PlainBoxButton>& kButtons,
                int iDefault, int iEscape)
{
    if (kButtons.empty())
        return -1;
    const PlainBoxLayout kLayout = LayOutPlainBox(kText, kButtons);
    SDL_Window* pkWindow = SDL_CreateWindow(pcCaption ? pcCaption : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            kLayout.iWidth, kLayout.iHeight, SDL_WINDOW_SHOWN);
    if (!pkWindow)
        return -1;
    const Uint32 uiWindowId = SDL_GetWindowID(pkWindow);
    int iHot = IndexOf(kButtons, iDefault);
    int iPressed = -1;
    int iAnswer = -1;
    std::vector<SDL_Event> kOthers;
    auto Paint = [&] {
        if (SDL_Surface* pkSurface = SDL_GetWindowSurface(pkWindow)) {
            DrawPlainBox(pkSurface, kLayout, kButtons, iHot);
            SDL_UpdateWindowSurface(pkWindow);
        }
    };
    Paint();
    while (iAnswer < 0) {
        SDL_Event kEvent;
        if (!SDL_WaitEventTimeout(&kEvent, 100)) {
            // Some systems show the window only after a while: it is painted again.
            Paint();
            continue;
        }
        switch (kEvent.type) {
        case SDL_QUIT:
            // The program is asked to end (a signal, say): the box closes, and the program
            // still gets the request.
            kOthers.push_back(kEvent);
            iAnswer = iEscape;
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            // The box has no use for these; another window's are kept.
            if (kEvent.window.windowID != uiWindowId)
                kOthers.push_back(kEvent);
            break;
        case SDL_WINDOWEVENT:
            if (kEvent.window.windowID != uiWindowId)
                kOthers.push_back(kEvent);
            else if (kEvent.window.event == SDL_WINDOWEVENT_CLOSE)
                iAnswer = iEscape;
            else if (kEvent.window.event == SDL_WINDOWEVENT_EXPOSED || kEvent.window.event == SDL_WINDOWEVENT_SHOWN ||
                     kEvent.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Paint();
            break;
        case SDL_KEYDOWN:
            if (kEvent.key.windowID != uiWindowId) {
                kOthers.push_back(kEvent);
                break;
            }
            switch (kEvent.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE: iAnswer = kButtons[static_cast<size_t>(iHot)].iId; break;
            case SDLK_ESCAPE: iAnswer = iEscape; break;
            case SDLK_LEFT:
                iHot = (iHot + static_cast<int>(kButtons.size()) - 1) % static_cast<int>(kButtons.size());
                Paint();
                break;
            case SDLK_RIGHT:
            case SDLK_TAB:
                iHot = (iHot + 1) % static_cast<int>(kButtons.size());
                Paint();
                break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (kEvent.button.windowID != uiWindowId)
                kOthers.push_back(kEvent);
            else if (kEvent.button.button == SDL_BUTTON_LEFT)
                iPressed = ButtonAt(kLayout, kEvent.button.x, kEvent.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (kEvent.button.windowID != uiWindowId) {
                kOthers.push_back(kEvent);
            } else if (kEvent.button.button == SDL_BUTTON_LEFT) {
                const int iAt = ButtonAt(kLayout, kEvent.button.x, kEvent.button.y);
                if (iAt >= 0 && iAt == iPressed)
                    iAnswer = kButtons[static_cast<size_t>(iAt)].iId;
                iPressed = -1;
            }
            break;
        default:
            // Anything else is another window's (or nobody's): kept for the program.
            kOthers.push_back(kEvent);
            break;
        }
    }
    SDL_DestroyWindow(pkWindow);
    for (SDL_Event& kEvent : kOthers)
        SDL_PushEvent(&kEvent);
    return iAnswer;
}

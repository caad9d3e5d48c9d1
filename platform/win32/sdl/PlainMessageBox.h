// The message box the layer draws itself, in a window of its own through SDL2: shown where
// SDL's own box cannot be (its X11 box needs the server's core fonts, which many systems
// lack). The text is drawn with the GDI subset's bitmap font, doubled; the buttons sit in a
// row under it. Return answers the default button, Escape and closing the window the
// last one.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

struct PlainBoxButton {
    int iId = 0;
    std::string kLabel;
};

struct PlainBoxLayout {
    int iWidth = 0;
    int iHeight = 0;
    // The text's lines (cut at line ends and wrapped at blanks) and where the first one starts.
    std::vector<std::string> kLines;
    int iTextX = 0;
    int iTextY = 0;
    std::vector<SDL_Rect> kButtons;
};

// Pixels of one character cell (the 6 x 8 cell doubled) and the most characters a line holds.
constexpr int kPlainBoxCellWidth = 12;
constexpr int kPlainBoxCellHeight = 16;
constexpr int kPlainBoxLineCharacters = 56;

PlainBoxLayout LayOutPlainBox(const std::string& kText, const std::vector<PlainBoxButton>& kButtons);
// Paints the box into a 32-bit surface of the layout's size; button iHot is outlined as the
// default one.
void DrawPlainBox(SDL_Surface* pkSurface, const PlainBoxLayout& kLayout, const std::vector<PlainBoxButton>& kButtons,
                  int iHot);
// Shows the box in a window (SDL video must be running) until a button is chosen; its id,
// or -1 when no window could be made. Events of other windows meanwhile are kept for them.
int RunPlainBox(const char* pcCaption, const std::string& kText, const std::vector<PlainBoxButton>& kButtons,
                int iDefault, int iEscape);

// xshot: writes the X root window as a 24-bit BMP, for the real-window run's screenshots;
// or lists the windows shown on the screen.
//
//   xshot OUT.bmp        (the display from DISPLAY)
//   xshot --windows      the root window's children that are mapped and viewable, one id
//                        (decimal) a line, whatever their names and properties: a message
//                        box with a UTF-8 title and no process id is found this way
//
// Exit code 0 when written (listed), 1 otherwise.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t>& k, std::uint16_t v)
{
    k.push_back(static_cast<std::uint8_t>(v));
    k.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& k, std::uint32_t v)
{
    Put16(k, static_cast<std::uint16_t>(v));
    Put16(k, static_cast<std::uint16_t>(v >> 16));
}

// The shift that brings a channel mask's lowest bit to bit 0, and the mask's width.
void MaskShape(unsigned long ulMask, int& iShift, int& iBits)
{
    iShift = 0;
    iBits = 0;
    while (ulMask && !(ulMask & 1)) {
        ulMask >>= 1;
        ++iShift;
    }
    while (ulMask & 1) {
        ulMask >>= 1;
        ++iBits;
    }
}

// A window listed by the query may be gone when its attributes are asked for (a program
// that closes one window and opens the next): the request then fails (BadWindow) and the
// window is left out, where the default handler would end the listing.
int IgnoreGoneWindow(Display*, XErrorEvent*)
{
    return 0;
}

// Prints the viewable children of the root window; a child destroyed meanwhile is left out.
int ListWindows(Display* pkDisplay, Window kRoot)
{
    XSetErrorHandler(IgnoreGoneWindow);
    Window kRootBack = 0, kParent = 0;
    Window* pkChildren = nullptr;
    unsigned int uiCount = 0;
    if (!XQueryTree(pkDisplay, kRoot, &kRootBack, &kParent, &pkChildren, &uiCount))
        return 1;
    for (unsigned int i = 0; i < uiCount; ++i) {
        XWindowAttributes kAttributes{};
        if (XGetWindowAttributes(pkDisplay, pkChildren[i], &kAttributes) && kAttributes.map_state == IsViewable)
            std::printf("%lu\n", static_cast<unsigned long>(pkChildren[i]));
    }
    if (pkChildren)
        XFree(pkChildren);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xshot OUT.bmp | xshot --windows\n");
        return 1;
    }
    Display* pkDisplay = XOpenDisplay(nullptr);
    if (!pkDisplay) {
        std::fprintf(stderr, "xshot: no X display\n");
        return 1;
    }
    const Window kRoot = DefaultRootWindow(pkDisplay);
    if (std::string(argv[1]) == "--windows") {
        const int iCode = ListWindows(pkDisplay, kRoot);
        XCloseDisplay(pkDisplay);
        return iCode;
    }
    XWindowAttributes kAttributes{};
    XGetWindowAttributes(pkDisplay, kRoot, &kAttributes);
    const int iWidth = kAttributes.width, iHeight = kAttributes.height;
    XImage* pkImage = XGetImage(pkDisplay, kRoot, 0, 0, static_cast<unsigned>(iWidth), static_cast<unsigned>(iHeight),
                                AllPlanes, ZPixmap);
    if (!pkImage) {
        std::fprintf(stderr, "xshot: the root window cannot be read\n");
        XCloseDisplay(pkDisplay);
        return 1;
    }
    int aiShift[3], aiBits[3];
    MaskShape(pkImage->red_mask, aiShift[0], aiBits[0]);
    MaskShape(pkImage->green_mask, aiShift[1], aiBits[1]);
    MaskShape(pkImage->blue_mask, aiShift[2], aiBits[2]);
    const int iRow = (iWidth * 3 + 3) & ~3;
    std::vector<std::uint8_t> kFile;
    kFile.push_back('B');
    kFile.push_back('M');
    Put32(kFile, static_cast<std::uint32_t>(54 + iRow * iHeight));
    Put32(kFile, 0);
    Put32(kFile, 54);
    Put32(kFile, 40);
    Put32(kFile, static_cast<std::uint32_t>(iWidth));
    Put32(kFile, static_cast<std::uint32_t>(iHeight));
    Put16(kFile, 1);
    Put16(kFile, 24);
    for (int i = 0; i < 6; ++i) Put32(kFile, 0);
    // Rows bottom-up, each pixel blue, green, red.
    for (int y = iHeight - 1; y >= 0; --y) {
        const std::size_t uiStart = kFile.size();
        for (int x = 0; x < iWidth; ++x) {
            const unsigned long ulPixel = XGetPixel(pkImage, x, y);
            for (int c = 2; c >= 0; --c) {
                const unsigned long ulMax = (1ul << aiBits[c]) - 1;
                const unsigned long ulValue = ulMax ? ((ulPixel >> aiShift[c]) & ulMax) * 255 / ulMax : 0;
                kFile.push_back(static_cast<std::uint8_t>(ulValue));
            }
        }
        kFile.resize(uiStart + static_cast<std::size_t>(iRow), 0);
    }
    XDestroyImage(pkImage);
    XCloseDisplay(pkDisplay);
    std::FILE* pkOut = std::fopen(argv[1], "wb");
    if (!pkOut || std::fwrite(kFile.data(), 1, kFile.size(), pkOut) != kFile.size()) {
        std::fprintf(stderr, "xshot: %s cannot be written\n", argv[1]);
        if (pkOut) std::fclose(pkOut);
        return 1;
    }
    return std::fclose(pkOut) == 0 ? 0 : 1;
}

#include "platform/d3d7/tests/XWindowPicture.h"

#include <SDL.h>

#if KART_TEST_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace d3d7test {

#if KART_TEST_X11
namespace {

bool g_xError = false;

int RecordXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

}  // namespace

bool XWindowPicture(SDL_Window* window, int width, int height, std::vector<std::uint32_t>& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // An unmapped or already destroyed window is an X error: reported here, not the end of
    // the process.
    XSetErrorHandler(RecordXError);
    g_xError = false;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height), AllPlanes,
                              ZPixmap);
    XSync(display, False);
    if (!image || g_xError) {
        if (image) XDestroyImage(image);
        return false;
    }
    out.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[std::size_t(y) * width + x] = std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return true;
}
#else
bool XWindowPicture(SDL_Window*, int, int, std::vector<std::uint32_t>&) { return false; }
#endif

}  // namespace d3d7test

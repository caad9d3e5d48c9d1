// What a real X window shows, read from the X server through a connection of its own (the
// server's copy of the window, not its GL surface): for tests that watch when a present
// reaches the window.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace d3d7test {

// The window's pixels as 0x00RRGGBB, rows top-down. False when it is not an X window (another
// video driver, or a build without the X11 library) or the server cannot give them.
bool XWindowPicture(SDL_Window* window, int width, int height, std::vector<std::uint32_t>& out);

}  // namespace d3d7test

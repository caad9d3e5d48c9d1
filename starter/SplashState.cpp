// The slideshow starter on SDL 1.2.
#include "starter/SplashState.h"

#include "platform/shell/ShellExecute.h"
#include "platform/win32/windows.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

SplashFrameObserver g_observer;

void FatalError(const char* text) {
    MessageBoxA(nullptr, text, kFatalErrorCaption, MB_ICONERROR | MB_OK);
}

// Loads "splash\" + name; null when it does not load.
SDL_Surface* LoadSplashImage(const std::string& name) {
    std::string path = KartResolvePath((std::string(kSplashFolder) + name).c_str());
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        return nullptr;
    return SDL_LoadBMP_RW(rw, 1);
}

// Reads whitespace-separated tokens; an empty token means nothing more to read.
class TokenReader {
public:
    explicit TokenReader(std::istream& in) : m_in(in) {}
    std::string Next() {
        std::string token;
        m_in >> token;
        return token;
    }
    // True when only blanks remain.
    bool AtEnd() {
        m_in >> std::ws;
        return m_in.peek() == std::char_traits<char>::eof();
    }

private:
    std::istream& m_in;
};

}  // namespace

SplashState::~SplashState() {
    FreeImages();
}

void SplashState::FreeImages() {
    for (SDL_Surface* image : images)
        SDL_FreeSurface(image);
    images.clear();
}

SplashState& GetSplashState() {
    static SplashState state;
    return state;
}

void SetSplashFrameObserver(SplashFrameObserver observer) {
    g_observer = std::move(observer);
}

bool LoadSplashConfig(SplashState& state) {
    std::ifstream file(KartResolvePath(kSplashConfigPath), std::ios::binary);
    if (!file)
        return false;
    TokenReader reader(file);
    if (reader.AtEnd())
        return true;
    const char* error = nullptr;
    for (;;) {
        std::string key = reader.Next();
        std::string value = reader.Next();
        if (key.empty())
            return true;
        if (key == "time") {
            state.time = static_cast<std::uint32_t>(std::atoi(value.c_str()));
        } else if (key == "width") {
            state.width = std::atoi(value.c_str());
        } else if (key == "height") {
            state.height = std::atoi(value.c_str());
        } else if (key == "exe") {
            state.exe = value;
            if (GetFileAttributesA(value.c_str()) == INVALID_FILE_ATTRIBUTES) {
                error = "Executable not found";
                break;
            }
        } else if (key == "img") {
            if (SDL_Surface* image = LoadSplashImage(value))
                state.images.push_back(image);
        } else {
            error = "Invalid config file";
            break;
        }
        if (reader.AtEnd())
            return true;
    }
    FatalError(error);
    state.FreeImages();
    return false;
}

void LaunchGame(const SplashState& state) {
    ShellExecuteA(nullptr, "open", state.exe.c_str(), nullptr, nullptr, SW_SHOW);
}

int RunSplash() {
    SplashState& state = GetSplashState();
    // The check for the SDL library file has no meaning here: the program would not have
    // started without it.
    if (!LoadSplashConfig(state)) {
        FatalError("Error while loading configuration file");
        return 0;
    }
    unsetenv("SDL_VIDEO_WINDOW_POS");
    setenv("SDL_VIDEO_CENTERED", "1", 1);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
        FatalError("Impossible to initialize SDL");
        state.FreeImages();
        return 0;
    }
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    int depth = (info && info->vfmt) ? info->vfmt->BitsPerPixel : 32;
    SDL_Surface* screen = SDL_SetVideoMode(state.width, state.height, depth, SDL_HWSURFACE | SDL_NOFRAME);
    if (!screen) {
        FatalError("Could not create render window");
    } else {
        SDL_WM_SetCaption(kSplashCaption, kSplashCaption);
        int index = 0;
        while (!state.images.empty()) {
            SDL_Surface* image = state.images.front();
            state.images.pop_front();
            // Whole image to the top-left corner: no clearing, scaling or centring.
            SDL_UpperBlit(image, nullptr, screen, nullptr);
            SDL_Flip(screen);
            SDL_FreeSurface(image);
            if (g_observer)
                g_observer(screen, index);
            ++index;
            Uint32 start = SDL_GetTicks();
            if (state.time != 0) {
                // Events are taken and dropped: nothing shortens the show. The short
                // delay keeps the wait from spinning the processor.
                SDL_Event event;
                while (SDL_GetTicks() - start < state.time) {
                    while (SDL_PollEvent(&event)) {
                    }
                    SDL_Delay(1);
                }
            }
        }
    }
    // Images left over when the window failed go before SDL does.
    state.FreeImages();
    SDL_Quit();
    LaunchGame(state);
    return 0;
}

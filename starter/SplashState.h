// The slideshow starter: reads "splash\config.txt", shows its BMP images one after the
// other in a borderless centred window, then starts the game program. Built on SDL 1.2;
// shares no code or files with the game.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

struct SDL_Surface;

struct SplashState {
    SplashState() = default;
    ~SplashState();
    SplashState(const SplashState&) = delete;
    SplashState& operator=(const SplashState&) = delete;

    // Frees every image still queued.
    void FreeImages();

    std::deque<SDL_Surface*> images;  // owned, in the order of the file
    std::uint32_t time = 1000;        // ms each image stays
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::string exe;                  // the program to start at the end
};

// The one state of the program.
SplashState& GetSplashState();

// The configuration file, relative to the current folder.
inline constexpr const char* kSplashConfigPath = "splash\\config.txt";
inline constexpr const char* kSplashFolder = "splash\\";
inline constexpr const char* kSplashCaption = "Sorvik";
inline constexpr const char* kFatalErrorCaption = "Fatal error";

// The whole program; the exit status is always 0.
int RunSplash();
// Reads the configuration into the state; true on success. On an error shows its
// message, frees the images loaded so far and answers false.
bool LoadSplashConfig(SplashState& state);
// Starts the configured program through the shell; the result is not looked at.
void LaunchGame(const SplashState& state);

// Called after each image is on the screen, with the window surface and the image's
// position in the show (tests watch the show through it).
using SplashFrameObserver = std::function<void(SDL_Surface* screen, int index)>;
void SetSplashFrameObserver(SplashFrameObserver observer);

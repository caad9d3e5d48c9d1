// libFuzzer target of the starter's configuration reader: the input is "splash\config.txt"
// in a scratch folder that also holds a small image and a program file, so that lines
// naming them load an image or find the program. What was read is used: the images are
// counted, their sizes read and freed.
#include "starter/SplashState.h"

#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/Win32Debug.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

namespace {

// A 2 x 2 picture, 24 bits a pixel, rows padded to 8 bytes.
std::vector<std::uint8_t> SmallBmp()
{
    std::vector<std::uint8_t> kBytes(54 + 16, 0);
    auto Put32 = [&kBytes](std::size_t uiAt, std::uint32_t uiValue) {
        for (int i = 0; i < 4; ++i)
            kBytes[uiAt + i] = static_cast<std::uint8_t>(uiValue >> (8 * i));
    };
    kBytes[0] = 'B';
    kBytes[1] = 'M';
    Put32(2, static_cast<std::uint32_t>(kBytes.size()));
    Put32(10, 54);
    Put32(14, 40);
    Put32(18, 2);
    Put32(22, 2);
    kBytes[26] = 1;
    kBytes[28] = 24;
    Put32(34, 16);
    for (std::size_t i = 54; i < kBytes.size(); ++i)
        kBytes[i] = static_cast<std::uint8_t>(i * 37);
    return kBytes;
}

void WriteFile(const std::filesystem::path& kPath, const std::uint8_t* pData, std::size_t uiSize)
{
    if (std::FILE* pkFile = std::fopen(kPath.string().c_str(), "wb")) {
        if (uiSize)
            std::fwrite(pData, 1, uiSize, pkFile);
        std::fclose(pkFile);
    }
}

std::filesystem::path g_kFolder;

void SetUpOnce()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    KartSetMessageBoxPresenter([](const char*, const char*, UINT uType) { return KartFirstButtonOf(uType); });
    const std::filesystem::path& kFolder = win32_testing::ProcessScratchFolder("splashfuzz");
    std::filesystem::create_directories(kFolder / "splash");
    const std::vector<std::uint8_t> kBmp = SmallBmp();
    WriteFile(kFolder / "splash" / "a.bmp", kBmp.data(), kBmp.size());
    WriteFile(kFolder / "game", nullptr, 0);
    g_kFolder = kFolder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    SetUpOnce();
    // The reader takes its file from the current folder: the scratch folder for the time
    // of one input (libFuzzer's own paths are relative to the folder it started in).
    const std::filesystem::path kStarted = std::filesystem::current_path();
    std::filesystem::current_path(g_kFolder);
    WriteFile(std::filesystem::path("splash") / "config.txt", pData, uiSize);
    SplashState kState;
    if (LoadSplashConfig(kState)) {
        long long llPixels = 0;
        for (SDL_Surface* pkImage : kState.images) {
            if (!pkImage)
                __builtin_trap();
            llPixels += static_cast<long long>(pkImage->w) * pkImage->h;
        }
        if (llPixels < 0)
            __builtin_trap();
    } else if (!kState.images.empty()) {
        __builtin_trap(); // a failed load frees what it loaded
    }
    kState.FreeImages();
    std::filesystem::current_path(kStarted);
    return 0;
}

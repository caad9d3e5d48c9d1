// Fuzz target of the credits file: the input is "data/scripts/credits.txt". The credits
// dialog opens over the race as the attract race opens it, and race frames run (the rows
// scroll and are drawn through the recording renderer) until the credits end the race or
// 400 frames have passed; then the dialog closes.
// Built with CREDITS_SEEDS it writes the seeds instead: the committed credits and a short
// list that ends quickly.
#ifndef CREDITS_SEEDS

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/gui/BitmapFontCache.h"
#include "game/gui/Container.h"
#include "game/gui/InGameDialog.h"
#include "game/gui/fuzz/GuiFuzzSupport.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/RendererLock.h"

namespace {

constexpr int MAX_FRAMES = 400;

// A folder of this run's own holds "data/scripts/".
void EnterFolder()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    guifuzz::Ready();
    const std::string kFolder = guifuzz::WriteInput("credits", nullptr, 0) + "_dir";
    std::filesystem::create_directories(kFolder + "/data/scripts");
    std::filesystem::current_path(kFolder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
    EnterFolder();
    NiRecordingRender& kRender = *guifuzz::Ready().m_spRender;
    std::ofstream(CCreditsScreen::SCRIPT, std::ios::binary)
        .write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(uiSize));

    SetCurrentInGameDialog(std::make_unique<CCreditsScreen>());
    const CCreditsScreen* pkCredits = dynamic_cast<CCreditsScreen*>(GetCurrentInGameDialog());
    if (!pkCredits)
        std::abort();
    for (int iFrame = 0; iFrame < MAX_FRAMES; ++iFrame) {
        // A dialog that ends the race closes itself.
        const bool bEnded = TickInGameDialog(0.05f);
        GetScreenManager()->GetCamera()->DrawScene();
        DrawInGameDialogCursor(GetScreenManager()->GetCamera());
        kRender.ClearLog();
        if (bEnded)
            break;
    }
    DeleteCurrentInGameDialog();
    GetGlobalScriptManager()->Clear();
    GetScreenManager()->SetRoot(nullptr);
    // Names from the input stay out of the caches of the next run.
    CRendererLock kLock;
    CTextureCache::Get().Clear();
    Container::ReleaseSharedBackgrounds();
    BitmapFontCache::Get().Release();
    return 0;
}

#else

#include <cstdio>
#include <filesystem>
#include <fstream>

// <target>_seeds <corpus folder>
int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    const std::filesystem::path kCorpus = argv[1];
    std::error_code kIgnored;
    std::filesystem::copy_file(KART_CREDITS_SCRIPT, kCorpus / "credits.txt",
                               std::filesystem::copy_options::overwrite_existing, kIgnored);
    std::ofstream(kCorpus / "short.txt") << "new Container\n{\n  name \"menu_credits\"\n  on_idle ActionCredits\n"
                                            "  {\n    start_delay 0.1\n    exit_delay 0.2\n    scroll_speed 2.0\n"
                                            "    height_between_strings 0.3\n  }\n  new FastFont\n  {\n"
                                            "    name \"row\"\n    text \"One\"\n  }\n  new FastFont\n  {\n"
                                            "    name \"row2\"\n    text \"Two\"\n  }\n}\n";
    return 0;
}

#endif

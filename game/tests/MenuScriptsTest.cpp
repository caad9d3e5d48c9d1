// Every menu script the game ships loads with the real GUI classes, strictly as the menu
// driver loads a screen: a key a class does not have fails the whole script, and the
// screen it holds never opens (the data set's own check reads the scripts with stand-ins
// that take any key).
#include "game/gui/GuiRegistration.h"
#include "game/shell/GlobalScriptManager.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string g_kLog;

// The menu scripts the game ships ("menu_*.txt" under data/scripts).
std::vector<fs::path> ShippedMenuScripts() {
    std::vector<fs::path> kPaths;
    for (const auto& kEntry : fs::directory_iterator(fs::path(KART_SOURCE_DIR) / "data" / "scripts")) {
        const std::string kName = kEntry.path().filename().string();
        if (kName.rfind("menu_", 0) == 0 && kEntry.path().extension() == ".txt")
            kPaths.push_back(kEntry.path());
    }
    return kPaths;
}

TEST(MenuScriptsTest, EveryShippedMenuScriptLoadsWithTheRealClasses) {
    const fs::path kProgramDir = fs::path(KART_PROGRAM).parent_path();
    const fs::path kBefore = fs::current_path();
    // Scripts name their images relative to the program's folder.
    fs::current_path(kProgramDir);
    KartSetDebugOutputSink([](const char* pcLine) { g_kLog += pcLine; });
    RegisterGuiScriptClasses();
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    int iScripts = 0;
    for (const fs::path& kScript : ShippedMenuScripts()) {
        const std::string kName = kScript.filename().string();
        ++iScripts;
        g_kLog.clear();
        const std::string kPath = kScript.string();
        const int iResult = pkScripts->LoadFile(kPath.c_str(), false);
        EXPECT_EQ(iResult, SCRIPT_FILE_OK) << kName << " fails at line " << pkScripts->GetReader().GetLineNumber()
                                           << "\n" << g_kLog;
        pkScripts->Clear();
    }
    EXPECT_GE(iScripts, 10);
    UnregisterGuiScriptClasses();
    KartSetDebugOutputSink(nullptr);
    fs::current_path(kBefore);
}

// A text's ratio scales its font's pixels to the screen: labels written with a ratio per
// pixel (0.001 and so on) were drawn a few pixels tall and could not be read.
TEST(MenuScriptsTest, EveryMenuTextIsLargeEnoughToRead) {
    const std::regex kNew(R"(^\s*new\s+(\w+))");
    const std::regex kRatio(R"(^\s*ratio\s+([-0-9.eE]+))");
    for (const fs::path& kScript : ShippedMenuScripts()) {
        const std::string kName = kScript.filename().string();
        std::ifstream kFile(kScript);
        std::string kLine;
        std::string kClass;
        int iLine = 0;
        while (std::getline(kFile, kLine)) {
            ++iLine;
            std::smatch kMatch;
            if (std::regex_search(kLine, kMatch, kNew))
                kClass = kMatch[1];
            else if (kClass == "FastFont" && std::regex_search(kLine, kMatch, kRatio))
                EXPECT_GE(std::stof(kMatch[1]), 0.15f) << kName << " line " << iLine;
        }
    }
}

}  // namespace

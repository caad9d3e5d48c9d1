// Writes the starting corpus of the menu script fuzz target into the folder given: each
// screen of the committed menu scripts as a seed of its own (a whole file takes seconds per
// run, a screen a fraction of one) and a small screen with a menu button of each kind of
// action, a text box, a list and a credits container.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const SMALL_SCREEN = R"(new Container
{
  name "base_container"
  on_idle ActionIdleManager
  {
    current_menu 3
  }
  new MenuButton
  {
    name "go"
    x 0.1
    y 0.1
    size_x 0.2
    size_y 0.1
    return_value 1
    text "Go"
    text2 "there"
    change_script "fuzz.txt"
    change_container "other"
    change_nofade "true"
  }
  new MenuButton
  {
    name "warp"
    x 0.5
    y 0.1
    state_manager "4"
    ui_manager "2"
    warp_to "other"
  }
  new TextBox
  {
    name "sp_player_name"
    x 0.2
    y 0.5
    size_x 0.6
    size_y 0.075
    text_max 20
  }
  new List
  {
    name "PilotList"
    x 0.2
    y 0.6
    size_x 0.6
    size_y 0.3
  }
}
new Container
{
  name "other"
  on_idle ActionCredits
  {
    start_delay 0.1
  }
  new FastFont
  {
    name "option_control_0"
    text "row"
  }
}
)";

// One screen per idle number of the profile, options, multiplayer and loading screens
// (a seed each: the target shows the first screens of an input), with buttons of the
// request numbers on the points the fuzz target presses.
std::vector<std::string> NumberedScreens()
{
    static const int s_aiRequests[] = {0,  4,  5,  6,  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                       32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                                       50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 4100, 4101, 4104, 4105, 4106,
                                       4107, 4109, 4110, 4111, 4112, 4113, 4114, 4115, 4116, 4117, 4118, 4119,
                                       4120, 4121, 4122, 4123, 4124};
    static const float s_afPoints[3] = {0.125f, 0.5f, 0.875f};
    std::vector<std::string> kScreens;
    size_t uiNext = 0;
    for (int iMenu = 0; iMenu <= 14; ++iMenu) {
        std::string kText = "new Container\n{\n  name \"screen_" + std::to_string(iMenu) +
                            "\"\n  on_idle ActionIdleManager\n  {\n    current_menu " + std::to_string(iMenu) +
                            "\n  }\n";
        for (int iPoint = 0; iPoint < 5 && uiNext < std::size(s_aiRequests); ++iPoint, ++uiNext)
            kText += "  new MenuButton\n  {\n    x " + std::to_string(s_afPoints[iPoint % 3] - 0.02f) +
                     "\n    y " + std::to_string(s_afPoints[iPoint / 3 * 2] - 0.02f) +
                     "\n    size_x 0.04\n    size_y 0.04\n    state_manager \"" +
                     std::to_string(s_aiRequests[uiNext]) + "\"\n  }\n";
        kScreens.push_back(kText + "}\n");
    }
    return kScreens;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::filesystem::path kCorpus = argv[1];
    std::filesystem::create_directories(kCorpus);
    std::ofstream(kCorpus / "small.txt", std::ios::binary) << SMALL_SCREEN;
    const std::vector<std::string> kNumbered = NumberedScreens();
    for (size_t i = 0; i < kNumbered.size(); ++i)
        std::ofstream(kCorpus / ("numbers_" + std::to_string(i) + ".txt"), std::ios::binary) << kNumbered[i];
    const std::filesystem::path kScripts = std::filesystem::path(KART_SOURCE_DIR) / "data" / "scripts";
    std::error_code kError;
    for (const auto& kEntry : std::filesystem::directory_iterator(kScripts, kError)) {
        const std::string kName = kEntry.path().filename().string();
        if (kName.rfind("menu_", 0) != 0 || kEntry.path().extension() != ".txt")
            continue;
        // A top-level object starts at a line "new ..." that is not indented.
        std::ifstream kIn(kEntry.path(), std::ios::binary);
        std::string kLine, kChunk;
        int iChunk = 0;
        auto Flush = [&] {
            if (kChunk.find("new ") != std::string::npos)
                std::ofstream(kCorpus / (kEntry.path().stem().string() + "_" + std::to_string(iChunk++) + ".txt"),
                              std::ios::binary)
                    << kChunk;
            kChunk.clear();
        };
        while (std::getline(kIn, kLine)) {
            if (kLine.rfind("new ", 0) == 0)
                Flush();
            kChunk += kLine + "\n";
        }
        Flush();
    }
    return 0;
}

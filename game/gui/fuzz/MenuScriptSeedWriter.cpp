// Writes the starting corpus of the menu script fuzz target into the folder given: each
// screen of the committed menu scripts as a seed of its own (a whole file takes seconds per
// run, a screen a fraction of one) and a small screen with a menu button of each kind of
// action, a text box, a list and a credits container.
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::filesystem::path kCorpus = argv[1];
    std::filesystem::create_directories(kCorpus);
    std::ofstream(kCorpus / "small.txt", std::ios::binary) << SMALL_SCREEN;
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

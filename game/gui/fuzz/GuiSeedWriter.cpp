// Writes the starting corpus of the GUI's fuzz targets into the folder given:
// GUI_SEED_KIND 0, glyph fonts (the sample fonts and small hand-made ones, one of them
// with a blank glyph and no glyph 99); 1, GUI scripts that use every key of the GUI
// classes, with a dictionary of the keys beside the folder.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/sampledata/SampleGuiBuilder.h"

namespace {

void Write(const std::filesystem::path& kPath, const std::string& kBytes)
{
    std::ofstream(kPath, std::ios::binary) << kBytes;
}

std::string SmallFont(bool bWithC)
{
    std::string kBytes(1024, '\0');
    auto Glyph = [&](unsigned char c, uint16_t w, uint16_t h) {
        const uint32_t uiAt = static_cast<uint32_t>(kBytes.size());
        std::memcpy(&kBytes[size_t(c) * 4], &uiAt, 4);
        const uint16_t aus[4] = {1, 2, w, h};
        kBytes.append(reinterpret_cast<const char*>(aus), 8);
        kBytes.append(size_t(w) * h, '\x05');
    };
    Glyph('0', 6, 9);
    Glyph(' ', 1, 1);
    if (bWithC)
        Glyph('c', 5, 6);
    return kBytes;
}

const char* const SCRIPTS[] = {
    R"(new Container
{
 name "screen"
 x 0
 y 0
 z 0.5
 size_x 1
 size_y 1
 preload 1
 activated 1
 alpha 0.8
 background "data/menus/drevalin.nif"
 backcontainer 0
 on_idle ActionList
 {
 }
 new Button
 {
  name "go"
  x 0.1
  y 0.1
  z 0.4
  size_x 0.3
  size_y 0.2
  initial_image "data/menus/a.nif"
  over_image "data/menus/b.nif"
  select_image "data/menus/c.nif"
  on_click ActionWarp
  {
   target "other"
   fade 1
  }
  on_over ActionList
  {
  }
  on_release ActionList
  {
  }
  on_enter ActionList
  {
  }
  on_exit ActionList
  {
  }
  state_normal ActionAnimableImage
  {
   tick 0.1
   delay_start 1
   list ("data/menus/a.nif","data/menus/b.nif")
   wildcard "data/menus/anim*.nif"
  }
  state_over ActionAnimableImage
  {
   tick 0
   delay_start 0
   list ("data/menus/c.nif")
  }
 }
 new FastFont
 {
  name "label"
  x 0.5
  y 0.5
  z 0.3
  ratio 1.2
  text "Score|12|x"
  font 0
  fixed_width 0
  multi_column (0.2,0.4)
  auto_center 1
  initial_color <1,1,1,1>
  over_color <1,1,0,1>
  select_color <0,1,0,1>
  disabled_color <0.5,0.5,0.5,0.5>
  on_click ActionWarp
  {
   target "screen"
   fade 0
  }
 }
}
new Container
{
 name "other"
 x 0.25
 size_x 0.5
 size_y 0.5
 new Container
 {
  name "inner"
  x 0.5
  y 0.5
  size_x 0.5
  size_y 0.5
  new Button
  {
   name "deep"
   size_x 1
   size_y 1
   activated 0
  }
 }
}
)",
    "new Container\n{\n name \"a\"\n new FastFont\n {\n  text \"\"\n }\n new FastFont\n {\n  text \"|||||||||||||||||||||\"\n }\n}\n",
};

const char* const KEYWORDS[] = {"new", "name", "x", "y", "z", "size_x", "size_y", "preload", "activated", "alpha",
    "on_idle", "on_click", "on_over", "on_release", "on_enter", "on_exit", "initial_image", "over_image",
    "select_image", "background", "backcontainer", "state_normal", "state_over", "ratio", "initial_color",
    "over_color", "select_color", "disabled_color", "text", "font", "fixed_width", "multi_column", "auto_center",
    "target", "fade", "tick", "delay_start", "list", "wildcard", "Container", "Button", "FastFont", "ActionWarp",
    "ActionAnimableImage", "ActionList", "{", "}"};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::filesystem::path kCorpus = argv[1];
    std::filesystem::create_directories(kCorpus);
#if GUI_SEED_KIND == 0
    std::string kError;
    std::vector<uint8_t> kBytes;
    if (BuildSampleGlyphFont(SampleGuiMonoFontPath(), 12, SAMPLE_DIGIT_CHARACTERS, kBytes, kError))
        Write(kCorpus / "digits.img", std::string(kBytes.begin(), kBytes.end()));
    if (BuildSampleGlyphFont(SampleGuiFontPath(), 8, "Hello, c 0-9", kBytes, kError))
        Write(kCorpus / "text.img", std::string(kBytes.begin(), kBytes.end()));
    Write(kCorpus / "small.img", SmallFont(true));
    Write(kCorpus / "no_c.img", SmallFont(false));
    Write(kCorpus / "cut.img", SmallFont(true).substr(0, 1030));
#else
    int i = 0;
    for (const char* pcScript : SCRIPTS)
        Write(kCorpus / ("screen" + std::to_string(i++) + ".txt"), pcScript);
    std::ofstream kDict(kCorpus.string() + ".dict");
    for (const char* pcWord : KEYWORDS)
        kDict << '"' << pcWord << "\"\n";
#endif
    return 0;
}

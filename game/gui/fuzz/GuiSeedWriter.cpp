// Writes the starting corpus of the GUI's fuzz targets into the folder given:
// GUI_SEED_KIND 0, glyph fonts (the sample fonts and small hand-made ones, one of them
// with a blank glyph and no glyph 99); 1, GUI scripts that use every key of the GUI
// classes, with a dictionary of the keys beside the folder, and the files the widget
// screen names (the menu pilot's model and keyframe file, a glyph font and its palette)
// in a folder beside it.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "game/sampledata/SampleGuiBuilder.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/sampledata/SampleMenuPilotBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

void Write(const std::filesystem::path& kPath, const std::string& kBytes)
{
    std::ofstream(kPath, std::ios::binary) << kBytes;
}

#if GUI_SEED_KIND == 0
// Glyph fonts.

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

#else
// GUI scripts.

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

// A screen of every widget; "@" stands for the folder of the files it names.
const char* const WIDGET_SCRIPT = R"(new Container
{
 name "widgets"
 new TextBox
 {
  name "box"
  x 0.1
  y 0.8
  z 0.4
  size_x 0.5
  size_y 0.06
  initial_image "@/pixel.tga"
  cursor_image "@/pixel.tga"
  text_x 0.05
  text_y 0.1
  text_size_x 0.9
  char_ratio_x 1.2
  char_ratio_y 1
  text_max 12
  initial_color <1,1,1,1>
  select_color <1,1,0,1>
  over_color <0,1,1,1>
  font 0
  keepFocusOnEnter 0
  generateEnterOnMissClick 1
 }
 new List
 {
  name "list"
  x 0.1
  y 0.2
  z 0.5
  size_x 0.5
  size_y 0.3
  ArrowUpFile "@/pixel.tga"
  ArrowDownFile "@/pixel.tga"
  SliderFile "@/pixel.tga"
  SliderBackGndFile "@/pixel.tga"
  ArrowUpFileSelect "@/pixel.tga"
  ArrowDownFileSelect "@/pixel.tga"
  SliderFileSelect "@/pixel.tga"
  selection_type 1
  display_type 1
  maximum_selected 2
  multi_column (0.1,0.2,0.3)
  new FastFont
  {
   text "Ann|3/8|1|circuit"
   ratio 1
  }
  new FastFont
  {
   text "Bob|4/8|2|ville"
   ratio 1
  }
  new Button
  {
   size_x 0.2
   size_y 0.1
  }
 }
 new ProgressBar
 {
  name "bar"
  x 0.6
  y 0.1
  z 0.5
  size_x 0.3
  size_y 0.05
  initial_image "@/pixel.tga"
  orientation_type 1
  display_type 0
  draw_text 1
  bar_pos_x 0.61
  bar_pos_y 0.11
  bar_pos_size_x 0.28
  bar_pos_size_y 0.03
  bar_image "@/pixel.tga"
 }
 new BMPFont
 {
  x 0.6
  y 0.5
  text "AB 12 %"
  initial_font "@/text.img"
  initial_pal "@/text.act"
  over_font "@/text.img"
  over_pal "@/text.act"
  select_font "@/text.img"
  select_pal "@/text.act"
  unipoly 1
  filter 1
 }
 new BMPFont
 {
  x 0.6
  y 0.6
  size_x 1
  size_y 1
  text "A B"
  initial_font "@/text.img"
  initial_pal "@/text.act"
  unipoly 0
  filter 0
 }
 new BMPBlitFont
 {
  x 0.6
  y 0.7
  text "A B 9"
  font "@/text.img"
  pal "@/text.act"
 }
 new Button
 {
  name "view"
  x 0.7
  y 0.8
  size_x 0.1
  size_y 0.1
  state_normal ActionList
  {
  }
  state_normal ActionList
  {
  }
  on_click ActionStateSwitch
  {
  }
  on_idle ActionRotate3DObject
  {
   file "@/ph_100cc_menu1.NIF"
   x 0
   y -0.4
   z 4
   tick 0.2
   tick_offset 0.1
   angle 0.2
   tilt_amplitude 0.1
   tilt_speed 1
   scale 1.5
   axis_rotation 1
  }
 }
 new Button
 {
  name "toggle"
  x 0.85
  y 0.8
  size_x 0.1
  size_y 0.1
  on_click ActionActivator
  {
   target "view"
  }
 }
}
)";

const char* const KEYWORDS[] = {"new", "name", "x", "y", "z", "size_x", "size_y", "preload", "activated", "alpha",
    "on_idle", "on_click", "on_over", "on_release", "on_enter", "on_exit", "initial_image", "over_image",
    "select_image", "background", "backcontainer", "state_normal", "state_over", "ratio", "initial_color",
    "over_color", "select_color", "disabled_color", "text", "font", "fixed_width", "multi_column", "auto_center",
    "target", "fade", "tick", "delay_start", "list", "wildcard", "Container", "Button", "FastFont", "ActionWarp",
    "ActionAnimableImage", "ActionList", "{", "}", "TextBox", "List", "ProgressBar", "BMPFont", "BMPBlitFont",
    "ActionRotate3DObject", "ActionStateSwitch", "ActionActivator", "cursor_image", "text_x", "text_y",
    "text_size_x", "char_ratio_x", "char_ratio_y", "text_max", "keepFocusOnEnter", "generateEnterOnMissClick",
    "ArrowUpFile", "ArrowDownFile", "SliderFile", "SliderBackGndFile", "ArrowUpFileSelect", "ArrowDownFileSelect",
    "SliderFileSelect", "selection_type", "display_type", "maximum_selected", "orientation_type", "draw_text",
    "bar_pos_x", "bar_pos_y", "bar_pos_size_x", "bar_pos_size_y", "bar_image", "file", "tick_offset", "angle",
    "tilt_amplitude", "tilt_speed", "scale", "axis_rotation", "initial_font", "initial_pal", "over_font",
    "over_pal", "select_font", "select_pal", "unipoly", "filter", "pal"};
#endif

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
    // The widget screen's files, beside the corpus (absolute paths in the script).
    NiRegisterAllEngineClasses();
    const std::filesystem::path kFiles = std::filesystem::absolute(kCorpus.string() + ".files");
    std::filesystem::create_directories(kFiles);
    std::string kError;
    std::vector<uint8_t> kFont;
    if (!WriteSceneIfChanged(BuildMenuPilotModel(), (kFiles / "ph_100cc_menu1.NIF").string(), kError) ||
        !WriteMenuPilotAnimation(kFiles.string(), kError) ||
        !BuildSampleGlyphFont(SampleGuiFontPath(), 12, "AB 0123456789%", kFont, kError))
        return 1;
    Write(kFiles / "text.img", std::string(kFont.begin(), kFont.end()));
    const std::vector<uint8_t> kPalette = BuildSamplePalette(255, 214, 90);
    Write(kFiles / "text.act", std::string(kPalette.begin(), kPalette.end()));
    Write(kFiles / "pixel.tga", "");
    std::string kWidgets = WIDGET_SCRIPT;
    const std::string kFolder = kFiles.string();
    for (size_t at = kWidgets.find('@'); at != std::string::npos; at = kWidgets.find('@', at + kFolder.size()))
        kWidgets.replace(at, 1, kFolder);
    Write(kCorpus / "widgets.txt", kWidgets);
    std::ofstream kDict(kCorpus.string() + ".dict");
    for (const char* pcWord : KEYWORDS)
        kDict << '"' << pcWord << "\"\n";
#endif
    return 0;
}

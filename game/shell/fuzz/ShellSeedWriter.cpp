// Writes the starting corpus of one of the text-reader fuzz targets into the folder named
// on the command line, and its dictionary beside it ("<folder>.dict", which run-fuzz.sh
// hands to the target). SHELL_SEED_KIND picks the target: 0 script files, 1 the settings
// file, 2 the string table, 3 the starter's configuration.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef SHELL_SEED_KIND
#error "SHELL_SEED_KIND must name the target"
#endif

namespace {

struct Seeds {
    std::vector<std::string> kFiles;
    std::vector<std::string> kWords;
};

// Script files: the first byte chooses a strict (even) or lenient (odd) load.
Seeds ScriptSeeds()
{
    Seeds k;
    const std::string kRecord = "new Record\n{\n"
                                "  name \"a\"\n  f 1.5\n  i -42\n  b 1\n"
                                "  v2 <1,2>\n  v3 <1,2,3>\n  v4 <1,2,3,4>\n"
                                "  fl (1.5,-2,.5)\n  il (1,2,3)\n  bl (1,0,1)\n  sl (\"x\",\"y z\")\n"
                                "  v2l (<1,2>,<3,4>)\n  v3l (<1,2,3>)\n  v4l (<1,2,3,4>,<5,6,7,8>)\n"
                                "  one Record\n  {\n    name \"inner\"\n  }\n"
                                "}\n";
    const std::string kVariables = "new Record\n{\n  f Var.F\n  i Var.I\n  b %[Var.B]\n"
                                   "  name Var.S\n  v3 <Var.F,2,%[Var.I]>\n  sl (Var.S,\"%[Var.S]\")\n}\n";
    const std::string kBlocks = "; a comment\n{ skipped\nnew Container\n{\n  new Container\n  {\n"
                                "    new Record\n    {\n      i 1\n    }\n  }\n} trailing text\n"
                                "new ActionList\n{\n  list Action\n  {\n    name \"go\"\n  }\n}\n"
                                "new PersistControl\n{\n  name \"c\"\n}\n";
    const std::string kBad = "new Record\n{\n  i .5\n  f x\n  v3 <1,2>\n  sl (\"open\n  fl ()\n  name\n"
                             "  unknown 1\n  b %[Missing\n}\n";
    for (char cMode : {'0', '1'}) {
        for (const std::string* pkText : {&kRecord, &kVariables, &kBlocks, &kBad})
            k.kFiles.push_back(cMode + *pkText);
    }
    k.kWords = {"new", "{", "}", ";", "%[", "]", "<", ">", "(", ")", ",", "\"", "Record", "Container",
                "ActionList", "Action", "PersistControl", "name", "f", "i", "b", "v2", "v3", "v4",
                "fl", "il", "bl", "sl", "v2l", "v3l", "v4l", "one", "list", "Var.F", "Var.I",
                "Var.B", "Var.S", "-1", ".5", "1e30"};
    return k;
}

Seeds SettingsSeeds()
{
    Seeds k;
    const std::string kDefaults = "Render.FullScreen 1\nRender.Width 800\nRender.Height 600\n"
                                  "Render.Trilerp 1\nRender.32Bits 0\nRender.KartResolution 0\n"
                                  "Render.Device -1\nRender.LensFlareEffect 1\nRender.KartReflection 0\n"
                                  "Render.KartShading 0\nRender.ParticleEffect 1\nRender.Multitexture 1\n"
                                  "Game.NetPort 33300\nProfile.LastProfile \"\"\nSound.MusicVolume 70\n"
                                  "Sound.EffectVolume 100\nSound.Provider -1\nMeasurementSystem 0\n";
    k.kFiles = {kDefaults,
                "Render.Width %[Render.Height]\r\nProfile.LastProfile \" Anna B \"\r\n",
                "Render.Width 640.7\nGame.NetPort -5\nMeasurementSystem 2\nRender.32Bits 7\n",
                "Render.Width .5\nRender.Height 480\n",
                "Profile.LastProfile \"open\nRender.Width 1\n",
                ""};
    k.kWords = {"Render.FullScreen", "Render.Width", "Render.Height", "Render.Trilerp", "Render.32Bits",
                "Render.KartResolution", "Render.Device", "Render.LensFlareEffect",
                "Render.KartReflection", "Render.KartShading", "Render.ParticleEffect",
                "Render.Multitexture", "Game.NetPort", "Profile.LastProfile", "Sound.MusicVolume",
                "Sound.EffectVolume", "Sound.Provider", "MeasurementSystem", "%[", "]", "\"", "-1",
                "\r\n"};
    return k;
}

Seeds StringTableSeeds()
{
    Seeds k;
    k.kFiles = {"0,Start\n1,Options\n2,Quit \t\n",
                "10, leading blanks\\nand a line break\r\n3,x,y,z\n",
                "65535,last\n65536,too far\n-1,negative\nabc,no number\n,empty number\nno comma\n",
                "5,first\n5,second wins\n"};
    k.kWords = {",", "\\n", "\r\n", "65535", "-1", " ", "\t"};
    return k;
}

Seeds SplashSeeds()
{
    Seeds k;
    k.kFiles = {"time 10\nwidth 640\nheight 480\nimg a.bmp\nimg a.bmp\nexe game\n",
                "img missing.bmp\ntime 0\n",
                "exe nothing-here\n",
                "colour 1\n",
                "width\n"};
    k.kWords = {"time", "width", "height", "img", "exe", "a.bmp", "game", " ", "\n"};
    return k;
}

// A dictionary entry: the word in double quotes, bytes outside plain text escaped.
std::string DictEntry(const std::string& kWord)
{
    std::string kOut = "\"";
    for (unsigned char c : kWord) {
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x7F) {
            char acHex[8];
            std::snprintf(acHex, sizeof acHex, "\\x%02X", c);
            kOut += acHex;
        } else {
            kOut += static_cast<char>(c);
        }
    }
    return kOut + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 1;
    }
    const Seeds k = SHELL_SEED_KIND == 0   ? ScriptSeeds()
                    : SHELL_SEED_KIND == 1 ? SettingsSeeds()
                    : SHELL_SEED_KIND == 2 ? StringTableSeeds()
                                           : SplashSeeds();
    const std::filesystem::path kFolder = argv[1];
    std::filesystem::create_directories(kFolder);
    for (std::size_t i = 0; i < k.kFiles.size(); ++i)
        std::ofstream(kFolder / ("seed" + std::to_string(i)), std::ios::binary) << k.kFiles[i];
    std::ofstream kDict(kFolder.string() + ".dict", std::ios::binary);
    for (const std::string& kWord : k.kWords)
        kDict << DictEntry(kWord) << "\n";
    return 0;
}

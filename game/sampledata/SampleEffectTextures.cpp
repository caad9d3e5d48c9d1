#include "game/sampledata/SampleEffectTextures.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/sampledata/SampleImageBuilder.h"

namespace {

std::string Lower(std::string k)
{
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return k;
}

bool Contains(const std::string& kText, const char* pcPart)
{
    return kText.find(pcPart) != std::string::npos;
}

SampleCanvas TextureFor(const std::string& kName)
{
    const std::string k = Lower(kName);
    const uint32_t uiSeed = static_cast<uint32_t>(std::hash<std::string>{}(k) & 0xFFFF);
    if (Contains(k, "track")) {
        // A tyre print: dark tread blocks, transparent edges.
        SampleCanvas c(32, 32, SampleRgb(0.08f, 0.08f, 0.08f, 0.0f));
        for (int y = 0; y < 32; y += 4)
            c.FillRect(4, y, 28, y + 3, SampleRgb(0.08f, 0.08f, 0.08f, 0.7f));
        return c;
    }
    if (Contains(k, "rain") || Contains(k, "drop") || Contains(k, "water") || Contains(k, "splash")) {
        SampleCanvas c(16, 32, SampleRgb(0.8f, 0.85f, 0.95f, 0.0f));
        c.FillRect(6, 2, 10, 30, SampleRgb(0.8f, 0.85f, 0.95f, 0.6f));
        return c;
    }
    float r = 0.75f, g = 0.75f, b = 0.75f, a = 0.7f;
    if (Contains(k, "dirt") || Contains(k, "soil") || Contains(k, "mud")) {
        r = 0.4f, g = 0.3f, b = 0.18f, a = 0.9f;
    } else if (Contains(k, "sand") || Contains(k, "dust")) {
        r = 0.85f, g = 0.72f, b = 0.45f, a = 0.8f;
    } else if (Contains(k, "snow")) {
        r = g = b = 0.97f, a = 0.9f;
    } else if (Contains(k, "leaf") || Contains(k, "grass")) {
        r = 0.35f, g = 0.55f, b = 0.15f, a = 0.9f;
    }
    SampleCanvas c(32, 32, SampleRgb(r, g, b, a));
    c.Noise(uiSeed, 0.25f, 4);
    c.RadialAlpha(Contains(k, "smoke") ? 1.2f : 0.7f);
    return c;
}

}  // namespace

std::vector<std::string> ParticleTextureNames(const std::string& kParticleFolder)
{
    std::vector<std::string> kNames;
    std::error_code kCode;
    std::vector<std::filesystem::path> kFiles;
    for (const auto& kEntry : std::filesystem::directory_iterator(kParticleFolder, kCode)) {
        if (kEntry.is_regular_file() && Lower(kEntry.path().extension().string()) == ".psys")
            kFiles.push_back(kEntry.path());
    }
    std::sort(kFiles.begin(), kFiles.end());
    for (const auto& kFile : kFiles) {
        std::ifstream kIn(kFile);
        std::string kLine;
        while (std::getline(kIn, kLine)) {
            std::istringstream kWords(kLine);
            std::string kKey;
            kWords >> kKey;
            if (kKey != "TEXTURE")
                continue;
            const size_t a = kLine.find('"');
            const size_t b = a == std::string::npos ? a : kLine.find('"', a + 1);
            if (b == std::string::npos || b == a + 1)
                continue;
            const std::string kName = kLine.substr(a + 1, b - a - 1);
            if (std::find(kNames.begin(), kNames.end(), kName) == kNames.end())
                kNames.push_back(kName);
        }
    }
    return kNames;
}

bool WriteParticleTextures(const std::string& kParticleFolder, const std::string& kBaseFolder, std::string& kError)
{
    for (const std::string& kName : ParticleTextureNames(kParticleFolder)) {
        std::string kRelative = kName;
        std::replace(kRelative.begin(), kRelative.end(), '\\', '/');
        // A name from a particle file stays inside the base folder.
        const std::filesystem::path kPathInFile(kRelative);
        const bool bOutside = kPathInFile.is_absolute() || kPathInFile.has_root_name() ||
                              std::any_of(kPathInFile.begin(), kPathInFile.end(),
                                          [](const std::filesystem::path& e) { return e == ".."; });
        if (bOutside) {
            std::fprintf(stderr, "particle texture \"%s\": names a place outside the data folder\n", kName.c_str());
            continue;
        }
        const std::filesystem::path kPath = std::filesystem::path(kBaseFolder) / kRelative;
        const std::string kExtension = Lower(kPath.extension().string());
        if (kExtension != ".tga" && kExtension != ".nif") {
            std::fprintf(stderr, "particle texture \"%s\": no image is made for this kind of file\n", kName.c_str());
            continue;
        }
        std::error_code kCode;
        std::filesystem::create_directories(kPath.parent_path(), kCode);
        const SampleCanvas kCanvas = TextureFor(kName);
        const bool bOk = kExtension == ".tga" ? WriteSampleTga(kPath.string(), kCanvas)
                                              : WriteSampleImageNif(kPath.string(), kCanvas, true);
        if (!bOk) {
            kError = kPath.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

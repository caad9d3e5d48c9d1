// Particle textures drawn by the data builder: one image per name a particle file gives,
// never outside the folder the names are relative to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/surface/NiEngineRegistration.h"
#include "game/sampledata/SampleEffectTextures.h"

namespace fs = std::filesystem;

TEST(SampleEffectTexturesTest, NamesLeavingTheBaseFolderMakeNoFile) {
    NiRegisterAllEngineClasses();
    const fs::path kTop = fs::temp_directory_path() / ("effect-textures-" + std::to_string(::getpid()));
    fs::remove_all(kTop);
    const fs::path kBase = kTop / "base", kParticles = kTop / "particles";
    fs::create_directories(kBase);
    fs::create_directories(kParticles);
    const fs::path kAbsolute = kTop / "absolute.tga";
    std::ofstream(kParticles / "a.psys") << "TEXTURE \"data\\Textures\\smoke.tga\"\n"
                                         << "TEXTURE \"..\\escape.tga\"\n"
                                         << "TEXTURE \"data/../../escape2.tga\"\n"
                                         << "TEXTURE \"" << kAbsolute.string() << "\"\n";
    std::string kError;
    ASSERT_TRUE(WriteParticleTextures(kParticles.string(), kBase.string(), kError)) << kError;
    EXPECT_TRUE(fs::exists(kBase / "data/Textures/smoke.tga"));
    EXPECT_FALSE(fs::exists(kTop / "escape.tga"));
    EXPECT_FALSE(fs::exists(kTop / "escape2.tga"));
    EXPECT_FALSE(fs::exists(kAbsolute));
    fs::remove_all(kTop);
}

// Writes the starting corpus of psys_fuzz: the sample effect files and one file of each
// class that sets every key.
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const EVERY_KEY_SEEDS[][2] = {
    {"every_key_base.psys", R"(NEW -NotAParticleSystem-
{
SYSTEM_NAME "Base"
SYSTEM_NB_OF_PARTICLES 40
SYSTEM_SHAPE_TYPE POINT
SYSTEM_AUTO_DESTROY YES
SYSTEM_AUTO_START 1
SYSTEM_ONE_SHOT YES
SYSTEM_GLOBAL_FORCE <1,2,3>
SYSTEM_GRAVITY <0,-9.5,0>
SYSTEM_WIND <0.5,0,0>
YAW 90
YAW_VAR 45
PITCH 180
PITCH_VAR 10
SPEED 2
SPEED_VAR 2
LIFE_TIME 1.5
LIFE_TIME_VAR 0.5
START_COLOR <255,128,0,255>
START_COLOR_VAR <51,0,0,0>
END_COLOR <0,0,255,0>
END_COLOR_VAR <0,0,0,25.5>
CREATION_RATE 30
CREATION_RATE_VAR 4
PARTICLES_SCALE 2
START_SIZE 0.5
START_SIZE_VAR 0.1
END_SIZE 1
END_SIZE_VAR 0.2
}
)"},
    {"every_key_drawn.psys", R"(NEW ParticleSystem
{
SYSTEM_NAME "Sub"
SYSTEM_NB_OF_PARTICLES 6
SYSTEM_SHAPE_TYPE LINE
SPEED 1
LIFE_TIME 0.2
CREATION_RATE 40
}
NEW ParticleSystem
{
SYSTEM_NAME "Drawn"
SYSTEM_NB_OF_PARTICLES 12
SYSTEM_SHAPE_TYPE EMITTER
SYSTEM_AUTO_START YES
PARENT_NODE_NAME "Wheel"
UPDATE_PARENT_NODE YES
LOCAL_TRANSLATE_POS <0.5,-0.25,1>
SPEED 2
LIFE_TIME 0.3
CREATION_RATE 50
TEXTURE "smoke.tga"
IS_TEXTURE_MODE YES
TEXTURE_FILTER FILTER_TRILERP
TEXTURE_APPLY APPLY_DECAL
IS_ALPHA_BLENDING YES
IS_ALPHA_TESTING YES
ALPHA_SRC_FUNCT ALPHA_ONE
ALPHA_DEST_FUNCT ALPHA_ZERO
ALPHA_TEST_MODE TEST_GREATER
ALPHA_TEST_VALUE 16
IS_VERTEX_COLOR YES
VERTEX_COLOR_LIT_MODE LIGHTING_E_A_D
VERTEX_COLOR_SRC_MODE SOURCE_AMB_DIFF
SUB_PARTICLE_SYSTEM "Sub"
}
NEW ParticleSystem
{
SYSTEM_NAME "Quads"
SYSTEM_NB_OF_PARTICLES 20
SYSTEM_SHAPE_TYPE QUAD_2SIDED
SPEED 1
LIFE_TIME 1
CREATION_RATE 60
}
)"},
    {"every_key_trace.psys", R"(NEW TraceParticleSystem
{
SYSTEM_NAME "Trace"
SYSTEM_NB_OF_PARTICLES 64
PARENT_NODE_NAME "Wheel"
IS_START_TRANSPARENT NO
LIFE_TIME 8
START_SIZE 0.3
CREATION_RATE 40
}
)"},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path kCorpus(argv[1]);
    std::filesystem::create_directories(kCorpus);
    std::error_code kError;
    for (const auto& kEntry : std::filesystem::directory_iterator(KART_PARTICLE_DATA_DIR, kError))
        if (kEntry.path().extension() == ".psys")
            std::filesystem::copy_file(kEntry.path(), kCorpus / kEntry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing, kError);
    for (const auto& kSeed : EVERY_KEY_SEEDS)
        std::ofstream(kCorpus / kSeed[0], std::ios::binary) << kSeed[1];
    return 0;
}

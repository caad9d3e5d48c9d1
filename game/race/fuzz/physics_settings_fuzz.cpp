// Fuzz target: arbitrary bytes as "physettings.cfg", the race's physics settings (gravity,
// collision tolerance, the grip and bounce of each track material, weather factors and
// wheel sizes). The physics driver builds a race of two karts on a generated track (flat
// ground, a kerb, walls with grass strips) from them, rainy when the input's size is odd,
// and runs it for a second and a half: one kart at full throttle and turning into the
// wall, the other braking. Whatever the file held, the karts stay numbers.
// Built with PHYSICS_SETTINGS_SEEDS it writes the seeds instead: the committed file, one
// with every key at an edge of what a number can be and one with lines that are not keys.
#ifndef PHYSICS_SETTINGS_SEEDS

#include "game/race/tests/RaceTrackFixture.h"
#include "game/shell/InputEvent.h"

#include <cmath>

namespace {

constexpr float STEP = 1.0f / 85.0f;
constexpr int STEPS = 128;

bool IsFinite(const NiVec3& k)
{
    return std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    static const bool s_bQuiet = (KartSetDebugOutputSink([](const char*) {}), true);
    (void)s_bQuiet;
    race_fixture::TrackFixture kTrack(2);
    kTrack.kFolder.Write("physettings.cfg", std::string(reinterpret_cast<const char*>(pData), uiSize));
    kTrack.kSetup.m_iWeather = uiSize % 2 == 1 ? 2 : 0;
    CPhysicsDriver d;
    race_fixture::RecordingLinker kLinker;
    race_fixture::RecordingRaceGame kGame;
    d.SetLinker(&kLinker);
    d.SetKartStateListener(&kGame);
    std::string kError;
    if (!d.Start(kTrack.kSetup, kError) || !d.Load(kError))
        return 0;
    const InputEvent kThrottle = JoystickDirection(InputEvent::ACTION_ACCELERATE, InputEvent::CODE_Y_NEGATIVE, 1, 1.0f);
    const InputEvent kLeft = JoystickDirection(InputEvent::ACTION_STEER_PLUS, InputEvent::CODE_X_NEGATIVE, 0, -1.0f);
    const InputEvent kBrake = JoystickDirection(InputEvent::ACTION_BRAKE, InputEvent::CODE_Y_POSITIVE, 1, -1.0f);
    for (int i = 0; i < STEPS; ++i) {
        if (CKartPhysics* pkKart = d.GetKartControl(0)) {
            pkKart->OnInputEvent(&kThrottle);
            if (i > STEPS / 3)
                pkKart->OnInputEvent(&kLeft);
        }
        if (CKartPhysics* pkKart = d.GetKartControl(1))
            pkKart->OnInputEvent(&kBrake);
        d.Update(STEP);
    }
    for (const auto& [iSlot, kFrame] : kGame.kFrames)
        if (iSlot < 0 || iSlot > 1 || !IsFinite(kFrame.m_kPosition) || !std::isfinite(kFrame.m_fSpeed))
            __builtin_trap();
    d.Stop();
    return 0;
}

#else

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// <target>_seeds <corpus folder>
int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    const std::filesystem::path kCorpus = argv[1];
    std::ifstream kIn(KART_PHYSICS_SETTINGS, std::ios::binary);
    const std::string kCommitted((std::istreambuf_iterator<char>(kIn)), std::istreambuf_iterator<char>());
    std::ofstream(kCorpus / "physettings.cfg", std::ios::binary) << kCommitted;
    // Every key of the committed file at an edge: the largest float, its negation, zero.
    std::istringstream kLines(kCommitted);
    std::string kEdges;
    const char* const EDGES[] = {"3.4e38", "-3.4e38", "0", "1e-45"};
    int i = 0;
    for (std::string kLine; std::getline(kLines, kLine);)
        if (!kLine.empty() && kLine[0] != ';')
            kEdges += kLine.substr(0, kLine.find(' ')) + " " + EDGES[i++ % 4] + "\n";
    std::ofstream(kCorpus / "edges.cfg", std::ios::binary) << kEdges;
    std::ofstream(kCorpus / "odd.cfg", std::ios::binary) << "gravity_y -9.81 extra\nnot_a_key 3\nwheel_size_front\n"
                                                            "ground_friction nan\ncollision_tolerance -1\n";
    return 0;
}

#endif

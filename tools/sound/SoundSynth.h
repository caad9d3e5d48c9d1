// Synthesis of the game's sound data: every sample file the game reads under "data/sfx"
// (scrambled ".dat" WAV images) and the music loops under "data/music", made from
// oscillators and noise so that the data set is entirely our own. A data builder calls
// MakeGameSoundFiles or WriteGameSoundFiles; the program makesounds wraps the latter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sound_synth {

constexpr uint32_t SAMPLE_RATE = 44100;
constexpr uint32_t MUSIC_RATE = 22050;

// One file of the data set: its path below the data root ("data/sfx/frein.dat") and bytes.
struct SoundFile {
    std::string kPath;
    std::vector<uint8_t> kBytes;
};

// Mono 16-bit samples of one named sample file (the file's stem, "idle_100cc"), or empty
// for a name the set does not hold.
std::vector<int16_t> SynthesizeSample(const std::string& kStem);
// Stereo 16-bit music loop number n (0 the menu music, 1-8 the race tracks).
std::vector<int16_t> SynthesizeMusic(int iTrack);

// The stems of every sample file the game reads.
std::vector<std::string> SampleStems();
// Every file: the samples scrambled as ".dat" images, the music as plain WAV files.
std::vector<SoundFile> MakeGameSoundFiles();
// Writes them below the root folder (creating data/sfx and data/music); false on the first
// failure, with its text.
bool WriteGameSoundFiles(const std::string& kRoot, std::string& rkError);

}  // namespace sound_synth

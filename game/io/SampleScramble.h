// The scrambling of the game's ".dat" sample files: every byte of a WAV file image combined
// by exclusive or with one key byte. The data tools scramble with it and the game undoes it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t SAMPLE_SCRAMBLE_KEY = 0xA7;

// Scrambles or unscrambles in place (the operation is its own inverse).
inline void ScrambleSampleImage(uint8_t* pImage, std::size_t uiSize) {
    for (std::size_t i = 0; i < uiSize; ++i) pImage[i] ^= SAMPLE_SCRAMBLE_KEY;
}

// Writes short movies for tests and sample data, encoded losslessly by FFmpeg, so the
// movie calls can be checked pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bink_testing {

// Writes a movie of one solid colour (0xRRGGBB) per frame, `framesPerSecond` frames a
// second, to `path` (any extension: the container is chosen here, not by the name).
// Answers false with a reason in `error` when it cannot be written.
bool WriteSolidColourClip(const std::string& path, int width, int height,
                          const std::vector<uint32_t>& frameColours, int framesPerSecond,
                          std::string* error = nullptr);

}  // namespace bink_testing

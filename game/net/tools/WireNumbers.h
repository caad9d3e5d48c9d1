// Numbers as the wire carries them, for the tools that write and read datagrams by hand:
// 32 bits, most significant byte first.
#pragma once

#include <cstdint>
#include <vector>

namespace wire {

inline void Append32(std::vector<std::uint8_t>& k, std::uint32_t uiValue)
{
    for (int s = 24; s >= 0; s -= 8)
        k.push_back(static_cast<std::uint8_t>(uiValue >> s));
}

inline std::uint32_t Read32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

} // namespace wire

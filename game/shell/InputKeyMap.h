// InputKeyMap: the action byte of each code byte of one device kind.
#pragma once

#include <cstdint>
#include <map>

using InputKeyMap = std::map<std::uint8_t, std::uint8_t>;

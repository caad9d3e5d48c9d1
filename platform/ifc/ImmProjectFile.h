// The effect project text format (README.md): a checked reader that turns the text into
// effect definitions, or refuses it with the line and the reason.
#pragma once

#include "platform/ifc/ImmHapticBackend.h"

#include <string>
#include <vector>

struct ImmEffectDefinition {
    std::string kName;
    ImmEffectParams kParams;
    std::vector<std::string> kContained;  // compound effects: the names of their members
};

class ImmProjectFile {
public:
    static constexpr std::size_t kMaxBytes = 65536;
    static constexpr std::size_t kMaxLineLength = 256;
    static constexpr std::size_t kMaxNameLength = 63;
    static constexpr std::size_t kMaxEffects = 64;
    static constexpr std::size_t kMaxContained = 8;
    static constexpr std::uint32_t kMaxDurationMs = 3600000;
    static constexpr std::uint32_t kMaxDelayMs = 60000;

    // Parses a whole project. On failure kError holds "line N: reason" (or a reason for
    // the whole text) and kOut is left empty.
    static bool Parse(const std::string& kText, std::vector<ImmEffectDefinition>& kOut, std::string& kError);
};

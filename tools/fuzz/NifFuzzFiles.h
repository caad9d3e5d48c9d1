// The scene-file fuzz target's input: up to four files one after the other, each after the
// first preceded by SEPARATOR. The first is the scene loaded; the others are the files a
// keyframe manager's references can name (FILE_NAMES), served from memory while the input
// runs, so that nested loads are fuzzed without touching the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace nif_fuzz {

inline constexpr std::string_view SEPARATOR{"\0\xA7" "FILE\xA7\0", 8};
inline constexpr const char* FILE_NAMES[] = {"main.nif", "a.kf", "b.kf", "c.nif"};
inline constexpr std::size_t MAX_FILES = sizeof(FILE_NAMES) / sizeof(FILE_NAMES[0]);

struct FileView {
    const uint8_t* pucData = nullptr;
    std::size_t uiBytes = 0;
};

// Splits the input at the separators (the last file takes what is left).
inline std::vector<FileView> SplitInput(const uint8_t* pucData, std::size_t uiSize) {
    std::vector<FileView> kFiles;
    std::string_view kRest(reinterpret_cast<const char*>(pucData), uiSize);
    while (kFiles.size() + 1 < MAX_FILES) {
        std::size_t uiAt = kRest.find(SEPARATOR);
        if (uiAt == std::string_view::npos) break;
        kFiles.push_back({reinterpret_cast<const uint8_t*>(kRest.data()), uiAt});
        kRest.remove_prefix(uiAt + SEPARATOR.size());
    }
    kFiles.push_back({reinterpret_cast<const uint8_t*>(kRest.data()), kRest.size()});
    return kFiles;
}

// Joins files into one input.
inline std::vector<uint8_t> JoinFiles(const std::vector<std::vector<uint8_t>>& kFiles) {
    std::vector<uint8_t> kInput;
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        if (i) kInput.insert(kInput.end(), SEPARATOR.begin(), SEPARATOR.end());
        kInput.insert(kInput.end(), kFiles[i].begin(), kFiles[i].end());
    }
    return kInput;
}

}  // namespace nif_fuzz

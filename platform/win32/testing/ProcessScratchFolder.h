// A scratch folder of this process, for programs that run until they exit rather than
// tests with a tear-down: the fuzz targets (libFuzzer ends a run with exit()). The folder
// "<stem>_<process id>" under the temporary folder is made empty on the first call for a
// stem and removed, with all it holds, when the process that made it exits normally. A
// crashed run keeps it for a look; a forked child leaves its parent's folders alone.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace win32_testing {

class ProcessScratchFolders {
public:
    ProcessScratchFolders() = default;
    ProcessScratchFolders(const ProcessScratchFolders&) = delete;
    ProcessScratchFolders& operator=(const ProcessScratchFolders&) = delete;
    ~ProcessScratchFolders()
    {
        if (::getpid() != m_iOwner)
            return;
        for (const auto& [kStem, kPath] : m_kFolders) {
            std::error_code kError;
            std::filesystem::remove_all(kPath, kError);
        }
    }

    const std::filesystem::path& Get(const std::string& kStem)
    {
        auto it = m_kFolders.find(kStem);
        if (it == m_kFolders.end()) {
            const std::filesystem::path kPath =
                std::filesystem::temp_directory_path() / (kStem + "_" + std::to_string(m_iOwner));
            // An earlier process of the same number may have left one behind (a crash).
            std::error_code kError;
            std::filesystem::remove_all(kPath, kError);
            std::filesystem::create_directories(kPath);
            it = m_kFolders.emplace(kStem, kPath).first;
        }
        return it->second;
    }

private:
    const pid_t m_iOwner = ::getpid();
    std::map<std::string, std::filesystem::path> m_kFolders;
};

// The folder of this process for kStem; the same path on every call. Removed at exit by
// the destructor of a function-level static, which exit() runs.
inline const std::filesystem::path& ProcessScratchFolder(const std::string& kStem)
{
    static ProcessScratchFolders s_kFolders;
    return s_kFolders.Get(kStem);
}

}  // namespace win32_testing

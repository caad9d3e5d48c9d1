// Helpers of the script tests: a scratch folder for files, and script variables that
// unregister themselves from the script manager.
#pragma once

#include "game/shell/GlobalScriptManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// A fresh folder removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder()
    {
        static int s_iCounter = 0;
        m_kPath = std::filesystem::temp_directory_path() /
                  ("g2script_" + std::to_string(::getpid()) + "_" + std::to_string(++s_iCounter));
        std::filesystem::create_directories(m_kPath);
    }
    ~ScratchFolder()
    {
        std::error_code kError;
        std::filesystem::remove_all(m_kPath, kError);
    }
    std::string Path(const std::string& kName) const { return (m_kPath / kName).string(); }
    std::string Write(const std::string& kName, const std::string& kText) const
    {
        std::string kPath = Path(kName);
        std::filesystem::create_directories(std::filesystem::path(kPath).parent_path());
        std::ofstream(kPath, std::ios::binary) << kText;
        return kPath;
    }
    std::string Read(const std::string& kName) const
    {
        std::ifstream kIn(Path(kName), std::ios::binary);
        std::stringstream kText;
        kText << kIn.rdbuf();
        return kText.str();
    }

private:
    std::filesystem::path m_kPath;
};

// Properties registered on the script manager for one test and removed afterwards (the
// manager outlives the test and must not keep pointers to its locals).
class ManagerRegistrations {
public:
    ManagerRegistrations() = default;
    ~ManagerRegistrations()
    {
        GlobalScriptManager* pkManager = GetGlobalScriptManager();
        pkManager->Clear();
        for (auto it = m_kKeywords.rbegin(); it != m_kKeywords.rend(); ++it)
            pkManager->RemoveProperty(*it);
    }
    ManagerRegistrations(const ManagerRegistrations&) = delete;
    ManagerRegistrations& operator=(const ManagerRegistrations&) = delete;

    void Add(const std::string& kKeyword, const ScriptBinding& kBinding)
    {
        GetGlobalScriptManager()->AddProperty(kKeyword, kBinding);
        m_kKeywords.push_back(kKeyword);
    }

private:
    std::vector<std::string> m_kKeywords;
};

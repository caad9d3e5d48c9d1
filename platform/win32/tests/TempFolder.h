// A fresh folder under the system temp folder, removed with its contents at the end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        std::string kTemplate = (std::filesystem::temp_directory_path() / "kart-test-XXXXXX").string();
        if (char* pcMade = ::mkdtemp(kTemplate.data()))
            m_kPath = pcMade;
    }
    ~TempFolder()
    {
        std::error_code kError;
        if (!m_kPath.empty())
            std::filesystem::remove_all(m_kPath, kError);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_kPath; }
    std::string operator/(const std::string& kRelative) const { return m_kPath + "/" + kRelative; }

    // Writes a file (creating its folders) with the given bytes.
    void Write(const std::string& kRelative, const std::string& kBytes) const
    {
        const std::filesystem::path kFile = std::filesystem::path(m_kPath) / kRelative;
        std::filesystem::create_directories(kFile.parent_path());
        std::ofstream(kFile, std::ios::binary) << kBytes;
    }

private:
    std::string m_kPath;
};

// Fixtures of the career tests: a fresh working folder per test, small text files, a
// string table and a pilot table built by code.
#pragma once

#include "game/career/CPilotTable.h"
#include "game/shell/StringTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace career_test {

inline void WriteFile(const std::string& kPath, const std::string& kText)
{
    std::filesystem::path kFile(kPath);
    if (kFile.has_parent_path())
        std::filesystem::create_directories(kFile.parent_path());
    std::ofstream kOut(kPath, std::ios::binary);
    kOut << kText;
}

inline std::string ReadFile(const std::string& kPath)
{
    std::ifstream kIn(kPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(kIn), std::istreambuf_iterator<char>());
}

inline std::vector<unsigned char> ReadBytes(const std::string& kPath)
{
    std::string kText = ReadFile(kPath);
    return std::vector<unsigned char>(kText.begin(), kText.end());
}

inline void WriteBytes(const std::string& kPath, const std::vector<unsigned char>& kBytes)
{
    WriteFile(kPath, std::string(kBytes.begin(), kBytes.end()));
}

// A pilot file of iCount pilots: pilot i has number 10 + i, colour i % 8, experience
// 0.01 × i and aggressiveness 0.5.
inline std::string PilotFileText(int iCount)
{
    std::string kText = "PILOTS\n" + std::to_string(iCount) + "\n";
    for (int i = 0; i < iCount; ++i)
        kText += std::to_string(i) + " " + std::to_string(0.01 * i) + " xp 0.5 ag " +
                 std::to_string(10 + i) + " nb 0 0 0 u " + std::to_string(i % 8) + " c\n";
    return kText;
}

// Every test runs in a new empty folder (the career code uses paths relative to the
// program's folder), with a string table of its own.
class CareerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_kPrevious = std::filesystem::current_path();
        const ::testing::TestInfo* pkInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        m_kFolder = std::filesystem::temp_directory_path() /
                    ("career_" + std::to_string(::getpid()) + "_" + pkInfo->test_suite_name() + "_" + pkInfo->name());
        std::filesystem::remove_all(m_kFolder);
        std::filesystem::create_directories(m_kFolder / "Save");
        std::filesystem::current_path(m_kFolder);
        LoadStrings("");
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_kPrevious);
        std::filesystem::remove_all(m_kFolder);
        StringTable::GetInstance().Clear();
        FreePilotTable();
    }
    void LoadStrings(const std::string& kLines)
    {
        WriteFile("data/scripts/local.txt", kLines);
        StringTable::GetInstance().Load("data/scripts/local.txt");
    }
    void LoadPilots(int iCount)
    {
        WriteFile("data/championnat/pilots.txt", PilotFileText(iCount));
        ASSERT_TRUE(ReadPilotTable());
    }

    std::filesystem::path m_kPrevious;
    std::filesystem::path m_kFolder;
};

} // namespace career_test

// ShellExecuteA: starts a program file directly with its parameters and folder; refuses
// other verbs, missing files and files that are not programs; no text becomes a command.
#include "platform/shell/ShellExecute.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::intptr_t Code(HINSTANCE h) {
    return reinterpret_cast<std::intptr_t>(h);
}

std::string WaitForFile(const fs::path& path) {
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kart-shell-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::create_directory(m_dir / "Work");
        // A program that writes its folder and its arguments, one per line.
        std::ofstream(m_dir / "Game.sh") << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$MARKER\"\n";
        fs::permissions(m_dir / "Game.sh", fs::perms::owner_all);
        std::ofstream(m_dir / "readme.txt") << "not a program\n";
        m_marker = m_dir / "marker.txt";
        setenv("MARKER", m_marker.c_str(), 1);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    fs::path m_dir, m_marker, m_oldCwd;
};

TEST_F(ShellExecute, OpenStartsTheProgramWithItsWordsAndFolder) {
    // Backslash and letter case are resolved like every path.
    HINSTANCE h = ShellExecuteA(nullptr, "open", ".\\game.SH", "one \"two words\" $(touch x)", "work", SW_SHOW);
    EXPECT_GT(Code(h), 32);
    std::string out = WaitForFile(m_marker);
    EXPECT_EQ(out, (m_dir / "Work").string() + "\n[one]\n[two words]\n[$(touch]\n[x)]\n");
    EXPECT_FALSE(fs::exists(m_dir / "Work" / "x"));
}

TEST_F(ShellExecute, NullVerbAndNoParametersStartTheProgramHere) {
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "Game.sh", nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_EQ(WaitForFile(m_marker), m_dir.string() + "\n");
}

TEST_F(ShellExecute, RefusalsAreReportedAndStartNothing) {
    struct Case {
        const char* verb;
        const char* file;
        const char* folder;
        std::intptr_t code;
    } cases[] = {
        {"print", "Game.sh", nullptr, SE_ERR_NOASSOC},
        {"open", "missing.sh", nullptr, SE_ERR_FNF},
        {"open", "", nullptr, SE_ERR_FNF},
        {"open", "Game.sh; touch pwned", nullptr, SE_ERR_FNF},
        {"open", "readme.txt", nullptr, SE_ERR_NOASSOC},
        {"open", "Work", nullptr, SE_ERR_NOASSOC},
        {"open", "Game.sh", "no-such-folder", SE_ERR_PNF},
        {"open", "sh", nullptr, SE_ERR_FNF},  // no search along PATH
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file, nullptr, c.folder, SW_SHOW)), c.code);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(m_marker));
    EXPECT_FALSE(fs::exists(m_dir / "pwned"));
}

TEST(ShellParameters, SplitsAtBlanksAndGroupsQuotes) {
    EXPECT_EQ(SplitShellParameters("  a  b\t\"c d\"e \"\" "), (std::vector<std::string>{"a", "b", "c de", ""}));
    EXPECT_TRUE(SplitShellParameters(nullptr).empty());
}

}  // namespace

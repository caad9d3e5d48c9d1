// Start-up checks: one copy at a time (also across processes, and after a copy was
// killed), and the save folder's two failures with their messages.
#include "game/shell/StartupChecks.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ShownBox {
    std::string text;
    UINT type;
};

// Another process that takes the locks (without an instance tag when asked) and holds
// them until it is killed; its answer is 'y' when it got them.
struct LockHolder {
    pid_t iChild = -1;
    int aiPipe[2] = {-1, -1};
    char cAnswer = 0;

    bool Start(bool bUntagged) {
        if (pipe(aiPipe) != 0) return false;
        iChild = fork();
        if (iChild < 0) return false;
        if (iChild == 0) {
            if (bUntagged) unsetenv(INSTANCE_TAG_VARIABLE);
            SingleInstanceLocks kLocks;
            char c = AcquireSingleInstance(kLocks) ? 'y' : 'n';
            (void)!write(aiPipe[1], &c, 1);
            pause();
            _exit(0);
        }
        return read(aiPipe[0], &cAnswer, 1) == 1;
    }
    // Kills it without letting it release its locks.
    void Kill() {
        if (iChild > 0) {
            kill(iChild, SIGKILL);
            waitpid(iChild, nullptr, 0);
            iChild = -1;
        }
        for (int& iFd : aiPipe) {
            if (iFd >= 0) close(iFd);
            iFd = -1;
        }
    }
    ~LockHolder() { Kill(); }  // a paused child would outlive the test
};

// The named mutexes' lock files go to the runtime folder: each test gets a private one,
// which its helper processes inherit, so a game a player runs (untagged) or another run
// of this program (the same tag) never holds the locks a test takes.
class PrivateLockFolder {
public:
    PrivateLockFolder() {
        const char* pcOld = std::getenv("XDG_RUNTIME_DIR");
        m_bHadOld = pcOld != nullptr;
        if (pcOld) m_kOld = pcOld;
        std::string kTemplate = (std::filesystem::temp_directory_path() / "startup_locks_XXXXXX").string();
        if (mkdtemp(kTemplate.data())) m_kFolder = kTemplate;
        if (!m_kFolder.empty()) setenv("XDG_RUNTIME_DIR", m_kFolder.c_str(), 1);
    }
    ~PrivateLockFolder() {
        if (m_bHadOld)
            setenv("XDG_RUNTIME_DIR", m_kOld.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code kIgnored;
        if (!m_kFolder.empty()) std::filesystem::remove_all(m_kFolder, kIgnored);
    }
    bool IsSet() const { return !m_kFolder.empty(); }

private:
    std::string m_kFolder;
    std::string m_kOld;
    bool m_bHadOld = false;
};

class StartupChecks : public ::testing::Test {
protected:
    void SetUp() override {
        m_kOldPresenter = KartSetMessageBoxPresenter([this](const char* pcText, const char*, UINT uType) {
            m_kShown.push_back({pcText ? pcText : "", uType});
            return IDOK;
        });
        ASSERT_TRUE(m_kLocks.IsSet());
    }
    void TearDown() override { KartSetMessageBoxPresenter(m_kOldPresenter); }

    PrivateLockFolder m_kLocks;
    std::vector<ShownBox> m_kShown;
    KartMessageBoxPresenter m_kOldPresenter;
};

TEST_F(StartupChecks, ASecondCopyIsRefusedWhileTheFirstRunsAndAdmittedAfterItIsKilled) {
    // Another process holds the locks, then is killed without releasing them.
    LockHolder kHolder;
    ASSERT_TRUE(kHolder.Start(false));
    ASSERT_EQ(kHolder.cAnswer, 'y');

    SingleInstanceLocks kSecond;
    EXPECT_FALSE(AcquireSingleInstance(kSecond));
    ASSERT_EQ(m_kShown.size(), 1u);
    EXPECT_EQ(m_kShown[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(m_kShown[0].text, StringTable::GetInstance().GetText(STRING_ALREADY_RUNNING));

    kHolder.Kill();

    SingleInstanceLocks kThird;
    EXPECT_TRUE(AcquireSingleInstance(kThird));
    // While this process holds them, another start in it is refused too.
    SingleInstanceLocks kFourth;
    EXPECT_FALSE(AcquireSingleInstance(kFourth));
    ReleaseSingleInstance(kThird);
    EXPECT_EQ(kThird.hFirst, nullptr);
    SingleInstanceLocks kFifth;
    EXPECT_TRUE(AcquireSingleInstance(kFifth));
    ReleaseSingleInstance(kFifth);
}

TEST_F(StartupChecks, CopiesWithAnotherInstanceTagDoNotKeepEachOtherOut) {
    // A copy without a tag (a player's game) holds its locks while this one runs tagged.
    LockHolder kHolder;
    const bool bStarted = kHolder.Start(true);
    const char* pcOld = std::getenv(INSTANCE_TAG_VARIABLE);
    const std::string kOld = pcOld ? pcOld : "";
    setenv(INSTANCE_TAG_VARIABLE, "startup-checks", 1);
    SingleInstanceLocks kTagged;
    const bool bTagged = AcquireSingleInstance(kTagged);
    ReleaseSingleInstance(kTagged);
    kHolder.Kill();
    if (pcOld)
        setenv(INSTANCE_TAG_VARIABLE, kOld.c_str(), 1);
    else
        unsetenv(INSTANCE_TAG_VARIABLE);
    ASSERT_TRUE(bStarted);
    EXPECT_EQ(kHolder.cAnswer, 'y');
    EXPECT_TRUE(bTagged);
    EXPECT_TRUE(m_kShown.empty());
}

TEST_F(StartupChecks, SaveFolderIsCreatedAndProbedOrTheFailureIsShown) {
    const auto kOld = std::filesystem::current_path();
    const auto kRoot = std::filesystem::temp_directory_path() / ("startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(kRoot / "fresh");
    std::filesystem::create_directories(kRoot / "blocked");
    std::filesystem::create_directories(kRoot / "gone");

    struct Case {
        const char* folder;
        int expected;
    } kCases[] = {
        {"fresh", 0},  // created
        {"fresh", 0},  // already there
        {"blocked", STRING_SAVE_FOLDER_NOT_WRITABLE},  // "Save" is a file
        {"gone", STRING_SAVE_FOLDER_NOT_CREATED},      // the working folder was deleted
    };
    { std::FILE* f = std::fopen((kRoot / "blocked" / "Save").c_str(), "w"); std::fclose(f); }
    for (const Case& c : kCases) {
        m_kShown.clear();
        std::filesystem::current_path(kRoot / c.folder);
        if (std::string(c.folder) == "gone") std::filesystem::remove(kRoot / "gone");
        EXPECT_EQ(CheckSaveFolder(), c.expected) << c.folder;
        std::filesystem::current_path(kOld);
        if (c.expected == 0) {
            EXPECT_TRUE(m_kShown.empty());
            EXPECT_TRUE(std::filesystem::is_directory(kRoot / c.folder / "Save"));
            EXPECT_FALSE(std::filesystem::exists(kRoot / c.folder / "Save" / "tmp.tmp"));
        } else {
            ASSERT_EQ(m_kShown.size(), 1u) << c.folder;
            EXPECT_EQ(m_kShown[0].type & MB_ICONMASK, MB_ICONERROR);
            EXPECT_EQ(m_kShown[0].text, StringTable::GetInstance().GetText(c.expected));
        }
    }
    std::filesystem::remove_all(kRoot);
}

}  // namespace

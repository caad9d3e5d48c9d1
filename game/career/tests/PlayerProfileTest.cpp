// Player profiles: the file round trip, values and names from outside checked, create,
// delete and list, and a save interrupted before its rename.
#include "game/career/CGame.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/SaveArchive.h"
#include "game/shell/MenuServices.h"

#include <filesystem>
#include "game/career/tests/CareerTestSupport.h"
#include "game/career/tests/ProfileEveryField.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Error.h"

#include <csignal>
#include <sys/wait.h>

using namespace career_test;

namespace {

class PlayerProfileTest : public CareerTest {
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        SetProfileInputHooks({});
        Profile().SetDefaults();
        // Nothing is saved under the previous test's name.
        Profile().UserName.clear();
    }
    void TearDown() override
    {
        Profile().SetDefaults();
        Profile().UserName.clear();
        SetProfileInputHooks({});
        CareerTest::TearDown();
    }
    static CPlayerProfile& Profile() { return GetCurrentProfile(); }

    // A profile file written through the archive with the given user columns.
    static void WriteProfileFile(const std::string& kName, void (*pfnFill)(SaveArchive&))
    {
        SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
        kArchive.Create(GetProfilePath(kName).c_str());
        pfnFill(kArchive);
        ASSERT_TRUE(kArchive.Close());
    }
};

} // namespace

TEST_F(PlayerProfileTest, SavedProfileLoadsBackWithEveryField)
{
    CPlayerProfile& kProfile = Profile();
    SetEveryProfileField(kProfile);
    ASSERT_TRUE(SaveProfile("Alice"));
    const CPlayerProfile kSaved = kProfile;

    int iSelected = -1;
    SetProfileInputHooks({[] { return 2; }, [&](std::uint8_t uc) { iSelected = uc; }});
    kProfile.SetDefaults();
    kProfile.UserName.clear();
    LoadProfile("Alice");
    EXPECT_EQ(kProfile.UserName, "Alice");
    EXPECT_EQ(kProfile.KeyBindings, kSaved.KeyBindings);
    EXPECT_EQ(kProfile.JoyBindings, kSaved.JoyBindings);
    EXPECT_EQ(kProfile.ActiveJoystick, 1);
    EXPECT_EQ(iSelected, 1);
    EXPECT_EQ(kProfile.JoystickType, 2);
    EXPECT_FALSE(kProfile.ForceFeedback);
    EXPECT_EQ(kProfile.ForceFeedbackValue[5], 50);
    EXPECT_EQ(kProfile.KartNumber, 42);
    EXPECT_EQ(kProfile.PreferedSkin[0], 6);
    EXPECT_EQ(kProfile.PreferedSkin[2], 5);
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[1], 0);
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[2], 1);
    EXPECT_EQ(kProfile.MultiServerName, "Garage");
    EXPECT_EQ(kProfile.MultiServerPort, 40000);
    EXPECT_EQ(kProfile.MultiServerTemperature, 2);
    EXPECT_EQ(kProfile.MultiServerClass, 1);

    // The file: three sections, the user columns in their order.
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Load("Save/Alice.svg");
    ASSERT_FALSE(kArchive.IsInvalid());
    ASSERT_EQ(kArchive.SectionCount(), 3);
    EXPECT_STREQ(kArchive.GetSectionName(0), "UserProfile");
    EXPECT_STREQ(kArchive.GetSectionName(1), "KeyBindingsData");
    EXPECT_STREQ(kArchive.GetSectionName(2), "JoyBindingsData");
    std::vector<std::string> kColumns;
    for (int c = 0; c < kArchive.ColumnCount(); ++c)
        kColumns.push_back(kArchive.GetColumnName(c));
    EXPECT_EQ(kColumns, (std::vector<std::string>{
                            "Del", "UserName", "MultiServerName", "PreferedSkin0", "PreferedSkin1",
                            "PreferedSkin2", "ActiveJoystick", "MultiServerPort", "MultiServerTemperature",
                            "MultiServerClass", "PreferredPrebuiltKart0", "PreferredPrebuiltKart1",
                            "PreferredPrebuiltKart2", "Transmission", "KartNumber", "JoystickType",
                            "ForceFeedback", "ForceFeedback_value0", "ForceFeedback_value1",
                            "ForceFeedback_value2", "ForceFeedback_value3", "ForceFeedback_value4",
                            "ForceFeedback_value5"}));
    kArchive.SelectSection("KeyBindingsData");
    EXPECT_EQ(kArchive.RowCount(), 10);
    std::int32_t iFirst = 0;
    kArchive.GetInt("First", iFirst);
    EXPECT_EQ(iFirst, 30);
    kArchive.Close();
}

TEST_F(PlayerProfileTest, LoadingAnotherWritesTheCurrentOneOnlyWhenItHasAFile)
{
    // The defaults of a first start ("New User", no file) do not become a profile.
    Profile().SetDefaults();
    LoadProfile("Nobody");
    EXPECT_FALSE(std::filesystem::exists("Save/New User.svg"));
    EXPECT_FALSE(SaveCurrentProfile());
    ASSERT_EQ(0, CreateProfile("Ada"));
    EXPECT_FALSE(std::filesystem::exists("Save/Nobody.svg"));
    Profile().KartNumber = 42;
    LoadProfile("Nobody");
    LoadProfile("Ada");
    EXPECT_EQ(Profile().KartNumber, 42);
    EXPECT_FALSE(std::filesystem::exists("Save/Nobody.svg"));
}

TEST_F(PlayerProfileTest, MissingOrDamagedFilesGiveDefaultsWithTheName)
{
    LoadProfile("Nobody");
    EXPECT_EQ(Profile().UserName, "Nobody");
    EXPECT_EQ(Profile().KeyBindings.size(), 9u);
    EXPECT_EQ(Profile().KeyBindings.at(200), 179);
    EXPECT_EQ(Profile().ForceFeedbackValue[1], 80);
    EXPECT_EQ(Profile().ActiveJoystick, -1);
    WriteFile("Save/Broken.svg", "VERSION1 not an archive at all");
    Profile().UserName.clear();
    LoadProfile("Broken");
    EXPECT_EQ(Profile().UserName, "Broken");
    EXPECT_EQ(Profile().KartNumber, 1);
    // The damaged file is not replaced by loading, and a copy is kept beside it, which the
    // next save over the profile leaves alone.
    EXPECT_EQ(ReadFile("Save/Broken.svg"), "VERSION1 not an archive at all");
    EXPECT_EQ(ReadFile("Save/Broken.svg.damaged"), "VERSION1 not an archive at all");
    EXPECT_FALSE(std::filesystem::exists("Save/Broken.svg.damaged-2"));
    EXPECT_TRUE(SaveCurrentProfile());
    LoadProfile("Broken");
    EXPECT_EQ(Profile().UserName, "Broken");
    EXPECT_FALSE(std::filesystem::exists("Save/Broken.svg.damaged-2"));
    // A second damage keeps the first copy and adds another; each load says so in a line.
    std::string kLog;
    static std::string* s_pkLog = nullptr;
    s_pkLog = &kLog;
    KartSetDebugOutputSink([](const char* pcLine) { *s_pkLog += pcLine; });
    LoadProfile("Nobody");
    WriteFile("Save/Broken.svg", "VERSION1 damaged again");
    LoadProfile("Broken");
    KartSetDebugOutputSink(nullptr);
    EXPECT_EQ(ReadFile("Save/Broken.svg.damaged"), "VERSION1 not an archive at all");
    EXPECT_EQ(ReadFile("Save/Broken.svg.damaged-2"), "VERSION1 damaged again");
    EXPECT_NE(kLog.find("Profile \"Broken\": the file is damaged"), std::string::npos) << kLog;
    EXPECT_NE(kLog.find("Broken.svg.damaged-2\""), std::string::npos) << kLog;
    EXPECT_NE(kLog.find("Profile \"Nobody\": no file"), std::string::npos) << kLog;
}

// A damaged profile and one that cannot be written are each told by one alert naming the
// file; a profile without a file is a new one and tells nothing.
TEST_F(PlayerProfileTest, DamagedAndUnwritableProfilesAreToldNamingTheFile)
{
    ClearFileTrouble();
    WriteFile("Save/Broken.svg", "VERSION1 not an archive at all");
    LoadProfile("Broken");
    FileTroubleNote kNote;
    ASSERT_TRUE(TakeFileTrouble(kNote));
    EXPECT_EQ(kNote.eKind, FileTrouble::SET_ASIDE);
    EXPECT_EQ(kNote.kFile, "Save/Broken.svg");
    EXPECT_EQ(kNote.kKeptAs, "Broken.svg.damaged");
    EXPECT_FALSE(TakeFileTrouble(kNote));
    LoadProfile("Nobody");
    EXPECT_FALSE(TakeFileTrouble(kNote));

    std::filesystem::remove_all("Save");
    WriteFile("Save", "not a folder");
    EXPECT_FALSE(SaveProfile("Nobody"));
    ASSERT_TRUE(TakeFileTrouble(kNote));
    EXPECT_EQ(kNote.eKind, FileTrouble::NOT_SAVED);
    EXPECT_EQ(kNote.kFile, "Save/Nobody.svg");
    EXPECT_FALSE(TakeFileTrouble(kNote));
    std::filesystem::remove("Save");
}

TEST_F(PlayerProfileTest, ValuesFromTheFileAreKeptInRange)
{
    WriteProfileFile("Odd", FillOutOfRangeProfile);
    SetProfileInputHooks({[] { return 2; }, nullptr});
    LoadProfile("Odd");
    const CPlayerProfile& kProfile = Profile();
    EXPECT_EQ(kProfile.KartNumber, 99);
    EXPECT_EQ(kProfile.PreferedSkin[0], 7);
    EXPECT_EQ(kProfile.PreferredPrebuiltKart[0], 0);
    EXPECT_EQ(kProfile.ForceFeedbackValue[0], 100);
    EXPECT_EQ(kProfile.ForceFeedbackValue[1], 0);
    EXPECT_EQ(kProfile.MultiServerPort, DEFAULT_SERVER_PORT);
    EXPECT_EQ(kProfile.MultiServerClass, 2);
    EXPECT_EQ(kProfile.MultiServerTemperature, 0);
    // Joystick 3 of two present becomes 0; a missing text column gives an empty text.
    EXPECT_EQ(kProfile.ActiveJoystick, 0);
    EXPECT_EQ(kProfile.MultiServerName, "");
    // Keys cut to a byte; a key present twice keeps its first action; no joystick section.
    EXPECT_EQ(kProfile.KeyBindings, (std::map<std::uint8_t, std::uint8_t>{{44, 1}}));
    EXPECT_TRUE(kProfile.JoyBindings.empty());
    SetProfileInputHooks({});
    Profile().UserName.clear();
    LoadProfile("Odd");
    EXPECT_EQ(Profile().ActiveJoystick, -1);
}

TEST_F(PlayerProfileTest, NamesThatAreNotPlainFileNamesAreRefused)
{
    WriteFile("Save/../escape.svg", "x");
    for (const char* pcName : {"", ".", "..", "a/b", "..\\escape", "../escape", "tab\tname", "bell\x07"}) {
        EXPECT_FALSE(IsValidProfileName(pcName)) << pcName;
        EXPECT_FALSE(SaveProfile(pcName)) << pcName;
        EXPECT_EQ(CreateProfile(pcName), static_cast<int>(ERROR_INVALID_NAME)) << pcName;
        LoadProfile(pcName);
        EXPECT_EQ(Profile().UserName, "") << pcName;
    }
    EXPECT_EQ(ReadFile("escape.svg"), "x");
    EXPECT_TRUE(IsValidProfileName("Zoé 2"));
}

// A name is at most PROFILE_NAME_MAX bytes: every file a save writes for a longer one would
// pass the longest path the file layer holds. A file naming its player by a longer name is
// a damaged one, and every save that fails says so in a line.
TEST_F(PlayerProfileTest, NamesTooLongToSaveUnderAreRefusedTypedOrStored)
{
    std::string kLog;
    static std::string* s_pkLog = nullptr;
    s_pkLog = &kLog;
    KartSetDebugOutputSink([](const char* pcLine) { *s_pkLog += pcLine; });

    const std::string kLongest(PROFILE_NAME_MAX, 'n');
    EXPECT_TRUE(IsValidProfileName(kLongest));
    ASSERT_EQ(CreateProfile(kLongest), 0);
    Profile().KartNumber = 12;
    EXPECT_TRUE(SaveCurrentProfile());
    LoadProfile("Other");
    LoadProfile(kLongest);
    EXPECT_EQ(Profile().KartNumber, 12);

    // 228 bytes is the shortest name whose saves used to fail.
    for (std::size_t uiLength : {PROFILE_NAME_MAX + 1, std::size_t(228)}) {
        const std::string kName(uiLength, 'x');
        EXPECT_FALSE(IsValidProfileName(kName)) << uiLength;
        EXPECT_EQ(CreateProfile(kName), static_cast<int>(ERROR_INVALID_NAME)) << uiLength;
        LoadProfile(kName);
        EXPECT_EQ(Profile().UserName, "") << uiLength;
    }

    // Stored in a file: the file is kept aside as damaged, the profile takes its defaults.
    static const std::string s_kStored(228, 's');
    WriteProfileFile("Short", [](SaveArchive& kArchive) {
        kArchive.AddSection("UserProfile");
        kArchive.AddRow();
        kArchive.AddColumn(CELL_STRING, "UserName");
        kArchive.AddColumn(CELL_INT, "KartNumber");
        kArchive.PutString("UserName", s_kStored.c_str());
        kArchive.PutInt("KartNumber", 42);
    });
    const std::string kStoredFile = ReadFile("Save/Short.svg");
    kLog.clear();
    LoadProfile("Short");
    EXPECT_EQ(Profile().UserName, "Short");
    EXPECT_EQ(Profile().KartNumber, 1);
    EXPECT_EQ(ReadFile("Save/Short.svg.damaged"), kStoredFile);
    EXPECT_NE(kLog.find("Profile \"Short\": the file is damaged"), std::string::npos) << kLog;
    EXPECT_TRUE(SaveCurrentProfile());

    // A save that fails writes a line: a name no file can take, a file that cannot be made.
    kLog.clear();
    Profile().UserName = s_kStored;
    EXPECT_FALSE(SaveCurrentProfile());
    std::filesystem::create_directories("Save/Folder.svg");
    EXPECT_FALSE(SaveProfile("Folder"));
    KartSetDebugOutputSink(nullptr);
    EXPECT_NE(kLog.find("Profile \"" + s_kStored + "\" not saved"), std::string::npos) << kLog;
    EXPECT_NE(kLog.find("Profile \"Folder\" not saved"), std::string::npos) << kLog;
}

TEST_F(PlayerProfileTest, CreateDeleteAndList)
{
    Profile().UserName = "Old";
    ASSERT_TRUE(SaveProfile("Old"));
    Profile().KartNumber = 33;
    EXPECT_EQ(CreateProfile("Bea"), 0);
    // The old profile was saved, the new one starts from the defaults.
    EXPECT_TRUE(std::filesystem::exists("Save/Old.svg"));
    CPlayerProfile kNew = Profile();
    LoadProfile("Old");
    EXPECT_EQ(Profile().KartNumber, 33);
    LoadProfile("Bea");
    EXPECT_EQ(Profile().KartNumber, kNew.KartNumber);
    EXPECT_EQ(Profile().UserName, "Bea");
    EXPECT_EQ(Profile().KartNumber, 1);
    EXPECT_EQ(CreateProfile("Bea"), static_cast<int>(ERROR_FILE_EXISTS));
    EXPECT_EQ(CreateProfile("bea.SVG" + std::string()), 0);
    WriteFile("Save/alpha.SVG", "");
    WriteFile("Save/notes.txt", "");
    CMenuGame kGame;
    kGame.ListProfiles();
    EXPECT_EQ(kGame.ProfileNames(), (std::vector<std::string>{"Bea", "Old", "alpha", "bea.SVG"}));
    WriteFile("Save/Games/OldArcade.bin", "a");
    WriteFile("Save/Games/OldChamp.bin", "c");
    WriteFile("Save/Games/BeaChamp.bin", "c");
    EXPECT_TRUE(DeleteProfile(1));
    EXPECT_FALSE(std::filesystem::exists("Save/Old.svg"));
    EXPECT_FALSE(std::filesystem::exists("Save/Games/OldArcade.bin"));
    EXPECT_FALSE(std::filesystem::exists("Save/Games/OldChamp.bin"));
    EXPECT_TRUE(std::filesystem::exists("Save/Games/BeaChamp.bin"));
    // Deleting another profile leaves the current one nameless as well.
    EXPECT_EQ(Profile().UserName, "");
    EXPECT_FALSE(DeleteProfile(1));
    EXPECT_FALSE(DeleteProfile(9));
}

TEST_F(PlayerProfileTest, AProcessKilledBeforeTheRenameLeavesTheOldProfile)
{
    Profile().KartNumber = 5;
    ASSERT_TRUE(SaveProfile("Bob"));
    std::fflush(nullptr);
    pid_t iChild = fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0) {
        SetArchiveBeforeRenameHook([] { std::raise(SIGKILL); });
        Profile().KartNumber = 9;
        SaveProfile("Bob");
        _exit(0);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(iChild, &iStatus, 0), iChild);
    ASSERT_TRUE(WIFSIGNALED(iStatus));
    EXPECT_EQ(WTERMSIG(iStatus), SIGKILL);
    Profile().UserName.clear();
    Profile().KartNumber = 0;
    LoadProfile("Bob");
    EXPECT_EQ(Profile().KartNumber, 5);
    // The next save goes through, replaces it and clears what the killed one left.
    auto kLeftovers = [] {
        int iCount = 0;
        for (const auto& kEntry : std::filesystem::directory_iterator("Save"))
            iCount += kEntry.path().filename().string() != "Bob.svg";
        return iCount;
    };
    EXPECT_EQ(kLeftovers(), 1);
    Profile().KartNumber = 9;
    ASSERT_TRUE(SaveProfile("Bob"));
    EXPECT_EQ(kLeftovers(), 0);
    Profile().UserName.clear();
    LoadProfile("Bob");
    EXPECT_EQ(Profile().KartNumber, 9);
}

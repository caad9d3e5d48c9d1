// The path resolver and the file, folder and search calls built on it.
#include "platform/win32/windows.h"

#include "platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string ReadAll(std::FILE* pkFile)
{
    std::string kText;
    char acChunk[256];
    std::size_t uiRead = 0;
    while ((uiRead = std::fread(acChunk, 1, sizeof(acChunk), pkFile)) > 0)
        kText.append(acChunk, uiRead);
    return kText;
}

// Runs the body with the current folder set to the given one.
template <typename F>
void InFolder(const std::string& kFolder, F&& kBody)
{
    const std::filesystem::path kBefore = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirectoryA(kFolder.c_str()));
    kBody();
    std::filesystem::current_path(kBefore);
}

} // namespace

TEST(PathResolver, FindsExistingEntriesWhateverTheSeparatorsAndCase)
{
    TempFolder kRoot;
    kRoot.Write("Data/Menus/Title.NIF", "nif");
    kRoot.Write("Data/kart/skin.tga", "tga");

    struct Case {
        const char* pcGiven;
        const char* pcExpected;  // relative to the root, "" when the entry does not exist
    };
    const Case akCases[] = {
        {"Data/Menus/Title.NIF", "Data/Menus/Title.NIF"},
        {"data\\menus\\title.nif", "Data/Menus/Title.NIF"},
        {"DATA/MENUS\\title.Nif", "Data/Menus/Title.NIF"},
        {"data/Kart/../menus/TITLE.nif", "Data/kart/../Menus/Title.NIF"},
        {"c:data\\kart\\SKIN.TGA", "Data/kart/skin.tga"},
        {"data/menus/", "Data/Menus/"},
        {"data/missing/title.nif", ""},
        {"data/menus/title.nif/extra", ""},
    };
    InFolder(kRoot.Path(), [&] {
        for (const Case& kCase : akCases) {
            const std::string kResolved = KartResolvePath(kCase.pcGiven);
            if (kCase.pcExpected[0]) {
                EXPECT_EQ(kResolved, kCase.pcExpected) << kCase.pcGiven;
                EXPECT_EQ(_access(kCase.pcGiven, 0), 0) << kCase.pcGiven;
            } else {
                EXPECT_NE(_access(kCase.pcGiven, 0), 0) << kCase.pcGiven;
            }
        }
    });

    // Absolute paths resolve the same way, a drive letter dropped.
    const std::string kAbsolute = "Z:" + kRoot.Path() + "\\DATA\\menus\\title.nif";
    EXPECT_EQ(KartResolvePath(kAbsolute.c_str()), kRoot / "Data/Menus/Title.NIF");
    // An unmatched rest is kept as given, normalised.
    EXPECT_EQ(KartResolvePath((kRoot.Path() + "/data\\Nope\\X.nif").c_str()), kRoot / "Data/Nope/X.nif");
}

TEST(PathResolver, CreatedFilesKeepTheirNameInTheResolvedFolder)
{
    TempFolder kRoot;
    kRoot.Write("Save/old.sav", "old");
    InFolder(kRoot.Path(), [&] {
        std::FILE* pkFile = KartFopen("save\\New.Sav", "wb");
        ASSERT_NE(pkFile, nullptr);
        std::fputs("new", pkFile);
        std::fclose(pkFile);
        EXPECT_TRUE(std::filesystem::exists(kRoot / "Save/New.Sav"));
        EXPECT_FALSE(std::filesystem::exists(kRoot / "save"));

        // An existing file in another case is the one written, not a second file.
        pkFile = KartFopen("SAVE/OLD.SAV", "wb");
        ASSERT_NE(pkFile, nullptr);
        std::fputs("replaced", pkFile);
        std::fclose(pkFile);
        EXPECT_FALSE(std::filesystem::exists(kRoot / "Save/OLD.SAV"));
        pkFile = KartFopen("save/old.sav", "rb");
        ASSERT_NE(pkFile, nullptr);
        EXPECT_EQ(ReadAll(pkFile), "replaced");
        std::fclose(pkFile);

        // A missing parent folder is not created.
        EXPECT_EQ(KartFopen("nowhere/file.txt", "wb"), nullptr);
        EXPECT_EQ(KartFopen("save/absent.sav", "rb"), nullptr);
    });
}

TEST(PathResolver, TextReadsTurnCrLfIntoLf)
{
    TempFolder kRoot;
    kRoot.Write("scripts/local.txt", "one\r\ntwo\r\nlone\rcr\r\n");
    std::FILE* pkFile = KartFopen((kRoot.Path() + "/Scripts/LOCAL.TXT").c_str(), "rt");
    ASSERT_NE(pkFile, nullptr);
    EXPECT_EQ(ReadAll(pkFile), "one\ntwo\nlone\rcr\n");
    // Seeks move within the translated text.
    ASSERT_EQ(std::fseek(pkFile, 4, SEEK_SET), 0);
    EXPECT_EQ(std::ftell(pkFile), 4);
    char acWord[4] = {};
    ASSERT_EQ(std::fread(acWord, 1, 3, pkFile), 3u);
    EXPECT_STREQ(acWord, "two");
    EXPECT_EQ(std::fputs("x", pkFile), EOF);
    std::fclose(pkFile);

    // Binary reads leave the bytes alone.
    pkFile = KartFopen((kRoot.Path() + "/scripts/local.txt").c_str(), "rb");
    ASSERT_NE(pkFile, nullptr);
    EXPECT_EQ(ReadAll(pkFile), "one\r\ntwo\r\nlone\rcr\r\n");
    std::fclose(pkFile);
}

TEST(Folders, CreateDeleteAndAttributes)
{
    TempFolder kRoot;
    kRoot.Write("Save/keep.txt", "k");
    InFolder(kRoot.Path(), [&] {
        EXPECT_FALSE(CreateDirectoryA("SAVE", nullptr));
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(CreateDirectoryA("no\\such\\folder", nullptr));
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
        EXPECT_TRUE(CreateDirectoryA("save\\Games", nullptr));
        EXPECT_TRUE(std::filesystem::is_directory(kRoot / "Save/Games"));

        EXPECT_EQ(GetFileAttributesA("save\\games"), FILE_ATTRIBUTE_DIRECTORY);
        EXPECT_EQ(GetFileAttributesA("SAVE/KEEP.TXT") & FILE_ATTRIBUTE_DIRECTORY, 0u);
        EXPECT_EQ(GetFileAttributesA("save/gone.txt"), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

        EXPECT_FALSE(DeleteFileA("save\\games"));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(DeleteFileA("save\\KEEP.txt"));
        EXPECT_FALSE(std::filesystem::exists(kRoot / "Save/keep.txt"));
        EXPECT_FALSE(DeleteFileA("save\\KEEP.txt"));
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(RemoveDirectoryA("SAVE/GAMES"));
    });
}

TEST(Folders, CurrentFolderAndModulePath)
{
    TempFolder kRoot;
    kRoot.Write("Game/x", "");
    const std::filesystem::path kBefore = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirectoryA((kRoot.Path() + "\\GAME").c_str()));
    char acSmall[4];
    const DWORD uiNeeded = GetCurrentDirectoryA(sizeof(acSmall), acSmall);
    const std::string kExpected = std::filesystem::canonical(kRoot / "Game").string();
    EXPECT_EQ(uiNeeded, kExpected.size() + 1);
    std::vector<char> kBuffer(uiNeeded);
    EXPECT_EQ(GetCurrentDirectoryA(uiNeeded, kBuffer.data()), kExpected.size());
    EXPECT_EQ(std::string(kBuffer.data()), kExpected);
    EXPECT_FALSE(SetCurrentDirectoryA("missing"));
    std::filesystem::current_path(kBefore);

    char acPath[MAX_PATH];
    const DWORD uiLength = GetModuleFileNameA(nullptr, acPath, MAX_PATH);
    ASSERT_GT(uiLength, 0u);
    EXPECT_EQ(std::string(acPath), std::filesystem::canonical("/proc/self/exe").string());
    // A short buffer gets the cut path and the size of the buffer.
    char acCut[5];
    EXPECT_EQ(GetModuleFileNameA(nullptr, acCut, sizeof(acCut)), sizeof(acCut));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(acCut), std::string(acPath, 4));
}

TEST(Folders, SearchMatchesWildcardsWithoutCaseInNameOrder)
{
    TempFolder kRoot;
    kRoot.Write("data/Menus/anim02.NIF", "");
    kRoot.Write("data/Menus/Anim01.nif", "12345");
    kRoot.Write("data/Menus/animx.tga", "");
    kRoot.Write("data/Menus/other.nif", "");
    std::filesystem::create_directories(kRoot / "data/Menus/anim_dir.nif");

    std::vector<std::string> kNames;
    WIN32_FIND_DATAA kData{};
    HANDLE hFind = FindFirstFileA((kRoot.Path() + "\\DATA\\menus\\anim*.nif").c_str(), &kData);
    ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
    EXPECT_EQ(kData.nFileSizeLow, 5u);
    do {
        kNames.push_back(kData.cFileName);
        EXPECT_EQ((kData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, kNames.back() == "anim_dir.nif");
    } while (FindNextFileA(hFind, &kData));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(hFind));
    EXPECT_FALSE(FindClose(hFind));
    EXPECT_EQ(kNames, (std::vector<std::string>{"Anim01.nif", "anim02.NIF", "anim_dir.nif"}));

    EXPECT_EQ(FindFirstFileA((kRoot.Path() + "/data/menus/*.bmp").c_str(), &kData), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((kRoot.Path() + "/nothere/*.*").c_str(), &kData), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    struct Case {
        const char* pcPattern;
        const char* pcName;
        bool bMatch;
    };
    const Case akCases[] = {
        {"*.*", "noext", true},      {"*.TMP", "a.tmp", true}, {"*.tmp", "a.tmpx", false},
        {"a?c", "ABC", true},        {"a?c", "ac", false},     {"*a*b", "xaYb", true},
        {"*a*b", "xaYbc", false},    {"*", "", true},          {"exact.nif", "EXACT.NIF", true},
    };
    for (const Case& kCase : akCases)
        EXPECT_EQ(KartWildcardMatch(kCase.pcPattern, kCase.pcName), kCase.bMatch) << kCase.pcPattern << " " << kCase.pcName;
}

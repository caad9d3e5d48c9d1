// What the career fuzz targets share: an input written as a file, a check that stops the
// run, a working folder of their own with a pilot table and the tables the game types
// read, and recorded menu services.
#pragma once

#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CTrackInfo.h"
#include "game/shell/CRecordingMenuServices.h"
#include "game/shell/MenuServices.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace career_fuzz {

inline void WriteBytes(const std::string& kPath, const std::uint8_t* pData, std::size_t uiSize)
{
    if (std::FILE* pkFile = std::fopen(kPath.c_str(), "wb")) {
        std::fwrite(pData, 1, uiSize, pkFile);
        std::fclose(pkFile);
    }
}

inline void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

// Works from "<stem>_<process id>" in the temporary folder, with "data/championnat" and
// the further subfolders given; writes 24 pilots and reads the pilot, track and part
// tables. Once per process.
inline void EnterFuzzFolder(const std::string& kStem, std::initializer_list<const char*> kFolders)
{
    const std::filesystem::path& kFolder = win32_testing::ProcessScratchFolder(kStem);
    std::filesystem::create_directories(kFolder / "data" / "championnat");
    for (const char* pcFolder : kFolders)
        std::filesystem::create_directories(kFolder / pcFolder);
    std::filesystem::current_path(kFolder);
    std::string kPilots = "PILOTS\n24\n";
    for (int i = 0; i < 24; ++i)
        kPilots += std::to_string(i) + " " + std::to_string(0.04 * i) + " xp 0.5 ag " + std::to_string(10 + i) +
                   " nb 0 0 0 u " + std::to_string(i % 8) + " c\n";
    WriteBytes("data/championnat/pilots.txt", reinterpret_cast<const std::uint8_t*>(kPilots.data()), kPilots.size());
    ReadPilotTable();
    InitTrackTable();
    InitPartCatalogue();
}

// Menu services that record the screens' calls, installed for the game types.
inline CRecordingMenuServices& InstallRecordingMenus()
{
    static CRecordingMenuServices s_kMenus;
    SetMenuServices(&s_kMenus);
    return s_kMenus;
}

// The set-up of a target that plays the game types, once per process: the working folder
// as EnterFuzzFolder makes it, the recording menu services installed, then the target's
// own steps. Answers the menu services.
inline CRecordingMenuServices& PrepareGameFuzz(const std::string& kStem, std::initializer_list<const char*> kFolders,
                                               const std::function<void()>& kMore = {})
{
    static CRecordingMenuServices* s_pkMenus = nullptr;
    if (!s_pkMenus) {
        EnterFuzzFolder(kStem, kFolders);
        s_pkMenus = &InstallRecordingMenus();
        if (kMore)
            kMore();
    }
    return *s_pkMenus;
}

} // namespace career_fuzz

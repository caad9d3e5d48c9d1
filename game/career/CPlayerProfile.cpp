// Player profiles and their archive files.
#include "game/career/CPlayerProfile.h"

#include "game/career/CGame.h"
#include "game/career/CPilotTable.h"
#include "game/career/SaveArchive.h"
#include "game/career/SavedGames.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <cstring>
#include "platform/win32/Crt.h"

// The name limit leaves room for the longest path a save of the profile's files writes.
static_assert(PROFILE_NAME_MAX ==
              CBinaryFile::NAME_CAPACITY - 1 -
                  (std::char_traits<char>::length(SAVED_GAMES_FOLDER) +
                   std::max(std::char_traits<char>::length(ARCADE_SAVES_SUFFIX),
                            std::char_traits<char>::length(CHAMPIONSHIP_SAVES_SUFFIX)) +
                   REPLACE_SUFFIX_MAX));

namespace {

constexpr std::pair<std::uint8_t, std::uint8_t> DEFAULT_KEY_BINDINGS[] = {
    {32, 188}, {44, 187}, {46, 191}, {56, 185}, {57, 186},
    {200, 179}, {203, 181}, {205, 182}, {208, 180}};
constexpr int DEFAULT_FORCE_FEEDBACK[FORCE_FEEDBACK_VALUE_COUNT] = {100, 80, 80, 100, 100, 60};
constexpr int DEFAULT_SKINS[PROFILE_SKIN_COUNT] = {4, 3, 0};
constexpr int DEFAULT_PREBUILT[PROFILE_SKIN_COUNT] = {0, 2, 1};
constexpr int FORCE_FEEDBACK_MAX = 100;
constexpr int PORT_MAX = 65535;
constexpr int WEATHER_MAX = 3;
constexpr int CLASS_MAX = 2;
constexpr std::uint8_t NO_JOYSTICK = 255;

constexpr const char* SECTION_USER = "UserProfile";
constexpr const char* SECTION_KEYS = "KeyBindingsData";
constexpr const char* SECTION_JOY = "JoyBindingsData";

ProfileInputHooks& InputHooks()
{
    static ProfileInputHooks s_kHooks;
    return s_kHooks;
}

// Copies a profile file that failed to load beside it ("<name>.svg.damaged", numbered when
// that is taken), so that the next save over the profile does not lose it. The copy's path,
// or empty when nothing could be copied.
std::string KeepDamagedFile(const std::string& kPath)
{
    namespace fs = std::filesystem;
    const std::string kSource = KartResolvePath(kPath.c_str());
    std::error_code kError;
    for (int i = 1; i <= 99; ++i) {
        std::string kCopy = kSource + ".damaged" + (i > 1 ? "-" + std::to_string(i) : std::string());
        if (fs::exists(kCopy, kError))
            continue;
        if (fs::copy_file(kSource, kCopy, fs::copy_options::none, kError))
            return kCopy;
        return std::string();
    }
    return std::string();
}

std::string IndexedName(const char* pcStem, int i)
{
    return std::string(pcStem) + std::to_string(i);
}

// The int and bool columns of "UserProfile" after its two texts, in file order, with the
// field each holds ("Transmission" has none: written as 0, never read).
struct UserColumn {
    std::string kName;
    int iType;
    int* piField;
    bool* pbField;
};

std::vector<UserColumn> UserColumns(CPlayerProfile& kProfile)
{
    std::vector<UserColumn> kColumns;
    for (int i = 0; i < PROFILE_SKIN_COUNT; ++i)
        kColumns.push_back({IndexedName("PreferedSkin", i), CELL_INT, &kProfile.PreferedSkin[i], nullptr});
    kColumns.push_back({"ActiveJoystick", CELL_INT, &kProfile.ActiveJoystick, nullptr});
    kColumns.push_back({"MultiServerPort", CELL_INT, &kProfile.MultiServerPort, nullptr});
    kColumns.push_back({"MultiServerTemperature", CELL_INT, &kProfile.MultiServerTemperature, nullptr});
    kColumns.push_back({"MultiServerClass", CELL_INT, &kProfile.MultiServerClass, nullptr});
    for (int i = 0; i < PROFILE_SKIN_COUNT; ++i)
        kColumns.push_back({IndexedName("PreferredPrebuiltKart", i), CELL_INT,
                            &kProfile.PreferredPrebuiltKart[i], nullptr});
    kColumns.push_back({"Transmission", CELL_INT, nullptr, nullptr});
    kColumns.push_back({"KartNumber", CELL_INT, &kProfile.KartNumber, nullptr});
    kColumns.push_back({"JoystickType", CELL_INT, &kProfile.JoystickType, nullptr});
    kColumns.push_back({"ForceFeedback", CELL_BOOL, nullptr, &kProfile.ForceFeedback});
    for (int i = 0; i < FORCE_FEEDBACK_VALUE_COUNT; ++i)
        kColumns.push_back({IndexedName("ForceFeedback_value", i), CELL_INT,
                            &kProfile.ForceFeedbackValue[i], nullptr});
    return kColumns;
}

void WriteBindings(SaveArchive& kArchive, const char* pcSection,
                   const std::map<std::uint8_t, std::uint8_t>& kBindings)
{
    kArchive.AddSection(pcSection);
    kArchive.AddColumn(CELL_INT, "First");
    kArchive.AddColumn(CELL_INT, "Second");
    for (const auto& [ucKey, ucAction] : kBindings) {
        kArchive.AddRow();
        kArchive.PutBool(ARCHIVE_DELETE_COLUMN, 0);
        kArchive.PutInt("First", ucKey);
        kArchive.PutInt("Second", ucAction);
    }
}

void ReadBindings(SaveArchive& kArchive, const char* pcSection,
                  std::map<std::uint8_t, std::uint8_t>& kBindings)
{
    if (!kArchive.SelectSection(pcSection))
        return;
    kArchive.FirstRow();
    for (int i = 0; i < kArchive.RowCount(); ++i) {
        std::int32_t iKey = 0;
        std::int32_t iAction = 0;
        kArchive.GetInt("First", iKey);
        kArchive.GetInt("Second", iAction);
        // A key already bound keeps its first action.
        kBindings.emplace(static_cast<std::uint8_t>(iKey), static_cast<std::uint8_t>(iAction));
        kArchive.NextRow();
    }
}

// Values from a file are kept to what the rest of the game can index with.
void ClampLoadedValues(CPlayerProfile& kProfile)
{
    kProfile.KartNumber = std::clamp(kProfile.KartNumber, 0, RACING_NUMBER_LIMIT - 1);
    for (int& iSkin : kProfile.PreferedSkin)
        iSkin = ClampColour(iSkin);
    for (int i = 0; i < PROFILE_SKIN_COUNT; ++i) {
        int& iKart = kProfile.PreferredPrebuiltKart[i];
        if (iKart < 0 || (PrebuiltKartCount() > 0 && iKart >= PrebuiltKartCount()))
            iKart = 0;
    }
    for (int& iValue : kProfile.ForceFeedbackValue)
        iValue = std::clamp(iValue, 0, FORCE_FEEDBACK_MAX);
    if (kProfile.MultiServerPort < 1 || kProfile.MultiServerPort > PORT_MAX)
        kProfile.MultiServerPort = DEFAULT_SERVER_PORT;
    kProfile.MultiServerTemperature = std::clamp(kProfile.MultiServerTemperature, 0, WEATHER_MAX);
    kProfile.MultiServerClass = std::clamp(kProfile.MultiServerClass, 0, CLASS_MAX);
    // Names are written as terminated strings: one read with a zero byte inside ends there,
    // as it will after the next save.
    kProfile.MultiServerName.erase(std::min(kProfile.MultiServerName.find('\0'), kProfile.MultiServerName.size()));
    if (kProfile.ActiveJoystick < -1)
        kProfile.ActiveJoystick = -1;
}

void CheckJoystick(CPlayerProfile& kProfile)
{
    const ProfileInputHooks& kHooks = InputHooks();
    int iCount = kHooks.kGetJoystickCount ? kHooks.kGetJoystickCount() : 0;
    if (iCount < 1)
        kProfile.ActiveJoystick = -1;
    else if (kProfile.ActiveJoystick >= iCount)
        kProfile.ActiveJoystick = 0;
    if (kHooks.kSelectJoystick)
        kHooks.kSelectJoystick(kProfile.ActiveJoystick < 0 ? NO_JOYSTICK
                                                           : static_cast<std::uint8_t>(kProfile.ActiveJoystick));
}

// Reads a loaded profile archive into the profile. False when the file names its player
// by a name no profile can be saved under: such a file counts as damaged.
bool ReadProfile(SaveArchive& kArchive, CPlayerProfile& kProfile)
{
    kProfile.KeyBindings.clear();
    kProfile.JoyBindings.clear();
    if (kArchive.SelectSection(SECTION_USER)) {
        kProfile.UserName.clear();
        kProfile.MultiServerName.clear();
        kArchive.GetString("UserName", kProfile.UserName);
        kArchive.GetString("MultiServerName", kProfile.MultiServerName);
        // An empty name is a nameless profile, as a missing column gives.
        if (!kProfile.UserName.empty() && !IsValidProfileName(kProfile.UserName))
            return false;
        for (const UserColumn& kColumn : UserColumns(kProfile)) {
            if (kColumn.piField)
                kArchive.GetInt(kColumn.kName.c_str(), *kColumn.piField);
            else if (kColumn.pbField) {
                std::uint8_t ucValue = *kColumn.pbField ? 1 : 0;
                kArchive.GetBool(kColumn.kName.c_str(), ucValue);
                *kColumn.pbField = ucValue != 0;
            }
        }
    }
    ReadBindings(kArchive, SECTION_KEYS, kProfile.KeyBindings);
    ReadBindings(kArchive, SECTION_JOY, kProfile.JoyBindings);
    return true;
}

void LogSaveFailure(const std::string& kName, const char* pcWhy)
{
    OutputDebugStringA(("Profile \"" + kName + "\" not saved: " + pcWhy + "\n").c_str());
}

} // namespace

void CPlayerProfile::SetDefaults()
{
    KeyBindings.clear();
    JoyBindings.clear();
    for (const auto& [ucKey, ucAction] : DEFAULT_KEY_BINDINGS)
        KeyBindings[ucKey] = ucAction;
    ActiveJoystick = -1;
    JoystickType = 0;
    ForceFeedback = true;
    std::copy(std::begin(DEFAULT_FORCE_FEEDBACK), std::end(DEFAULT_FORCE_FEEDBACK), ForceFeedbackValue);
    UserName = DEFAULT_PROFILE_NAME;
    KartNumber = 1;
    std::copy(std::begin(DEFAULT_SKINS), std::end(DEFAULT_SKINS), PreferedSkin);
    std::copy(std::begin(DEFAULT_PREBUILT), std::end(DEFAULT_PREBUILT), PreferredPrebuiltKart);
    MultiServerName = GetLocalString(SERVER_NAME_TEXT);
    MultiServerPort = DEFAULT_SERVER_PORT;
    MultiServerTemperature = 0;
    MultiServerClass = 0;
}

void CPlayerProfile::TakeFromLocalPlayer()
{
    CMenuGame* pkGame = GetPublishedMenuGame();
    const CPilotProfile* pkEntry = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    if (!pkEntry)
        return;
    // A pilot name from a saved game that cannot name a profile file would make every
    // later save of the profile fail: the profile keeps its own name then.
    if (IsValidProfileName(pkEntry->Name))
        UserName = pkEntry->Name;
    KartNumber = pkEntry->KartNumber;
    PreferedSkin[0] = pkEntry->TypeSkin;
}

CPlayerProfile& GetCurrentProfile()
{
    static CPlayerProfile s_kProfile;
    return s_kProfile;
}

std::string& GetLastProfileName()
{
    static std::string s_kName = DEFAULT_PROFILE_NAME;
    return s_kName;
}

void SetProfileInputHooks(ProfileInputHooks kHooks)
{
    InputHooks() = std::move(kHooks);
}

bool IsValidProfileName(const std::string& kName)
{
    if (kName.empty() || kName.size() > PROFILE_NAME_MAX || kName == "." || kName == "..")
        return false;
    for (char c : kName) {
        unsigned char uc = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || uc < 0x20 || uc == 0x7F)
            return false;
    }
    return true;
}

std::string GetProfilePath(const std::string& kName)
{
    return std::string(PROFILE_FOLDER) + kName + PROFILE_EXTENSION;
}

bool SaveProfile(const std::string& kName)
{
    if (!IsValidProfileName(kName)) {
        if (!kName.empty())
            LogSaveFailure(kName, "not a name a profile can be saved under");
        return false;
    }
    CPlayerProfile& kProfile = GetCurrentProfile();
    kProfile.UserName = kName;
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    if (!kArchive.Create(GetProfilePath(kName).c_str())) {
        LogSaveFailure(kName, "the file cannot be created");
        ReportFileTrouble(FileTrouble::NOT_SAVED, GetProfilePath(kName));
        return false;
    }
    kArchive.AddSection(SECTION_USER);
    kArchive.AddRow();
    kArchive.AddColumn(CELL_STRING, "UserName");
    kArchive.AddColumn(CELL_STRING, "MultiServerName");
    std::vector<UserColumn> kColumns = UserColumns(kProfile);
    for (const UserColumn& kColumn : kColumns)
        kArchive.AddColumn(kColumn.iType, kColumn.kName.c_str());
    kArchive.PutBool(ARCHIVE_DELETE_COLUMN, 0);
    kArchive.PutString("UserName", kProfile.UserName.c_str());
    kArchive.PutString("MultiServerName", kProfile.MultiServerName.c_str());
    for (const UserColumn& kColumn : kColumns) {
        if (kColumn.piField)
            kArchive.PutInt(kColumn.kName.c_str(), *kColumn.piField);
        else if (kColumn.pbField)
            kArchive.PutBool(kColumn.kName.c_str(), *kColumn.pbField ? 1 : 0);
    }
    WriteBindings(kArchive, SECTION_KEYS, kProfile.KeyBindings);
    WriteBindings(kArchive, SECTION_JOY, kProfile.JoyBindings);
    if (!kArchive.Close()) {
        LogSaveFailure(kName, "the file could not be written; the one on disk is the one before");
        ReportFileTrouble(FileTrouble::NOT_SAVED, GetProfilePath(kName));
        return false;
    }
    return true;
}

void LoadProfile(const std::string& kName)
{
    CPlayerProfile& kProfile = GetCurrentProfile();
    SaveCurrentProfile();
    kProfile.SetDefaults();
    // A name that cannot be a file name gives a nameless profile, which is never saved.
    kProfile.UserName = IsValidProfileName(kName) ? kName : std::string();
    if (kProfile.UserName.empty()) {
        if (!kName.empty())
            OutputDebugStringA(("Profile \"" + kName + "\": not a name a profile can be saved under; no profile is loaded\n").c_str());
        CheckJoystick(kProfile);
        return;
    }
    const std::string kPath = GetProfilePath(kName);
    const bool bHasFile = FileExists(kPath.c_str());
    SaveArchive kArchive(PROFILE_SIGNATURE, PROFILE_CHECKSUM_CAPACITY);
    kArchive.Load(kPath.c_str());
    bool bRead = !kArchive.IsInvalid() && ReadProfile(kArchive, kProfile);
    kArchive.Close();
    if (bRead) {
        ClampLoadedValues(kProfile);
    } else {
        kProfile.SetDefaults();
        kProfile.UserName = kName;
        std::string kLine = "Profile \"" + kName + "\": ";
        if (!bHasFile) {
            kLine += "no file, its defaults are used\n";
        } else {
            const std::string kCopy = KeepDamagedFile(kPath);
            kLine += "the file is damaged, its defaults are used; " +
                     (kCopy.empty() ? std::string("it could not be kept") : "it is kept as \"" + kCopy + "\"") + "\n";
            ReportFileTrouble(FileTrouble::SET_ASIDE, GetProfilePath(kName),
                              kCopy.empty() ? std::string() : std::filesystem::path(kCopy).filename().string());
        }
        OutputDebugStringA(kLine.c_str());
    }
    CheckJoystick(kProfile);
}

bool SaveCurrentProfile()
{
    const std::string& kName = GetCurrentProfile().UserName;
    if (IsValidProfileName(kName) && !FileExists(GetProfilePath(kName).c_str()))
        return false;
    return SaveProfile(kName);
}

int CreateProfile(const std::string& kName)
{
    if (!IsValidProfileName(kName))
        return static_cast<int>(ERROR_INVALID_NAME);
    std::string kPath = KartResolvePathForCreate(GetProfilePath(kName).c_str());
    // An existing file in any letter case counts as existing.
    if (FileExists(GetProfilePath(kName).c_str()))
        return static_cast<int>(ERROR_FILE_EXISTS);
    int iFile = ::open(kPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (iFile < 0)
        return static_cast<int>(KartErrorFromErrno(errno));
    ::close(iFile);
    CPlayerProfile& kProfile = GetCurrentProfile();
    SaveCurrentProfile();
    kProfile.SetDefaults();
    kProfile.UserName = kName;
    SaveProfile(kName);
    return 0;
}

bool DeleteProfile(int iIndex)
{
    CMenuGame* pkGame = GetPublishedMenuGame();
    if (!pkGame || iIndex < 0 || iIndex >= static_cast<int>(pkGame->ProfileNames().size()))
        return false;
    std::string kName = pkGame->ProfileNames()[static_cast<std::size_t>(iIndex)];
    if (!IsValidProfileName(kName))
        return false;
    std::string kPath = KartResolvePath(GetProfilePath(kName).c_str());
    if (std::remove(kPath.c_str()) != 0)
        return false;
    for (const char* pcKind : {"Arcade.bin", "Champ.bin"}) {
        std::string kGames = KartResolvePath((std::string(SAVED_GAMES_FOLDER) + kName + pcKind).c_str());
        std::remove(kGames.c_str());
    }
    GetCurrentProfile().UserName.clear();
    return true;
}

std::vector<std::string> ListProfileNames()
{
    std::vector<std::string> kNames;
    std::error_code kError;
    std::string kFolder = KartResolvePath(PROFILE_FOLDER);
    for (const auto& kEntry : std::filesystem::directory_iterator(kFolder, kError)) {
        std::string kFile = kEntry.path().filename().string();
        std::size_t uiExtension = std::strlen(PROFILE_EXTENSION);
        if (kFile.size() <= uiExtension || !kEntry.is_regular_file(kError))
            continue;
        std::string kTail = kFile.substr(kFile.size() - uiExtension);
        // The extension in any letter case, as a folder search matches it.
        if (_stricmp(kTail.c_str(), PROFILE_EXTENSION) != 0)
            continue;
        kNames.push_back(kFile.substr(0, kFile.size() - uiExtension));
    }
    std::sort(kNames.begin(), kNames.end());
    return kNames;
}

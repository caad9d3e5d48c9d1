// CPlayerProfile: the current player's name, key and joystick bindings, force-feedback
// values and preferences, stored as the archive "Save/<name>.svg"; and the operations that
// list, create, load, save and delete profiles.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr const char* PROFILE_FOLDER = "Save/";
constexpr const char* PROFILE_EXTENSION = ".svg";
constexpr const char* SAVED_GAMES_FOLDER = "Save/Games/";
constexpr const char* DEFAULT_PROFILE_NAME = "New User";
constexpr int FORCE_FEEDBACK_VALUE_COUNT = 6;
constexpr int PROFILE_SKIN_COUNT = 3;
constexpr int DEFAULT_SERVER_PORT = 33300;
// The default name of a hosted game. Text 60 ("none") is the controls screen's word for a
// key that is not bound, which is no name for a game.
constexpr int SERVER_NAME_TEXT = 61;

class CPlayerProfile {
public:
    CPlayerProfile() { SetDefaults(); }

    void SetDefaults();
    // Name, racing number and colour of the current game's first roster entry.
    void TakeFromLocalPlayer();

    std::map<std::uint8_t, std::uint8_t> KeyBindings;
    std::map<std::uint8_t, std::uint8_t> JoyBindings;
    int ActiveJoystick = -1;
    int JoystickType = 0;
    bool ForceFeedback = true;
    int ForceFeedbackValue[FORCE_FEEDBACK_VALUE_COUNT] = {};
    std::string UserName;
    int KartNumber = 1;
    int PreferedSkin[PROFILE_SKIN_COUNT] = {};
    int PreferredPrebuiltKart[PROFILE_SKIN_COUNT] = {};
    std::string MultiServerName;
    int MultiServerPort = DEFAULT_SERVER_PORT;
    int MultiServerTemperature = 0;
    int MultiServerClass = 0;
};

// The one current profile of the process.
CPlayerProfile& GetCurrentProfile();
// The text of the setting "Profile.LastProfile" ("New User" until the settings are read).
std::string& GetLastProfileName();

// Joystick services of the input driver the profile needs when it is loaded; the program
// installs them. Without them no joystick is present.
struct ProfileInputHooks {
    std::function<int()> kGetJoystickCount;
    // Selects a joystick by index; 255 means none.
    std::function<void(std::uint8_t)> kSelectJoystick;
};
void SetProfileInputHooks(ProfileInputHooks kHooks);

// Longest profile name in bytes. The longest path a save writes is the saved-game file's
// new copy, "Save/Games/<name>Arcade.bin.~kart_<process>_<n>.TMP", and the file layer holds
// paths of at most 255 bytes; a longer name could be typed and loaded but never saved.
constexpr std::size_t PROFILE_NAME_MAX = 205;

// True when the name can name a profile file: not empty, at most PROFILE_NAME_MAX bytes,
// no '/' or '\\', not "." or "..", no control characters.
bool IsValidProfileName(const std::string& kName);
// "Save/<name>.svg".
std::string GetProfilePath(const std::string& kName);

// Saves the current profile under its name, then makes the named profile current (its
// defaults with that name when the file is missing, damaged or the name is not valid).
void LoadProfile(const std::string& kName);
// Writes the current profile under the name (which becomes its user name). False when the
// name is empty or not valid, or the file could not be written (the old file then stays).
bool SaveProfile(const std::string& kName);
// Writes the current profile over its file. A profile that has no file (the defaults a
// first start runs on, or one whose file was deleted) writes nothing: profiles are made by
// CreateProfile only. False when nothing was written.
bool SaveCurrentProfile();
// Creates a new profile file: 0, or the system error code (80 when it exists, 123 for a
// name that is not a plain file name).
int CreateProfile(const std::string& kName);
// Deletes the profile at that index of the menu game's profile-name list and its saved
// games; false when its file could not be deleted. The current profile becomes nameless.
bool DeleteProfile(int iIndex);
// Profile names of the files "Save/*.svg", sorted by byte order.
std::vector<std::string> ListProfileNames();

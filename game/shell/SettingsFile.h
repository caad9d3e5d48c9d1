// The settings file: the script manager's variables, read strictly at start-up and
// written back at shut-down.
#pragma once

constexpr const char* SETTINGS_FILE_PATH = "data/settings.cfg";

// LoadFile of the script manager in strict mode: 0, -1 when the file cannot be opened
// (the defaults stay), -2 at a bad line (the lines before it stay applied).
int LoadSettingsFile(const char* pcPath = SETTINGS_FILE_PATH);
// SaveFile of the script manager: one line per variable in registration order; 0 or -1.
int SaveSettingsFile(const char* pcPath = SETTINGS_FILE_PATH);

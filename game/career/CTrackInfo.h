// CTrackInfo: the table of the ten track sites (names, file stems, categories, weather,
// ground) and the reference qualifying times of the computer pilots, which persist in
// "data/scripts/AIqualifs.txt".
#pragma once

#include <cstdio>
#include <string>

constexpr int TRACK_COUNT = 10;
constexpr int KART_CATEGORY_COUNT = 3;
constexpr int TRACK_LAYOUT_COUNT = 2;
constexpr int AI_BAND_COUNT = 4;
// A stamp holds at most 29 characters.
constexpr int AI_STAMP_SIZE = 30;
constexpr float AI_REF_TIME_DEFAULT = 9999999.0f;
constexpr const char* AI_STAMP_DEFAULT = "!DEFAULT!";
constexpr const char* AI_QUALIFS_PATH = "data/scripts/AIqualifs.txt";
constexpr const char* AI_QUALIFS_VERSION = "VERSION_1.0";
// Name text of site i is TRACK_NAME_TEXT + i.
constexpr int TRACK_NAME_TEXT = 750;

struct CTrackInfo {
    int NameTextId = 0;
    const char* ShortStem = "";
    const char* LongStem = "";
    bool InCategory[KART_CATEGORY_COUNT] = {};
    const char* MenuImage = "";
    bool VariableWeather = false;
    float AIRefTime[KART_CATEGORY_COUNT][TRACK_LAYOUT_COUNT][AI_BAND_COUNT] = {};
    char AIRefStamp[KART_CATEGORY_COUNT][TRACK_LAYOUT_COUNT][AI_BAND_COUNT][AI_STAMP_SIZE] = {};
    // Off-track ground: 6 and 10 grass, 7 sand, 8 snow, 9 soil, 11 none.
    int GroundKind = 11;
    float DefaultTemperature = 20.0f;

    // The string-table text of the site's name (empty when the entry is empty).
    const char* GetDisplayName() const;
};

// The table of the ten sites, filled on first use.
CTrackInfo* GetTrackTable();
// Entry i of the table; null outside 0-9.
CTrackInfo* GetTrackInfo(int iTrack);

// Fills every constant field of the ten entries and sets every reference time and stamp
// to its default.
void InitTrackTable();
// Sets all reference times and stamps to their defaults.
void ResetAIQualifs();

// Sets the defaults, writes the file with them when it cannot be read, then reads it.
void LoadAIQualifs(const char* pcPath = AI_QUALIFS_PATH);
// Writes the whole table; false (the table unchanged) when the file cannot be created.
bool SaveAIQualifs(const char* pcPath = AI_QUALIFS_PATH);

// Walks the file's token grammar once, reading every token from the stream or writing
// it. Reading stops at the end of the data or at a first token other than the version.
enum class AIQualifsDirection { Read, Write };
void TransferAIQualifs(std::FILE* pkFile, AIQualifsDirection eDirection);

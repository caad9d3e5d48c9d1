// CGameDescription and CircuitInstance: the planned circuits of a game (track, layout,
// laps, weather, class, qualifying), the current circuit, the game-type code and the
// start order; with the weather rule and the computer pilots' qualifying-time draw.
#pragma once

#include "game/career/CPilotProfile.h"

#include <cstdint>
#include <vector>

struct CTrackInfo;

// Game-type codes.
enum GameTypeCode : int {
    GAME_TIME_TRIAL = 0,
    GAME_ARCADE_SINGLE = 1,
    GAME_CAREER = 2,
    GAME_MULTIPLAYER = 3,
    GAME_NONE = 4,
    GAME_ARCADE_CHAMPIONSHIP = 5,
    GAME_BATCH = 6,
    GAME_MAIN_MENU = 7
};

// Weather codes.
enum WeatherCode : int { WEATHER_SUNNY = 0, WEATHER_MODERATE = 1, WEATHER_RAINY = 2, WEATHER_VARIABLE = 3 };

// Laps of a free practice: without end.
constexpr int PRACTICE_LAPS = 2147483647;
constexpr std::uint8_t START_ORDER_UNSET = 255;
constexpr float LAP_FACTOR_STEP = 0.05f;

class CircuitInstance {
public:
    CircuitInstance();

    // Null when the track index is outside 0-9.
    CTrackInfo* GetTrackInfo() const;
    // The site's long or short stem; empty for a track index outside 0-9.
    const char* GetTrackFileName() const;
    // From one circuit entry of a network race set-up: laps, long flag, weather and
    // track; factor and category 0.
    void InitFromNetSetup(int iLaps, int iLong, int iWeather, int iTrack);
    void RaiseFactor();
    void ResolveWeather();
    // The reference-time slot for a pilot level; with bStamp the slot's date stamp is set
    // to now first. The band is kept to 0-3 whatever the level; null for a circuit whose
    // track, category or layout lies outside the table.
    float* GetAIQualifSlot(float fFraction, bool bStamp);
    // A drawn qualifying time for a pilot of that level (the shared generator).
    float ComputeAIQualifTime(float fFraction);

    int Laps = 3;
    int LongTrack = 0;
    int Weather = WEATHER_SUNNY;
    bool Qualified = true;
    bool Amateur = false;
    float TimeQualif[MAX_KARTS];
    float Temperature = 0.0f;
    float LapFactor = 0.0f;
    int TrackIndex = 0;
    int KartCategory = 0;
};

// The weather resolution rule for a track: track 9 always sunny; rain on track 8 becomes
// moderate; variable weather is drawn on sites that allow it (sunny 3 in 5), else sunny.
int ResolveWeather(int iWeather, int iTrack);
// The band of a pilot level: 0-3 (a level of exactly 1 and anything above in band 3,
// negative or invalid levels in band 0).
int GetAIQualifBand(float fFraction);

// One (track, long layout) pair of a circuit list.
struct CircuitChoice {
    int iTrack = 0;
    int iLong = 0;
};

class CGameDescription {
public:
    explicit CGameDescription(int iGameType = GAME_NONE) : GameType(iGameType) {}

    int CircuitCount() const { return static_cast<int>(Circuits.size()); }
    // Appends a copy; the current circuit goes back to 0.
    void AddCircuit(const CircuitInstance& kCircuit);
    // Appends one circuit per pair with the category, laps and weather (resolved per
    // circuit); the current circuit does not change.
    void AddCircuits(const std::vector<CircuitChoice>& kChoices, int iCategory, int iWeather, int iLaps);
    // The circuit at CurrentCircuit, the last one when the index has run past the end;
    // null for an empty list.
    CircuitInstance* GetCurrentCircuit();

    std::uint8_t RefTolerence = 0;
    std::int16_t Reward1st = 0;
    std::int16_t Reward2nd = 0;
    std::int16_t Reward3rd = 0;
    std::vector<CircuitInstance> Circuits;
    int CurrentCircuit = 0;
    int GameType = GAME_NONE;
    std::uint8_t Ranking[MAX_KARTS] = {START_ORDER_UNSET, 0, 0, 0, 0, 0, 0, 0};
};

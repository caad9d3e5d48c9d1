// CAmateurEventGenerator: draws the career's offers of amateur events (two to six single
// races of the player's class, of rising difficulty, on tracks weighted by class and
// difficulty) from built-in tables and the prizes and costs of
// "data/championnat/amateurs.txt".
#pragma once

#include <cstdint>

constexpr const char* AMATEURS_PATH = "data/championnat/amateurs.txt";
constexpr int MAX_AMATEUR_EVENTS = 6;
constexpr int AMATEUR_DIFFICULTY_COUNT = 5;
constexpr int AMATEUR_CLASS_COUNT = 3;
constexpr int AMATEUR_TRACK_ENTRIES = 20;

struct CAmateurEvent {
    int Difficulty = 0;
    std::int16_t Prize[3] = {};
    std::int16_t Cost = 0;
    int Weather = 3;
};

struct CAmateurTrack {
    std::int16_t Weight = 0;
    std::int16_t Track = 0;
    std::uint8_t ShortLayout = 0;
    std::int16_t Laps = 0;
};

// The offer the career keeps (and saves): entries past Count are not used.
struct CAmateurOffer {
    std::int16_t Count = 0;
    CAmateurEvent Events[MAX_AMATEUR_EVENTS];
    CAmateurTrack Tracks[MAX_AMATEUR_EVENTS];
};

class CAmateurEventGenerator {
public:
    // Fills the built-in tables and reads the prizes and costs from the file (none for a
    // null path: every event free and without prizes).
    explicit CAmateurEventGenerator(const char* pcPath = AMATEURS_PATH);

    // Reads prizes and costs (kept to 0-32767); rows the file does not give stay free and
    // without prizes. A missing or short file gives a "LOAD ERROR" line. Answers whether
    // the whole file was read.
    bool ReadAmateurs(const char* pcPath);

    // A new offer for class 0-2 (another class draws as class 2).
    void Generate(CAmateurOffer& kOut, int iClass);

    const CAmateurEvent& GetEventRecord(int iClass, int iDifficulty) const;

private:
    CAmateurEvent m_akRecords[AMATEUR_CLASS_COUNT * AMATEUR_DIFFICULTY_COUNT];
};

// The experience band [low, high) of the pilots preferred for a difficulty.
void GetAmateurExperienceBand(int iDifficulty, float& fLow, float& fHigh);

// The career tables of "data/championnat/carriere.txt": the starting cash, the market
// value gained per finishing place, the championship races of each class and the lap
// counts of amateur events. Process-wide, read once per run by the first career.
#pragma once

#include <vector>

constexpr const char* CAREER_TABLES_PATH = "data/championnat/carriere.txt";
constexpr int MARKET_VALUE_PLACES = 8;
constexpr int PRIZE_PLACES = 4;
// More races than a season of a class can hold: the rest of a longer table is dropped.
constexpr int MAX_CAREER_RACES = 100;

// One championship race of a class (ten integers in file order); the row with
// EndOfSeason set follows the last race of the class.
struct CareerRaceRow {
    int Track = 0;
    int ShortLayout = 0;
    int EntryFee = 0;
    int Laps = 0;
    int Prize[PRIZE_PLACES] = {};
    int SponsorRace = 0;
    int EndOfSeason = 0;
};

struct CareerTables {
    int StartingCash = 0;
    float MarketValueGain[MARKET_VALUE_PLACES] = {};
    // Per class: the races and, last, the end-of-season row.
    std::vector<CareerRaceRow> Races[3];
    int AmateurLaps[10] = {};
};

// Reads the file into the tables (replacing them). Every table ends with an end-of-season
// row, even when the file ends before one; rows on a track outside 0-9 are dropped; lap
// counts below 1 become 1. A missing file or a token that is not a number ends the
// reading with a "LOAD ERROR" line: what was read stays, the rest is empty or zero.
// Answers whether the whole file was read.
bool ReadCareerTables(const char* pcPath = CAREER_TABLES_PATH);
// Reads the tables when no career has read them in this run (the path of the first call).
void EnsureCareerTables();
// Forgets the tables (the next EnsureCareerTables reads again).
void ResetCareerTables();
const CareerTables& GetCareerTables();
// The race row of a class (null outside the table).
const CareerRaceRow* GetCareerRaceRow(int iCategory, int iRow);

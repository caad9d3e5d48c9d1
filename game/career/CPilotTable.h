// The computer pilots read from "data/championnat/pilots.txt" and the prebuilt kart
// set-ups read from "data/championnat/prefaits.txt".
#pragma once

#include <string>

constexpr const char* PILOT_TABLE_PATH = "data/championnat/pilots.txt";
constexpr const char* PREBUILT_KARTS_PATH = "data/championnat/prefaits.txt";
// Name text of pilot id n is PILOT_NAME_TEXT + n.
constexpr int PILOT_NAME_TEXT = 800;
constexpr int PILOT_NAME_MAX = 51;
// The AI pool puts pilots 0-22 into its groups.
constexpr int MIN_PILOT_COUNT = 23;
// More pilots than any table needs: a count above it is a damaged file.
constexpr int MAX_PILOT_COUNT = 1000;
constexpr int KART_COLOUR_COUNT = 8;
constexpr int KART_NUMBER_LIMIT = 100;

struct CPilotTableEntry {
    std::string Name;
    float Experience = 0.0f;
    float Agressivity = 0.0f;
    int KartNumber = 0;
    int Unused[3] = {};
    int Colour = 0;
};

// Replaces the table by the file's pilots. The file must hold at least MIN_PILOT_COUNT
// whole records: otherwise the table is left empty and the answer is false (the program
// cannot run its championships without them). Numbers are kept to 0-99, colours to 0-7
// and levels to 0-1.
bool ReadPilotTable(const char* pcPath = PILOT_TABLE_PATH);
void FreePilotTable();
int GetPilotCount();
// Pilot i in file order; null outside the table.
const CPilotTableEntry* GetPilot(int i);

// Seven display ratings, 0-100 each.
struct CPrebuiltKart {
    int accelere = 0;
    int freins = 0;
    int vitesse = 0;
    int adhere = 0;
    int sous_virage = 0;
    int sur_virage = 0;
    int rigidite = 0;
};

// Loads the set-ups strictly; on success the table holds one set-up per element of the
// shortest of the seven lists. On failure the table stays as it was. Answers the result of
// the script load (0 loaded).
int ReadPrebuiltKarts(const char* pcPath = PREBUILT_KARTS_PATH);
int PrebuiltKartCount();
const CPrebuiltKart* GetPrebuiltKart(int i);
void ClearPrebuiltKarts();
// The set-up the current profile prefers for the category; null for a category outside
// 0-2 or an index outside the table.
const CPrebuiltKart* GetPreferredPrebuiltKart(int iCategory);

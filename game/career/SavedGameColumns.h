// Names shared by the saved-game writer, loader and file operations: the sections, the
// part sections' kinds, indexed column names and the date text of a save.
#pragma once

#include <string>

constexpr const char* SECTION_MAIN = "Main";
constexpr const char* SECTION_CONTESTANTS = "ChampionshipContestent";
constexpr const char* SECTION_PLAYERS = "PlayerInfo";
constexpr const char* SECTION_CIRCUITS = "CircuitInstance";
constexpr const char* SECTION_FRONT_TIRES = "FrontTires";
constexpr const char* SECTION_REAR_TIRES = "RearTires";
constexpr const char* SECTION_FRONT_BRAKE = "FrontBrake";
constexpr const char* SECTION_REAR_BRAKE = "RearBrake";
constexpr const char* SECTION_ENGINE = "Engine";
constexpr const char* SECTION_FRAME = "Frame";
constexpr const char* SECTION_CROWN = "Crown";
constexpr const char* SECTION_CHOSEN = "CircuitsChosen";
constexpr const char* SECTION_FLOW = "FlowPerCategory";
constexpr const char* SECTION_AI = "AIDetails";
constexpr const char* SECTION_AMATEURS = "AmateurCarreer";

// The seven part sections stand at positions 4-10 of the file order.
constexpr int FIRST_PART_SECTION = 4;
constexpr int PART_SECTION_COUNT = 7;
enum PartSectionKind : int {
    PART_SECTION_TIRES = 0,
    PART_SECTION_BRAKES = 1,
    PART_SECTION_ENGINE = 2,
    PART_SECTION_FRAME = 3,
    PART_SECTION_CROWN = 4
};
// The kind of part section i (0-6: front and rear tyres, front and rear brakes, engine,
// frame, crown).
inline PartSectionKind PartKindOfSection(int i)
{
    constexpr PartSectionKind KINDS[PART_SECTION_COUNT] = {PART_SECTION_TIRES,  PART_SECTION_TIRES,
                                                                PART_SECTION_BRAKES, PART_SECTION_BRAKES,
                                                                PART_SECTION_ENGINE, PART_SECTION_FRAME,
                                                                PART_SECTION_CROWN};
    return i >= 0 && i < PART_SECTION_COUNT ? KINDS[i] : PART_SECTION_CROWN;
}

// "Order" and 3 give "Order3".
std::string IndexedColumn(const char* pcStem, int i);
// The date text of a save now (or the installed source's).
std::string SavedGameDate();

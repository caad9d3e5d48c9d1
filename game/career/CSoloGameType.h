// CSoloGameType: the game types in which the local player races computer pilots. Start
// order in reverse roster order, race levels pulled by the per-track threshold tables,
// reference times of the computer pilots updated after a run (by the batch run only), the
// pool moves and roster rebuild when a class's series ends, and the repetition of a class's
// circuits.
#pragma once

#include "game/career/CGameType.h"

#include <string>

constexpr int THRESHOLD_FILE_COUNT = 6;
constexpr int THRESHOLD_WEATHER_COUNT = 3;
// "data/championnat/seuil<group><class>.txt": AR for every solo game but the career (CA).
constexpr const char* THRESHOLD_PATH_FORMAT = "data/championnat/seuil%s%s.txt";

// Reads the six threshold files; rows outside 0-9 are skipped, values that are not finite
// numbers are not taken, and what a file does not give stays 0 (a missing file: all 0).
void LoadCategoryThresholds();
// Reads one threshold file into table f (0-5); answers whether the file opened.
bool LoadCategoryThresholdFile(int iFile, const char* pcPath);
void ClearCategoryThresholds();
// Threshold of a file, track and weather; 0 outside the table.
float GetCategoryThreshold(int iFile, int iTrack, int iWeather);
// The path of file f (0-5).
std::string GetCategoryThresholdPath(int iFile);

// The file faster reference times are written to: "data/scripts/AIqualifs.txt" unless a
// tool names another one.
void SetReferenceTimesPath(const std::string& kPath);
const std::string& GetReferenceTimesPath();

class CSoloGameType : public CGameType {
public:
    explicit CSoloGameType(bool bNewGame) : CGameType(bNewGame) {}

    // The player starts last, the last roster entry from the pole.
    void SetStartOrder() override;
    // With the flag: the series ended in the first three; the pool promotes the top three
    // computer pilots and relegates the last three, the roster takes the new class's
    // pilots, and every counter starts again.
    void CheckCategoryChange(bool bFlag) override;
    // The same class again: counters cleared, the current circuit back to the class's first.
    void StayInCategory() override;
    void UpdateAIQualifyingTimes(const CNetRaceResults& kResults) override;
    // Levels from experience and the threshold of the class, track and weather.
    void ApplyRaceLevels() override;
    // Whether faster computer laps replace the reference times.
    virtual bool RecordsAIReferenceTimes() const { return false; }

    // The circuits of the current class in a championship screen's list.
    void FillCircuitList(const std::string& kList, const std::string& kPreviewText,
                         const std::string& kPreviewComment, const std::string& kPreviewButton, bool bShowLayout);

    // Set by the career when the player's parts must survive a class change.
    bool m_bKeepPlayerParts = false;

protected:
    // The pool's promotions (ranks 0-2) and relegations (ranks 5-7) of a class's field.
    void MovePoolPilots(int iCategory);
    // Every kart's points, market value and place counters back to 0.
    void ClearCounters();
};

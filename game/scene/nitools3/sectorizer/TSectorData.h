// TSectorData: the sectors of a track as the ".SECTO" file holds them: the inner and outer
// edge points at the start of each sector, the default visibility lists, and the four
// planes that bound each sector (built from the points).
#pragma once

#include <string>
#include <vector>

#include "engine/core/NiPlaneEq.h"
#include "game/shell/Anything.h"

struct TSectorRecord {
    std::vector<int> m_kForward;   // sectors visible ahead, nearest first
    std::vector<int> m_kBackward;  // sectors visible behind
};

class TSectorData : public Anything {
public:
    // Sector numbers are bytes and 255 means "no sector", so a track has at most 255.
    static constexpr int MAX_SECTORS = 255;

    TSectorData();

    // Reads "<path>.SECTO" (the path without extension; an extension given is replaced).
    // A missing file is written out from the empty data, so the track has no sectors.
    // False, with GetError() telling why, when the file cannot be parsed or its lists do
    // not agree with each other.
    bool Load(const char* pcTrackPath);
    // Writes the data to the sector file (whole or not at all).
    bool Save();
    // Start, inner and outer plane of every sector, from the points.
    void BuildPlanes();

    // The number of usable sectors: the section count, bounded by both point lists.
    int GetSectorCount() const { return m_iSectors; }
    // A point inside sector i: on the positive side of its start, inner and outer planes
    // and on the negative side of the next sector's start plane.
    bool Contains(int iSector, const NiVec3& kPoint) const;

    const std::string& GetModelFileName() const { return m_kModelFile; }
    const std::string& GetSectorFileName() const { return m_kSectorFile; }
    const std::string& GetError() const { return m_kError; }
    // Where Save writes (Load sets it from the track path).
    void SetSectorFileName(const std::string& kFile) { m_kSectorFile = kFile; }

    std::vector<TSectorRecord>& GetRecords() { return m_kRecords; }
    const std::vector<NiPlaneEq>& GetStartPlanes() const { return m_kStartPlanes; }
    const std::vector<NiPlaneEq>& GetInnerPlanes() const { return m_kInnerPlanes; }
    const std::vector<NiPlaneEq>& GetOuterPlanes() const { return m_kOuterPlanes; }

    ScriptArray<ScriptVec3> m_kInnerPoints{25};
    ScriptArray<ScriptVec3> m_kOuterPoints{25};
    ScriptArray<ScriptVec3> m_kBasePoints{25};
    ScriptArray<int> m_kForwardSizes{25};
    ScriptArray<int> m_kBackwardSizes{25};
    int m_iSectionCount = 0;

    // Empties every list (the unload of a track).
    void Clear();

private:
    bool Fail(const std::string& kWhy);
    bool RebuildRecords();

    std::vector<TSectorRecord> m_kRecords;
    std::vector<NiPlaneEq> m_kStartPlanes;
    std::vector<NiPlaneEq> m_kOuterPlanes;
    std::vector<NiPlaneEq> m_kInnerPlanes;
    std::string m_kModelFile;
    std::string m_kSectorFile;
    std::string m_kError;
    int m_iSectors = 0;
    ScriptArray<int> m_kNextValues{25};
    ScriptArray<int> m_kNextCounts{25};
    ScriptArray<int> m_kPrevValues{25};
    ScriptArray<int> m_kPrevCounts{25};
};

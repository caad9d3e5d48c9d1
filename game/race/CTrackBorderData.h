// CTrackBorderData: the track's ".COLL" file (script-object format): for each side
// (Inner, Outer) the in-points along the edge of the driving surface, the out-points where
// the wall stands, and the track sector of each point.
#pragma once

#include "game/shell/Anything.h"

#include <string>

class CTrackBorderData : public Anything {
public:
    enum Result { COLL_OK, COLL_MISSING, COLL_DAMAGED };

    struct Side {
        ScriptArray<int> m_kInSector;
        ScriptArray<int> m_kOutSector;
        ScriptArray<ScriptVec3> m_kInPoints;
        ScriptArray<ScriptVec3> m_kOutPoints;
    };

    CTrackBorderData();
    const char* GetClassName() const override { return "CTrackBorderData"; }

    // The ".COLL" file of a track: its path with any extension dropped, then ".COLL".
    static std::string MakePath(const std::string& kTrackPath);
    // Reads the file strictly and checks it: every point a number, and on each side the
    // point lists and the out-sector list of one length. COLL_MISSING when the file cannot
    // be opened; COLL_DAMAGED, with a message, when it cannot be parsed or fails a check.
    Result Load(const std::string& kPath, std::string& kError);

    const Side& GetInner() const { return m_kInner; }
    const Side& GetOuter() const { return m_kOuter; }

private:
    bool CheckSide(const char* pcName, const Side& kSide, std::string& kError) const;

    Side m_kInner;
    Side m_kOuter;
};

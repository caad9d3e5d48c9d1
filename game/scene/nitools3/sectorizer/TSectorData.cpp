#include "game/shell/LoadFailures.h"
#include "game/scene/nitools3/sectorizer/TSectorData.h"

#include <algorithm>

#include "game/scene/SceneGraphHelpers.h"
#include "game/shell/AssertionBox.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace {

NiVec3 ToVec(const ScriptVec3& kV) { return NiVec3(kV[0], kV[1], kV[2]); }

}  // namespace

TSectorData::TSectorData()
{
    AddProperty("InnerPoints", ScriptBinding::BindVec3List(&m_kInnerPoints));
    AddProperty("OuterPoints", ScriptBinding::BindVec3List(&m_kOuterPoints));
    AddProperty("BasePoints", ScriptBinding::BindVec3List(&m_kBasePoints));
    AddProperty("MaxForwardSectorSize", ScriptBinding::BindIntList(&m_kForwardSizes));
    AddProperty("MaxBackwardSectorSize", ScriptBinding::BindIntList(&m_kBackwardSizes));
    AddProperty("SectionCount", ScriptBinding::BindInt(&m_iSectionCount));
    AddProperty("_NEXTSECTVAL", ScriptBinding::BindIntList(&m_kNextValues));
    AddProperty("_NEXTSECTIND", ScriptBinding::BindIntList(&m_kNextCounts));
    AddProperty("_PREVSECTVAL", ScriptBinding::BindIntList(&m_kPrevValues));
    AddProperty("_PREVSECTIND", ScriptBinding::BindIntList(&m_kPrevCounts));
}

void TSectorData::Clear()
{
    m_kInnerPoints.Clear();
    m_kOuterPoints.Clear();
    m_kBasePoints.Clear();
    m_kForwardSizes.Clear();
    m_kBackwardSizes.Clear();
    m_kNextValues.Clear();
    m_kNextCounts.Clear();
    m_kPrevValues.Clear();
    m_kPrevCounts.Clear();
    m_kStartPlanes.clear();
    m_kInnerPlanes.clear();
    m_kOuterPlanes.clear();
    m_kRecords.clear();
    m_iSectionCount = 0;
    m_iSectors = 0;
}

bool TSectorData::Fail(const std::string& kWhy)
{
    m_kError = m_kSectorFile + ": " + kWhy;
    ReportLoadFailure(m_kSectorFile, "the sector file " + kWhy);
    Clear();
    return false;
}

bool TSectorData::Load(const char* pcTrackPath)
{
    if (!pcTrackPath || !pcTrackPath[0]) {
        ShowAssertionBox("in_srcfileName[0] != 0", "Can't load NULL config file !\n", 65,
                         "TSectorData.cpp");
        pcTrackPath = "";
    }
    m_kError.clear();
    KartSplitPath kParts = _splitpath(pcTrackPath);
    const std::string kStem = kParts.kDrive + kParts.kDir + kParts.kFname;
    m_kSectorFile = kStem + ".SECTO";
    m_kModelFile = kStem + "_S.NIF";
    Clear();
    m_kRecords.clear();

    if (_access(m_kSectorFile.c_str(), 0) != 0)
        return Save();

    const int iResult = LoadFile(m_kSectorFile.c_str(), false);
    if (iResult != SCRIPT_FILE_OK)
        return Fail(iResult == SCRIPT_FILE_CANNOT_OPEN ? "cannot be opened" : "cannot be parsed");
    if (!RebuildRecords())
        return false;
    BuildPlanes();
    return true;
}

bool TSectorData::RebuildRecords()
{
    // The flat lists must describe the same number of sectors, with counts that add up to
    // the lengths of their value lists; anything else is a damaged file.
    if (m_kNextCounts.GetCount() != m_kPrevCounts.GetCount())
        return Fail("the forward and backward visibility lists have different sector counts");
    long lNext = 0, lPrev = 0;
    for (int i = 0; i < m_kNextCounts.GetCount(); ++i) {
        if (m_kNextCounts[i] < 0 || m_kPrevCounts[i] < 0)
            return Fail("a visibility list has a negative length");
        lNext += m_kNextCounts[i];
        lPrev += m_kPrevCounts[i];
    }
    if (lNext != m_kNextValues.GetCount() || lPrev != m_kPrevValues.GetCount())
        return Fail("the visibility list lengths do not add up to their values");
    if (m_iSectionCount < 0)
        return Fail("the section count is negative");
    if (m_iSectionCount > MAX_SECTORS)
        return Fail("more than 255 sections");

    m_iSectors = std::min({m_iSectionCount, m_kInnerPoints.GetCount(), m_kOuterPoints.GetCount()});
    if (m_kNextCounts.GetCount() != 0 && m_kNextCounts.GetCount() < m_iSectors)
        return Fail("fewer visibility lists than sections");

    m_kRecords.clear();
    int iNext = 0, iPrev = 0;
    for (int i = 0; i < m_kNextCounts.GetCount(); ++i) {
        TSectorRecord kRecord;
        for (int k = 0; k < m_kNextCounts[i]; ++k)
            kRecord.m_kForward.push_back(m_kNextValues[iNext++]);
        for (int k = 0; k < m_kPrevCounts[i]; ++k)
            kRecord.m_kBackward.push_back(m_kPrevValues[iPrev++]);
        if (i < m_iSectors)
            m_kRecords.push_back(std::move(kRecord));
    }
    m_kNextValues.Clear();
    m_kNextCounts.Clear();
    m_kPrevValues.Clear();
    m_kPrevCounts.Clear();
    return true;
}

bool TSectorData::Save()
{
    for (const TSectorRecord& kRecord : m_kRecords) {
        for (int v : kRecord.m_kForward)
            m_kNextValues.Add(v);
        m_kNextCounts.Add(static_cast<int>(kRecord.m_kForward.size()));
        for (int v : kRecord.m_kBackward)
            m_kPrevValues.Add(v);
        m_kPrevCounts.Add(static_cast<int>(kRecord.m_kBackward.size()));
    }
    m_iSectionCount = m_kOuterPoints.GetCount();
    const bool bSaved = SaveFile(m_kSectorFile.c_str()) == SCRIPT_FILE_OK;
    m_kNextValues.Clear();
    m_kNextCounts.Clear();
    m_kPrevValues.Clear();
    m_kPrevCounts.Clear();
    return bSaved;
}

void TSectorData::BuildPlanes()
{
    m_kStartPlanes.clear();
    m_kInnerPlanes.clear();
    m_kOuterPlanes.clear();
    m_iSectors = std::min({m_iSectionCount, m_kInnerPoints.GetCount(), m_kOuterPoints.GetCount(),
                           MAX_SECTORS});
    if (m_iSectors < 0)
        m_iSectors = 0;
    const int n = m_iSectors;
    const NiVec3 kUp(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
        const NiVec3 kI = ToVec(m_kInnerPoints[i]);
        const NiVec3 kO = ToVec(m_kOuterPoints[i]);
        const NiVec3 kINext = ToVec(m_kInnerPoints[(i + 1) % n]);
        const NiVec3 kONext = ToVec(m_kOuterPoints[(i + 1) % n]);
        const NiVec3 kCentre = (kI + kINext + kO + kONext) * 0.25f;
        m_kStartPlanes.push_back(OrientedPlaneFromPoints(kO, kI, kI + kUp, kCentre));
        m_kInnerPlanes.push_back(OrientedPlaneFromPoints(kINext, kI, kI + kUp, kCentre));
        m_kOuterPlanes.push_back(OrientedPlaneFromPoints(kONext, kO, kO + kUp, kCentre));
    }
}

bool TSectorData::Contains(int iSector, const NiVec3& kPoint) const
{
    const int n = static_cast<int>(m_kStartPlanes.size());
    if (iSector < 0 || iSector >= n)
        return false;
    return m_kStartPlanes[iSector].Distance(kPoint) > 0.0f &&
           m_kInnerPlanes[iSector].Distance(kPoint) > 0.0f &&
           m_kOuterPlanes[iSector].Distance(kPoint) > 0.0f &&
           m_kStartPlanes[(iSector + 1) % n].Distance(kPoint) < 0.0f;
}

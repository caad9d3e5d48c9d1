// CTrackBorderData: reading and checking the ".COLL" border lists.
#include "game/race/CTrackBorderData.h"

#include <cmath>
#include <cstdio>

CTrackBorderData::CTrackBorderData()
{
    AddProperty("Inner.inSector", ScriptBinding::BindIntList(&m_kInner.m_kInSector));
    AddProperty("Inner.outSector", ScriptBinding::BindIntList(&m_kInner.m_kOutSector));
    AddProperty("Outer.inSector", ScriptBinding::BindIntList(&m_kOuter.m_kInSector));
    AddProperty("Outer.outSector", ScriptBinding::BindIntList(&m_kOuter.m_kOutSector));
    AddProperty("Inner.inPoints", ScriptBinding::BindVec3List(&m_kInner.m_kInPoints));
    AddProperty("Inner.outPoints", ScriptBinding::BindVec3List(&m_kInner.m_kOutPoints));
    AddProperty("Outer.inPoints", ScriptBinding::BindVec3List(&m_kOuter.m_kInPoints));
    AddProperty("Outer.outPoints", ScriptBinding::BindVec3List(&m_kOuter.m_kOutPoints));
}

std::string CTrackBorderData::MakePath(const std::string& kTrackPath)
{
    const size_t uiSlash = kTrackPath.find_last_of("/\\");
    const size_t uiDot = kTrackPath.find_last_of('.');
    std::string kStem = kTrackPath;
    if (uiDot != std::string::npos && (uiSlash == std::string::npos || uiDot > uiSlash))
        kStem.erase(uiDot);
    return kStem + ".COLL";
}

bool CTrackBorderData::CheckSide(const char* pcName, const Side& kSide, std::string& kError) const
{
    const int iIn = kSide.m_kInPoints.GetCount();
    const int iOut = kSide.m_kOutPoints.GetCount();
    const int iSectors = kSide.m_kOutSector.GetCount();
    char acText[256];
    if (iIn != iOut || iSectors != iOut) {
        std::snprintf(acText, sizeof(acText),
                      "%s side: %d in-points, %d out-points and %d out-sectors do not pair up",
                      pcName, iIn, iOut, iSectors);
        kError = acText;
        return false;
    }
    for (const ScriptArray<ScriptVec3>* pkList : {&kSide.m_kInPoints, &kSide.m_kOutPoints}) {
        for (int i = 0; i < pkList->GetCount(); ++i) {
            const ScriptVec3& k = pkList->GetAt(i);
            if (!std::isfinite(k[0]) || !std::isfinite(k[1]) || !std::isfinite(k[2])) {
                std::snprintf(acText, sizeof(acText), "%s side: point %d is not a number",
                              pcName, i);
                kError = acText;
                return false;
            }
        }
    }
    return true;
}

CTrackBorderData::Result CTrackBorderData::Load(const std::string& kPath, std::string& kError)
{
    const int iResult = LoadFile(kPath.c_str(), false);
    if (iResult == SCRIPT_FILE_CANNOT_OPEN) {
        kError = "border file \"" + kPath + "\" cannot be opened";
        return COLL_MISSING;
    }
    if (iResult != SCRIPT_FILE_OK) {
        kError = "border file \"" + kPath + "\": line " +
                 std::to_string(GetReader().GetLineNumber()) + " cannot be read";
        return COLL_DAMAGED;
    }
    std::string kWhy;
    if (!CheckSide("Inner", m_kInner, kWhy) || !CheckSide("Outer", m_kOuter, kWhy)) {
        kError = "border file \"" + kPath + "\": " + kWhy;
        return COLL_DAMAGED;
    }
    return COLL_OK;
}

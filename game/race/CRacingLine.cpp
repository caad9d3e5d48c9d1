// The racing line: path sampling, curvature classes, AI tables, carburettor windows, borders,
// the lap-time table and the start signal.
#include "game/race/CRacingLine.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTimeController.h"
#include "game/career/CGame.h"
#include "game/race/FlatDistance.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/ScriptBinding.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32File.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* SWITCH_WORDS[2] = {"On", "Off"};
constexpr const char* LAYOUT_WORDS[2] = {"Short", "Long"};
constexpr const char* CLASS_WORDS[3] = {"100", "125", "250"};
// The longest number an AI table may hold: anything longer is not a number.
constexpr size_t MAX_NUMBER_TEXT = 64;
// Default throttle: full, and a touch of brake where the segment ends in a sharp curve.
constexpr float DEFAULT_THROTTLE = 1.0f;
constexpr float SHARP_CURVE_THROTTLE = -0.1f;

void LogLoadError(const std::string& kText)
{
    OutputDebugStringA(("LOAD ERROR: " + kText + "\n").c_str());
}

NiAVObject* FindNamed(NiAVObject* pkObject, const char* pcName)
{
    if (!pkObject)
        return nullptr;
    if (pkObject->GetNameText() && std::strcmp(pkObject->GetNameText(), pcName) == 0)
        return pkObject;
    if (NiNode* pkNode = NiCastTo<NiNode>(pkObject))
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
            if (NiAVObject* pk = FindNamed(pkNode->GetChildAt(i), pcName))
                return pk;
    return nullptr;
}

float Cross(float ax, float az, float bx, float bz)
{
    return ax * bz - az * bx;
}

NiVec3 UnitOrZero(const NiVec3& v)
{
    const float f = v.Length();
    return f > 0.0f ? v / f : NiVec3(0.0f, 0.0f, 0.0f);
}

int Wrap(int i, int n)
{
    const int r = i % n;
    return r < 0 ? r + n : r;
}

}  // namespace

// --- Carburettor keys.

CCarburettorScript::CCarburettorScript(int (*paiTable)[6])
{
    for (const Country& c : COUNTRIES) {
        for (int iLong = 0; iLong < 2; ++iLong) {
            for (int iSwitch = 0; iSwitch < 2; ++iSwitch) {
                for (int k = 1; k <= 3; ++k) {
                    char acKey[64];
                    std::snprintf(acKey, sizeof acKey, "Carburator.%s.%s.%s.%d", c.pcWord, LAYOUT_WORDS[iLong],
                                  SWITCH_WORDS[iSwitch], k);
                    int* piValue = &paiTable[2 * c.iTrack + iLong][2 * k - 2 + iSwitch];
                    AddProperty(acKey, ScriptBinding::BindInt(piValue));
                }
            }
        }
    }
}

// --- Racing line.

CRacingLine& CRacingLine::GetInstance()
{
    static CRacingLine s_kInstance;
    return s_kInstance;
}

CRacingLine::CRacingLine() = default;
CRacingLine::~CRacingLine() = default;

float GetRaceClock()
{
    CRaceGame* pkGame = GetPublishedRaceGame();
    return pkGame ? pkGame->m_fRaceClock : 0.0f;
}

int GetRaceStatus(const CRaceContestant* pkContestant)
{
    const KartRecord* pkRecord = pkContestant ? pkContestant->GetKartRecord() : nullptr;
    return pkRecord ? pkRecord->Activity : RACE_STATUS_RACING;
}

void SetRaceStatus(CRaceContestant* pkContestant, int iStatus)
{
    if (KartRecord* pkRecord = pkContestant ? pkContestant->GetKartRecord() : nullptr)
        pkRecord->Activity = iStatus;
}

float KartSpeed(const CReplayFrame& kFrame)
{
    return kFrame.m_fSpeed * FRAME_SPEED_TO_MPS;
}

int GetKartNumber(const CRaceContestant* pkContestant)
{
    return pkContestant ? pkContestant->m_kPilot.PlayerId : 0;
}

bool CRacingLine::Load(const CRacingLineSetup& kSetup)
{
    m_pkLinker = kSetup.m_pkLinker;
    m_iNetworkRole = kSetup.m_iNetworkRole;
    m_iGameType = kSetup.m_iGameType;
    m_iKartCategory = kSetup.m_iKartCategory;
    m_iLaps = kSetup.m_iLaps;
    m_kKarts.clear();
    for (CRaceContestant* pk : kSetup.m_kContestants) {
        if (static_cast<int>(m_kKarts.size()) >= MAX_KARTS)
            break;
        m_kKarts.push_back({pk, nullptr});
    }
    m_kKartBox = kSetup.m_kKartBox;
    m_fKartMaxSpeed = kSetup.m_fKartMaxSpeed;
    m_pucClassification = kSetup.m_pucClassification ? kSetup.m_pucClassification : m_aucOwnClassification;
    m_kTableStem = kSetup.m_kTableStem;
    m_bReadTables = kSetup.m_bReadTables;

    std::vector<NiVec3> kPoints;
    std::string kError;
    const bool bLine = SampleRacingLine(kSetup.m_pkSceneRoot, kPoints, kError);
    if (bLine) {
        SetNodePositions(kPoints);
        ComputeCurvature(kSetup.m_pkSceneRoot);
    } else {
        // Without a line nothing of the AI can run: the race goes on with the karts the
        // players drive, and nobody counts laps.
        m_kNodes.clear();
        m_kPositions.clear();
        LogLoadError("racing line of \"" + m_kTableStem + "\": " + kError + "; computer pilots are off");
    }

    m_kLapTimes.Reset();
    m_abHardContact.fill(false);
    m_abCrossedLine.fill(false);
    m_abHidden.fill(false);
    m_afHiddenTime.fill(0.0f);
    m_afMovingTime.fill(0.0f);
    m_afLastPenaltyTime.fill(0.0f);
    m_abRecovery.fill(false);
    m_abCarburettor.fill(false);
    m_abSlipstream.fill(false);
    std::memset(m_aucPreviousOrder, 0, sizeof m_aucPreviousOrder);
    std::memset(m_aucCurrentOrder, 0, sizeof m_aucCurrentOrder);
    m_iRaceState = STATE_WAITING;
    m_bFlagPhase = false;
    m_fRaceStartTime = 0.0f;
    for (auto& aiBlock : m_aaiCarburettor)
        for (int& i : aiBlock)
            i = -1;

    m_pkCarburettorScript = std::make_unique<CCarburettorScript>(m_aaiCarburettor);
    const int iResult = m_pkCarburettorScript->LoadFile(kSetup.m_kCarburettorFile.c_str(), false);
    if (iResult == SCRIPT_FILE_PARSE_ERROR)
        LogLoadError("carburettor windows \"" + kSetup.m_kCarburettorFile + "\" cannot be read to its end");
    const bool bSite = kSetup.m_iTrackIndex >= 0 && kSetup.m_iTrackIndex < CARBURETTOR_BLOCKS / 2;
    m_iCarburettorBlock = bSite ? 2 * kSetup.m_iTrackIndex + (kSetup.m_bLongLayout ? 1 : 0) : -1;
    return bLine;
}

bool CRacingLine::SampleRacingLine(NiAVObject* pkSceneRoot, std::vector<NiVec3>& kPoints, std::string& kError)
{
    kPoints.clear();
    char acName[32];
    std::snprintf(acName, sizeof acName, PATH_NODE, 1);
    NiAVObject* pkPath = FindNamed(pkSceneRoot, acName);
    if (!pkPath) {
        kError = std::string("no node \"") + acName + "\"";
        return false;
    }
    NiTimeController* pkController = pkPath->FirstController();
    if (!pkController) {
        kError = std::string("\"") + acName + "\" has no path animation";
        return false;
    }
    const float fHi = pkController->GetHiKeyTime();
    if (!std::isfinite(fHi) || fHi < static_cast<float>(MIN_NODES) || fHi >= static_cast<float>(MAX_NODES + 1)) {
        kError = "the path lasts " + std::to_string(fHi) + " s: a line needs " + std::to_string(MIN_NODES) +
                 " to " + std::to_string(MAX_NODES) + " nodes, one a second";
        return false;
    }
    const int n = static_cast<int>(fHi);
    kPoints.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        pkPath->UpdateSubtree(static_cast<float>(i));
        const NiVec3& v = pkPath->m_worldTranslate;
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            kPoints.clear();
            kError = "the path's point at " + std::to_string(i) + " s is not a number";
            return false;
        }
        kPoints.push_back(v);
    }
    pkPath->UpdateSubtree(0.0f);
    return true;
}

void CRacingLine::SetNodePositions(const std::vector<NiVec3>& kPositions)
{
    m_kPositions = kPositions;
    m_kNodes.assign(kPositions.size(), CRacingLineNode());
    for (size_t i = 0; i < kPositions.size(); ++i) {
        m_kNodes[i].m_kPosition = kPositions[i];
        m_kNodes[i].m_kPosition.y += NODE_RAISE;
    }
}

void CRacingLine::ComputeCurvature(const NiAVObject* pkSceneRoot)
{
    const int n = static_cast<int>(m_kNodes.size());
    if (n == 0)
        return;
    const std::vector<NiVec3>& P = m_kPositions;
    for (int j = 0; j < n; ++j) {
        CRacingLineNode& kNode = m_kNodes[size_t(j)];
        const NiVec3& p0 = P[size_t(j)];
        const NiVec3& p1 = P[size_t(Wrap(j + 1, n))];
        const NiVec3& p2 = P[size_t(Wrap(j + 2, n))];
        const NiVec3& p3 = P[size_t(Wrap(j + 3, n))];
        const NiVec3& pPrev = P[size_t(Wrap(j - 1, n))];
        kNode.m_kDirection = p1 - p0;
        kNode.m_kPerpendicular = NiVec3(kNode.m_kDirection.z, 0.0f, -kNode.m_kDirection.x);
        kNode.m_kUp = kNode.m_kDirection.Cross(kNode.m_kPerpendicular);
        kNode.m_kUnitDirection = UnitOrZero(kNode.m_kDirection);
        kNode.m_kUnitPerpendicular = UnitOrZero(kNode.m_kPerpendicular);
        kNode.m_kUnitUp = UnitOrZero(kNode.m_kUp);

        // The cubic Bezier through the four points, in the ground plane.
        const float Ax = 3.0f * (p1.x - p0.x), Az = 3.0f * (p1.z - p0.z);
        const float Bx = 3.0f * (p2.x - p1.x) - Ax, Bz = 3.0f * (p2.z - p1.z) - Az;
        const float Cx = p3.x - p0.x - Ax - Bx, Cz = p3.z - p0.z - Az - Bz;
        const NiVec3* aakSegment[3][3] = {{&pPrev, &p0, &p1}, {&p0, &p1, &p2}, {&p1, &p2, &p3}};
        for (int k = 0; k < 3; ++k) {
            const float t = 1.0f / static_cast<float>(SAMPLES_PER_SEGMENT - 1) * static_cast<float>(k + 1);
            const float dx = Ax + 2.0f * Bx * t + 3.0f * Cx * t * t;
            const float dz = Az + 2.0f * Bz * t + 3.0f * Cz * t * t;
            const float ddx = 2.0f * Bx + 6.0f * Cx * t;
            const float ddz = 2.0f * Bz + 6.0f * Cz * t;
            const float fDenominator = std::pow(dx * dx + dz * dz, 1.5f);
            const float fKappa = fDenominator != 0.0f ? std::fabs(dx * ddz - dz * ddx) / fDenominator : FAR;
            kNode.m_afCurvature[k] = fKappa;
            const NiVec3& q0 = *aakSegment[k][0];
            const NiVec3& q1 = *aakSegment[k][1];
            const NiVec3& q2 = *aakSegment[k][2];
            const int iSide = Cross(q1.x - q0.x, q1.z - q0.z, q2.x - q1.x, q2.z - q1.z) >= 0.0f ? 1 : 0;
            kNode.m_aiCurveClass[k] = CurveClass(fKappa, iSide);
            kNode.m_aucSide[k] = static_cast<std::uint8_t>(kNode.m_aiCurveClass[k] == 0 ? 2 : iSide);
        }
    }
    // The finish point: the finish marker at the start node's height, or node 1 without it.
    const NiAVObject* pkFinish = FindNamed(const_cast<NiAVObject*>(pkSceneRoot), FINISH_NODE);
    if (pkFinish) {
        m_kFinishPoint = pkFinish->m_worldTranslate;
        m_kFinishPoint.y = m_kNodes[0].m_kPosition.y;
    } else {
        m_kFinishPoint = m_kNodes[size_t(Wrap(1, n))].m_kPosition;
    }
    for (int j = 0; j < n; ++j) {
        const NiVec3& d0 = m_kNodes[size_t(j)].m_kDirection;
        const NiVec3& d1 = m_kNodes[size_t(Wrap(j + 1, n))].m_kDirection;
        const float fLengths = d0.Length() * d1.Length();
        const float fCos = fLengths > 0.0f ? (d0.x * d1.x + d0.z * d1.z) / fLengths : 1.0f;
        m_kNodes[size_t(j)].m_fTurnSharpness = std::fabs(1.0f - fCos);
    }
    LoadTables();
}

int CRacingLine::CurveClass(float fCurvature, int iSide)
{
    if (!(fCurvature >= LOW_CURVATURE))
        return 0;
    if (fCurvature < HIGH_CURVATURE)
        return iSide == 1 ? 2 : 1;
    return iSide == 1 ? 4 : 3;
}

std::string CRacingLine::ThrottleFile(const std::string& kStem, int iCategory)
{
    return kStem + "_e" + CLASS_WORDS[iCategory >= 0 && iCategory < 3 ? iCategory : 0] + "cc_AIThrottle.dat";
}

std::string CRacingLine::IdealSpeedFile(const std::string& kStem, int iCategory)
{
    return kStem + "_e" + CLASS_WORDS[iCategory >= 0 && iCategory < 3 ? iCategory : 0] + "cc_IdealSpeeds.dat";
}

int CRacingLine::ReadTable(const std::string& kPath, int iCount, float* afOut)
{
    std::FILE* pkFile = KartFopen(kPath.c_str(), "rb");
    if (!pkFile)
        return -1;
    int iRead = 0;
    std::string kToken;
    bool bEnd = false;
    while (iRead < iCount && !bEnd) {
        kToken.clear();
        int c = std::fgetc(pkFile);
        while (c != EOF && std::isspace(static_cast<unsigned char>(c)))
            c = std::fgetc(pkFile);
        while (c != EOF && !std::isspace(static_cast<unsigned char>(c)) && kToken.size() <= MAX_NUMBER_TEXT) {
            kToken.push_back(static_cast<char>(c));
            c = std::fgetc(pkFile);
        }
        if (kToken.empty() || kToken.size() > MAX_NUMBER_TEXT)
            break;
        char* pcEnd = nullptr;
        const float f = std::strtof(kToken.c_str(), &pcEnd);
        if (pcEnd != kToken.c_str() + kToken.size() || !std::isfinite(f))
            break;
        afOut[iRead++] = f;
        bEnd = c == EOF;
    }
    std::fclose(pkFile);
    return iRead;
}

void CRacingLine::LoadTables()
{
    const int n = static_cast<int>(m_kNodes.size());
    if (n == 0)
        return;
    std::vector<float> kValues(static_cast<size_t>(n));
    // A table that stops early (or holds something that is not a number) gives its numbers
    // to the first nodes; the rest keep the defaults.
    const std::string kThrottle = ThrottleFile(m_kTableStem, m_iKartCategory);
    const int iThrottles = m_bReadTables ? ReadTable(kThrottle, n, kValues.data()) : -1;
    if (iThrottles >= 0 && iThrottles < n)
        LogLoadError("AI table \"" + kThrottle + "\" holds " + std::to_string(iThrottles) + " of " +
                     std::to_string(n) + " throttles; defaults for the rest");
    for (int i = 0; i < n; ++i) {
        CRacingLineNode& k = m_kNodes[size_t(i)];
        if (i < iThrottles)
            k.m_fThrottle = kValues[size_t(i)];
        else
            k.m_fThrottle = k.m_aiCurveClass[2] == 3 || k.m_aiCurveClass[2] == 4 ? SHARP_CURVE_THROTTLE : DEFAULT_THROTTLE;
    }
    const std::string kSpeeds = IdealSpeedFile(m_kTableStem, m_iKartCategory);
    const int iSpeeds = m_bReadTables ? ReadTable(kSpeeds, n, kValues.data()) : -1;
    if (iSpeeds >= 0 && iSpeeds < n)
        LogLoadError("AI table \"" + kSpeeds + "\" holds " + std::to_string(iSpeeds) + " of " + std::to_string(n) +
                     " ideal speeds; defaults for the rest");
    for (int i = 0; i < n; ++i)
        m_kNodes[size_t(i)].m_fIdealSpeed = i < iSpeeds ? kValues[size_t(i)] : m_fKartMaxSpeed;
    for (int i = 0; i < n; ++i) {
        const int iClass = m_kNodes[size_t(i)].m_aiCurveClass[0];
        const int iLast = Wrap(i - 1, n);
        int u = i;
        while (u != iLast) {
            const int c = m_kNodes[size_t(u)].m_aiCurveClass[0];
            if (c != 0 && c != iClass)
                break;
            u = Wrap(u + 1, n);
        }
        m_kNodes[size_t(i)].m_iNextCurve = u;
    }
}

void CRacingLine::SetBorders(const std::vector<NiVec3>& kListA, const std::vector<NiVec3>& kListB)
{
    if (m_kNodes.empty() || kListA.empty()) {
        m_kFirstBorder = kListA;
        m_kSecondBorder = kListB;
        return;
    }
    const NiVec3& kNode0 = m_kNodes[0].m_kPosition;
    size_t iNearest = 0;
    float fBest = FAR;
    for (size_t i = 0; i < kListA.size(); ++i) {
        const float f = (kListA[i] - kNode0).SqrLength();
        if (f < fBest) {
            fBest = f;
            iNearest = i;
        }
    }
    const NiVec3 v = kListA[iNearest] - kNode0;
    const NiVec3& kPerp = m_kNodes[0].m_kPerpendicular;
    const bool bAFirst = v.x * kPerp.x + v.z * kPerp.z > 0.0f;
    m_kFirstBorder = bAFirst ? kListA : kListB;
    m_kSecondBorder = bAFirst ? kListB : kListA;
}

void CRacingLine::ComputeBorderDistances()
{
    auto Nearest = [](const std::vector<NiVec3>& kBorder, const NiVec3& kAt) {
        NiVec3 kBest;
        float fBest = FAR;
        for (const NiVec3& v : kBorder) {
            const float f = (v - kAt).SqrLength();
            if (f < fBest) {
                fBest = f;
                kBest = v;
            }
        }
        return kBest;
    };
    for (CRacingLineNode& k : m_kNodes) {
        int iHint = -1;
        k.m_fFirstBorderDistance = std::fabs(SignedDistanceToPolyline(
            k.m_kPosition, static_cast<int>(m_kFirstBorder.size()), m_kFirstBorder.data(), iHint));
        iHint = -1;
        k.m_fSecondBorderDistance = std::fabs(SignedDistanceToPolyline(
            k.m_kPosition, static_cast<int>(m_kSecondBorder.size()), m_kSecondBorder.data(), iHint));
        k.m_kFirstBorderPoint = Nearest(m_kFirstBorder, k.m_kPosition);
        k.m_kSecondBorderPoint = Nearest(m_kSecondBorder, k.m_kPosition);
    }
}

void CRacingLine::Unload()
{
    m_kKarts.clear();
    m_kNodes.clear();
    m_kPositions.clear();
    m_kFirstBorder.clear();
    m_kSecondBorder.clear();
    m_pkCarburettorScript.reset();
    m_pkLocalPlayer = nullptr;
    m_pucClassification = m_aucOwnClassification;
}

int CRacingLine::FindClosestNode(const NiVec3& kPosition) const
{
    int iBest = 0;
    float fBest = FAR;
    for (size_t i = 0; i < m_kNodes.size(); ++i) {
        const float f = FlatDistance(kPosition, m_kNodes[i].m_kPosition);
        if (f < fBest) {
            fBest = f;
            iBest = static_cast<int>(i);
        }
    }
    return iBest;
}

float CRacingLine::DistanceToFirstBorder(const NiVec3& kPoint, int& iHint) const
{
    return SignedDistanceToPolyline(kPoint, static_cast<int>(m_kFirstBorder.size()), m_kFirstBorder.data(), iHint);
}

float CRacingLine::DistanceToSecondBorder(const NiVec3& kPoint, int& iHint) const
{
    return SignedDistanceToPolyline(kPoint, static_cast<int>(m_kSecondBorder.size()), m_kSecondBorder.data(),
                                    iHint);
}

int CRacingLine::GetOrderPosition(int iKartNumber) const
{
    const int n = GetKartCount();
    for (int i = 0; i < n; ++i)
        if (m_aucCurrentOrder[i] == iKartNumber)
            return i;
    return n;
}

CRacingLine::KartEntry* CRacingLine::GetKartEntry(int iSlot)
{
    return iSlot >= 0 && iSlot < GetKartCount() ? &m_kKarts[size_t(iSlot)] : nullptr;
}

const CRacingLine::KartEntry* CRacingLine::GetKartEntry(int iSlot) const
{
    return iSlot >= 0 && iSlot < GetKartCount() ? &m_kKarts[size_t(iSlot)] : nullptr;
}

int CRacingLine::SlotOfKart(int iKartNumber) const
{
    for (int i = 0; i < GetKartCount(); ++i) {
        const CRaceContestant* pk = m_kKarts[size_t(i)].pkContestant;
        if (pk && pk->m_kPilot.PlayerId == iKartNumber)
            return i;
    }
    return -1;
}

CRaceContestant* CRacingLine::GetContestantByKart(int iKartNumber) const
{
    const int iSlot = SlotOfKart(iKartNumber);
    return iSlot >= 0 ? m_kKarts[size_t(iSlot)].pkContestant : nullptr;
}

void CRacingLine::StartRace()
{
    CRacingLine& r = GetInstance();
    r.m_iRaceState = STATE_RUNNING;
    r.m_fRaceStartTime = GetRaceClock();
    if (r.m_pkLinker)
        r.m_pkLinker->OnKartStatus(0, 6);
}

void CRacingLine::RecordLapTime(int iKartNumber, float fTime, int iLapIndex)
{
    m_kLapTimes.RecordLapTime(iKartNumber, fTime, iLapIndex);
}

bool CRacingLine::GetSlipstream(int iSlot) const
{
    return iSlot >= 0 && iSlot < MAX_KARTS && m_abSlipstream[size_t(iSlot)];
}

void CRacingLine::SetSlipstream(int iSlot, bool bActive)
{
    if (iSlot >= 0 && iSlot < MAX_KARTS)
        m_abSlipstream[size_t(iSlot)] = bActive;
}

float CRacingLine::GetBestLapTime(int iKartNumber) const
{
    return IsKart(iKartNumber) ? m_kLapTimes.m_afBestLapTime[iKartNumber] : NO_LAP;
}

float CRacingLine::GetLastLapTime(int iKartNumber) const
{
    return IsKart(iKartNumber) ? m_kLapTimes.m_afLastLapTime[iKartNumber] : 0.0f;
}

float CRacingLine::GetFinishTime(int iKartNumber) const
{
    return IsKart(iKartNumber) ? m_kLapTimes.m_afFinishTime[iKartNumber] : 0.0f;
}

// --- Distance to a polyline.

float SignedDistanceToPolyline(const NiVec3& P, int m, const NiVec3* V, int& h)
{
    if (m <= 0 || !V)
        return 0.0f;
    auto D = [&](int i) { return FlatDistance(P, V[Wrap(i, m)]); };
    if (h < 0 || h >= m) {
        float fBest = CRacingLine::FAR;
        h = 0;
        for (int i = 0; i < m; ++i) {
            const float f = D(i);
            if (f < fBest) {
                fBest = f;
                h = i;
            }
        }
    } else {
        const float dh = D(h), dp = D(h - 1), dn = D(h + 1);
        if (!(dh < dp && dh < dn)) {
            const int iStep = dn < dp ? 1 : -1;
            int iAt = h;
            float fAt = dh;
            // At most once round: on degenerate borders every vertex may be as near.
            for (int k = 0; k < m; ++k) {
                const int iNext = Wrap(iAt + iStep, m);
                const float fNext = D(iNext);
                if (fNext > fAt)
                    break;
                iAt = iNext;
                fAt = fNext;
            }
            h = iAt;
        }
    }
    const NiVec3& v = V[h];
    const NiVec3& nx = V[Wrap(h + 1, m)];
    const NiVec3& r = V[Wrap(h - 1, m)];
    const float px = v.x - r.x, pz = v.z - r.z;
    const float qx = nx.x - v.x, qz = nx.z - v.z;
    const float ox = P.x - v.x, oz = P.z - v.z;
    const float a = -(px * ox + pz * oz);
    const float b = qx * ox + qz * oz;
    const float fP = std::sqrt(px * px + pz * pz);
    const float fQ = std::sqrt(qx * qx + qz * qz);
    // Distances to the two segments' lines (a segment of no length has none).
    const float fToPrevious = fP > 0.0f ? Cross(px, pz, P.x - r.x, P.z - r.z) / fP : FlatDistance(P, v);
    const float fToNext = fQ > 0.0f ? Cross(qx, qz, P.x - nx.x, P.z - nx.z) / fQ : FlatDistance(P, v);
    if (a > 0.0f && b < 0.0f)
        return fToPrevious;
    if (a < 0.0f && b > 0.0f)
        return fToNext;
    float fResult = a > 0.0f && b > 0.0f ? std::min(std::fabs(fToPrevious), std::fabs(fToNext)) : FlatDistance(P, v);
    const float fTurn = Cross(px, pz, qx, qz);
    const bool bNegPrevious = Cross(px, pz, ox, oz) < 0.0f;
    const bool bNegNext = Cross(qx, qz, ox, oz) < 0.0f;
    bool bNegative;
    if (fTurn < 0.0f)
        bNegative = bNegPrevious && bNegNext;
    else if (fTurn > 0.0f)
        bNegative = bNegPrevious || bNegNext;
    else
        bNegative = bNegPrevious;
    return bNegative ? -fResult : fResult;
}

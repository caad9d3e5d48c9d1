#include "game/program/tools/KartTrace.h"

#include "game/career/CGame.h"
#include "game/career/CReplayFrame.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/SpeedoMeter.h"
#include "game/program/CGamePhysicsDriver.h"
#include "game/program/KartProgram.h"
#include "game/race/CAIDriver.h"
#include "game/race/CKartPhysics.h"
#include "game/race/CRacingLine.h"
#include "game/race/FlatDistance.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRenderDriver.h"
#include "platform/physkit/KitObject.h"
#include "platform/physkit/KitWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr float DEGREES = 57.29578f;
constexpr float KMH = 3.6f;
// Rays start this far above the point they measure from, so that a wheel sunk under the track
// (through the road, a kerb or a strip beside the road) finds the surface above it and reads
// as under it: with a start half a metre up, a wheel's centre half a metre under the surface
// found nothing there and the wheel was left out. No ground of a track lies within this
// height over another part of it.
constexpr float RAY_RISE = 2.0f;
constexpr float RAY_LENGTH = KartTrace::NO_GROUND + RAY_RISE;

NiVec3 ToNi(const KitVec3& v) { return {v.x, v.y, v.z}; }

// The distance straight down from a point to the first of the objects (negative: the point is
// under it); false when none lies below.
bool DistanceDown(const KitWorld& kWorld, const NiVec3& kFrom, const std::vector<const KitObject*>& kObjects,
                  float& fDistance, NiVec3* pkNormal)
{
    KitRay kRay;
    kRay.kStart = {kFrom.x, kFrom.y + RAY_RISE, kFrom.z};
    kRay.kDirection = {0.0f, -1.0f, 0.0f};
    kRay.fLength = RAY_LENGTH;
    kWorld.CastRays(&kRay, 1, kObjects, {});
    if (!kRay.bHit)
        return false;
    if (pkNormal)
        *pkNormal = ToNi(kRay.kNormal);
    fDistance = kRay.fDistance - RAY_RISE;
    return true;
}

// The track's mesh and its other ground, as the physics holds them.
bool DistanceToGround(const CPhysicsDriver& kPhysics, const NiVec3& kFrom, float& fDistance,
                      NiVec3* pkNormal = nullptr)
{
    const std::vector<const KitObject*> kTrack(kPhysics.GetGroundObjects().begin(), kPhysics.GetGroundObjects().end());
    std::vector<const KitObject*> kOther(kPhysics.GetTrack().GetStrips().begin(), kPhysics.GetTrack().GetStrips().end());
    if (kPhysics.GetBumpers())
        kOther.push_back(kPhysics.GetBumpers());
    return KartTrace::DistanceToTrack(*kPhysics.GetWorld(), kTrack, kOther, kFrom, fDistance, pkNormal);
}

// Crossings of the ray from the point toward +x with a closed line, on the ground.
int Crossings(const std::vector<NiVec3>& kLine, const NiVec3& p)
{
    int iCount = 0;
    const size_t n = kLine.size();
    for (size_t i = 0; i < n; ++i) {
        const NiVec3& a = kLine[i];
        const NiVec3& b = kLine[(i + 1) % n];
        if ((a.z > p.z) == (b.z > p.z))
            continue;
        const float x = a.x + (p.z - a.z) / (b.z - a.z) * (b.x - a.x);
        if (x > p.x)
            ++iCount;
    }
    return iCount;
}

std::string At(float t)
{
    char ac[48];
    std::snprintf(ac, sizeof ac, "at %.2f s: ", static_cast<double>(t));
    return ac;
}

}  // namespace

float GroundDistance(const NiVec3& a, const NiVec3& b)
{
    return FlatDistance(a, b);
}

bool IsBetweenBorders(const CRacingLine& kLine, const NiVec3& kPoint)
{
    if (kLine.m_kFirstBorder.size() < 3 || kLine.m_kSecondBorder.size() < 3)
        return true;
    return (Crossings(kLine.m_kFirstBorder, kPoint) + Crossings(kLine.m_kSecondBorder, kPoint)) % 2 == 1;
}

float DistanceToRacingLine(const CRacingLine& kLine, const NiVec3& p)
{
    const std::vector<CRacingLineNode>& kNodes = kLine.m_kNodes;
    float fBest = 1e30f;
    for (size_t i = 0; i < kNodes.size(); ++i) {
        const NiVec3& a = kNodes[i].m_kPosition;
        const NiVec3& b = kNodes[(i + 1) % kNodes.size()].m_kPosition;
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float fLength2 = dx * dx + dz * dz;
        float u = fLength2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / fLength2 : 0.0f;
        u = std::clamp(u, 0.0f, 1.0f);
        fBest = std::min(fBest, GroundDistance(p, NiVec3(a.x + u * dx, 0.0f, a.z + u * dz)));
    }
    return fBest;
}

bool KartTrace::DistanceToTrack(const KitWorld& kWorld, const std::vector<const KitObject*>& kTrack,
                                const std::vector<const KitObject*>& kOther, const NiVec3& kFrom, float& fDistance,
                                NiVec3* pkNormal)
{
    if (DistanceDown(kWorld, kFrom, kTrack, fDistance, pkNormal))
        return true;
    return !kOther.empty() && DistanceDown(kWorld, kFrom, kOther, fDistance, pkNormal);
}

int KartTrace::DialWithoutHud(const CReplayFrame& kFrame, int iClass)
{
    return SpeedoMeter::ShownSpeed(KartSpeed(kFrame), iClass);
}

void KartTrace::Observe(KartProgram& kProgram)
{
    CRaceGame* pkGame = kProgram.GetRaceGame();
    CGamePhysicsDriver* pkPhysics = kProgram.GetPhysics();
    CKartPhysics* pkKart = pkPhysics ? pkPhysics->GetKart(0) : nullptr;
    CRaceContestant* pkPlayer = pkGame && pkGame->GetContestantCount() > 0 ? pkGame->GetContestant(0) : nullptr;
    if (!pkKart || !pkPlayer || !pkPhysics->GetWorld() || !pkKart->GetBody())
        return;
    // A reset holds the kart where it was put: each new hold is one reset.
    const int iState = pkKart->GetState();
    if (iState == CKartPhysics::STATE_HELD_AFTER_RESET && m_iLastState != iState && m_iLastState >= 0)
        ++m_iResets;
    m_iLastState = iState;

    const CRacingLine& kLine = CRacingLine::GetInstance();
    const float fClock = pkGame->m_fRaceClock;
    if (fClock < COUNTDOWN_START - 0.5f * INTERVAL || kLine.m_iRaceState == CRacingLine::STATE_RESULTS)
        return;

    // Every frame is measured (the highest speedometer value can fall between two rows).
    KartTraceRow r;
    r.fTime = fClock;
    const CReplayFrame& f = pkKart->GetFrame();
    const NiMat3 kAxes = f.m_kRotation.ToRotation();
    const NiVec3 kRight = kAxes.GetColumn(0), kUp = kAxes.GetColumn(1), kForward = kAxes.GetColumn(2);
    r.fSpeedKmh = (f.m_kVelocity * kForward) * KMH;
    // The speedometer's own value when the HUD runs (else the value it would show).
    const CircuitInstance* pkCircuit = pkGame->GetCurrentCircuit();
    r.iDialKmh = DialWithoutHud(f, pkCircuit ? pkCircuit->KartCategory : 0);
    CDriverSet* pkDrivers = CGameRoot::GetCurrentDriverSet();
    CRenderDriver* pkRender = pkDrivers ? pkDrivers->GetRenderDriver() : nullptr;
    if (auto* pkHud = pkRender ? dynamic_cast<CInGameInterface*>(pkRender->GetHud()) : nullptr)
        if (SpeedoMeter* pkDial = pkHud->GetSpeedoMeter())
            r.iDialKmh = pkDial->GetShownSpeed();
    r.iFlag = pkRender ? pkRender->GetFlagState() : 0;

    // The angles to the surface straight below the body's centre (level ground without one).
    const NiVec3 kCentre = ToNi(pkKart->GetBody()->GetPose().position);
    NiVec3 kNormal(0.0f, 1.0f, 0.0f);
    float fCentre = 0.0f;
    DistanceToGround(*pkPhysics, kCentre, fCentre, &kNormal);
    r.fPitchDeg = std::asin(std::clamp(kForward * kNormal, -1.0f, 1.0f)) * DEGREES;
    r.fRollDeg = std::atan2(kRight * kNormal, kUp * kNormal) * DEGREES;

    // The lowest wheel: its centre's distance down less its radius (negative under the track).
    KartPhysicsProperties& p = pkKart->GetProperties();
    r.fHeight = NO_GROUND;
    for (int w = 0; w < 4; ++w) {
        KitObject* pkWheel = pkKart->GetWheel(w);
        float d = 0.0f;
        if (!pkWheel || !DistanceToGround(*pkPhysics, ToNi(pkWheel->GetPose().position), d))
            continue;
        const float fRadius = p.GetAxleOfWheel(w) == 0 ? p.m_fFrontWheelRadius : p.m_fRearWheelRadius;
        r.fHeight = std::min(r.fHeight, d - fRadius);
    }

    r.kPosition = f.m_kPosition;
    r.bOnTrack = IsBetweenBorders(kLine, f.m_kPosition);
    r.fLineDistance = DistanceToRacingLine(kLine, f.m_kPosition);
    if (const CAIDriver* pkAI = kProgram.GetAIDriver())
        r.bWrongWay = pkAI->IsWrongWayShown();
    r.iResets = m_iResets;
    r.iLap = pkPlayer->m_iLapCount;
    r.bRacing = GetRaceStatus(pkPlayer) == RACE_STATUS_RACING;
    if (r.bRacing && r.fHeight < ON_GROUND)
        m_iHighestDial = std::max(m_iHighestDial, r.iDialKmh);
    // A row at the next tenth of a second.
    if (fClock < m_fNext - 1e-3f)
        return;
    while (m_fNext <= fClock + 1e-3f)
        m_fNext += INTERVAL;
    m_kRows.push_back(r);
}

bool KartTrace::Write(const std::string& kPath, std::string& kError) const
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pkFile(std::fopen(kPath.c_str(), "w"), std::fclose);
    if (!pkFile) {
        kError = "the trace file \"" + kPath + "\" cannot be written";
        return false;
    }
    std::fprintf(pkFile.get(), "%s\n", HEADER);
    for (const KartTraceRow& r : m_kRows)
        std::fprintf(pkFile.get(), "%.2f,%.1f,%d,%.1f,%.1f,%.2f,%d,%d,%d,%d\n", static_cast<double>(r.fTime),
                     static_cast<double>(r.fSpeedKmh), r.iDialKmh, static_cast<double>(r.fRollDeg),
                     static_cast<double>(r.fPitchDeg), static_cast<double>(r.fHeight), r.bOnTrack ? 1 : 0,
                     r.bWrongWay ? 1 : 0, r.iResets, r.iLap);
    if (std::ferror(pkFile.get())) {
        kError = "the trace file \"" + kPath + "\" could not be written whole";
        return false;
    }
    return true;
}

KartTrace::Bounds KartTrace::UprightBounds()
{
    Bounds b;
    b.fRollDeg = 45.0f;
    b.fPitchDeg = 45.0f;
    b.fDepth = 0.1f;
    b.iResets = -1;
    return b;
}

bool KartTrace::CheckBounds(const Bounds& b, std::string& kWhy) const
{
    if (m_kRows.empty()) {
        kWhy = "the trace is empty";
        return false;
    }
    char ac[160];
    for (const KartTraceRow& r : m_kRows) {
        if (!r.bRacing)
            break;
        if (b.fRollDeg >= 0.0f && !(std::fabs(r.fRollDeg) < b.fRollDeg)) {
            std::snprintf(ac, sizeof ac, "roll %.1f degrees (under %.0f)", static_cast<double>(r.fRollDeg),
                          static_cast<double>(b.fRollDeg));
        } else if (b.fPitchDeg >= 0.0f && !(std::fabs(r.fPitchDeg) < b.fPitchDeg)) {
            std::snprintf(ac, sizeof ac, "pitch %.1f degrees (under %.0f)", static_cast<double>(r.fPitchDeg),
                          static_cast<double>(b.fPitchDeg));
        } else if (b.fHeight >= 0.0f && !(r.fHeight <= b.fHeight)) {
            std::snprintf(ac, sizeof ac, "%.2f m above the track (at most %.1f)", static_cast<double>(r.fHeight),
                          static_cast<double>(b.fHeight));
        } else if (b.fDepth >= 0.0f && !(r.fHeight >= -b.fDepth)) {
            std::snprintf(ac, sizeof ac, "a wheel %.2f m under the track (at most %.1f)", static_cast<double>(-r.fHeight),
                          static_cast<double>(b.fDepth));
        } else if (b.bOnTrack && !r.bOnTrack) {
            std::snprintf(ac, sizeof ac, "off the track");
        } else if (b.iResets >= 0 && r.iResets > b.iResets) {
            std::snprintf(ac, sizeof ac, "reset %d times (at most %d)", r.iResets, b.iResets);
        } else {
            continue;
        }
        kWhy = At(r.fTime) + ac;
        return false;
    }
    return true;
}

bool KartTrace::CheckStandingStill(float fUntil, std::string& kWhy) const
{
    if (m_kRows.empty() || m_kRows.back().fTime < fUntil - INTERVAL) {
        kWhy = "the trace ends before " + std::to_string(static_cast<int>(fUntil)) + " s";
        return false;
    }
    const NiVec3 kStart = m_kRows.front().kPosition;
    char ac[160];
    for (const KartTraceRow& r : m_kRows) {
        if (r.fTime > fUntil)
            break;
        const float fMoved = (r.kPosition - kStart).Length();
        if (!(std::fabs(r.fSpeedKmh) < 2.0f))
            std::snprintf(ac, sizeof ac, "%.1f km/h standing (under 2)", static_cast<double>(r.fSpeedKmh));
        else if (!(fMoved < 0.5f))
            std::snprintf(ac, sizeof ac, "moved %.2f m standing (under 0.5)", static_cast<double>(fMoved));
        else
            continue;
        kWhy = At(r.fTime) + ac;
        return false;
    }
    return true;
}

bool KartTrace::CheckBackOnTrack(float fPress, std::string& kWhy) const
{
    const KartTraceRow* pkBefore = nullptr;
    for (const KartTraceRow& r : m_kRows)
        if (r.fTime < fPress)
            pkBefore = &r;
    if (!pkBefore) {
        kWhy = "the trace has no row before the key";
        return false;
    }
    // The race reports a kart standing still (under 0.8 m/s) for more than 5 s of the race: a
    // kart that stood so long before the key has the HUD flag of status 3 showing.
    bool bStood = fPress - STANDING_REPORTED >= 0.0f;
    for (const KartTraceRow& r : m_kRows)
        if (r.fTime >= fPress - STANDING_REPORTED && r.fTime < fPress && !(std::fabs(r.fSpeedKmh) < 0.8f * KMH))
            bStood = false;
    if (bStood && pkBefore->iFlag != 3) {
        kWhy = At(pkBefore->fTime) + "the HUD flag is " + std::to_string(pkBefore->iFlag) +
               ", not 3 (a kart standing still)";
        return false;
    }
    std::string kLast = "no row within 1 s after the key";
    char ac[200];
    for (const KartTraceRow& r : m_kRows) {
        if (r.fTime < fPress || r.fTime > fPress + 1.0f + 1e-3f)
            continue;
        std::snprintf(ac, sizeof ac, "resets %d, roll %.1f, pitch %.1f, on track %d, %.2f m from the line", r.iResets,
                      static_cast<double>(r.fRollDeg), static_cast<double>(r.fPitchDeg), r.bOnTrack ? 1 : 0,
                      static_cast<double>(r.fLineDistance));
        if (r.iResets > pkBefore->iResets && std::fabs(r.fRollDeg) < 15.0f && std::fabs(r.fPitchDeg) < 15.0f &&
            r.bOnTrack && r.fLineDistance < 1.0f)
            return true;
        kLast = At(r.fTime) + ac;
    }
    kWhy = "not back on the racing line within 1 s of the key (" + kLast + ")";
    return false;
}

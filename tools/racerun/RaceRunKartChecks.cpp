// The pilot check's race bounds, the barrier run's rule and kart 0's barrier contacts.
#include "tools/racerun/RaceRunKartChecks.h"

#include "game/race/SurfaceInfo.h"
#include "game/shell/CDriverLinker.h"
#include "platform/physkit/KitWorld.h"
#include "tools/racerun/RaceRunReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Directions across the ground in which a wheel is measured against the walls: a wall at an
// angle between two rays is found at most 2 % of the radius farther than it is.
constexpr size_t WHEEL_RAYS = 16;

}  // namespace

bool CheckPilotRace(const PilotRaceFigures& k, std::string& kWhy, std::string& kNote)
{
    kNote.clear();
    if (k.fBestComputerLap > 0.0f) {
        if (!(k.fBestLap > 0.0f && k.fBestLap <= LAP_SHARE * k.fBestComputerLap)) {
            kWhy = "kart 0's best lap " + FormatRaceTime(k.fBestLap) + " is slower than 1.25 times the best computer lap " +
                   FormatRaceTime(k.fBestComputerLap);
            return false;
        }
    } else {
        kNote = "the best lap was not checked against 1.25 times the best computer lap: no computer kart had a timed "
                "lap";
    }
    if (std::abs(k.iResultsTopKmh - k.iDialTopKmh) > TOP_SPEED_ALLOWANCE) {
        kWhy = "the results' top speed " + std::to_string(k.iResultsTopKmh) + " km/h is not within 1 km/h of the dial's highest " +
               std::to_string(k.iDialTopKmh) + " km/h on the ground";
        return false;
    }
    return true;
}

void BarrierRun::Start(float fTopKmh)
{
    *this = BarrierRun();
    m_fTopKmh = fTopKmh;
}

void BarrierRun::Frame(bool bMetBarrier, float fKmh)
{
    if (bMetBarrier) {
        const float fAt = std::max(fKmh, m_fLastKmh);
        m_fFastestMetKmh = m_bMet ? std::max(m_fFastestMetKmh, fAt) : fAt;
        m_bMet = true;
        if (fAt >= SPEED_SHARE * m_fTopKmh)
            m_bHitAtSpeed = true;
    }
    m_fLastKmh = fKmh;
}

std::string BarrierRun::Why() const
{
    std::string kWhy = "kart 0 did not meet the barrier at 90 % of its top speed " +
                       std::to_string(static_cast<int>(m_fTopKmh)) + " km/h or more";
    if (m_bMet)
        return kWhy + " (its body met it at " + std::to_string(static_cast<int>(m_fFastestMetKmh)) + " km/h at most)";
    return kWhy + " (its body never met it)";
}

void BarrierContacts::OnKartCollision(int iSlot, const KartCollisionRecord& kRecord)
{
    if (iSlot == 0 && kRecord.iOtherKind == SURFACE_BORDERS)
        m_bBodyMet = true;
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnKartCollision(iSlot, kRecord);
}

void BarrierContacts::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord)
{
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnKartSkid(iSlot, kRecord);
}

void BarrierContacts::OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord)
{
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnKartBumper(iSlot, kRecord);
}

void BarrierContacts::OnKartWheelEffect(int iSlot, float fLevel)
{
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnKartWheelEffect(iSlot, fLevel);
}

bool BarrierContacts::TakeBodyContact()
{
    const bool b = m_bBodyMet;
    m_bBodyMet = false;
    return b;
}

bool BarrierContacts::IsWheelAtBarrier(const KitWorld& kWorld, const std::vector<KitObject*>& kWalls,
                                       const KitObject& kWheel)
{
    if (kWalls.empty() || !kWheel.GetShape())
        return false;
    const std::vector<const KitObject*> kInclude(kWalls.begin(), kWalls.end());
    // Rays across the ground from the wheel's centre, as long as its radius and the tolerance
    // at which the world counts two objects as touching.
    std::array<KitRay, WHEEL_RAYS> akRays;
    const KitVec3 c = kWheel.GetPose().position;
    for (size_t i = 0; i < akRays.size(); ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(akRays.size());
        akRays[i].kStart = c;
        akRays[i].kDirection = {std::cos(a), 0.0f, std::sin(a)};
        akRays[i].fLength = kWheel.GetShape()->GetSize().x + kWorld.GetDesc().fCollisionTolerance;
    }
    kWorld.CastRays(akRays.data(), static_cast<int>(akRays.size()), kInclude, {});
    return std::any_of(akRays.begin(), akRays.end(), [](const KitRay& r) { return r.bHit; });
}

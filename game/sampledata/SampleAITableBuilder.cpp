// The computer pilots' tables and carburettor windows of the generated tracks.
#include "game/sampledata/SampleAITableBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/career/CTrackInfo.h"
#include "game/race/CPhysicsDriver.h"
#include "game/race/CRacingLine.h"
#include "game/race/FlatDistance.h"
#include "game/race/KartPhysicsProperties.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/sampledata/SampleTrackBuilder.h"

namespace {

// Shares of the kart's grip the tables count on: a pilot is never exactly on the line, the
// line's bends are not even, and the kart must keep grip to steer while it brakes.
constexpr float CORNER_GRIP_SHARE = 0.55f;
constexpr float BRAKING_GRIP_SHARE = 0.35f;
// Through a bend the kart's speed is held below the cube root of this figure over the bend
// (m³/s³ per 1/m), for the classes of 95, 125 and 180 km/h: at speed the pilots' steering
// lags the line, and the faster the kart the wider it runs out of a bend it takes at the
// grip's limit. The 125cc layouts' longest fast stretches are sweeps, which take more.
constexpr float CLASS_CORNER_POWER[3] = {250.0f, 320.0f, 250.0f};
// The most of the brake pedal the tables ask for (the brakes hold the wheels turning well
// beyond it) and the least (below it braking is a lift off the throttle).
constexpr float MAX_BRAKE_PEDAL = 0.6f;
constexpr float MIN_BRAKE_PEDAL = 0.05f;
// Where the speed comes down by less than this (m/s²), about the kart's own drag, the tables
// lift off the throttle instead of braking.
constexpr float LIFT_DECELERATION = 1.0f;
// The karts' mean pull on full throttle from a standstill to 95 % of their class speed on the
// flat (m/s², measured with the class's pilots' kart), for the classes of 95, 125 and 180 km/h,
// with a tenth more for the pull at low speed the mean hides.
constexpr float CLASS_PULL[3] = {3.5f * 1.1f, 8.9f * 1.1f, 8.3f * 1.1f};
// Nodes on either side of a node whose three-point bend counts (the line's node spacing is
// a few metres: the bend is measured over about eight).
constexpr int BEND_REACH = 2;
// A straight: curvature below this (1/m) over at least this many nodes.
constexpr float STRAIGHT_CURVATURE = 0.02f;
constexpr int STRAIGHT_NODES = 12;
// Nodes a window keeps from the straight's ends: the kart is up to speed after the first,
// and lets go before braking at the last.
constexpr int WINDOW_START_MARGIN = 3;
constexpr int WINDOW_END_MARGIN = 6;
constexpr int MAX_WINDOWS = 3;

int Wrap(int i, int n)
{
    const int r = i % n;
    return r < 0 ? r + n : r;
}

// Curvature of the circle through three points in the ground plane (0 for a straight).
float ThreePointCurvature(const NiVec3& a, const NiVec3& b, const NiVec3& c)
{
    const float fCross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
    const float fProduct = FlatDistance(a, b) * FlatDistance(b, c) * FlatDistance(a, c);
    return fProduct > 0.0f ? 2.0f * std::fabs(fCross) / fProduct : 0.0f;
}

// The bend at each node: the largest three-point curvature round it.
std::vector<float> Bends(const std::vector<NiVec3>& kLine)
{
    const int n = static_cast<int>(kLine.size());
    std::vector<float> kRaw(static_cast<size_t>(n)), kBend(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        kRaw[size_t(i)] = ThreePointCurvature(kLine[size_t(Wrap(i - BEND_REACH, n))], kLine[size_t(i)],
                                              kLine[size_t(Wrap(i + BEND_REACH, n))]);
    for (int i = 0; i < n; ++i)
        kBend[size_t(i)] = std::max({kRaw[size_t(Wrap(i - 1, n))], kRaw[size_t(i)], kRaw[size_t(Wrap(i + 1, n))]});
    return kBend;
}

std::string TableText(const std::vector<float>& kValues)
{
    std::string kText;
    char acLine[32];
    for (float f : kValues) {
        std::snprintf(acLine, sizeof acLine, "%.3f\n", static_cast<double>(f));
        kText += acLine;
    }
    return kText;
}

bool WriteText(const std::string& kPath, const std::string& kText, std::string& kError)
{
    if (WriteFileIfChanged(kPath, std::vector<uint8_t>(kText.begin(), kText.end())))
        return true;
    kError = kPath + ": cannot be written";
    return false;
}

}  // namespace

AIKartLimits MakeAIKartLimits(const KartPhysicsProperties& kKart, float fGravity, float fGroundFriction)
{
    AIKartLimits k;
    k.m_fMaxSpeed = kKart.GetMaxSpeed();
    // The tyres press on the ground with the kart's weight and its extra down force.
    const float fLoad = std::fabs(fGravity) * (1.0f + std::max(0.0f, kKart.body_extra_gravity)) * fGroundFriction;
    // Sideways grip of the axle that lets go first.
    const float fSideways = std::min(kKart.wheel_friction_factor_rear_x, kKart.wheel_friction_factor_front_x);
    k.m_fCornerGrip = std::max(1.0f, CORNER_GRIP_SHARE * fSideways * fLoad);
    // The drive model brakes each wheel with its axle's figure x the kart's weight x 0.3 x
    // the pedal: the full pedal slows the kart by 0.6 g x (front + rear).
    k.m_fBrakePerPedal =
        0.6f * std::fabs(fGravity) * std::max(0.0f, kKart.brake_deceleration_front + kKart.brake_deceleration_rear);
    const float fAlong = std::min(kKart.wheel_friction_factor_front, kKart.wheel_friction_factor_rear);
    k.m_fBraking = std::max(1.0f, std::min(BRAKING_GRIP_SHARE * fAlong * fLoad, MAX_BRAKE_PEDAL * k.m_fBrakePerPedal));
    const int iClass = kKart.max_speed < 110.0f ? 0 : kKart.max_speed < 150.0f ? 1 : 2;
    k.m_fAcceleration = CLASS_PULL[iClass];
    k.m_fCornerPower = CLASS_CORNER_POWER[iClass];
    return k;
}

AITables ComputeAITables(const std::vector<NiVec3>& kLine, const AIKartLimits& k)
{
    AITables t;
    const int n = static_cast<int>(kLine.size());
    if (n < 3)
        return t;
    const std::vector<float> kBend = Bends(kLine);
    auto Step = [&](int i) { return FlatDistance(kLine[size_t(i)], kLine[size_t(Wrap(i + 1, n))]); };
    // Each node's speed: what its bend allows, never more than the top speed.
    std::vector<float> kCap(static_cast<size_t>(n)), v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float fBend = kBend[size_t(i)];
        kCap[size_t(i)] = fBend > 0.0f ? std::min({k.m_fMaxSpeed, std::sqrt(k.m_fCornerGrip / fBend), std::cbrt(k.m_fCornerPower / fBend)}) : k.m_fMaxSpeed;
        v[size_t(i)] = kCap[size_t(i)];
    }
    // Forwards round the line, twice so that it wraps: no node faster than the kart's pull
    // takes it from the node before. Then backwards: no node faster than the brakes can
    // take down to the next one.
    if (k.m_fAcceleration > 0.0f)
        for (int iPass = 0; iPass < 2; ++iPass)
            for (int i = 1; i <= n; ++i) {
                const int j = Wrap(i, n), h = Wrap(i - 1, n);
                v[size_t(j)] = std::min(v[size_t(j)], std::sqrt(v[size_t(h)] * v[size_t(h)] + 2.0f * k.m_fAcceleration * Step(h)));
            }
    for (int iPass = 0; iPass < 2; ++iPass)
        for (int i = n - 1; i >= 0; --i) {
            const int j = Wrap(i + 1, n);
            v[size_t(i)] = std::min(v[size_t(i)], std::sqrt(v[size_t(j)] * v[size_t(j)] + 2.0f * k.m_fBraking * Step(i)));
        }
    // The ideal speed is the speed planned at the node; the throttle full where the kart
    // gathers or holds speed, a lift or the brakes, as much as the slowing to the next node
    // asks, where the speed must come down.
    t.m_kIdealSpeed = v;
    t.m_kThrottle.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int j = Wrap(i + 1, n);
        const float d = Step(i);
        const float fSlowing = d > 0.0f ? (v[size_t(i)] * v[size_t(i)] - v[size_t(j)] * v[size_t(j)]) / (2.0f * d) : 0.0f;
        float& fThrottle = t.m_kThrottle[size_t(i)];
        if (fSlowing > LIFT_DECELERATION && k.m_fBrakePerPedal > 0.0f)
            fThrottle = -std::clamp(fSlowing / k.m_fBrakePerPedal, MIN_BRAKE_PEDAL, MAX_BRAKE_PEDAL);
        else if (fSlowing > 0.0f)
            fThrottle = 0.0f;
        else
            fThrottle = 1.0f;
    }
    // A pilot reads the node nearest it, so it may read the node before a braking one for
    // half a node's length after braking should have begun: that node brakes as hard.
    const std::vector<float> kPlanned = t.m_kThrottle;
    for (int i = 0; i < n; ++i) {
        const float fNext = kPlanned[size_t(Wrap(i + 1, n))];
        if (fNext < 0.0f)
            t.m_kThrottle[size_t(i)] = std::min(t.m_kThrottle[size_t(i)], fNext);
    }
    return t;
}

std::vector<std::pair<int, int>> FindStraightWindows(const std::vector<NiVec3>& kLine)
{
    std::vector<std::pair<int, int>> kWindows;
    const int n = static_cast<int>(kLine.size());
    if (n < STRAIGHT_NODES)
        return kWindows;
    const std::vector<float> kBend = Bends(kLine);
    // Start the scan on a bend, so that no straight is cut at node 0.
    int iFirstBend = -1;
    for (int i = 0; i < n && iFirstBend < 0; ++i)
        if (kBend[size_t(i)] >= STRAIGHT_CURVATURE)
            iFirstBend = i;
    if (iFirstBend < 0)
        return kWindows;
    std::vector<std::pair<int, int>> kRuns;  // start, length
    int iStart = -1;
    for (int j = 1; j <= n; ++j) {
        const int i = Wrap(iFirstBend + j, n);
        const bool bStraight = j < n && kBend[size_t(i)] < STRAIGHT_CURVATURE;
        if (bStraight && iStart < 0)
            iStart = j;
        if (!bStraight && iStart >= 0) {
            if (j - iStart >= STRAIGHT_NODES)
                kRuns.push_back({Wrap(iFirstBend + iStart, n), j - iStart});
            iStart = -1;
        }
    }
    std::sort(kRuns.begin(), kRuns.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& kRun : kRuns) {
        if (static_cast<int>(kWindows.size()) >= MAX_WINDOWS)
            break;
        const int iOn = kRun.first + WINDOW_START_MARGIN;
        const int iOff = kRun.first + kRun.second - 1 - WINDOW_END_MARGIN;
        // Node indices are compared as they are: a straight across node 0 keeps its part
        // before the end of the line.
        kWindows.push_back({Wrap(iOn, n), std::min(iOff, n - 1)});
        if (kWindows.back().first > kWindows.back().second)
            kWindows.pop_back();
    }
    std::sort(kWindows.begin(), kWindows.end());
    return kWindows;
}

bool WriteAITables(const std::string& kTracksFolder, const std::string& kScriptsFolder,
                   const std::string& kPropertiesFolder, const std::string& kPhysicsSettings, std::string& kError)
{
    CPhysicsSettings kSettings;
    if (!kSettings.Load(kPhysicsSettings)) {
        kError = kPhysicsSettings + ": the physics settings cannot be read";
        return false;
    }
    AIKartLimits akLimits[KART_CATEGORY_COUNT];
    for (int c = 0; c < KART_CATEGORY_COUNT; ++c) {
        KartPhysicsProperties kKart;
        KartPropertyRequest kRequest;
        kRequest.m_iCategory = c;
        kRequest.m_bAI = true;
        kRequest.m_fFrontWheelSize = kSettings.wheel_size_front;
        kRequest.m_fRearWheelSize = kSettings.wheel_size_rear;
        kRequest.m_kFolder = kPropertiesFolder;
        if (!kKart.LoadProperties(kRequest, kError))
            return false;
        akLimits[c] = MakeAIKartLimits(kKart, kSettings.gravity_y, kSettings.ground_friction);
    }
    std::string kCarburettor =
        "; The computer pilots' carburettor on the straights of the 100cc layouts: racing-line\n"
        "; node windows (on, off), three at most per layout.\n";
    for (int iSite = 0; iSite < TRACK_COUNT; ++iSite) {
        const CTrackInfo* pkInfo = GetTrackInfo(iSite);
        for (bool bLong : {false, true}) {
            const CircuitParams kParams = MakeSiteCircuit(iSite, bLong);
            const std::vector<NiVec3> kLine = CircuitRacingNodes(kParams);
            const std::string kStem = kTracksFolder + "/" + kParams.m_kStem;
            for (int c = 0; c < KART_CATEGORY_COUNT; ++c) {
                if (!pkInfo->InCategory[c])
                    continue;
                const AITables t = ComputeAITables(kLine, akLimits[c]);
                if (!WriteText(CRacingLine::ThrottleFile(kStem, c), TableText(t.m_kThrottle), kError) ||
                    !WriteText(CRacingLine::IdealSpeedFile(kStem, c), TableText(t.m_kIdealSpeed), kError))
                    return false;
            }
            const char* pcCountry = nullptr;
            for (const CCarburettorScript::Country& k : CCarburettorScript::COUNTRIES)
                if (k.iTrack == iSite)
                    pcCountry = k.pcWord;
            if (!pcCountry || !pkInfo->InCategory[0])
                continue;
            const std::vector<std::pair<int, int>> kWindows = FindStraightWindows(kLine);
            for (size_t w = 0; w < kWindows.size(); ++w) {
                char acLines[160];
                std::snprintf(acLines, sizeof acLines, "Carburator.%s.%s.On.%d %d\nCarburator.%s.%s.Off.%d %d\n",
                              pcCountry, bLong ? "Long" : "Short", int(w) + 1, kWindows[w].first, pcCountry,
                              bLong ? "Long" : "Short", int(w) + 1, kWindows[w].second);
                kCarburettor += acLines;
            }
        }
    }
    return WriteText(kScriptsFolder + "/IACarburator.txt", kCarburettor, kError);
}

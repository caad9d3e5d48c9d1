// A generated layout's physics as a race builds it: the layout's ground meshes, kerbs, walls
// and off-track strips, karts shaped and placed as the race scene shapes and places the
// sample kart models, the countdown's hold and the green light; kart 0 driven by key
// presses. Each frame what kart 0 does is measured against the track: forward speed, roll
// and pitch to the surface under it, the lowest wheel's height over the track, whether its
// centre lies between the two barriers.
#pragma once

#include "game/career/CTrackInfo.h"
#include "game/race/CPhysicsDriver.h"
#include "game/race/tests/KartDriveSupport.h"
#include "game/race/tests/RaceTestSupport.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/sampledata/SampleCircuitLayout.h"
#include "game/sampledata/SampleKartBuilder.h"
#include "game/scene/SceneGraphHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace layout_race {

constexpr float DEG = 57.29578f;

// Kart 0 at one frame.
struct Sample {
    float t = 0.0f;           // seconds from the green light
    float fSpeed = 0.0f;      // forward speed, m/s
    float fRoll = 0.0f;       // degrees, to the surface under the kart (±180 on its roof)
    float fPitch = 0.0f;      // degrees, to the surface
    float fHeight = 0.0f;     // lowest wheel's bottom over the track below, m
    float fOffset = 0.0f;     // signed distance of the centre from the centre line, m
    bool bOnTrack = true;     // centre between the barriers
    NiVec3 kPosition;
};

// The worst of a run.
struct Extremes {
    float fMaxRoll = 0.0f, fMaxPitch = 0.0f, fMaxHeight = 0.0f, fMaxSpeed = 0.0f;
    float fMaxMove = 0.0f;  // from where the kart stood at the first sample
    bool bLeftTrack = false;
    void Add(const Sample& s, const NiVec3& kStart)
    {
        fMaxRoll = std::max(fMaxRoll, std::fabs(s.fRoll));
        fMaxPitch = std::max(fMaxPitch, std::fabs(s.fPitch));
        fMaxHeight = std::max(fMaxHeight, s.fHeight);
        fMaxSpeed = std::max(fMaxSpeed, std::fabs(s.fSpeed));
        fMaxMove = std::max(fMaxMove, (s.kPosition - kStart).Length());
        bLeftTrack = bLeftTrack || !s.bOnTrack;
    }
    std::string Text() const
    {
        char ac[200];
        std::snprintf(ac, sizeof(ac), "roll %.1f pitch %.1f height %.2f speed %.1f km/h moved %.2f m%s",
                      fMaxRoll, fMaxPitch, fMaxHeight, fMaxSpeed * 3.6f, fMaxMove,
                      bLeftTrack ? " LEFT THE TRACK" : "");
        return ac;
    }
};

class LayoutRace {
public:
    static constexpr float DT = 1.0f / 60.0f;
    static constexpr float COUNTDOWN = 5.0f;

    // A race of iKarts karts of the class on the layout; kart 0 is the player's (its
    // prebuilt kart 1), the others the computer pilots' karts standing behind it.
    LayoutRace(int iSite, bool bLong, int iCategory, int iKarts = 1)
    {
        InitTrackTable();
        m_kParams = MakeSiteCircuit(iSite, bLong);
        m_kLayout = MakeCircuitLayout(m_kParams);
        m_spTrack = BuildCircuitModel(m_kParams);
        std::string kError;
        if (!WriteCircuitBorders(m_kParams, m_kFolder.Path(), kError))
            m_kError = kError;
        for (int i = 0; i < iKarts; ++i)
            AddKartNode(i, iCategory);
        m_spTrack->UpdateSubtree(0.0f);
        CPhysicsRaceSetup s;
        s.m_pkSceneRoot = m_spTrack.Get();
        s.m_iKartCount = iKarts;
        s.m_iTrackIndex = iSite;
        s.m_bLongLayout = bLong;
        s.m_iGroundKind = m_kParams.m_iGroundKind;
        s.m_iCategory = iCategory;
        s.m_kTrackPath = m_kFolder.Path() + m_kParams.m_kStem + ".nif";
        s.m_kSettingsPath = KART_SOURCE_DIR "/data/scripts/physettings.cfg";
        s.m_kPropertiesFolder = KART_SOURCE_DIR "/data/scripts/kartphysics/";
        s.m_kAI.assign(iKarts, true);
        s.m_kAI[0] = false;
        s.m_kWheelPositions = m_kWheels;
        if (m_kError.empty() && !m_kPhysics.Start(s, kError))
            m_kError = kError;
        if (m_kError.empty() && !m_kPhysics.Load(kError))
            m_kError = kError;
        if (!m_kError.empty())
            return;
        // The karts stand on their grid slots, held until the green light.
        for (int i = 0; i < iKarts; ++i) {
            NiVec3 kAt, kDirection;
            CircuitGridSlot(m_kParams, m_kLayout, i + 1, kAt, kDirection);
            Kart(i)->SetPose(kAt + NiVec3(0.0f, GRID_LIFT, 0.0f), Facing(kDirection), true);
        }
        m_kPhysics.EnableKarts(false);
    }

    const std::string& Error() const { return m_kError; }
    CPhysicsDriver& Physics() { return m_kPhysics; }
    CKartPhysics* Kart(int i = 0) const { return m_kPhysics.GetKart(i); }
    const CircuitParams& Params() const { return m_kParams; }
    const CircuitLayout& Layout() const { return m_kLayout; }
    float Clock() const { return m_fClock; }
    float Barrier() const { return m_kParams.m_fWidth * 0.5f + m_kParams.m_fVerge; }

    void Key(uint8_t ucAction, bool bPressed)
    {
        const InputEvent e = KartKey(ucAction, bPressed);
        Kart(0)->OnInputEvent(&e);
    }

    // One frame of the race clock (negative during the countdown); at 0 the karts go.
    Sample Frame()
    {
        m_fClock += DT;
        if (m_fClock > 0.0f)
            m_kPhysics.EnableKarts(true);
        m_kPhysics.Update(DT);
        return Measure();
    }
    // Runs the countdown from its start (the clock at −COUNTDOWN).
    void StartCountdown() { m_fClock = -COUNTDOWN; }
    // The green light without a countdown: the karts are free from the next frame.
    void Run0()
    {
        m_fClock = 0.0f;
        m_kPhysics.EnableKarts(true);
    }

    // Kart 0 against the track now.
    Sample Measure() const
    {
        Sample s;
        s.t = m_fClock;
        const CKartPhysics& k = *Kart(0);
        s.fSpeed = k.GetCar()->GetSpeed();
        const KitObject& kBody = *k.GetBody();
        const KitPose kPose = kBody.GetPose();
        s.kPosition = {kPose.position.x, kPose.position.y, kPose.position.z};
        std::vector<const KitObject*> kSurface(m_kPhysics.GetGroundObjects().begin(),
                                               m_kPhysics.GetGroundObjects().end());
        if (m_kPhysics.GetBumpers())
            kSurface.push_back(m_kPhysics.GetBumpers());
        for (const KitObject* pk : m_kPhysics.GetTrack().GetStrips())
            kSurface.push_back(pk);
        // The surface under the centre: its normal gives roll and pitch.
        KitRay kRay;
        kRay.kStart = {kPose.position.x, kPose.position.y + 2.0f, kPose.position.z};
        kRay.kDirection = {0.0f, -1.0f, 0.0f};
        kRay.fLength = 50.0f;
        m_kPhysics.GetWorld()->CastRays(&kRay, 1, kSurface, {});
        const KitVec3 n = kRay.bHit ? kRay.kNormal : KitVec3{0.0f, 1.0f, 0.0f};
        const KitVec3 r = kBody.ToWorldDirection({1.0f, 0.0f, 0.0f});
        const KitVec3 u = kBody.ToWorldDirection({0.0f, 1.0f, 0.0f});
        const KitVec3 f = kBody.ToWorldDirection({0.0f, 0.0f, 1.0f});
        auto Dot = [](const KitVec3& a, const KitVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        s.fRoll = std::atan2(Dot(r, n), Dot(u, n)) * DEG;
        s.fPitch = std::asin(std::clamp(Dot(f, n), -1.0f, 1.0f)) * DEG;
        // The lowest wheel over the track straight below it.
        s.fHeight = 1e9f;
        for (int w = 0; w < 4; ++w) {
            const KitObject& kWheel = *k.GetWheel(w);
            const KitVec3 c = kWheel.GetPose().position;
            KitRay kDown;
            kDown.kStart = {c.x, c.y + 1.0f, c.z};
            kDown.kDirection = {0.0f, -1.0f, 0.0f};
            kDown.fLength = 60.0f;
            m_kPhysics.GetWorld()->CastRays(&kDown, 1, kSurface, {});
            const float fRadius = kWheel.GetShape()->GetSize().x;
            const float h = kDown.bHit ? kDown.fDistance - 1.0f - fRadius : 1e9f;
            s.fHeight = std::min(s.fHeight, h);
        }
        // Between the barriers: the centre's distance across the nearest cross-section.
        const std::vector<CrossSection>& S = m_kLayout.m_kSections;
        size_t iBest = 0;
        float fBest = 1e30f;
        for (size_t i = 0; i < S.size(); ++i) {
            const float dx = s.kPosition.x - S[i].c.x, dz = s.kPosition.z - S[i].c.z;
            if (dx * dx + dz * dz < fBest) {
                fBest = dx * dx + dz * dz;
                iBest = i;
            }
        }
        const CrossSection& c = S[iBest];
        s.fOffset = (s.kPosition.x - c.c.x) * c.n.x + (s.kPosition.z - c.c.z) * c.n.z;
        s.bOnTrack = std::fabs(s.fOffset) <= Barrier();
        return s;
    }

    // Kart iKart put on the cross-section nearest the arc length s: lateral offset u, facing
    // the direction of travel turned by fYaw (radians, positive towards +n), at fSpeed.
    void PlaceKart(float s, float u, float fYaw, float fSpeed, int iKart = 0)
    {
        const CrossSection& c = CircuitSectionAt(m_kLayout, s);
        const NiVec3 d = c.d * std::cos(fYaw) + c.n * std::sin(fYaw);
        CKartPhysics& k = *Kart(iKart);
        k.SetPose(CircuitPoint(c, u) + NiVec3(0.0f, 0.3f, 0.0f), Facing(d), true);
        const KitVec3 v{d.x * fSpeed, d.y * fSpeed, d.z * fSpeed};
        k.GetBody()->SetLinearVelocity(v);
        for (int w = 0; w < 4; ++w) {
            KitObject& kWheel = *k.GetWheel(w);
            kWheel.SetLinearVelocity(v);
            const KitVec3 a = k.GetCar()->GetAxle(w)->GetAxleDirection();
            const float fSpin = fSpeed / kWheel.GetShape()->GetSize().x;
            kWheel.SetAngularVelocity({a.x * fSpin, a.y * fSpin, a.z * fSpin});
        }
    }

    static NiQuat Facing(const NiVec3& kDirection)
    {
        // Forward +z turned to the direction on the ground.
        NiMat3 m;
        const float fYaw = std::atan2(kDirection.x, kDirection.z);
        m.MakeYRotation(fYaw);
        if ((m * NiVec3(0, 0, 1) - kDirection).SqrLength() > 1e-3f)
            m.MakeYRotation(-fYaw);
        NiQuat q;
        q.FromRotation(m);
        return q;
    }

private:
    // Kart i as the race scene makes it from the sample model: the node "Kart #i" stands at
    // the chassis; its bound box moves with it, its volume stays where the model put it
    // relative to the kart root, the wheels are offsets from the chassis.
    void AddKartNode(int i, int iCategory)
    {
        NiRef<NiNode> spTop = BuildKartModel(iCategory, 0);
        NiNode* pkRoot = dynamic_cast<NiNode*>(FindNodeByName(spTop.Get(), "Scene Root"));
        NiAVObject* pkChassis = FindNodeByName(pkRoot, "chassis");
        const NiVec3 kC = pkChassis->m_localTranslate;
        pkRoot->m_localTranslate = kC;
        pkChassis->m_localTranslate = NiVec3();
        if (NiAVObject* pkBox = FindNodeByName(pkRoot, "kartboundbox"))
            pkBox->m_localTranslate = pkBox->m_localTranslate - kC;
        std::array<NiVec3, 4> kWheels;
        for (int e = 0; e < 4; ++e) {
            const std::string kName = "roue0" + std::to_string(e + 1);
            NiAVObject* pkWheel = FindNodeByName(pkRoot, kName.c_str());
            kWheels[size_t(e)] = pkWheel ? pkWheel->m_localTranslate - kC : NiVec3();
        }
        m_kWheels.push_back(kWheels);
        const std::string kName = "Kart #" + std::to_string(i);
        pkRoot->AssignName(kName.c_str());
        m_spTrack->InsertChild(spTop.Get());
    }

    static constexpr float GRID_LIFT = 0.2f;
    TempFolder m_kFolder;
    CircuitParams m_kParams;
    CircuitLayout m_kLayout;
    NiRef<NiNode> m_spTrack;
    std::vector<std::array<NiVec3, 4>> m_kWheels;
    CPhysicsDriver m_kPhysics;
    std::string m_kError;
    float m_fClock = 0.0f;
};

} // namespace layout_race

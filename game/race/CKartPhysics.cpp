// CKartPhysics: building a kart, its states, resets and received frames, and the frame it
// reports each step.
#include "game/race/CKartPhysics.h"

#include "game/race/CKartCollisionFilter.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>
#include <cmath>

namespace {

KitVec3 ToKit(const NiVec3& k) { return {k.x, k.y, k.z}; }
NiVec3 ToNi(const KitVec3& k) { return {k.x, k.y, k.z}; }
KitQuat ToKit(const NiQuat& q) { return {q.w, q.x, q.y, q.z}; }
NiQuat ToNi(const KitQuat& q) { return {q.w, q.x, q.y, q.z}; }

void LogLoadError(const std::string& kText)
{
    OutputDebugStringA(("LOAD ERROR: " + kText + "\n").c_str());
}

} // namespace

CKartPhysics::CKartPhysics(KitWorld& kWorld) : m_kWorld(kWorld) {}

CKartPhysics::~CKartPhysics()
{
    Remove();
}

float CKartPhysics::WheelRadius(int w) const
{
    return m_kProperties.GetAxleOfWheel(w) == 0 ? m_kProperties.m_fFrontWheelRadius
                                                : m_kProperties.m_fRearWheelRadius;
}

bool CKartPhysics::Build(CKitObjectStore& kStore, const CKartBuildSpec& kSpec, std::string& kError)
{
    m_pkStore = &kStore;
    m_iIndex = kSpec.m_iIndex;
    m_iCategory = kSpec.m_iCategory;
    m_bAI = kSpec.m_bAI;
    m_bCareer = kSpec.m_bCareer && kSpec.m_pkRecord;
    m_pkRecord = m_bCareer ? kSpec.m_pkRecord : nullptr;
    m_iJoystickType = kSpec.m_iJoystickType;
    m_kBoxSize = kSpec.m_kBoxSize;

    KartPropertyRequest kRequest;
    kRequest.m_iCategory = kSpec.m_iCategory;
    // The career kart is the player's own kart, also when a computer pilot drives it for
    // the player (the AI flag then only says how its controls arrive): it takes the
    // players' class file, as its set-up was made for it.
    kRequest.m_bAI = kSpec.m_bAI && !kSpec.m_bCareer;
    kRequest.m_bCareer = kSpec.m_bCareer;
    kRequest.m_iPreferredPrebuilt = kSpec.m_iPreferredPrebuilt;
    kRequest.m_fFrontWheelSize = kSpec.m_afWheelSize[0];
    kRequest.m_fRearWheelSize = kSpec.m_afWheelSize[2];
    kRequest.m_kFolder = kSpec.m_kPropertiesFolder;
    if (!m_kProperties.LoadProperties(kRequest, kError))
        return false;
    KartPhysicsProperties& p = m_kProperties;
    m_fGravity = m_kWorld.GetGravityLength();
    m_iThrottleMode = 1;
    m_iSteeringMode = 1;
    m_iCarbMode = m_iCategory == 0 ? 0 : 4;
    if (m_pkRecord)
        p.ApplyKartRecord(*m_pkRecord, kSpec.m_bBadWeather);
    p.ApplyCrown(m_pkRecord);
    m_fSteerReference = p.max_speed_full_steering_angle;

    // Wheel positions, widened or narrowed by the career frame's track widths.
    m_akWheelPosition[0] = kSpec.m_akWheelPosition[0];
    m_akWheelPosition[2] = kSpec.m_akWheelPosition[2];
    if (m_pkRecord) {
        m_akWheelPosition[0].x -=
            (m_pkRecord->GetFrameTrackWidth(false) - p.axis_width_front) * p.axis_width_factor;
        m_akWheelPosition[2].x +=
            (m_pkRecord->GetFrameTrackWidth(true) - p.axis_width_rear) * p.axis_width_factor;
    }
    m_akWheelPosition[1] = {-m_akWheelPosition[0].x, m_akWheelPosition[0].y, m_akWheelPosition[0].z};
    m_akWheelPosition[3] = {-m_akWheelPosition[2].x, m_akWheelPosition[2].y, m_akWheelPosition[2].z};

    // Body: a hull of the shape node's distinct vertices (four of them: a box of their
    // extent), else a box of the box size.
    std::vector<KitVec3> kPoints;
    for (const NiVec3& k : kSpec.m_kHullPoints) {
        const KitVec3 kp = ToKit(k);
        if (std::none_of(kPoints.begin(), kPoints.end(), [&](const KitVec3& o) {
                return o.x == kp.x && o.y == kp.y && o.z == kp.z;
            }))
            kPoints.push_back(kp);
    }
    std::shared_ptr<KitShape> pkShape;
    if (kPoints.size() == 4 || (kPoints.size() > 4 && !(pkShape = KitShape::CreateConvexHull(kPoints)))) {
        KitVec3 kMin = kPoints[0], kMax = kPoints[0];
        for (const KitVec3& k : kPoints) {
            kMin = {std::min(kMin.x, k.x), std::min(kMin.y, k.y), std::min(kMin.z, k.z)};
            kMax = {std::max(kMax.x, k.x), std::max(kMax.y, k.y), std::max(kMax.z, k.z)};
        }
        pkShape = KitShape::CreateBox({kMax.x - kMin.x, kMax.y - kMin.y, kMax.z - kMin.z});
    }
    if (!pkShape)
        pkShape = KitShape::CreateBox(ToKit(m_kBoxSize));
    if (!pkShape) {
        kError = "kart " + std::to_string(m_iIndex) + ": no body shape (box size not above 0)";
        LogLoadError(kError);
        return false;
    }
    kStore.KeepShape(pkShape);
    KitMovableTemplate kBody;
    kBody.kName = "kart_" + std::to_string(m_iIndex) + "_body";
    kBody.pkShape = pkShape;
    kBody.fMass = p.body_mass;
    kBody.kMassCenter = {p.body_mass_center_override_x, p.body_mass_center_override_y,
                         p.body_mass_center_override_z};
    kBody.kInertiaFactors = {p.body_rot_inertia_factor_x, p.body_rot_inertia_factor_y,
                             p.body_rot_inertia_factor_z};
    kBody.fLinearDamping = p.body_speed_damp_factor;
    kBody.kAngularDamping = {p.body_rot_speed_damp_factor_x, p.body_rot_speed_damp_factor_y,
                             p.body_rot_speed_damp_factor_z};
    kBody.pkMaterial = kStore.NewMaterial("body", p.body_friction_factor, p.body_elasticity);
    // Kart bodies meet each other (and any face that is not level) as barriers: a level
    // push at the mass centre's height, friction only along the ground. Pushed where their
    // low bodies touch, a kart running into another climbed onto it and both tipped over.
    kBody.pkMaterial->SetBarrier(true);
    m_pkBody = m_kWorld.CreateMovableObject(kBody, {ToKit(kSpec.m_kPosition), ToKit(kSpec.m_kRotation)});
    if (!m_pkBody) {
        kError = "kart " + std::to_string(m_iIndex) + ": the body cannot be made";
        LogLoadError(kError);
        return false;
    }
    m_pkBody->SetClientData(kStore.NewSurfaceInfo(m_iIndex, SURFACE_BODY));
    m_pkBody->SetSleepAllowed(false);

    // Wheels: balls at their attachment points (the wheel position raised by the spring
    // length, against gravity).
    for (int a = 0; a < 2; ++a) {
        const bool bFront = a == 0;
        m_apkWheelMaterial[a] = kStore.NewMaterial(
            "wheel", bFront ? p.wheel_friction_factor_front : p.wheel_friction_factor_rear,
            bFront ? p.wheel_elasticity_front : p.wheel_elasticity_rear);
        m_apkWheelMaterial[a]->SetSecondFriction(
            bFront ? p.wheel_friction_factor_front_x : p.wheel_friction_factor_rear_x,
            p.wheel_friction_x_enabled);
    }
    KitVec3 akAttach[4];
    float afSpinLimit[4];
    for (int w = 0; w < 4; ++w) {
        const bool bFront = p.GetAxleOfWheel(w) == 0;
        akAttach[w] = {m_akWheelPosition[w].x, m_akWheelPosition[w].y + p.spring_length,
                       m_akWheelPosition[w].z};
        KitBallTemplate kWheel;
        kWheel.kName = "kart_" + std::to_string(m_iIndex) + "_wheel_" + std::to_string(w);
        kWheel.fRadius = WheelRadius(w);
        kWheel.fMass = bFront ? p.wheel_mass_front : p.wheel_mass_rear;
        kWheel.fRotationInertia = bFront ? p.wheel_rot_inertia_front : p.wheel_rot_inertia_rear;
        kWheel.fRotationDamping = bFront ? p.wheel_rot_speed_damp_factor_front
                                         : p.wheel_rot_speed_damp_factor_rear;
        kWheel.pkMaterial = m_apkWheelMaterial[bFront ? 0 : 1];
        m_apkWheels[w] = m_kWorld.CreateBall(kWheel, m_pkBody->ToWorldPoint(akAttach[w]));
        if (!m_apkWheels[w]) {
            kError = "kart " + std::to_string(m_iIndex) + ": wheel " + std::to_string(w) +
                     " cannot be made (radius or mass not above 0)";
            LogLoadError(kError);
            return false;
        }
        m_apkWheels[w]->SetPose({m_apkWheels[w]->GetPose().position, ToKit(kSpec.m_kRotation)});
        m_apkWheels[w]->SetClientData(kStore.NewSurfaceInfo(m_iIndex, SURFACE_WHEEL));
        m_apkWheels[w]->SetSleepAllowed(false);
        const float fSize = kSpec.m_afWheelSize[w];
        afSpinLimit[w] = fSize > 0.0f ? p.max_speed * 0.2777778f / fSize : 0.0f;
    }
    m_pkCar = std::make_unique<CKartCar>(m_kWorld, *m_pkBody, m_apkWheels, akAttach, p, m_fGravity,
                                         afSpinLimit);
    KitAxle* apkAxles[4];
    for (int w = 0; w < 4; ++w)
        apkAxles[w] = m_pkCar->GetAxle(w);
    m_kContacts.Setup(m_iIndex, m_pkBody, m_apkWheels, apkAxles, p, ToKit(m_kBoxSize));
    m_kShadow.Setup(m_pkBody, m_kBoxSize, kSpec.m_kShadowLight, kSpec.m_kGround);

    CKartMotionController::Settings kMotion;
    kMotion.m_fForceFactor = p.mc_force_factor;
    kMotion.m_fDamping = p.mc_damp_factor;
    kMotion.m_fTorqueFactor = p.mc_torque_factor;
    kMotion.m_fAngularDamping = p.mc_angular_damp_factor;
    kMotion.m_fMaxForce = m_fGravity * p.mc_max_trans_factor * p.body_mass;
    const KitVec3 I = m_pkBody->GetRotationInertia();
    kMotion.m_fMaxTorque = m_fGravity * p.mc_max_torque_factor * std::max({I.x, I.y, I.z});
    m_pkMotion = std::make_unique<CKartMotionController>(kMotion);
    m_pkBody->SetController(m_pkMotion.get());

    if (m_bCareer) {
        for (int w = 0; w < 4; ++w) {
            m_akBaseWheelInertia[w] = m_apkWheels[w]->GetRotationInertia();
            m_akBaseWheelDamping[w] = m_apkWheels[w]->GetAngularDamping();
        }
        m_kBaseBodyInertia = m_pkBody->GetRotationInertia();
        m_fBaseBrakeFront = p.brake_deceleration_front;
        m_fBaseBrakeRear = p.brake_deceleration_rear;
        m_fBaseEnginePower = p.engine_power;
    }
    FillFrame();
    return true;
}

void CKartPhysics::DestroyKitObjects()
{
    m_kContacts.Detach();
    if (m_pkBody)
        m_pkBody->SetController(nullptr);
    DeleteHold();
    m_pkCar.reset();
    m_pkMotion.reset();
}

void CKartPhysics::Remove()
{
    if (m_iState == STATE_REMOVED && !m_pkBody)
        return;
    DestroyKitObjects();
    for (KitObject*& pk : m_apkWheels) {
        m_kWorld.DeleteObject(pk);
        pk = nullptr;
    }
    m_kWorld.DeleteObject(m_pkBody);
    m_pkBody = nullptr;
    m_iState = STATE_REMOVED;
    m_bFrozen = true;
}

void CKartPhysics::DeleteHold()
{
    if (m_pkHold) {
        m_kWorld.DeletePiece(m_pkHold);
        m_pkHold = nullptr;
    }
}

void CKartPhysics::SetBodiesActive(bool bActive)
{
    if (!m_pkBody)
        return;
    KitObject* apk[5] = {m_pkBody, m_apkWheels[0], m_apkWheels[1], m_apkWheels[2], m_apkWheels[3]};
    for (KitObject* pk : apk) {
        pk->EnableSimulation(bActive);
        pk->EnableCollision(bActive);
        if (bActive)
            pk->Wake();
    }
}

void CKartPhysics::SetState(int iState)
{
    if (iState < STATE_DRIVEN || iState > STATE_DIRECT)
        return;
    auto Motion = [this](bool bOn) {
        if (m_pkMotion)
            m_pkMotion->SetOn(bOn);
    };
    auto Unfreeze = [this] {
        if (m_bFrozen && m_pkBody)
            SetBodiesActive(true);
        m_bFrozen = false;
    };
    // The hold belongs to the held state: a kart that leaves it early (frozen while out of
    // sight, then driven again) must not stay pinned where it was reset.
    if (iState != STATE_HELD_AFTER_RESET)
        DeleteHold();
    m_bGhostUntilApart = false;
    switch (iState) {
    case STATE_DRIVEN:
        Motion(false);
        SetBodiesActive(true);
        // Let go after a reset, the kart stays a ghost while it overlaps another kart (the
        // race's driver clears it once they are apart): made solid inside another, the two
        // were pushed apart upwards and it rode on top of that kart, both nearly stopped.
        m_bGhostUntilApart = m_pkFilter && m_iState == STATE_HELD_AFTER_RESET;
        if (m_pkFilter && !m_bGhostUntilApart)
            m_pkFilter->ClearGhost(m_iIndex);
        m_bFrozen = false;
        break;
    case STATE_RECEIVED:
        Motion(true);
        Unfreeze();
        break;
    case STATE_FROZEN:
        Motion(false);
        m_bFrozen = true;
        SetBodiesActive(false);
        break;
    case STATE_DIRECT_GHOST:
    case STATE_RECEIVED_GHOST:
        if (iState == STATE_DIRECT_GHOST)
            Motion(false);
        if (m_pkFilter)
            m_pkFilter->SetGhost(m_iIndex);
        Unfreeze();
        break;
    case STATE_HELD_AFTER_RESET:
        if (m_pkFilter)
            m_pkFilter->SetGhost(m_iIndex);
        Unfreeze();
        m_fState5 = 0.0f;
        break;
    case STATE_REMOVED:
        Remove();
        break;
    case STATE_DIRECT:
        Motion(false);
        break;
    }
    m_iState = iState;
}

void CKartPhysics::EndGhostAfterReset()
{
    if (!m_bGhostUntilApart)
        return;
    m_bGhostUntilApart = false;
    if (m_pkFilter)
        m_pkFilter->ClearGhost(m_iIndex);
}

void CKartPhysics::SetPose(const NiVec3& kPosition, const NiQuat& kRotation, bool bLift)
{
    if (!m_pkBody)
        return;
    NiVec3 kAt = kPosition;
    if (bLift) {
        KitRay kRay;
        kRay.kStart = {kAt.x, kAt.y + 7.5f, kAt.z};
        kRay.kDirection = {0.0f, -1.0f, 0.0f};
        kRay.fLength = 100.0f;
        std::vector<const KitObject*> kOwn = {m_pkBody, m_apkWheels[0], m_apkWheels[1],
                                              m_apkWheels[2], m_apkWheels[3]};
        m_kWorld.CastRays(&kRay, 1, {}, kOwn);
        if (kRay.bHit) {
            const float fGround = kRay.kStart.y - kRay.fDistance;
            kAt.y = std::max(kAt.y, fGround + m_kBoxSize.y * 0.5f + FRAME_HEIGHT_OFFSET);
        }
    }
    const KitQuat q = ToKit(kRotation);
    m_pkBody->SetPose({ToKit(kAt), q});
    m_pkBody->ClearVelocities();
    for (int w = 0; w < 4; ++w) {
        const NiVec3& kWheel = m_akWheelPosition[w];
        const KitVec3 kLocal{kWheel.x, kWheel.y + m_kProperties.spring_length, kWheel.z};
        m_apkWheels[w]->SetPose({m_pkBody->ToWorldPoint(kLocal), q});
        m_apkWheels[w]->ClearVelocities();
    }
}

void CKartPhysics::Reset(const CReplayFrame& kFrame, bool bHold)
{
    if (!m_pkBody || (m_iState == STATE_HELD_AFTER_RESET && bHold))
        return;
    NiVec3 kAt = kFrame.m_kPosition;
    if (bHold)
        kAt.y += 0.3f;
    // A hold pins the body where it was made: moved away with the hold in place, the
    // solver would pull the kart back across the track in one step. A kart still held
    // stays held at its new pose.
    const bool bPinned = m_pkHold != nullptr;
    DeleteHold();
    SetPose(kAt, kFrame.m_kRotation, true);
    if (bPinned && !bHold)
        m_pkHold = m_kWorld.CreatePiece<KitHold>(*m_pkBody);
    m_fSteering = kFrame.m_fSteering;
    if (kFrame.m_fSpeed > 0.0f && m_pkCar) {
        // The boost gives the kart back its speed: it stops pushing once the kart has it
        // (never beyond the class's top speed), or the force, held for its whole time, would
        // launch the kart to nearly three times that speed.
        m_pkCar->AddBoostForce(kFrame.m_fSpeed * m_kProperties.body_mass * 3.5f,
                               std::min(kFrame.m_fSpeed, GetMaxSpeed()));
        m_iCarbMode = 3;
        m_dCarbEnd = m_dClock + m_kProperties.carbu_boost_duration / 3.0f;
        for (int w = 0; w < 4; ++w) {
            const float fRadius = WheelRadius(w);
            if (!(fRadius > 0.0f))
                continue;
            const KitVec3 a = m_pkCar->GetAxle(w)->GetAxleDirection();
            const float s = kFrame.m_fSpeed / fRadius;
            m_apkWheels[w]->SetAngularVelocity({a.x * s, a.y * s, a.z * s});
        }
    }
    if (!m_bHeld)
        SetBodiesActive(true);
    if (bHold) {
        SetState(STATE_HELD_AFTER_RESET);
        m_pkHold = m_kWorld.CreatePiece<KitHold>(*m_pkBody);
        m_fThrottle = 0.0f;
        m_fSteering = 0.0f;
        m_fRpm = 0.0f;
        m_iGear = 0;
    }
}

void CKartPhysics::SetHeld(bool bHeld)
{
    const bool bReleased = m_bHeld && !bHeld;
    m_bHeld = bHeld;
    if (!m_pkCar || !bReleased)
        return;
    const float fSpinUp = m_fRpm * 6.2831853f / 60.0f * m_kProperties.GetGearRatio(0) *
                          m_kProperties.axle_ratio * 0.01f;
    for (int w = 2; w < 4; ++w) {
        m_pkCar->SetWheelLocked(w, false);
        const KitVec3 a = m_pkCar->GetAxle(w)->GetAxleDirection();
        m_apkWheels[w]->AddAngularVelocity({a.x * fSpinUp, a.y * fSpinUp, a.z * fSpinUp});
    }
}

void CKartPhysics::SetReceivedFrame(const CReplayFrame& kFrame)
{
    if (m_iState != STATE_RECEIVED && m_iState != STATE_RECEIVED_GHOST)
        return;
    if (m_pkMotion)
        m_pkMotion->SetOn(true);
    m_bReceived = true;
    m_kReceived = kFrame;
    m_kReceived.m_kPosition.y += FRAME_HEIGHT_OFFSET;
}

void CKartPhysics::ApplyReceivedFrame()
{
    const CReplayFrame& f = m_kReceived;
    if (m_pkMotion) {
        m_pkMotion->SetClock(m_dClock);
        m_pkMotion->SetTarget(ToKit(f.m_kPosition), ToKit(f.m_kVelocity), ToKit(f.m_kRotation),
                              m_dLastReceive);
    }
    m_fSteering = f.m_fSteering;
    m_fThrottle = f.m_fPedal;
    m_fSpeed = f.m_fSpeed * 0.5f;
    m_fRpm = f.m_fRpm;
    m_iGear = f.m_iGear;
    m_kFrame = f;
    m_dLastReceive = m_dClock;
}

void CKartPhysics::FillFrame()
{
    if (!m_pkBody)
        return;
    const KitPose kPose = m_pkBody->GetPose();
    m_kFrame.m_kPosition = ToNi(kPose.position);
    m_kFrame.m_kPosition.y -= FRAME_HEIGHT_OFFSET;
    m_kFrame.m_kRotation = ToNi(kPose.rotation);
    m_kFrame.m_kVelocity = ToNi(m_pkBody->GetLinearVelocity());
    for (int w = 0; w < 4; ++w) {
        const KitPose kWheel = m_apkWheels[w]->GetPose();
        m_kFrame.m_akWheelRotation[w] = ToNi(kWheel.rotation);
        m_kFrame.m_akWheelPosition[w] = ToNi(kWheel.position);
        m_kFrame.m_akWheelPosition[w].y -= FRAME_HEIGHT_OFFSET;
    }
    m_kFrame.m_fRpm = m_fRpm;
    m_kFrame.m_iGear = m_iGear & 0xff;
    m_kFrame.m_fSpeed = 2.0f * m_fSpeed;
    m_kFrame.m_fPedal = m_fThrottle;
    m_kFrame.m_fSteering = m_fSteering;
}

void CKartPhysics::PostStep(float t)
{
    if (m_iState == STATE_REMOVED || !m_pkBody)
        return;
    if (m_iState != STATE_FROZEN) {
        FillFrame();
        // The friction work read covers the internal steps the world took this frame, whose
        // count varies from frame to frame (at most the step cap in a long one).
        const KitWorldDesc& kDesc = m_kWorld.GetDesc();
        m_kContacts.CollectWheels(
            t > 0.0f ? static_cast<float>(m_kWorld.GetLastSteps()) * kDesc.fStep : 0.0f);
        if (m_pkShadowTarget) {
            m_kShadow.Cast(m_kWorld);
            for (int i = 0; i < CKartShadowCaster::CORNERS; ++i)
                m_pkShadowTarget[i] = m_kShadow.GetPoint(i);
        }
    }
    // Vibration level from the engine speed.
    const float M = m_kProperties.max_engine_rpm_torque;
    const float r = m_fRpm;
    float fLevel = 0.0f;
    if (M > 0.0f) {
        if (r < 0.1f * M)
            fLevel = 0.1f + 9.0f * r / M;
        else if (r < 0.25f * M)
            fLevel = (0.25f * M - r) / (0.15f * M);
        if (m_bHeld && r < 0.25f * M)
            fLevel *= 0.25f;
    }
    if (m_iCarbMode == 1)
        fLevel += 0.4f;
    else if (m_iCarbMode == 3)
        fLevel += 0.8f;
    m_fVibration = fLevel;
    if (m_bCareer && !m_bHeld)
        UpdateWear(t);
}

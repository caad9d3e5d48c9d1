// CKartPhysics: one kart of a race in the physics world: body and wheels joined by its car
// pieces, its properties, controls and drive model, contacts, shadow rays, career wear and
// state; each step it writes its pose into a CReplayFrame.
#pragma once

#include "game/race/CKartCar.h"
#include "game/race/CKartContacts.h"
#include "game/race/CKartMotionController.h"
#include "game/race/CKartShadowCaster.h"
#include "game/race/CKitObjectStore.h"
#include "game/career/CReplayFrame.h"
#include "game/io/InputListener.h"
#include "game/race/IKartRecordParts.h"
#include "game/race/KartPhysicsProperties.h"

#include <memory>
#include <string>
#include <vector>

// What a kart is built from, besides its properties.
struct CKartBuildSpec {
    int m_iIndex = 0;                   // slot of the kart (owner of its objects)
    int m_iCategory = 0;                // 0 100cc, 1 125cc, 2 250cc
    bool m_bAI = false;
    bool m_bCareer = false;
    bool m_bBadWeather = false;
    IKartRecordParts* m_pkRecord = nullptr;  // the career kart's record (null otherwise)
    int m_iPreferredPrebuilt = 0;
    std::string m_kPropertiesFolder = "data/scripts/kartphysics/";
    NiVec3 m_kBoxSize{1.0f, 0.4f, 1.6f};
    // The body shape's vertices relative to its node (empty: a box of the box size).
    std::vector<NiVec3> m_kHullPoints;
    NiVec3 m_akWheelPosition[4];         // relative to the kart model
    float m_afWheelSize[4] = {0.13f, 0.13f, 0.14f, 0.14f};
    NiVec3 m_kPosition;                  // the body's starting pose
    NiQuat m_kRotation = NiQuat::Identity;
    NiVec3 m_kShadowLight{100.0f, 550.0f, 100.0f};
    std::vector<const KitObject*> m_kGround;  // for the shadow rays
    int m_iJoystickType = 1;             // the profile's: 0 digital
};

// The kart is the input listener of its controller: the local player's kart handle, the AI
// pilot or the replay hand it the race actions of InputEvent.
class CKartPhysics : public InputListener {
public:
    enum State {
        STATE_DRIVEN = 0,
        STATE_RECEIVED = 1,
        STATE_FROZEN = 2,
        STATE_DIRECT_GHOST = 3,
        STATE_RECEIVED_GHOST = 4,
        STATE_HELD_AFTER_RESET = 5,
        STATE_REMOVED = 6,
        STATE_DIRECT = 7
    };
    // Kit positions are this much higher than the visual frame's.
    static constexpr float FRAME_HEIGHT_OFFSET = 0.055f;
    static constexpr float HOLD_AFTER_RESET = 1.5f;
    static constexpr int MAX_FRAMES_WITHOUT_RECEIVE = 40;

    explicit CKartPhysics(KitWorld& kWorld);
    ~CKartPhysics() override;
    CKartPhysics(const CKartPhysics&) = delete;
    CKartPhysics& operator=(const CKartPhysics&) = delete;

    // Loads the properties and makes the kit objects. False, with the message, when the
    // properties refuse (the race load stops) or the body cannot be made.
    bool Build(CKitObjectStore& kStore, const CKartBuildSpec& kSpec, std::string& kError);

    // Main interface.
    void SetHeld(bool bHeld);
    bool IsHeld() const { return m_bHeld; }
    float GetMaxSpeed() const { return m_kProperties.GetMaxSpeed(); }
    float GetRpmScale() const { return m_kProperties.GetRpmScale(); }
    int GetGearCount() const { return m_kProperties.GetGearCount(); }
    NiVec3 GetBoxSize() const { return m_kBoxSize; }
    void SetShadowTarget(NiVec3* pkQuad) { m_pkShadowTarget = pkQuad; }
    void Remove();

    // Input listener side: the race actions drive the controls (null is ignored).
    void OnInputEvent(const InputEvent* pkEvent) override;

    // Control interface.
    void SetReceivedFrame(const CReplayFrame& kFrame);
    void Reset(const CReplayFrame& kFrame, bool bHold);
    void SetState(int iState);
    int GetState() const { return m_iState; }

    void PreStep(float t);
    void PostStep(float t);
    void ApplyAspiration(float fDistance, bool bActive);
    void DestroyKitObjects();
    void SetBodiesActive(bool bActive);
    void SetPose(const NiVec3& kPosition, const NiQuat& kRotation, bool bLift);

    // The drive model's parts (public for the driver and tests).
    float GetSteeringAngle(float t, float fSteering);
    void UpdateEngine(float fGas, float fBrake, float t);
    void UpdateWear(float t);

    const CReplayFrame& GetFrame() const { return m_kFrame; }
    CReplayFrame& GetFrame() { return m_kFrame; }
    KartPhysicsProperties& GetProperties() { return m_kProperties; }
    CKartContacts& GetContacts() { return m_kContacts; }
    CKartCar* GetCar() const { return m_pkCar.get(); }
    KitObject* GetBody() const { return m_pkBody; }
    KitObject* GetWheel(int w) const { return m_apkWheels[w]; }
    float GetSpeed() const { return m_fSpeed; }
    float GetThrottle() const { return m_fThrottle; }
    float GetSteering() const { return m_fSteering; }
    int GetGear() const { return m_iGear; }
    float GetEngineRpm() const { return m_fRpm; }
    float GetVibrationLevel() const { return m_fVibration; }
    int GetCarburettorMode() const { return m_iCarbMode; }
    int GetThrottleMode() const { return m_iThrottleMode; }
    int GetSteeringMode() const { return m_iSteeringMode; }
    bool AreRearWheelsLocked() const { return m_bRearLocked; }
    bool IsFrozen() const { return m_bFrozen; }
    bool IsCareer() const { return m_bCareer; }
    int GetIndex() const { return m_iIndex; }
    double GetClock() const { return m_dClock; }
    // Let go after a reset while overlapping another kart, the kart stays a ghost until the
    // race's driver finds it apart from every other kart and ends it.
    bool IsGhostUntilApart() const { return m_bGhostUntilApart; }
    void EndGhostAfterReset();
    // The kart's ghost flag setter (the race's collision filter).
    void SetGhostSwitch(class CKartCollisionFilter* pkFilter) { m_pkFilter = pkFilter; }

private:
    void BoostTest();
    void EndBoostNow();
    void SteeringRamp(float t);
    void ApplyReceivedFrame();
    void FillFrame();
    void DeleteHold();
    float WheelRadius(int w) const;

    KitWorld& m_kWorld;
    CKitObjectStore* m_pkStore = nullptr;
    IKartRecordParts* m_pkRecord = nullptr;
    KartPhysicsProperties m_kProperties;
    std::unique_ptr<CKartCar> m_pkCar;
    std::unique_ptr<CKartMotionController> m_pkMotion;
    CKartShadowCaster m_kShadow;
    CKartContacts m_kContacts;
    CKartCollisionFilter* m_pkFilter = nullptr;
    KitObject* m_pkBody = nullptr;
    KitObject* m_apkWheels[4] = {};
    KitHold* m_pkHold = nullptr;
    bool m_bGhostUntilApart = false;
    bool m_bFrozen = false;
    int m_iIndex = 0;
    int m_iCategory = 0;
    bool m_bAI = false;
    bool m_bCareer = false;
    int m_iJoystickType = 1;
    float m_fGravity = 9.81f;
    float m_fThrottle = 0.0f;
    float m_fSteering = 0.0f;
    bool m_bBrakeLatch = false;
    bool m_bHeld = false;
    int m_iGear = 0;
    float m_fSpeed = 0.0f;
    bool m_bRearLocked = false;
    double m_dLockTime = 0.0;
    float m_fBrakeHold = 0.0f;
    float m_fState5 = 0.0f;
    float m_fSteerReference = 0.0f;
    float m_fRpm = 0.0f;
    float m_fRevTimer = 0.0f;
    float m_fHelpTimer = 0.0f;
    CReplayFrame m_kFrame;
    CReplayFrame m_kReceived;
    int m_iState = STATE_DRIVEN;
    float m_fThrottleRate = 0.0f;
    float m_fSteeringRate = 0.0f;
    int m_iSteeringMode = 1;
    int m_iThrottleMode = 1;
    int m_iCarbMode = 0;
    float m_fCarbSavedSpeed = 0.0f;
    double m_dCarbEnd = 0.0;
    // Career base values the wear scales.
    KitVec3 m_akBaseWheelInertia[4];
    KitVec3 m_akBaseWheelDamping[4];
    KitVec3 m_kBaseBodyInertia;
    float m_fBaseBrakeFront = 0.0f;
    float m_fBaseBrakeRear = 0.0f;
    float m_fBaseEnginePower = 0.0f;
    KitMaterial* m_apkWheelMaterial[2] = {};
    double m_dClock = 0.0;
    double m_dLastReceive = 0.0;
    bool m_bReceived = false;
    int m_iWithoutReceive = 0;
    NiVec3 m_kBoxSize;
    NiVec3 m_akWheelPosition[4];
    NiVec3* m_pkShadowTarget = nullptr;
    float m_fVibration = 0.0f;
};

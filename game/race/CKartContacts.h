// CKartContacts: one kart's contact bookkeeping. A body listener turns the body's impacts
// into body-collision records; four wheel listeners keep each wheel's current contacts
// and bumper touches; CollectWheels turns the wheels' friction work into wheel-contact
// records each step. The physics driver reports and clears both lists every frame.
#pragma once

#include "game/race/KartPhysicsProperties.h"
#include "game/race/SurfaceInfo.h"
#include "platform/physkit/KitCar.h"
#include "platform/physkit/KitObject.h"

#include <vector>

class CKartContacts {
public:
    static constexpr int WHEELS = 4;
    // Strength bounds of a body hit.
    static constexpr float MIN_STRENGTH = 0.6f;
    static constexpr float MAX_STRENGTH = 60.0f;

    CKartContacts();
    ~CKartContacts();
    CKartContacts(const CKartContacts&) = delete;
    CKartContacts& operator=(const CKartContacts&) = delete;

    // Installs the listeners. The axles (null allowed) give the wheels' spin about their
    // axle; without one the wheel's whole angular speed is used. The box size scales the
    // contact point into front, side and rear.
    void Setup(int iOwner, KitObject* pkBody, KitObject* const apkWheels[WHEELS],
               KitAxle* const apkAxles[WHEELS], const KartPhysicsProperties& kProperties,
               const KitVec3& kBoxSize);
    // Removes the listeners and forgets every contact.
    void Detach();
    // One wheel-contact record per remembered contact of each wheel, or a quiet ground
    // record for a wheel without contact. fElapsed: the simulated seconds since the last
    // collection (the friction work read covers them).
    void CollectWheels(float fElapsed = SLIP_FRAME);

    // The slip is read from the friction work of a frame of this length: the work of a
    // longer or shorter frame is scaled to it, so that one slide reads alike at any frame rate.
    static constexpr float SLIP_FRAME = 1.0f / 60.0f;

    std::vector<SKartBodyCollision>& GetBodyRecords() { return m_kBodyRecords; }
    std::vector<SKartWheelContact>& GetWheelRecords() { return m_kWheelRecords; }
    void ClearRecords()
    {
        m_kBodyRecords.clear();
        m_kWheelRecords.clear();
    }
    // Contacts of the body or a wheel with kinds 0-3, and of a wheel with bumpers.
    int GetContactCount() const { return m_iContactCount; }

    // The body hit rules on one impact (exposed for tests).
    void OnBodyImpact(const KitImpact& kImpact);
    void OnBodyImpactEnd(const KitObject& kOther);

private:
    class BodyListener;
    class WheelListener;
    struct Remembered {
        KitFrictionContact* pkContact;
        int32_t iKind;
    };

    float GetWheelSpin(int iWheel) const;
    float GetSpinNormaliser(int iWheel) const;

    int m_iOwner = 0;
    KitObject* m_pkBody = nullptr;
    KitObject* m_apkWheels[WHEELS] = {};
    KitAxle* m_apkAxles[WHEELS] = {};
    const KartPhysicsProperties* m_pkProperties = nullptr;
    KitVec3 m_kBoxSize;
    int m_iContactCount = 0;
    std::vector<Remembered> m_akRemembered[WHEELS];
    bool m_abOnBumper[WHEELS] = {};
    std::vector<SKartBodyCollision> m_kBodyRecords;
    std::vector<SKartWheelContact> m_kWheelRecords;
    std::unique_ptr<BodyListener> m_pkBodyListener;
    std::unique_ptr<WheelListener> m_apkWheelListeners[WHEELS];
};

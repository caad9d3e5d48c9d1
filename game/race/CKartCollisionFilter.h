// CKartCollisionFilter: which kit objects of a race meet, by their SurfaceInfo, seven
// switches and one ghost flag per kart. The world consults it at every internal step, so
// switches and ghosts changed during a race take effect at once.
#pragma once

#include "game/race/SurfaceInfo.h"
#include "platform/physkit/KitWorld.h"

class CKartCollisionFilter : public KitCollisionFilter {
public:
    // Switches: a switch that is on suppresses those contacts.
    enum Switch {
        WHEEL_WHEEL = 0,
        WHEEL_BORDER = 1,
        BODY_BUMPER = 2,
        BODY_WHEEL = 3,
        BODY_BODY = 4,
        BODY_STRIP = 5,
        CAMERA_KART = 6,
        SWITCH_COUNT = 7
    };

    bool ShouldCollide(const KitObject& kA, const KitObject& kB) override;
    // Decides for two SurfaceInfo records (null: collide).
    bool ShouldCollide(const SurfaceInfo* pkA, const SurfaceInfo* pkB) const;

    void SetSwitch(int iIndex, bool bValue);
    bool GetSwitch(int iIndex) const;
    // Kart indices outside 0-7 are ignored.
    void SetGhost(int iKart);
    void ClearGhost(int iKart);
    bool IsGhost(int iKart) const;

private:
    bool m_abSwitch[SWITCH_COUNT] = {};
    bool m_abGhost[MAX_KARTS] = {};
};

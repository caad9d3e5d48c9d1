// SurfaceInfo, the record every kit object of the game carries (who owns it, what it is),
// and the two contact records the physics reports for each kart.
#pragma once

// MAX_KARTS: the race's kart limit, one constant for the career and the physics.
#include "game/career/CPilotProfile.h"

#include "game/io/IKartContactListener.h"

#include <cstdint>

enum SurfaceKind : int32_t {
    SURFACE_CAMERA = 0,
    SURFACE_BODY = 1,
    SURFACE_WHEEL = 2,
    SURFACE_BORDERS = 3,
    SURFACE_GROUND = 4,
    SURFACE_BUMPERS = 5,
    SURFACE_GRASS = 6,
    SURFACE_SAND = 7,
    SURFACE_SNOW = 8,
    SURFACE_SOIL = 9,
    SURFACE_LEAVES = 10,
    SURFACE_KIND_COUNT = 11
};

// A track's ground kind 11: no off-track strips.
constexpr int32_t GROUND_KIND_NONE = 11;
// Owner of track objects; karts own theirs by slot (0-7).
constexpr int32_t SURFACE_OWNER_TRACK = 8;

struct SurfaceInfo {
    int32_t m_iOwner = SURFACE_OWNER_TRACK;
    int32_t m_iKind = SURFACE_GROUND;
};

// The name of a kind, also the name of its material ("camera", "body", ... "leaves");
// "" outside 0-10.
const char* GetSurfaceKindName(int32_t iKind);

// The contact records and their listener are the ones the driver linker, the sound and
// the input drivers share.
using SKartBodyCollision = KartCollisionRecord;
using SKartWheelContact = KartWheelContactRecord;

class KitObject;
// The SurfaceInfo a kit object carries as its client data, or null.
const SurfaceInfo* GetSurfaceInfo(const KitObject& kObject);

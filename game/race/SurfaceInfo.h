// SurfaceInfo, the record every kit object of the game carries (who owns it, what it is),
// and the two contact records the physics reports for each kart.
#pragma once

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
constexpr int MAX_KARTS = 8;

struct SurfaceInfo {
    int32_t m_iOwner = SURFACE_OWNER_TRACK;
    int32_t m_iKind = SURFACE_GROUND;
};

// The name of a kind, also the name of its material ("camera", "body", ... "leaves");
// "" outside 0-10.
const char* GetSurfaceKindName(int32_t iKind);

// A kart body's hit: direction 0 front, 1 side of negative x, 2 rear, 3 side of positive x.
struct SKartBodyCollision {
    int32_t m_iDirection = 0;
    float m_fStrength = 0.0f;
    float m_afPoint[3] = {};
    int32_t m_iOtherKind = 0;
    int32_t m_iOne = 1;
    int32_t m_iOtherOwner = 0;
};

struct SKartWheelContact {
    float m_fSlip = 0.0f;
    float m_fSpinRatio = 0.0f;
    int32_t m_iSlipping = 0;
    int32_t m_iWheel = 0;
    int32_t m_iSurfaceKind = 0;
};

// Receives a kart's contacts by slot (the driver linker and every driver implement it).
class IKartContactListener {
public:
    virtual ~IKartContactListener() = default;
    virtual void OnKartCollision(int iSlot, const SKartBodyCollision& kRecord) = 0;
    virtual void OnKartSkid(int iSlot, const SKartWheelContact& kRecord) = 0;
    virtual void OnKartBumper(int iSlot, const SKartWheelContact& kRecord) = 0;
};

class KitObject;
// The SurfaceInfo a kit object carries as its client data, or null.
const SurfaceInfo* GetSurfaceInfo(const KitObject& kObject);

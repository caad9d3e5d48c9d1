// Names of the surface kinds.
#include "game/race/SurfaceInfo.h"

const char* GetSurfaceKindName(int32_t iKind)
{
    static const char* const s_apcNames[SURFACE_KIND_COUNT] = {
        "camera", "body", "wheel", "borders", "ground", "bumpers",
        "grass", "sand", "snow", "soil", "leaves"};
    return iKind >= 0 && iKind < SURFACE_KIND_COUNT ? s_apcNames[iKind] : "";
}

#include "platform/physkit/KitObject.h"

const SurfaceInfo* GetSurfaceInfo(const KitObject& kObject)
{
    return static_cast<const SurfaceInfo*>(kObject.GetClientData());
}

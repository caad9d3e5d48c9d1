// CKartCollisionFilter: the pair rules of the race's objects.
#include "game/race/CKartCollisionFilter.h"

#include <utility>

bool CKartCollisionFilter::ShouldCollide(const KitObject& kA, const KitObject& kB)
{
    return ShouldCollide(GetSurfaceInfo(kA), GetSurfaceInfo(kB));
}

bool CKartCollisionFilter::ShouldCollide(const SurfaceInfo* pkA, const SurfaceInfo* pkB) const
{
    if (!pkA || !pkB)
        return true;
    if (pkA->m_iOwner == pkB->m_iOwner && pkA->m_iOwner < SURFACE_OWNER_TRACK)
        return false;
    if (pkA->m_iKind > pkB->m_iKind)
        std::swap(pkA, pkB);
    const bool bGhost = IsGhost(pkA->m_iOwner) || IsGhost(pkB->m_iOwner);
    const int32_t iOther = pkB->m_iKind;
    switch (pkA->m_iKind) {
    case SURFACE_CAMERA:
        return !((iOther == SURFACE_BODY || iOther == SURFACE_WHEEL) && m_abSwitch[CAMERA_KART]);
    case SURFACE_BODY:
        if (iOther == SURFACE_BODY)
            return !(bGhost || m_abSwitch[BODY_BODY]);
        if (iOther == SURFACE_WHEEL)
            return !(bGhost || m_abSwitch[BODY_WHEEL]);
        if (iOther == SURFACE_BUMPERS)
            return !m_abSwitch[BODY_BUMPER];
        if (iOther >= SURFACE_GRASS && iOther <= SURFACE_LEAVES)
            return !m_abSwitch[BODY_STRIP];
        return true;
    case SURFACE_WHEEL:
        if (iOther == SURFACE_WHEEL)
            return !(bGhost || m_abSwitch[WHEEL_WHEEL]);
        if (iOther == SURFACE_BORDERS)
            return !m_abSwitch[WHEEL_BORDER];
        return true;
    default:
        return true;
    }
}

void CKartCollisionFilter::SetSwitch(int iIndex, bool bValue)
{
    if (iIndex >= 0 && iIndex < SWITCH_COUNT)
        m_abSwitch[iIndex] = bValue;
}

bool CKartCollisionFilter::GetSwitch(int iIndex) const
{
    return iIndex >= 0 && iIndex < SWITCH_COUNT && m_abSwitch[iIndex];
}

void CKartCollisionFilter::SetGhost(int iKart)
{
    if (iKart >= 0 && iKart < MAX_KARTS)
        m_abGhost[iKart] = true;
}

void CKartCollisionFilter::ClearGhost(int iKart)
{
    if (iKart >= 0 && iKart < MAX_KARTS)
        m_abGhost[iKart] = false;
}

bool CKartCollisionFilter::IsGhost(int iKart) const
{
    return iKart >= 0 && iKart < MAX_KARTS && m_abGhost[iKart];
}

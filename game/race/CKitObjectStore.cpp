// CKitObjectStore: ownership of the race's kit materials, shapes and surface records.
#include "game/race/CKitObjectStore.h"

KitMaterial* CKitObjectStore::NewMaterial(const std::string& kName, float fFriction,
                                          float fElasticity)
{
    m_kMaterials.push_back(std::make_unique<KitMaterial>(kName, fFriction, fElasticity));
    return m_kMaterials.back().get();
}

SurfaceInfo* CKitObjectStore::NewSurfaceInfo(int32_t iOwner, int32_t iKind)
{
    m_kInfos.push_back(std::make_unique<SurfaceInfo>(SurfaceInfo{iOwner, iKind}));
    return m_kInfos.back().get();
}

void CKitObjectStore::Clear()
{
    m_kShapes.clear();
    m_kMaterials.clear();
    m_kInfos.clear();
}

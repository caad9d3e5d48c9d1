// CKitObjectStore: the race's shapes, materials and SurfaceInfo records made by the game.
// Destroy it after the world that uses them.
#pragma once

#include "game/race/SurfaceInfo.h"
#include "platform/physkit/KitShape.h"
#include "platform/physkit/KitTypes.h"

#include <memory>
#include <string>
#include <vector>

class CKitObjectStore {
public:
    KitMaterial* NewMaterial(const std::string& kName, float fFriction, float fElasticity);
    SurfaceInfo* NewSurfaceInfo(int32_t iOwner, int32_t iKind);
    void KeepShape(std::shared_ptr<KitShape> pkShape) { m_kShapes.push_back(std::move(pkShape)); }
    // Frees everything.
    void Clear();

    int GetMaterialCount() const { return static_cast<int>(m_kMaterials.size()); }
    int GetShapeCount() const { return static_cast<int>(m_kShapes.size()); }

private:
    std::vector<std::shared_ptr<KitShape>> m_kShapes;
    std::vector<std::unique_ptr<KitMaterial>> m_kMaterials;
    std::vector<std::unique_ptr<SurfaceInfo>> m_kInfos;
};


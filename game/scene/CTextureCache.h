// CTextureCache: the process-wide cache of images looked up by file name without regard
// to case. Entries are never removed; an image's index is its position in the cache.
#pragma once

#include <vector>

#include "engine/core/NiImage.h"
#include "engine/core/NiRef.h"
#include "game/scene/KartSceneLinks.h"

class NiRender;

// The karts take their skins, numbers and shadow textures from it.
class CTextureCache : public IKartTextureCache {
public:
    static CTextureCache& Get();

    // The renderer that makes new images resident (none: images are only created).
    void SetRenderer(NiRender* pkRenderer) { m_pkRenderer = pkRenderer; }

    // Position of the cached image of that name, loading and appending it when missing;
    // -1 for no name (null or empty).
    int GetTextureIndex(const char* pcFileName);
    // The same, answering the image (null for no name or when nothing could be created).
    NiImage* GetTexture(const char* pcFileName) override;
    // Null when the index is outside the cache.
    NiImage* GetTextureByIndex(int iIndex) const;
    int Append(NiImage* pkImage);
    int GetCount() const { return static_cast<int>(m_kImages.size()); }
    // Empties the cache (tests; the game keeps it for the whole run).
    void Clear() { m_kImages.clear(); }

private:
    std::vector<NiRef<NiImage>> m_kImages;
    NiRender* m_pkRenderer = nullptr;
};

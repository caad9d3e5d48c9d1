// CTextureCache: the process-wide cache of images looked up by file name without regard
// to case. Entries are never removed; an image's index is its position in the cache. A
// name whose image could not be created is remembered with no image, so looking it up
// again answers the same index at once instead of reading the disk every time.
#pragma once

#include <string>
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

    // Position of the cached entry of that name, loading and appending it when missing
    // (an image that cannot be created gives an entry without image); -1 for no name
    // (null or empty).
    int GetTextureIndex(const char* pcFileName);
    // The same, answering the image (null for no name or when nothing could be created).
    NiImage* GetTexture(const char* pcFileName) override;
    // Null when the index is outside the cache.
    NiImage* GetTextureByIndex(int iIndex) const;
    int Append(NiImage* pkImage);
    int GetCount() const { return static_cast<int>(m_kEntries.size()); }
    // Empties the cache: the program's shut-down lets the images go before the renderer;
    // tests start afresh.
    void Clear() { m_kEntries.clear(); }

private:
    struct Entry {
        NiRef<NiImage> m_spImage;
        // The name it was asked by (an image's own file name is the same).
        std::string m_kName;
    };
    std::vector<Entry> m_kEntries;
    NiRender* m_pkRenderer = nullptr;
};

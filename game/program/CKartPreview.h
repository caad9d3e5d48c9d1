// The menus' kart models as the game flow holds them: the three kart-class models and the
// pilot, with their textures from the texture cache.
#pragma once

#include "game/scene/CMenuKartModels.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GameLinks.h"

class CKartPreview : public IKartPreview {
public:
    CKartPreview() : m_kModels(&CTextureCache::Get()) {}
    void AttachReflections() override { m_kModels.AttachReflections(); }
    void DetachLights() override { m_kModels.DetachLights(); }
    CMenuKartModels* GetModels() override { return &m_kModels; }

private:
    CMenuKartModels m_kModels;
};

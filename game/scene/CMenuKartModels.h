// CMenuKartModels: the three kart-class models and the pilot the menus show, loaded once,
// with the texture uses that skins and kart numbers replace and the reflections switched
// on in the menus and off in races.
#pragma once

#include <array>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "game/scene/SceneGraphHelpers.h"

class CPilotProfile;
class IKartTextureCache;
class NiImage;

class CMenuKartModels {
public:
    static constexpr int MODEL_COUNT = 4;
    static constexpr int PILOT = 3;
    using TextureUses = TextureUseList;

    // Loads the pilot, then the kart models of the three classes, and prepares them. A
    // model that does not load (or is not a node) leaves its holder empty; the steps that
    // need it, or a node it lacks, are skipped.
    explicit CMenuKartModels(IKartTextureCache* pkTextures);
    ~CMenuKartModels();

    NiNode* GetModel(int iIndex) const;
    NiNode* GetPilotModel() const { return m_aspModels[PILOT]; }
    // The profile's skins for kart class c (0..2) on that class's kart and on the pilot.
    void ApplySkin(const CPilotProfile& kProfile, int iClass);
    // The profile's kart number on that class's kart.
    void ApplyKartNumber(const CPilotProfile& kProfile, int iClass);
    void AttachReflections();
    void DetachLights();

private:
    NiImage* Texture(const char* pcFile) const;

    IKartTextureCache* m_pkTextures;
    std::array<NiRef<NiNode>, MODEL_COUNT> m_aspModels;
    std::array<TextureUses, 3> m_akSkinUses;
    TextureUses m_kBlackUses;
    TextureUses m_kPilotSkinUses;
    TextureUses m_kPilotSuitUses;
    std::array<TextureUses, 3> m_akTensUses;
    std::array<TextureUses, 3> m_akUnitsUses;
};

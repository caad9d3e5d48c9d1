// ActionAnimableImage: animates the owner's texture through a list of images at a fixed
// frame time, holding the last image, and starts the next pass a pause after the last one
// ended; the first start is random, so buttons of one screen do not flash together. The
// owner runs it once per frame (a Button's state action).
#pragma once

#include <string>
#include <vector>

#include "engine/animation/NiFlipController.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureProperty.h"
#include "game/shell/Action.h"
#include "game/shell/ScriptArray.h"

class ActionAnimableImage : public Action {
public:
    // Grow step of the image-name list.
    static constexpr int LIST_GROW_STEP = 25;

    ActionAnimableImage();
    ~ActionAnimableImage() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The wildcard's matches appended, the images taken from the texture cache, the flip
    // controller set on the owner's texture property, the random first start chosen.
    void OnSceneLoaded() override;
    // Plays passes while the owner is activated; a deactivated owner shows the first image.
    void Execute() override;

    // The files matching the pattern, the pattern's folder in front, in byte order.
    static std::vector<std::string> ExpandWildcard(const std::string& kPattern);

    const ScriptArray<std::string>& GetList() const { return m_kList; }
    const std::vector<NiRef<NiImage>>& GetImages() const { return m_kImages; }
    NiFlipController* GetFlipController() const { return m_spFlip; }
    float GetNextStart() const { return m_fNextStart; }
    bool IsPlaying() const { return m_bPlaying; }

private:
    NiRef<NiTextureProperty> m_spTexture;
    float m_fTick = 0.0f;
    float m_fDelayStart = 0.0f;
    float m_fNextStart = 0.0f;
    bool m_bPlaying = false;
    NiRef<NiFlipController> m_spFlip;
    ScriptArray<std::string> m_kList{LIST_GROW_STEP};
    std::vector<NiRef<NiImage>> m_kImages;
    std::string m_kWildcard;
};

// CRaceCamera: the race's main camera: an engine camera with an overlay scene drawn after
// the main scene.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/render/NiCamera.h"

class CRaceCamera : public NiCamera {
public:
    CRaceCamera() = default;
    NiNode* GetOverlayScene() const { return m_spOverlay; }
    void SetOverlayScene(NiNode* pkNode) { m_spOverlay = pkNode; }
    // Draws the scene through the renderer's accumulator, then the overlay scene without
    // it, then the camera's screen polygons, inside one renderer scene.
    void DrawWithOverlay();

private:
    NiRef<NiNode> m_spOverlay;
};

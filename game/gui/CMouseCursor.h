// CMouseCursor: the animated pointer of the menus and the in-game dialogs: a small square
// screen polygon with one corner at the pointer, showing a 30-image animation that loops
// while the pointer is over a control that reacts and otherwise runs once and rests on
// its last image. It is drawn as a scene pass of its own, over everything else.
#pragma once

#include "engine/animation/NiFlipController.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiScreenPolygon.h"

class NiCamera;

class CMouseCursor {
public:
    static constexpr int IMAGE_COUNT = 30;
    // Seconds per image (1.2 s per cycle) and the side of the square in screen units.
    static constexpr float FRAME_INTERVAL = 0.04f;
    static constexpr float SIZE = 0.026f;
    // The images, numbered 01 to 30.
    static constexpr const char* IMAGE_FORMAT = "data/menus/cursor%02i.nif";

    // Builds the polygon at the screen manager's last pointer position.
    CMouseCursor();
    ~CMouseCursor();
    CMouseCursor(const CMouseCursor&) = delete;
    CMouseCursor& operator=(const CMouseCursor&) = delete;

    // The pointer in screen units (y upwards): the square hangs below and right of it.
    void SetPosition(float fX, float fY);
    // Loops the animation while the pointer is over a reactive control, else clamps it;
    // then advances it to the time.
    void Update(float fTime);
    // A scene pass of its own with the camera's renderer.
    void Draw(NiCamera* pkCamera);

    NiScreenPolygon* GetPolygon() const { return m_spPolygon; }
    NiTextureProperty* GetTextureProperty() const { return m_spTexture; }
    NiFlipController* GetController() const { return m_spFlip; }

private:
    NiRef<NiScreenPolygon> m_spPolygon;
    NiRef<NiTextureProperty> m_spTexture;
    NiRef<NiFlipController> m_spFlip;
};

// Viewing volume and viewport of a camera, as the camera and the renderer exchange them.
#pragma once

// The camera's viewing volume in its own frame: the side planes pass through the eye and
// the points at (1, left..right, bottom..top) per unit of distance along the view
// direction; near and far are distances along it.
struct NiFrustum {
    float m_fLeft = -0.5f;
    float m_fRight = 0.5f;
    float m_fTop = 0.5f;
    float m_fBottom = -0.5f;
    float m_fNear = 1.0f;
    float m_fFar = 2.0f;

    bool operator==(const NiFrustum&) const = default;
};

// A rectangle of the render target in fractions 0..1, bottom-up (top > bottom).
struct NiViewport {
    float m_fLeft = 0.0f;
    float m_fRight = 1.0f;
    float m_fTop = 1.0f;
    float m_fBottom = 0.0f;

    bool operator==(const NiViewport&) const = default;
};

// A rectangle of an image in pixels (left and top inclusive, right and bottom exclusive).
struct NiPixelRect {
    int m_iLeft = 0;
    int m_iRight = 0;
    int m_iTop = 0;
    int m_iBottom = 0;
};

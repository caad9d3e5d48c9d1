// Helpers of the drawing tests of switch, level-of-detail, billboard, plane and
// sort-adjust nodes: shapes that log the order they are drawn in, and a camera placed and
// aimed through the recording renderer.
#pragma once

#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/render/tests/RenderTestClasses.h"

// A unit shape that appends itself to a shared log when it is drawn.
class LoggedShape : public TestShape {
public:
    explicit LoggedShape(std::vector<const NiAVObject*>* pkLog) : m_pkLog(pkLog) {}
    void DrawSelf(NiCamera* pkCamera) override {
        m_pkLog->push_back(this);
        TestShape::DrawSelf(pkCamera);
    }
    std::vector<const NiAVObject*>* m_pkLog;
};

// A frustum of 90 degrees reaching from 1 to 5000 units.
inline constexpr NiFrustum kDeepFrustum{-1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 5000.0f};

// A camera with a recording renderer and the deep frustum at the given place, looking at
// the target with +Y (or the given vector) up, updated.
inline NiRef<NiCamera> CameraAt(NiRecordingRender* pkRender, const NiVec3& kFrom, const NiVec3& kTarget,
                                const NiVec3& kUp = NiVec3(0.0f, 1.0f, 0.0f)) {
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(pkRender);
    spCamera->SetFrustum(kDeepFrustum);
    spCamera->m_localTranslate = kFrom;
    spCamera->UpdateSubtree(0.0f);
    if (!(kTarget == kFrom)) spCamera->AimAt(kTarget, kUp);
    spCamera->UpdateSubtree(0.0f);
    return spCamera;
}

inline void RegisterSceneClasses() {
    NiRegisterCoreClasses();
    NiRegisterRenderClasses();
}

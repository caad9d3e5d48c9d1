// Fixture of the adaptive tessellation tests: the engine's classes and a camera at the
// origin looking along +x, drawing to a recording renderer.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/surface/NiEngineRegistration.h"

namespace beziertest {

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterAllEngineClasses();
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 100.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->UpdateSubtree(0.0f);  // at the origin, looking along +x
    }
    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
};

}  // namespace beziertest

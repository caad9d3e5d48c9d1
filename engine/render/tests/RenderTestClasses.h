// Small scene-graph objects for the renderer and camera tests: a shape that runs the shape
// draw sequence into the camera's renderer, and an accumulator that collects shapes.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiTimeController.h"
#include "engine/render/NiAccumulator.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"

// A sphere of the given radius at its world translation. Drawing runs the shape draw
// sequence: offer to the accumulator, submit the clip planes, model transform, draw call.
class TestShape : public NiAVObject {
public:
    explicit TestShape(float fRadius = 1.0f) : m_fRadius(fRadius) {}

    void RecomputeWorldBound() override {
        m_worldBound = NiBoundSphere(m_worldTranslate, m_fRadius * m_worldScale);
    }
    void DrawSelf(NiCamera* pkCamera) override {
        ++m_iDraws;
        NiRender* pkRender = pkCamera->GetRenderer();
        if (pkRender->OfferToAccumulator(this)) return;
        pkCamera->SubmitClipPlanes();
        pkRender->SetModelTransform(m_worldTranslate, m_worldRotate, m_worldScale);
        pkRender->DrawTriShape(nullptr, m_worldBound);
    }
    NiPropertyState* GetPropertyState() const override { return m_pkPropertyState; }
    NiEffectState* GetEffectState() const override { return m_pkEffectState; }

    float m_fRadius;
    int m_iDraws = 0;
    // Plain pointers: the test owns the states.
    NiPropertyState* m_pkPropertyState = nullptr;
    NiEffectState* m_pkEffectState = nullptr;
};

// Places an object at a point with a unit scale and updates it.
inline void PlaceAt(NiAVObject* pkObject, const NiVec3& kPoint) {
    pkObject->m_localTranslate = kPoint;
    pkObject->UpdateSubtree(0.0f);
}

// Takes the objects listed in m_kTake (declines the others) and draws them, in the order
// taken, at EndCollect through the collecting camera.
class TestAccumulator : public NiAccumulator {
public:
    bool TakeObject(NiAVObject* pkObject) override {
        if (!m_pkCamera || std::find(m_kTake.begin(), m_kTake.end(), pkObject) == m_kTake.end())
            return false;
        m_kNodes.push_back(m_pkCamera->MakeSortNode(pkObject));
        return true;
    }
    void EndCollect() override {
        ++m_iEndCollects;
        if (m_pkCamera) {
            for (NiSortNode* pkNode : m_kNodes) m_pkCamera->DrawCollected(pkNode);
        }
        for (NiSortNode* pkNode : m_kNodes) NiSortNode::Free(pkNode);
        m_kNodes.clear();
        NiAccumulator::EndCollect();
    }
    ~TestAccumulator() override {
        for (NiSortNode* pkNode : m_kNodes) NiSortNode::Free(pkNode);
    }

    std::vector<NiAVObject*> m_kTake;
    std::vector<NiSortNode*> m_kNodes;
    int m_iEndCollects = 0;
};

// Counts ApplyResult.
class CountingController : public NiTimeController {
public:
    void AdvanceTo(float) override {}
    bool AcceptsTarget(NiObjectNET*) override { return true; }
    void ApplyResult() override { ++m_iApplied; }
    int m_iApplied = 0;
};

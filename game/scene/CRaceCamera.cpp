#include "game/scene/CRaceCamera.h"

#include "engine/render/NiRender.h"
#include "engine/render/NiScreenPolygon.h"

void CRaceCamera::DrawWithOverlay()
{
    NiRef<NiRender> spRenderer = GetRenderer();
    if (!spRenderer)
        return;
    spRenderer->SetViewFrame(LocationOf(this), DirectionOf(this), UpOf(this), RightOf(this),
                             GetFrustum(), GetViewport());
    spRenderer->StartScene(this);
    NiRef<NiAVObject> spScene = GetScene();
    if (spScene && spScene->ContributesToBound()) {
        NiRef<NiAccumulator> spAccumulator = spRenderer->GetAccumulator();
        if (spAccumulator && !spAccumulator->BeginCollect(this))
            spRenderer->SetAccumulator(nullptr);
        spScene->CullAndDraw(this);
        if (NiAccumulator* pkCollecting = spRenderer->GetAccumulator())
            pkCollecting->EndCollect();
        if (m_spOverlay) {
            spRenderer->SetAccumulator(nullptr);
            m_spOverlay->CullAndDraw(this);
        }
        spRenderer->SetAccumulator(spAccumulator);
    }
    NiRefArray<NiScreenPolygon>& kPolygons = GetScreenPolygons();
    for (uint32_t i = 0; i < kPolygons.GetSize(); ++i) {
        if (NiScreenPolygon* pkPolygon = kPolygons.GetAt(i))
            pkPolygon->Draw(spRenderer);
    }
    spRenderer->FinishScene();
}

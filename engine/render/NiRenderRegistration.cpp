// Registration of the engine_render classes.
#include "engine/render/NiRenderRegistration.h"

#include "engine/core/NiImage.h"
#include "engine/render/NiAccumulator.h"
#include "engine/render/NiAccumulatorRegistration.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"
#include "engine/render/NiScreenPolygon.h"

namespace {

// How the image system asks a listed renderer to ready an image.
bool PrepareThroughRenderer(NiRender* pkRenderer, NiImage* pkImage) {
    return pkRenderer->PrepareImage(pkImage);
}

}  // namespace

void NiRegisterRenderClasses() {
    NiImage::SetPrepareHook(&PrepareThroughRenderer);
    NiAccumulator::RegisterLoader();
    NiRender::RegisterLoader();
    NiCamera::RegisterLoader();
    NiScreenPolygon::RegisterLoader();
    NiRegisterAccumulatorClasses();
}

// Registration of the engine_render classes.
#include "engine/render/NiRenderRegistration.h"

#include "engine/render/NiAccumulator.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"

void NiRegisterRenderClasses() {
    NiAccumulator::RegisterLoader();
    NiRender::RegisterLoader();
    NiCamera::RegisterLoader();
}

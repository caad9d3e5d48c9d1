// Registration of every engine class, library by library.
#include "engine/surface/NiEngineRegistration.h"

#include "engine/animation/NiAnimationRegistration.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/surface/NiSurfaceRegistration.h"

void NiRegisterAllEngineClasses() {
    NiRegisterCoreClasses();
    NiRegisterGeometryClasses();
    NiRegisterRenderClasses();
    NiRegisterAnimationClasses();
    NiRegisterSurfaceClasses();
}

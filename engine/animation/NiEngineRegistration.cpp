// Registration of every engine class, library by library.
#include "engine/animation/NiEngineRegistration.h"

#include "engine/animation/NiAnimationRegistration.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/render/NiRenderRegistration.h"

void NiRegisterAllEngineClasses() {
    NiRegisterCoreClasses();
    NiRegisterGeometryClasses();
    NiRegisterRenderClasses();
    NiRegisterAnimationClasses();
}

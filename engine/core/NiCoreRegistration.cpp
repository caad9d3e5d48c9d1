// Registration of the engine_core classes.
#include "engine/core/NiCoreRegistration.h"

#include "engine/core/NiExtraData.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiRenderStateRegistration.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/NiTimeController.h"

void NiRegisterCoreClasses() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;

    // Every engine_core class adds its RegisterLoader call here, bases before the classes
    // derived from them (abstract classes included).
    NiObject::RegisterLoader();
    NiObjectNET::RegisterLoader();
    NiExtraData::RegisterLoader();
    NiStringExtraData::RegisterLoader();
    NiTimeController::RegisterLoader();
    NiRegisterRenderStateProperties();
}

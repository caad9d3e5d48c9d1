// Registration of the engine_core classes.
#include "engine/core/NiCoreRegistration.h"

#include "engine/core/NiObject.h"

void NiRegisterCoreClasses() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;

    // Every engine_core class adds its RegisterLoader call here, bases before the classes
    // derived from them (abstract classes included).
    NiObject::RegisterLoader();
}

// Registration of the engine_animation classes.
#include "engine/animation/NiAnimationRegistration.h"

#include "engine/animation/NiColorData.h"
#include "engine/animation/NiColorKey.h"
#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiKeyframeData.h"
#include "engine/animation/NiPosData.h"
#include "engine/animation/NiPosKey.h"
#include "engine/animation/NiRotKey.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiVisData.h"
#include "engine/core/NiCoreRegistration.h"

void NiRegisterAnimationClasses() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;

    // The base classes come from the core library.
    NiRegisterCoreClasses();

    // Key operation tables, before any stream is read.
    NiPosKeyTable::InstallAll();
    NiRotKeyTable::InstallAll();
    NiFloatKeyTable::InstallAll();
    NiColorKeyTable::InstallAll();

    // Data objects.
    NiPosData::RegisterLoader();
    NiFloatData::RegisterLoader();
    NiColorData::RegisterLoader();
    NiKeyframeData::RegisterLoader();
    NiVisData::RegisterLoader();
    NiTextKeyExtraData::RegisterLoader();
}

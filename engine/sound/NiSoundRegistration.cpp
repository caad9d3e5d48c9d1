// Registration of the engine_sound classes.
#include "engine/sound/NiSoundRegistration.h"

#include "engine/sound/NiListener.h"
#include "engine/sound/NiProvider_Info.h"
#include "engine/sound/NiSoundSystem.h"
#include "engine/sound/NiSource.h"

void NiRegisterSoundClasses() {
    NiSoundSystem::RegisterLoader();
    NiListener::RegisterLoader();
    NiSource::RegisterLoader();
    NiProvider_Info::RegisterLoader();
}

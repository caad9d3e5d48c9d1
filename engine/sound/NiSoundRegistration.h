// Registration of the sound classes: programs that read scene files holding sound objects
// call it after NiRegisterAllEngineClasses.
#pragma once

// Files NiSoundSystem, NiListener and NiSource in the class-loader registry. Later calls do
// nothing more.
void NiRegisterSoundClasses();

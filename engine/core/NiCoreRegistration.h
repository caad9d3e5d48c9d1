// Registration of the engine_core classes with the class-loader registry.
#pragma once

// Files the create function of every engine_core class (abstract ones file an empty
// one). Programs and tests call it once before reading the first scene file; later calls
// do nothing. Libraries above engine_core provide their own registration function and
// are registered after this one.
void NiRegisterCoreClasses();

// Registration of the engine_render classes with the class-loader registry.
#pragma once

// Files the create function of every engine_render class (abstract ones file an empty
// one). Call after NiRegisterCoreClasses; later calls do nothing.
void NiRegisterRenderClasses();

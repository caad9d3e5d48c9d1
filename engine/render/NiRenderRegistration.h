// Registration of the engine_render classes with the class-loader registry.
#pragma once

// Files the create function of every engine_render class (abstract ones file an empty
// one) and installs the hook through which the image system asks renderers to ready
// images. Call after NiRegisterCoreClasses; later calls do nothing more.
void NiRegisterRenderClasses();

// Registration of the eleven render-state property classes (alpha, correction, dither,
// fog, shade, specular, stencil, transparent, vertex colour, wireframe, z-buffer).
#pragma once

// Files each class's create function with the class-loader registry and its default
// object with the property-state default table. Called by NiRegisterCoreClasses; calling
// it again does nothing.
void NiRegisterRenderStateProperties();

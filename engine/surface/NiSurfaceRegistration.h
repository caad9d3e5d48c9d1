// Registration of the engine_surface classes.
#pragma once

// Files the create functions of the Bezier mesh and patch classes and lets the morpher
// drive a Bezier mesh's control points. Later calls do nothing more.
void NiRegisterSurfaceClasses();

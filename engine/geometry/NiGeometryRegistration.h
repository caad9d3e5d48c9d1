// Registration of the geometry classes with the class-loader registry.
#pragma once

// Files every geometry class's create function (abstract ones an empty one). Call it
// after the core registration; calling it again does nothing.
void NiRegisterGeometryClasses();

// Registration of the concrete accumulators with the class-loader registry.
#pragma once

// Files the create functions of NiClusterAccumulator and NiAlphaAccumulator. Call it with
// the render registration; calling it again does nothing.
void NiRegisterAccumulatorClasses();

// Registration of the concrete accumulators.
#include "engine/render/NiAccumulatorRegistration.h"

#include "engine/render/NiAlphaAccumulator.h"
#include "engine/render/NiClusterAccumulator.h"

void NiRegisterAccumulatorClasses() {
    NiClusterAccumulator::RegisterLoader();
    NiAlphaAccumulator::RegisterLoader();
}

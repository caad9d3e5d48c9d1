// Type record of the scene-graph test leaf (never read from files).
#include "engine/core/tests/SceneTestClasses.h"

NI_IMPLEMENT_CLASS(SceneTestLeaf, NiAVObject)

bool SceneTestLeaf::RegisterLoader() { return false; }

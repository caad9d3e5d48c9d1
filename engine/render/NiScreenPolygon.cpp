// NiScreenPolygon: the class record and the camera's draw entry.
#include "engine/render/NiScreenPolygon.h"

#include "engine/core/NiClassLoaderMap.h"

NI_IMPLEMENT_CLASS(NiScreenPolygon, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiScreenPolygon)

void NiScreenPolygon::Draw(NiRender*) {}

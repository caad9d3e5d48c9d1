// Registration of the geometry classes.
#include "engine/geometry/NiGeometryRegistration.h"

#include "engine/geometry/NiEnvMappedTriShape.h"
#include "engine/geometry/NiEnvMappedTriShapeData.h"
#include "engine/geometry/NiGeometry.h"
#include "engine/geometry/NiGeometryData.h"
#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/geometry/NiTriBasedGeomData.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/geometry/NiTriShapeDynamicData.h"

void NiRegisterGeometryClasses() {
    NiGeometryData::RegisterLoader();
    NiGeometry::RegisterLoader();
    NiTriBasedGeomData::RegisterLoader();
    NiTriBasedGeom::RegisterLoader();
    NiTriShapeData::RegisterLoader();
    NiTriShapeDynamicData::RegisterLoader();
    NiEnvMappedTriShapeData::RegisterLoader();
    NiTriShape::RegisterLoader();
    NiEnvMappedTriShape::RegisterLoader();
}

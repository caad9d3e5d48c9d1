// Registration of the geometry classes.
#include "engine/geometry/NiGeometryRegistration.h"

#include "engine/geometry/NiClod.h"
#include "engine/geometry/NiClodData.h"
#include "engine/geometry/NiClodSkinController.h"
#include "engine/geometry/NiEnvMappedTriShape.h"
#include "engine/geometry/NiEnvMappedTriShapeData.h"
#include "engine/geometry/NiGeometry.h"
#include "engine/geometry/NiGeometryData.h"
#include "engine/geometry/NiLines.h"
#include "engine/geometry/NiLinesData.h"
#include "engine/geometry/NiParticles.h"
#include "engine/geometry/NiParticlesData.h"
#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/geometry/NiTriBasedGeomData.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/geometry/NiTriShapeDynamicData.h"
#include "engine/geometry/NiTriShapeSkinController.h"
#include "engine/geometry/NiTriStrip.h"
#include "engine/geometry/NiTriStripData.h"
#include "engine/geometry/NiTriStrips.h"
#include "engine/geometry/NiTriStripsData.h"
#include "engine/geometry/NiTriangles.h"
#include "engine/geometry/NiTrianglesData.h"
#include "engine/geometry/NiVertWeightsExtraData.h"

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
    NiTrianglesData::RegisterLoader();
    NiTriStripData::RegisterLoader();
    NiTriStripsData::RegisterLoader();
    NiTriangles::RegisterLoader();
    NiTriStrip::RegisterLoader();
    NiTriStrips::RegisterLoader();
    NiParticlesData::RegisterLoader();
    NiAutoNormalParticlesData::RegisterLoader();
    NiParticles::RegisterLoader();
    NiAutoNormalParticles::RegisterLoader();
    NiLinesData::RegisterLoader();
    NiLines::RegisterLoader();
    NiSkinController::RegisterLoader();
    NiTriShapeSkinController::RegisterLoader();
    NiVertWeightsExtraData::RegisterLoader();
    NiClodData::RegisterLoader();
    NiClod::RegisterLoader();
    NiClodSkinController::RegisterLoader();
}

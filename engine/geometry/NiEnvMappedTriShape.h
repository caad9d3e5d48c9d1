// NiEnvMappedTriShape: a triangle shape whose first texture-coordinate set is recomputed
// from the camera position before every draw (a reflection mapping).
#pragma once

#include "engine/geometry/NiTriShape.h"

class NiEnvMappedTriShape : public NiTriShape {
    NI_DECLARE_CLASS(NiEnvMappedTriShape)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiEnvMappedTriShape() = default;
    explicit NiEnvMappedTriShape(NiTriShapeData* pkData);

    // Writes texture set 0 from the reflection of the view direction about the world
    // normals and marks the data changed. Nothing without world normals or without
    // texture coordinates.
    void ComputeEnvMapCoordinates(const NiVec3& kCameraLocation);
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    // NiGeometry's, then the world normal array is allocated.
    void ResolveLinks(NiStream& kStream) override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};

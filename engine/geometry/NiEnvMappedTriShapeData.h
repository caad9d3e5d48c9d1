// NiEnvMappedTriShapeData: the triangle-list data of an environment-mapped shape.
#pragma once

#include "engine/geometry/NiTriShapeData.h"

class NiEnvMappedTriShapeData : public NiTriShapeData {
    NI_DECLARE_CLASS(NiEnvMappedTriShapeData)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiEnvMappedTriShapeData() = default;
    using NiTriShapeData::NiTriShapeData;

    void AppendDebugStrings(NiDebugLines& kLines) const override;
};

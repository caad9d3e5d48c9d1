// Rigid transform with uniform scale: p -> scale·(rotate·p) + translate.
#pragma once

#include "engine/core/NiMat3.h"
#include "engine/core/NiVec3.h"

class NiXform {
public:
    // The identity transform.
    NiXform() = default;
    NiXform(const NiMat3& kRotate, const NiVec3& kTranslate, float fScale)
        : rotate(kRotate), translate(kTranslate), scale(fScale)
    {
    }

    void MakeIdentity();

    bool operator==(const NiXform& kOther) const
    {
        return rotate == kOther.rotate && translate == kOther.translate &&
               scale == kOther.scale;
    }

    // scale·(rotate·p) + translate.
    NiVec3 TransformPoint(const NiVec3& kPoint) const;
    // scale·(rotate·v): a direction or offset, without the translation.
    NiVec3 TransformVector(const NiVec3& kVector) const;
    NiVec3 operator*(const NiVec3& kPoint) const { return TransformPoint(kPoint); }

    // this ∘ other: applying the result equals applying other, then this.
    NiXform operator*(const NiXform& kOther) const;

    // True with kOut the inverse transform. False, with kOut the identity, when the scale
    // is zero or not finite or the rotation cannot be inverted: a zero scale collapses
    // everything to one point and has no inverse.
    bool Inverse(NiXform& kOut) const;

    NiMat3 rotate = NiMat3::Identity;
    NiVec3 translate;
    float scale = 1.0f;
};

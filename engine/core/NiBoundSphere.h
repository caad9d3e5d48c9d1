// Bounding sphere: centre, radius and the flag that marks a sphere never computed.
#pragma once

#include <cstdint>

#include "engine/core/NiMat3.h"
#include "engine/core/NiPlaneEq.h"
#include "engine/core/NiVec3.h"

class NiStream;

class NiBoundSphere {
public:
    // Which side of a plane a sphere lies on (WhichSide).
    enum Side : int {
        SIDE_BOTH = 0,     // the plane cuts the sphere
        SIDE_POSITIVE = 1, // wholly where normal·p - constant >= radius
        SIDE_NEGATIVE = 2, // wholly where normal·p - constant <= -radius
    };

    // Centre (0,0,0), radius 0, unset.
    NiBoundSphere() = default;
    // A sphere with a value: the flag is clear.
    NiBoundSphere(const NiVec3& kCentre, float fRadius)
        : centre(kCentre), radius(fRadius), unset(0)
    {
    }
    // A copy is the same value, flag included; assignment (below) clears the flag.
    NiBoundSphere(const NiBoundSphere&) = default;
    // Copies centre and radius and clears the flag.
    NiBoundSphere& operator=(const NiBoundSphere& kOther)
    {
        centre = kOther.centre;
        radius = kOther.radius;
        unset = 0;
        return *this;
    }

    // The centre of the points' axis-aligned box and the radius reaching the farthest
    // point; clears the flag. With no points (iCount <= 0) centre and radius become 0 and
    // the flag is left as it was.
    void ComputeFromPoints(int iCount, const NiVec3* pakPoints);

    // Exact equality of radius and centre; the flag is ignored.
    bool Equals(const NiBoundSphere& kOther) const
    {
        return radius == kOther.radius && centre == kOther.centre;
    }
    bool operator==(const NiBoundSphere& kOther) const { return Equals(kOther); }

    // Grows this sphere to enclose the other.
    void Merge(const NiBoundSphere& kOther);

    // centre = s·(R·model centre) + t, radius = s·model radius; clears the flag.
    void SetTransformed(const NiBoundSphere& kModel, const NiMat3& kRotate,
                        const NiVec3& kTranslate, float fScale);

    // SIDE_NEGATIVE, SIDE_POSITIVE or SIDE_BOTH (the negative test comes first).
    int WhichSide(const NiPlaneEq& kPlane) const;

    // Whether spheres A and B, moving at constant velocities over [0, fTime], touch.
    static bool TestMovingIntersect(float fTime, const NiBoundSphere& kA, const NiVec3& kVelA,
                                    const NiBoundSphere& kB, const NiVec3& kVelB);
    // The same, with the first contact: its time in [0, fTime], the contact point and,
    // when bWantNormals is set, the unit normals (A's points from A towards B; B's is its
    // negation). Spheres that already overlap report time 0 and the middle of the centres.
    // The outputs are written only when the answer is true.
    static bool FindMovingIntersect(float fTime, const NiBoundSphere& kA, const NiVec3& kVelA,
                                    const NiBoundSphere& kB, const NiVec3& kVelB,
                                    float& fContactTime, NiVec3& kPoint, bool bWantNormals,
                                    NiVec3& kNormalA, NiVec3& kNormalB);

    // Stream form: the centre (three floats), then the radius; 16 bytes. The flag is not
    // stored and a read leaves it as it was (loaded geometry data recomputes a bound whose
    // flag is still set). A failed read leaves the sphere unchanged and answers false (the
    // stream records the failure).
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;

    // New heap text "name = (x,y,z) , radius"; the caller frees it with delete[].
    char* FormatDebugLine(const char* pcName) const;

    NiVec3 centre;
    float radius = 0.0f;
    // 1 until a computation or an assignment gives the sphere a value.
    std::uint8_t unset = 1;
};

// 3x3 matrix, row-major, applied to column vectors: (M·v)[i] = sum over j of m[i][j]·v[j].
#pragma once

#include "engine/core/NiVec3.h"

class NiStream;

class NiMat3 {
public:
    // All elements zero.
    constexpr NiMat3() = default;
    // The three vectors become the columns: m[i][j] = column j's component i.
    constexpr NiMat3(const NiVec3& kCol0, const NiVec3& kCol1, const NiVec3& kCol2)
        : m{{kCol0.x, kCol1.x, kCol2.x}, {kCol0.y, kCol1.y, kCol2.y}, {kCol0.z, kCol1.z, kCol2.z}}
    {
    }
    // Rows given element by element.
    constexpr NiMat3(float f00, float f01, float f02, float f10, float f11, float f12, float f20,
                     float f21, float f22)
        : m{{f00, f01, f02}, {f10, f11, f12}, {f20, f21, f22}}
    {
    }

    constexpr float GetEntry(int iRow, int iCol) const { return m[iRow][iCol]; }
    constexpr void SetEntry(int iRow, int iCol, float fValue) { m[iRow][iCol] = fValue; }
    // Column i: elements (0,i), (1,i), (2,i).
    constexpr NiVec3 GetColumn(int iCol) const { return {m[0][iCol], m[1][iCol], m[2][iCol]}; }
    constexpr void GetColumn(int iCol, NiVec3& kOut) const { kOut = GetColumn(iCol); }
    constexpr void SetColumn(int iCol, const NiVec3& kV)
    {
        m[0][iCol] = kV.x;
        m[1][iCol] = kV.y;
        m[2][iCol] = kV.z;
    }
    constexpr NiVec3 GetRow(int iRow) const { return {m[iRow][0], m[iRow][1], m[iRow][2]}; }
    constexpr void SetRow(int iRow, const NiVec3& kV)
    {
        m[iRow][0] = kV.x;
        m[iRow][1] = kV.y;
        m[iRow][2] = kV.z;
    }

    void MakeIdentity();
    void MakeDiagonal(float fA, float fB, float fC);
    // The axis rotations turn a column vector by -angle about the axis (right-hand rule);
    // VectorTimes (row vector times matrix) turns it by +angle.
    void MakeXRotation(float fAngle);
    void MakeYRotation(float fAngle);
    void MakeZRotation(float fAngle);
    // The axis is used as given (unit length expected).
    void MakeRotation(float fAngle, float fX, float fY, float fZ);
    void MakeRotation(float fAngle, const NiVec3& kAxis);

    // Exact comparison of all nine elements.
    bool operator==(const NiMat3& kOther) const;
    bool operator!=(const NiMat3& kOther) const { return !(*this == kOther); }

    // this × other.
    NiMat3 operator*(const NiMat3& kOther) const;
    // thisᵀ × other.
    NiMat3 TransposeTimes(const NiMat3& kOther) const;
    NiMat3 Transpose() const;
    NiMat3 Scaled(float fS) const;
    NiMat3 operator*(float fS) const { return Scaled(fS); }
    NiMat3 operator+(const NiMat3& kOther) const;
    NiMat3 operator-(const NiMat3& kOther) const;

    NiVec3 TimesVector(const NiVec3& kV) const;
    NiVec3 operator*(const NiVec3& kV) const { return TimesVector(kV); }
    // Row vector times matrix, that is Mᵀ·v.
    static NiVec3 VectorTimes(const NiVec3& kV, const NiMat3& kM);

    float Determinant() const;
    // True with kOut = M⁻¹; false when |det| is not above 1e-6. On false kOut holds the
    // identity, so a caller that ignores the answer still gets a harmless matrix.
    bool Inverse(NiMat3& kOut) const;

    // Angle in [0, pi] and unit axis of a rotation made by MakeRotation.
    void ToAngleAxis(float& fAngle, float& fX, float& fY, float& fZ) const;
    void ToAngleAxis(float& fAngle, NiVec3& kAxis) const;

    // Eigen decomposition of a symmetric matrix: row i of kVectors is the unit eigenvector
    // of afValues[i]. The order is the order the solver finds them in (not sorted); the
    // rows form a right-handed frame.
    void ComputeEigenvectors(float afValues[3], NiMat3& kVectors) const;
    // The two stages of ComputeEigenvectors. Tridiagonalize reduces this symmetric matrix
    // in closed form, writing the diagonal, the sub-diagonal (afSub[2] = 0) and the
    // orthogonal transform into kTransform. SolveTridiagonalQL diagonalises by the implicit
    // QL method with shifts, turning kTransform's columns into the eigenvectors; false
    // when an eigenvalue does not converge within 32 passes.
    void Tridiagonalize(float afDiag[3], float afSub[3], NiMat3& kTransform) const;
    static bool SolveTridiagonalQL(float afDiag[3], float afSub[3], NiMat3& kTransform);

    // Stream form: nine floats, row 0 first. A failed read leaves the matrix unchanged and
    // answers false (the stream records the failure).
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;

    // New heap text "name = ((..),(..),(..))", rows in order; the caller frees it with
    // delete[].
    char* FormatDebugLine(const char* pcName) const;

    static const NiMat3 Zero;
    static const NiMat3 Identity;

    float m[3][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
};

inline constexpr NiMat3 NiMat3::Zero{};
inline constexpr NiMat3 NiMat3::Identity{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// Row vector times matrix (VectorTimes).
inline NiVec3 operator*(const NiVec3& kV, const NiMat3& kM)
{
    return NiMat3::VectorTimes(kV, kM);
}

// pakOut[i] = kRotate·pakIn[i] + kTranslate for i below uiCount.
void TransformPointArray(const NiMat3& kRotate, const NiVec3& kTranslate, unsigned int uiCount,
                         const NiVec3* pakIn, NiVec3* pakOut);

// Bernstein–Bezier basis functions of the patch families: triangles of degree 2, 3 and 4
// and tensor-product rectangles of degree 2 and 3, with their partial derivatives.
#pragma once

#include <cstdint>

// Weights of the triangle control points in place order (row k = power of v, column j =
// power of u: place k(2n + 3 - k)/2 + j), at (u, v) with w = 1 - u - v. The derivative
// arrays may be null.
void NiBezierTriangleBasis(uint32_t uiDegree, float fU, float fV, float* pfValue, float* pfDu,
                           float* pfDv);
// Weights of the rectangle control points (row j along v, column k along u: place
// j(n + 1) + k): B_j(v) · B_k(u). The derivative arrays may be null.
void NiBezierRectangleBasis(uint32_t uiDegree, float fU, float fV, float* pfValue, float* pfDu,
                            float* pfDv);
// Control points of a triangle / rectangle of the degree.
constexpr uint32_t NiBezierTriangleCount(uint32_t uiDegree) {
    return (uiDegree + 1) * (uiDegree + 2) / 2;
}
constexpr uint32_t NiBezierRectangleCount(uint32_t uiDegree) {
    return (uiDegree + 1) * (uiDegree + 1);
}

// Bernstein–Bezier basis functions of triangles and rectangles.
#include "engine/surface/NiBezierBasis.h"

namespace {

// Multinomial coefficient n! / (i! j! k!).
float Multinomial(uint32_t n, uint32_t i, uint32_t j, uint32_t k) {
    static const float s_afFactorial[] = {1, 1, 2, 6, 24};
    return s_afFactorial[n] / (s_afFactorial[i] * s_afFactorial[j] * s_afFactorial[k]);
}

float Power(float fX, uint32_t e) {
    float f = 1.0f;
    for (uint32_t i = 0; i < e; ++i) f *= fX;
    return f;
}

// Bernstein polynomials of degree n at x and their derivatives.
void Bernstein(uint32_t n, float x, float* pfB, float* pfD) {
    const float y = 1.0f - x;
    if (n == 2) {
        pfB[0] = y * y;
        pfB[1] = 2.0f * x * y;
        pfB[2] = x * x;
        pfD[0] = -2.0f * y;
        pfD[1] = 2.0f * (1.0f - 2.0f * x);
        pfD[2] = 2.0f * x;
    } else {
        pfB[0] = y * y * y;
        pfB[1] = 3.0f * x * y * y;
        pfB[2] = 3.0f * x * x * y;
        pfB[3] = x * x * x;
        pfD[0] = -3.0f * y * y;
        pfD[1] = 3.0f * y * (1.0f - 3.0f * x);
        pfD[2] = 3.0f * x * (2.0f - 3.0f * x);
        pfD[3] = 3.0f * x * x;
    }
}

}  // namespace

void NiBezierTriangleBasis(uint32_t n, float fU, float fV, float* pfValue, float* pfDu,
                           float* pfDv) {
    if (n < 2 || n > 4) return;
    const float fW = 1.0f - fU - fV;
    uint32_t uiPlace = 0;
    for (uint32_t k = 0; k <= n; ++k) {
        for (uint32_t j = 0; j + k <= n; ++j, ++uiPlace) {
            const uint32_t i = n - j - k;
            const float c = Multinomial(n, i, j, k);
            pfValue[uiPlace] = c * Power(fW, i) * Power(fU, j) * Power(fV, k);
            if (!pfDu || !pfDv) continue;
            // d/du and d/dv with dw/du = dw/dv = -1.
            const float fDw = i ? float(i) * Power(fW, i - 1) : 0.0f;
            const float fDuPart = j ? float(j) * Power(fU, j - 1) : 0.0f;
            const float fDvPart = k ? float(k) * Power(fV, k - 1) : 0.0f;
            pfDu[uiPlace] = c * Power(fV, k) *
                            (fDuPart * Power(fW, i) - fDw * Power(fU, j));
            pfDv[uiPlace] = c * Power(fU, j) *
                            (fDvPart * Power(fW, i) - fDw * Power(fV, k));
        }
    }
}

void NiBezierRectangleBasis(uint32_t n, float fU, float fV, float* pfValue, float* pfDu,
                            float* pfDv) {
    if (n < 2 || n > 3) return;
    float afBu[4], afDu[4], afBv[4], afDv[4];
    Bernstein(n, fU, afBu, afDu);
    Bernstein(n, fV, afBv, afDv);
    for (uint32_t j = 0; j <= n; ++j) {
        for (uint32_t k = 0; k <= n; ++k) {
            const uint32_t uiPlace = j * (n + 1) + k;
            pfValue[uiPlace] = afBv[j] * afBu[k];
            if (pfDu) pfDu[uiPlace] = afBv[j] * afDu[k];
            if (pfDv) pfDv[uiPlace] = afDv[j] * afBu[k];
        }
    }
}

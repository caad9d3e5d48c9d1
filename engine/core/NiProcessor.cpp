// Processor detection (the identification instruction where the processor has it) and the
// plain and scheduled batch transforms.
#include "engine/core/NiProcessor.h"

#include "engine/core/NiSystem.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define NI_HAS_CPUID 1
#else
#define NI_HAS_CPUID 0
#endif

uint8_t NiProcessorDetected = 0;
uint32_t NiProcessorKind = 0;
NiTransformPointsFunction NiTransformPointsBatch = &NiTransformPointsPlain;
NiTransformNormalsFunction NiTransformNormalsBatch = &NiTransformNormalsPlain;

namespace {

constexpr uint32_t EXTENDED_RANGE = 0x80000000u;
constexpr uint32_t EXTENDED_FEATURES = 0x80000001u;
constexpr uint32_t EXTENDED_RANGE_BIT = 1u << 31;  // the extended range exists
// The extended feature that marks kind 6: 64-bit mode, which every x86-64 processor has, so
// that every such processor is of the kind with every feature.
constexpr uint32_t EXTENDED_KIND_BIT = 1u << 29;
constexpr uint32_t MMX_BIT = 1u << 23;
constexpr uint32_t CMOV_BIT = 1u << 15;
constexpr uint32_t EXTENDED_KIND = 6;
constexpr uint32_t MAX_KIND = 6;

// The last value an identification query returned.
uint32_t s_uiIdentificationWord = 0;

// One identification query; false where the processor has no such instruction.
bool QueryIdentification(uint32_t uiFunction, uint32_t& ruiEax, uint32_t& ruiEdx) {
#if NI_HAS_CPUID
    uint32_t uiEbx = 0, uiEcx = 0;
    __cpuid(uiFunction, ruiEax, uiEbx, uiEcx, ruiEdx);
    return true;
#else
    (void)uiFunction;
    ruiEax = ruiEdx = 0;
    return false;
#endif
}

}  // namespace

void NiDetectProcessor() {
    NiProcessorDetected = 1;
    NiOutputDebugString(
        "Nimbusware WARNING: Processor detection code: benign first-chance exception possible\n");
    uint32_t uiEax = 0, uiEdx = 0;
    if (!QueryIdentification(EXTENDED_RANGE, uiEax, uiEdx)) {
        NiProcessorKind = 0;
        return;
    }
    s_uiIdentificationWord = uiEax;
    if (uiEax & EXTENDED_RANGE_BIT) {
        // The extended feature word: a processor with the 64-bit mode is of kind 6.
        if (QueryIdentification(EXTENDED_FEATURES, uiEax, uiEdx)) {
            s_uiIdentificationWord = uiEdx;
            if (uiEdx & EXTENDED_KIND_BIT) {
                NiProcessorKind = EXTENDED_KIND;
                return;
            }
        } else {
            s_uiIdentificationWord = 0;
        }
    }
    if (!QueryIdentification(1, uiEax, uiEdx)) {
        NiProcessorKind = 0;
        return;
    }
    s_uiIdentificationWord = uiEdx;
    bool bMmx = (uiEdx & MMX_BIT) != 0;
    bool bCmov = (uiEdx & CMOV_BIT) != 0;
    NiProcessorKind = bMmx ? (bCmov ? 4 : 2) : (bCmov ? 3 : 1);
}

void NiSelectBatchTransforms() {
    if (!NiProcessorDetected) NiDetectProcessor();
    if (NiProcessorKind == 0) {
        NiTransformPointsBatch = &NiTransformPointsPlain;
        NiTransformNormalsBatch = &NiTransformNormalsPlain;
    } else if (NiProcessorKind <= MAX_KIND) {
        NiTransformPointsBatch = &NiTransformPointsScheduled;
        NiTransformNormalsBatch = &NiTransformNormalsScheduled;
    }
}

void NiTransformPointsPlain(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                            const NiMat3& kRotate, float fScale, const NiVec3& kTranslate) {
    uint32_t uiN = uiCount & 0xFFFFu;
    for (uint32_t i = 0; i < uiN; ++i) {
        const NiVec3& v = pkSource[i];
        NiVec3& out = pkDest[i];
        out.x = ((kRotate.m[0][0] * v.x + kRotate.m[0][1] * v.y) + kRotate.m[0][2] * v.z) * fScale + kTranslate.x;
        out.y = ((kRotate.m[1][0] * v.x + kRotate.m[1][1] * v.y) + kRotate.m[1][2] * v.z) * fScale + kTranslate.y;
        out.z = ((kRotate.m[2][0] * v.x + kRotate.m[2][1] * v.y) + kRotate.m[2][2] * v.z) * fScale + kTranslate.z;
    }
}

void NiTransformPointsScheduled(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                                const NiMat3& kRotate, float fScale, const NiVec3& kTranslate) {
    uint32_t uiN = uiCount & 0xFFFFu;
    const float m00 = kRotate.m[0][0], m01 = kRotate.m[0][1], m02 = kRotate.m[0][2];
    const float m10 = kRotate.m[1][0], m11 = kRotate.m[1][1], m12 = kRotate.m[1][2];
    const float m20 = kRotate.m[2][0], m21 = kRotate.m[2][1], m22 = kRotate.m[2][2];
    for (uint32_t i = 0; i < uiN; ++i) {
        const float x = pkSource[i].x, y = pkSource[i].y, z = pkSource[i].z;
        float a = m00 * x, b = m10 * x, c = m20 * x;
        a += m01 * y;
        b += m11 * y;
        c += m21 * y;
        a += m02 * z;
        b += m12 * z;
        c += m22 * z;
        pkDest[i].x = a * fScale + kTranslate.x;
        pkDest[i].y = b * fScale + kTranslate.y;
        pkDest[i].z = c * fScale + kTranslate.z;
    }
}

void NiTransformNormalsPlain(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                             const NiMat3& kRotate) {
    uint32_t uiN = uiCount & 0xFFFFu;
    for (uint32_t i = 0; i < uiN; ++i) {
        const NiVec3& v = pkSource[i];
        pkDest[i].x = (kRotate.m[0][0] * v.x + kRotate.m[0][1] * v.y) + kRotate.m[0][2] * v.z;
        pkDest[i].y = (kRotate.m[1][0] * v.x + kRotate.m[1][1] * v.y) + kRotate.m[1][2] * v.z;
        pkDest[i].z = (kRotate.m[2][0] * v.x + kRotate.m[2][1] * v.y) + kRotate.m[2][2] * v.z;
    }
}

void NiTransformNormalsScheduled(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                                 const NiMat3& kRotate) {
    uint32_t uiN = uiCount & 0xFFFFu;
    const float m00 = kRotate.m[0][0], m01 = kRotate.m[0][1], m02 = kRotate.m[0][2];
    const float m10 = kRotate.m[1][0], m11 = kRotate.m[1][1], m12 = kRotate.m[1][2];
    const float m20 = kRotate.m[2][0], m21 = kRotate.m[2][1], m22 = kRotate.m[2][2];
    for (uint32_t i = 0; i < uiN; ++i) {
        const float x = pkSource[i].x, y = pkSource[i].y, z = pkSource[i].z;
        float a = m00 * x, b = m10 * x, c = m20 * x;
        a += m01 * y;
        b += m11 * y;
        c += m21 * y;
        pkDest[i].x = a + m02 * z;
        pkDest[i].y = b + m12 * z;
        pkDest[i].z = c + m22 * z;
    }
}

// Processor detection and the batch transforms that carry whole vertex and normal arrays
// into world space.
#pragma once

#include <cstdint>

#include "engine/core/NiMat3.h"
#include "engine/core/NiVec3.h"

// For each i below the low 16 bits of uiCount:
// pkDest[i] = fScale * (kRotate * pkSource[i]) + kTranslate. Source and destination are
// distinct arrays of the same length.
using NiTransformPointsFunction = void (*)(uint32_t uiCount, const NiVec3* pkSource,
                                           NiVec3* pkDest, const NiMat3& kRotate, float fScale,
                                           const NiVec3& kTranslate);
// For each i below the low 16 bits of uiCount: pkDest[i] = kRotate * pkSource[i] (not
// renormalised).
using NiTransformNormalsFunction = void (*)(uint32_t uiCount, const NiVec3* pkSource,
                                            NiVec3* pkDest, const NiMat3& kRotate);

// Set once NiDetectProcessor has run.
extern uint8_t NiProcessorDetected;
// 0 to 6: 0 no identification instruction; 1 to 4 by the MMX and conditional-move
// features (neither, MMX only, conditional move only, both); 6 a processor with the
// 64-bit mode (every x86-64 processor).
extern uint32_t NiProcessorKind;
// The routines every world-space array update calls; chosen at start-up by
// NiSelectBatchTransforms (plain for kind 0, scheduled for 1 to 6).
extern NiTransformPointsFunction NiTransformPointsBatch;
extern NiTransformNormalsFunction NiTransformNormalsBatch;

// Identifies the processor and sets NiProcessorKind (and NiProcessorDetected).
void NiDetectProcessor();
// Detects the processor when that has not happened yet and sets both routine pointers by
// the kind; a kind outside 0..6 leaves them as they are. The core registration
// (NiRegisterCoreClasses) calls it at start-up; until then the plain routines serve, with
// the same results.
void NiSelectBatchTransforms();

// Every routine computes each output component as ((m[r][0] x + m[r][1] y) + m[r][2] z),
// times the scale and plus the translation for points, in single precision, so that the
// choice of routine never changes a result. The scheduled forms work on the three rows
// together.
void NiTransformPointsPlain(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                            const NiMat3& kRotate, float fScale, const NiVec3& kTranslate);
void NiTransformPointsScheduled(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                                const NiMat3& kRotate, float fScale, const NiVec3& kTranslate);
void NiTransformNormalsPlain(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                             const NiMat3& kRotate);
void NiTransformNormalsScheduled(uint32_t uiCount, const NiVec3* pkSource, NiVec3* pkDest,
                                 const NiMat3& kRotate);

// Table-driven square root: a shift, a mask and one table read.
#pragma once

#include <cstdint>

// 256 mantissa fields: entries 0..127 are the roots of 1 + i/128, entries 128..255 those
// of 2 + i/64, each rounded to single precision. Built before the program's main runs;
// null after NiFreeFastSqrtTable.
extern const std::uint32_t* NiFastSqrtTable;

// Fills the table (again) and points NiFastSqrtTable at it.
void NiBuildFastSqrtTable();
// Detaches the table; NiFastSqrt then computes its result with the library root.
void NiFreeFastSqrtTable();

// Square root from the top seven mantissa bits of x and the table. Exact when the other
// mantissa bits of x are zero. 0 for 0 and for negative input; denormals take the library
// root (the table has no entry for them).
float NiFastSqrt(float fX);

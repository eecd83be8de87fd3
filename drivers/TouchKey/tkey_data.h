// Touch sensing over the controller's readings: one gray level per point, the calibration of
// each point's discharge setting, the tracking of each point's untouched (reference) level,
// and, once per scan, the touched point and the touch intensity from the nine differences.
//
// A point that cannot be calibrated is suspected; ten failed initialisations in a row make it a
// dead cell, which reads as untouched from then on without touching the bus.

#pragma once

#include "base/types.h"
#include "drivers/TouchKey/tkey_lld.h"

inline constexpr UINT32 TKEY_NE_BUFFER_SIZE = 40;  // readings kept per point
inline constexpr UINT32 TKEY_NE_SUM_SIZE = 30;     // of which the older 30 are summed
inline constexpr UINT8 TKEY_MAX_SUSPECTED_DEGREE = 10;

// Per-point calibration and tracking state.
extern INT32 tkey_disch[TKEY_POINT_NUM];
extern INT32 tkey_refData[TKEY_POINT_NUM];
extern INT32 tkey_pastData[TKEY_POINT_NUM];
extern INT32 tkey_stableCnt[TKEY_POINT_NUM];
extern INT32 tkey_stableSum[TKEY_POINT_NUM];
extern INT32 tkey_adjacentDiffSum[TKEY_POINT_NUM];
extern UINT8 tkey_isDeadCell[TKEY_POINT_NUM];
extern UINT8 tkey_suspectedDegree[TKEY_POINT_NUM];
extern INT32 ne_buffer[TKEY_POINT_NUM][TKEY_NE_BUFFER_SIZE];
extern UINT32 ne_bufferIdx;
extern INT32 ne_pastDataSum[TKEY_POINT_NUM];
extern UINT8 tkey_isAbnormalIntensity;

extern INT32 tkey_SODLowerlimit;  // least touch intensity that is a touch
extern INT32 tkey_OneKeyLimit;    // least single-point difference of a touch

void tkey_SetInsensitivity(INT32 limit);
INT32 tkey_GetInsensitivity();

UINT8 tkey_data_Init();                  // 1 when every point calibrates
UINT8 tkey_data_InitPoint(UINT32 point);  // 1 when the point calibrates
UINT8 tkey_data_SetPointAdcCond(UINT32 point);
void tkey_data_InitDeadcellInfo();       // forgets suspicion and dead cells but predefined ones
void tkey_data_GetPointData(UINT32* out, UINT32 point);
void tkey_data_GetGraylevelData(UINT32 out[TKEY_POINT_NUM]);
void tkey_data_UpdateReference(const UINT32 readings[TKEY_POINT_NUM]);
// The differences of this scan, the touched point (-1: none) and the intensity.
void tkey_data_GetTouchInfo(const UINT32 readings[TKEY_POINT_NUM], INT32 diffs[TKEY_POINT_NUM],
                            INT32* point, INT32* intensity);
// The three-point window with the largest sum (the first on a tie) and its strongest point.
UINT32 tkey_data_GetMaximumSubwindow(const INT32 weights[TKEY_POINT_NUM], UINT32* centre);
INT32 tkey_data_GetPrecisePointIdx(const INT32 diffs[TKEY_POINT_NUM], UINT32 centre,
                                   INT32 intensity);
void tkey_data_Preprocess();

// Prints "%4.d:\t%s%s": the line, the name padded to 16, each value as a sign and two hex
// digits of its low byte; only with the external flag and debug-mask bit 0x8000000.
void tkey_debug_ReportSignedArray(const char* file, UINT32 line, const char* name,
                                  const INT32* values, UINT32 count, UINT8 external);
void tkey_debug_ReportUnsignedArray(const char* file, UINT32 line, const char* name,
                                    const UINT32* values, UINT32 count, UINT8 external);

#include "drivers/TouchKey/tkey_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/DBGUTL/debug.h"
#include "drivers/TouchKey/tkey.h"
#include "drivers/TouchKey/tkey_msg.h"

namespace {

constexpr UINT32 kMaxMeasurements = 50;  // per point calibration
constexpr INT32 kSaturationStep = 3;
constexpr INT32 kStableReadings = 10;
constexpr INT32 kStableStep = 2;         // larger moves than this are not "stable"
constexpr INT32 kReferenceMargin = 3;    // a stable level this far above is a finger
constexpr INT32 kNegEdge = 2;
constexpr INT32 kContactBonus = 2;
constexpr INT32 kHeldContactDiff = 5;
constexpr UINT32 kNeighbourPoint = TKEY_BUTTON_DOWN;  // bent by the OK key's press
constexpr UINT32 kHeldStates = 0xA6;     // long key, typematic, drag long key, drag typematic

constexpr UINT32 kWindows[TKEY_POINT_NUM][3] = {
    {0, 1, 3}, {0, 1, 2}, {1, 2, 5}, {0, 3, 6}, {4, 4, 4},
    {2, 5, 8}, {3, 6, 7}, {6, 7, 8}, {7, 8, 5},
};

INT32 Upper(UINT32 p) { return static_cast<INT32>(tkey_UpperLimitLevel(p)); }
INT32 Lower(UINT32 p) { return static_cast<INT32>(tkey_LowerLimitLevel(p)); }
INT32 Max(UINT32 p) { return static_cast<INT32>(tkey_MaxGrayLevel(p)); }

void ProgramPoint(UINT32 point, INT32 disch) {
  tkey_lld_SetPointAdcCond(static_cast<UINT8>(disch + tkey_adcCondGap[point]),
                           static_cast<UINT8>(disch), point);
}

INT32 Measure(UINT32 point, INT32 disch, UINT32* count) {
  ProgramPoint(point, disch);
  UINT32 gray = 0;
  tkey_data_GetPointData(&gray, point);
  ++*count;
  return static_cast<INT32>(gray);
}

void ClearStability(UINT32 p) {
  tkey_stableCnt[p] = 0;
  tkey_stableSum[p] = 0;
  tkey_adjacentDiffSum[p] = 0;
}

void RefillHistory(UINT32 p, INT32 level) {
  for (INT32& v : ne_buffer[p]) v = level;
  ne_pastDataSum[p] = level * static_cast<INT32>(TKEY_NE_SUM_SIZE);
}

// The reading `age` scans old (0: the newest) of a point.
INT32& History(UINT32 p, UINT32 age) {
  return ne_buffer[p][(ne_bufferIdx + TKEY_NE_BUFFER_SIZE - age) % TKEY_NE_BUFFER_SIZE];
}

void FormatValues(char* out, size_t size, const INT32* values, UINT32 count) {
  size_t used = 0;
  out[0] = '\0';
  for (UINT32 i = 0; i < count && used < size; ++i) {
    const INT32 v = values[i];
    const unsigned magnitude = static_cast<unsigned>(v < 0 ? -v : v) & 0xFF;
    const int n = std::snprintf(out + used, size - used, "%s%c%02X", i ? " " : "",
                                v < 0 ? '-' : ' ', magnitude);
    if (n < 0) break;
    used += static_cast<size_t>(n);
  }
}

void ReportInitResult() {
  INT32 degrees[TKEY_POINT_NUM], dead[TKEY_POINT_NUM];
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    degrees[p] = tkey_suspectedDegree[p];
    dead[p] = tkey_isDeadCell[p];
  }
  tkey_debug_ReportSignedArray(__FILE__, __LINE__, "SUSPECTED", degrees, TKEY_POINT_NUM, 1);
  tkey_debug_ReportSignedArray(__FILE__, __LINE__,
                               "TOUCHKEY HAS SOME DEADCELL (1 means it has been dead)", dead,
                               TKEY_POINT_NUM, 1);
  tkey_debug_ReportSignedArray(__FILE__, __LINE__, "DISCH", tkey_disch, TKEY_POINT_NUM, 1);
}

}  // namespace

INT32 tkey_disch[TKEY_POINT_NUM];
INT32 tkey_refData[TKEY_POINT_NUM];
INT32 tkey_pastData[TKEY_POINT_NUM];
INT32 tkey_stableCnt[TKEY_POINT_NUM];
INT32 tkey_stableSum[TKEY_POINT_NUM];
INT32 tkey_adjacentDiffSum[TKEY_POINT_NUM];
UINT8 tkey_isDeadCell[TKEY_POINT_NUM];
UINT8 tkey_suspectedDegree[TKEY_POINT_NUM];
INT32 ne_buffer[TKEY_POINT_NUM][TKEY_NE_BUFFER_SIZE];
UINT32 ne_bufferIdx = TKEY_NE_BUFFER_SIZE - 1;
INT32 ne_pastDataSum[TKEY_POINT_NUM];
UINT8 tkey_isAbnormalIntensity = 0;

INT32 tkey_SODLowerlimit = 6;
INT32 tkey_OneKeyLimit = 4;

void tkey_SetInsensitivity(INT32 limit) { tkey_SODLowerlimit = limit; }
INT32 tkey_GetInsensitivity() { return tkey_SODLowerlimit; }

// ---- Readings ----

// A dead cell is not read: it always stands at its upper limit, which is never a touch.
void tkey_data_GetPointData(UINT32* out, UINT32 point) {
  if (tkey_isDeadCell[point]) {
    *out = tkey_UpperLimitLevel(point);
    return;
  }
  UINT8 raw = 0;
  tkey_lld_GetSPRawData(&raw, tkey_pointIdx2PointPinIdx[point]);
  *out = tkey_GrayLevel(raw, point);
}

void tkey_data_GetGraylevelData(UINT32 out[TKEY_POINT_NUM]) {
  tkey_lld_WriteRegister(1, 0xF4);
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) tkey_data_GetPointData(&out[p], p);
  tkey_lld_WriteRegister(1, 0xF0);
}

// ---- Calibration ----

// Aims the point's reading at the middle of its range: out of saturation in steps of three,
// then one step at a time towards the middle while that brings it no further away.
UINT8 tkey_data_SetPointAdcCond(UINT32 point) {
  if (tkey_isDeadCell[point]) return 1;
  const INT32 middle = (Lower(point) + Upper(point)) / 2;
  UINT32 count = 0;
  INT32 disch = tkey_disch[point];
  INT32 reading = Measure(point, disch, &count);
  while (reading >= Max(point)) {
    if (count >= kMaxMeasurements) return 0;
    disch += kSaturationStep;
    reading = Measure(point, disch, &count);
  }
  while (disch > 0) {
    if (count >= kMaxMeasurements) return 0;
    const INT32 probe = Measure(point, disch - 1, &count);
    if (std::abs(probe - middle) > std::abs(reading - middle)) break;
    --disch;
    reading = probe;
  }
  tkey_disch[point] = disch;
  if (reading < Lower(point) || reading > Upper(point)) return 0;
  ProgramPoint(point, disch);
  return 1;
}

UINT8 tkey_data_InitPoint(UINT32 point) {
  const INT32 upper = Upper(point);
  tkey_disch[point] = tkey_initDisch[point];
  RefillHistory(point, upper);
  tkey_refData[point] = upper;
  tkey_pastData[point] = upper;
  ClearStability(point);
  return tkey_data_SetPointAdcCond(point);
}

UINT8 tkey_data_Init() {
  tkey_isAbnormalIntensity = 0;
  ne_bufferIdx = TKEY_NE_BUFFER_SIZE - 1;
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    if (!tkey_data_InitPoint(p)) {
      if (tkey_suspectedDegree[p] < TKEY_MAX_SUSPECTED_DEGREE) ++tkey_suspectedDegree[p];
      if (tkey_suspectedDegree[p] >= TKEY_MAX_SUSPECTED_DEGREE) tkey_isDeadCell[p] = 1;
      ReportInitResult();
      return 0;
    }
    if (tkey_suspectedDegree[p] && !tkey_isDeadCell[p]) --tkey_suspectedDegree[p];
  }
  ReportInitResult();
  return 1;
}

void tkey_data_InitDeadcellInfo() {
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    if (tkey_predefinedDeadKey[p]) continue;
    tkey_isDeadCell[p] = 0;
    tkey_suspectedDegree[p] = 0;
  }
}

// ---- Reference tracking ----

void tkey_data_UpdateReference(const UINT32 readings[TKEY_POINT_NUM]) {
  // Pressing the OK key bends the pad under it; right after the release the point below the
  // key may read high for a moment, and its reference is rebuilt rather than trusted.
  if (tkey_isNeighborKeyPended > 0) {
    --tkey_isNeighborKeyPended;
    DBG_LINE(KTOUCHKEY, "[5] wait for rising edge, rawData: %d, refData: %d",
             static_cast<int>(readings[kNeighbourPoint]),
             static_cast<int>(tkey_refData[kNeighbourPoint]));
    if (static_cast<INT32>(readings[kNeighbourPoint]) > tkey_refData[kNeighbourPoint]) {
      tkey_data_InitPoint(kNeighbourPoint);
      DBG_LINE(KTOUCHKEY, "[5] Button reference cleared!");
    }
  }

  ne_bufferIdx = (ne_bufferIdx + 1) % TKEY_NE_BUFFER_SIZE;
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    const INT32 now = static_cast<INT32>(readings[p]);

    // The sum covers the readings 10 to 39 scans old: the slow background.
    ne_pastDataSum[p] += History(p, 10) - History(p, 0);
    History(p, 0) = now;
    INT32 real = 0;
    for (UINT32 age = 10; age < TKEY_NE_BUFFER_SIZE; ++age) real += History(p, age);
    if (real != ne_pastDataSum[p] && DBG_ON(KTOUCHKEY)) {
      sprintln("datasum var error at point %u, var: %d, real: %d", static_cast<unsigned>(p),
               static_cast<int>(ne_pastDataSum[p]), static_cast<int>(real));
    }

    // A level that dropped and settled (a finger lifted from a point that drifted up with it)
    // becomes the reference at once.
    const INT32 a = History(p, 0), b = History(p, 1), c = History(p, 2);
    const INT32 hi = a > b ? (a > c ? a : c) : (b > c ? b : c);
    const INT32 lo = a < b ? (a < c ? a : c) : (b < c ? b : c);
    const INT32 recent = (a + b + c) / 3;
    if (hi - lo < kNegEdge &&
        ne_pastDataSum[p] / static_cast<INT32>(TKEY_NE_SUM_SIZE) - recent > kNegEdge) {
      DBG_LINE(KTOUCHKEY, "NEG EDGE DETECTED!!!!!!!");
      tkey_refData[p] = recent + 1;
      RefillHistory(p, tkey_refData[p]);
    }

    // Ten quiet readings in a row follow a slow drift, but never up onto a resting finger.
    const INT32 step = tkey_pastData[p] - now;
    tkey_adjacentDiffSum[p] += step;
    if (std::abs(tkey_adjacentDiffSum[p]) > kStableStep || std::abs(step) > kStableStep) {
      ClearStability(p);
    } else {
      if (tkey_stableCnt[p] < kStableReadings) {
        ++tkey_stableCnt[p];
        tkey_stableSum[p] += now;
      }
      if (tkey_stableCnt[p] >= kStableReadings) {
        const INT32 average = tkey_stableSum[p] / kStableReadings;
        ClearStability(p);
        if (average < tkey_refData[p] + kReferenceMargin) {
          tkey_refData[p] = average;
        } else if (tkey_refData[p] == Upper(p)) {
          tkey_data_InitPoint(p);
        }
      }
    }

    tkey_pastData[p] = now;
    if (tkey_refData[p] < Lower(p) || tkey_refData[p] > Upper(p)) tkey_data_InitPoint(p);
  }
}

// ---- Touch detection ----

UINT32 tkey_data_GetMaximumSubwindow(const INT32 weights[TKEY_POINT_NUM], UINT32* centre) {
  UINT32 best = 0;
  INT32 best_sum = 0;
  for (UINT32 w = 0; w < TKEY_POINT_NUM; ++w) {
    const INT32 sum = weights[kWindows[w][0]] + weights[kWindows[w][1]] + weights[kWindows[w][2]];
    if (w == 0 || sum > best_sum) {
      best = w;
      best_sum = sum;
    }
  }
  UINT32 strongest = kWindows[best][0];
  for (UINT32 i = 1; i < 3; ++i) {
    if (weights[kWindows[best][i]] > weights[strongest]) strongest = kWindows[best][i];
  }
  *centre = strongest;
  return best;
}

// While a press is held, the point in contact keeps the report unless another point clearly
// took over: a finger rolling a little must not turn a long press into a different key.
INT32 tkey_data_GetPrecisePointIdx(const INT32 diffs[TKEY_POINT_NUM], UINT32 centre,
                                   INT32 intensity) {
  if (intensity < tkey_SODLowerlimit) return -1;
  const UINT32 contact = tkey_contactPointName;
  if (contact < TKEY_POINT_NUM && (tkey_GetCurrentMsgStatus() & kHeldStates) &&
      (diffs[contact] > kHeldContactDiff || diffs[contact] >= diffs[centre] - 1)) {
    return static_cast<INT32>(contact);
  }
  return static_cast<INT32>(centre);
}

void tkey_data_GetTouchInfo(const UINT32 readings[TKEY_POINT_NUM], INT32 diffs[TKEY_POINT_NUM],
                            INT32* point, INT32* intensity) {
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    const INT32 d = static_cast<INT32>(readings[p]) - tkey_refData[p];
    diffs[p] = d > 0 ? d : 0;
  }
  if (DBG_ON(KTOUCHKEY_DIFF) && tkey_getIsDiffDataViewEnabled()) {
    tkey_debug_ReportSignedArray(__FILE__, __LINE__, "DIFF", diffs, TKEY_POINT_NUM, 1);
  }

  INT32 weights[TKEY_POINT_NUM];
  std::memcpy(weights, diffs, sizeof weights);
  if (tkey_contactPointName < TKEY_POINT_NUM) weights[tkey_contactPointName] += kContactBonus;
  UINT32 centre = 0;
  const UINT32 w = tkey_data_GetMaximumSubwindow(weights, &centre);

  INT32 sum = 0, largest = 0;
  for (UINT32 i = 0; i < 3; ++i) {
    const INT32 d = diffs[kWindows[w][i]];
    sum += d;
    if (d > largest) largest = d;
  }
  *intensity = largest < tkey_OneKeyLimit ? 0 : sum;
  *point = tkey_data_GetPrecisePointIdx(diffs, centre, *intensity);
}

void tkey_data_Preprocess() {}

// ---- Diagnostics ----

void tkey_debug_ReportSignedArray(const char* file, UINT32 line, const char* name,
                                  const INT32* values, UINT32 count, UINT8 external) {
  (void)file;
  if (!external || !DBG_ON(KTOUCHKEY)) return;
  char text[160];
  FormatValues(text, sizeof text, values, count);
  sprintln("%4.d:\t%-16s%s", static_cast<int>(line), name, text);
}

void tkey_debug_ReportUnsignedArray(const char* file, UINT32 line, const char* name,
                                    const UINT32* values, UINT32 count, UINT8 external) {
  INT32 signed_values[32];
  if (count > 32) count = 32;
  for (UINT32 i = 0; i < count; ++i) signed_values[i] = static_cast<INT32>(values[i] & 0xFF);
  tkey_debug_ReportSignedArray(file, line, name, signed_values, count, external);
}

// The resource image and the bitmap holder.

#include "GLib/bmp_holder.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/init_order.h"
#include "base/memory_pool.h"
#include "base/panic.h"

namespace {

// Where the tag check and the picture check report from.
constexpr const char* kSource = "GLib\\src\\BmpAPI_Grafix";
constexpr int kTagLine = 47;
constexpr int kPictureLine = 111;

// The screen's size bounds every picture.
constexpr INT32 kMaxWidth = 320;
constexpr INT32 kMaxHeight = 240;

// "BMP", GetBmpImage's lock. Kept with the holder, so that it outlives the panic service's
// disarming at the end of a host run.
SmartPtr<CCriticalSection> gBmpCS INIT_ORDER(INIT_PRIO_BMP_HOLDER);

fontRcd* Font(UINT32 offset) { return reinterpret_cast<fontRcd*>(TheBmpHolder.GetData(offset)); }

}  // namespace

CBmpHolder TheBmpHolder INIT_ORDER(INIT_PRIO_BMP_HOLDER);

fontRcd* SS_16b = nullptr;
fontRcd* SS_16d = nullptr;
fontRcd* SS_18b = nullptr;
fontRcd* SS_18d = nullptr;
fontRcd* SS_20b = nullptr;
fontRcd* SS_20d = nullptr;
fontRcd* SS_24b = nullptr;
fontRcd* SS_24d = nullptr;

// ---- The holder ----

void CBmpHolder::Create(UINT32 baseAddr) {
  mpCS = new CCriticalSection("BMP_HOLDER", 0);
  SmartLock<CCriticalSection> lock(*mpCS);
  m_BaseAddr = baseAddr;
}

UINT8* CBmpHolder::GetData(UINT32 offset) {
  SmartLock<CCriticalSection> lock(*mpCS);
  return U32_TO_PTR(UINT8*, m_BaseAddr + offset);
}

const char* CBmpHolder::GetMagic() { return reinterpret_cast<const char*>(GetData(0)); }

// ---- Start-up ----

void LoadVirtualImage() {
  void* base = VirtualAlloc(TOTAL_IMAGE_SIZE);
  if (base == nullptr) return;  // only before assertions act: VirtualAlloc has said so
  TheBmpHolder.Create(PTR_TO_U32(base));
  // The tag and its NUL: an image of another build must not pass for this one.
  if (std::memcmp(TheBmpHolder.GetMagic(), kResourceImageTag, sizeof kResourceImageTag) != 0 &&
      IsPanicMode()) {
    AssertCStub(kSource, kTagLine);
  }
  VirtualProtect(base, A_READ);
  gBmpCS = new CCriticalSection("BMP", 0);
  SS_16b = SS_16d = Font(BIN_FNT_SS_C14_11);
  SS_18b = SS_18d = Font(BIN_FNT_SS_C16_12);
  SS_20b = SS_20d = SS_24b = SS_24d = Font(BIN_FNT_SS_C20_15);
}

bool GetBmpImage(IMAGE_INDEX offset, image** picture, palData** palette) {
  SmartLock<CCriticalSection> lock(*gBmpCS);
  *picture = reinterpret_cast<image*>(TheBmpHolder.GetData(offset));
  const INT32 width = (*picture)->imWidth;
  const INT32 height = (*picture)->imHeight;
  if (width < 1 || width > kMaxWidth || height < 1 || height > kMaxHeight) {
    if (DBG_ON(KSERIAL)) sprint("[BMP] X:%d Y:%d offset:%d\r\n", width, height, offset);
    lock.Unlock();
    if (IsPanicMode()) AssertCStub(kSource, kPictureLine);
    return false;
  }
  *palette = nullptr;
  return true;
}

// Previews for the modem side. The decode works in the image service's own areas, as the album
// does; the camera task ends the running application before it asks, so nothing else is
// decoding then.

#include "VOZarod/ImageService/image_transfer.h"

#include <cstring>

#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/ImageService/image_names.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "QNV5/API/qnv5.h"
#include "VOZarod/src/movie_engine.h"  // FILE_FORMAT
#include "base/DBGUTL/debug.h"
#include "base/base/memory_map.h"
#include "drivers/power/power_manager.h"
#include "platform/nucleus/nucleus.h"

namespace {

UINT8* At(UINT32 address) { return U32_TO_PTR(UINT8*, address); }

// One preview at a time: the camera task's request and the serial shell's test request may
// meet. (Only a kernel call switches tasks, so the test and the set are not split.)
UINT8 gTransferBusy = 0;
class TransferLock {
 public:
  TransferLock() {
    while (gTransferBusy) NU_Sleep(1);
    gTransferBusy = 1;
  }
  ~TransferLock() { gTransferBusy = 0; }
};

}  // namespace

UINT8 imageDecodeImg(const UNICHAR* aImagePath, UINT16 imgType) {
  TransferLock lock;
  const t_int32 fd = qnv5_open(aImagePath, O_RDONLY);
  if (fd < 0) {
    DBG_LINE(KCOMMON, "[thumbnail] IMG file open error!!! ");
    return 1;
  }
  const off_t size = qnv5_lseek(fd, 0, SEEK_END);
  if (size <= 0 || size > static_cast<off_t>(IMG_DEC_MAX_SIZE)) {
    DBG_LINE(KCOMMON, "[thumbnail] ERROR : File size is big!![fileSize:%ld]", static_cast<long>(size));
    qnv5_close(fd);
    return 1;
  }
  qnv5_lseek(fd, 0, SEEK_SET);
  UINT8* raw = At(IMG_DEC_SRC_ADDR);
  const t_int32 n = qnv5_read(fd, raw, static_cast<t_uint32>(size));
  qnv5_close(fd);
  // A short read would decode what an earlier file left in the buffer.
  if (n != static_cast<t_int32>(size)) {
    DBG_LINE(KCOMMON, "[thumbnail] IMG file read => [%d, %ld]", static_cast<int>(n), static_cast<long>(size));
    return 1;
  }
  const UINT32 bytes = static_cast<UINT32>(size);
  UINT16 dw = 0, dh = 0, w = 0, h = 0;
  PIC_IMG_ERR rc = UIIMG_DECODE_ERR;
  const PIC_DATA_FORMAT data = CI_ImageRealtype(raw, bytes);
  TAGIFHeader gif{};
  auto still = [&](UINT16 type) {
    return CI_DecodeImg(type, raw, At(IMG_DEC_DST_ADDR), At(IMG_DEC_RESIZED_YUV_ADDR),
                        At(IMG_DEC_RESIZED_RGB_ADDR), bytes, &dw, &dh, IMG_THUMBNAIL_WIDTH,
                        IMG_THUMBNAIL_HEIGHT, &w, &h, 1);
  };
  if (imgType == WBMP_FILE) {
    rc = still(WBMP_FILE);
  } else if (data == JPG_DATA) {
    rc = CI_DecodeJPEG(raw, At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR), At(IMG_DEC_RESIZED_YUV_ADDR),
                       At(IMG_DEC_RESIZED_RGB_ADDR), bytes, &dw, &dh, IMG_THUMBNAIL_WIDTH,
                       IMG_THUMBNAIL_HEIGHT, &w, &h, 1, true);
  } else if (data == GIF_DATA && CI_AGifHeaderAnalysis(raw, bytes, &gif) >= 2) {
    // An animation shows its first frame composed on its canvas.
    UINT16 delay = 0;
    PowersetPowerModeState(POWER_GIF_Dec, 1);
    rc = CI_DecodeAGIF(1, raw, At(IMG_DEC_DST_ADDR), At(IMG_DEC_TMP_ADDR), At(IMG_DEC_RESIZED_RGB_ADDR), bytes,
                       IMG_THUMBNAIL_WIDTH, IMG_THUMBNAIL_HEIGHT, &w, &h, &delay, 1);
    PowersetPowerModeState(POWER_GIF_Dec, 0);
  } else if (data == BMP_DATA || data == TIF_DATA || data == PNG_DATA || data == GIF_DATA) {
    rc = still(static_cast<UINT16>(UINT16{JPG_FILE} + UINT16{data}));
  } else {
    DBG_LINE(KCOMMON, "[thumbnail] not supported format.");
    return 3;
  }
  // The decoders never make less than 2 x 6; a result that would not fit the field is no preview.
  if (rc != UIIMG_OK || w > IMG_THUMBNAIL_WIDTH || h > IMG_THUMBNAIL_HEIGHT) {
    DBG_LINE(KCOMMON, "[thumbnail] IMG decoding failed.");
    return 2;
  }
  UINT8* field = At(IMG_THUMBNAIL_ADDR);
  const UINT8* rgb = At(IMG_DEC_RESIZED_RGB_ADDR);
  if (w == IMG_THUMBNAIL_WIDTH && h == IMG_THUMBNAIL_HEIGHT) {
    std::memcpy(field, rgb, IMG_THUMBNAIL_SIZE);
  } else {
    std::memset(field, 0, IMG_THUMBNAIL_SIZE);
    const UINT32 x0 = ((IMG_THUMBNAIL_WIDTH - w) / 2) & ~1u, y0 = (IMG_THUMBNAIL_HEIGHT - h) / 2;
    for (UINT32 y = 0; y < h; ++y) {
      std::memcpy(field + ((y0 + y) * IMG_THUMBNAIL_WIDTH + x0) * 2, rgb + y * w * 2, size_t{w} * 2);
    }
  }
  return 0;
}

bool imageThumbnailDecode(const UNICHAR* path) {
  char narrow[256];
  const size_t len = ImageNameNarrow(path, narrow, sizeof narrow);
  DBG_LINE(KCOMMON, "[thumbnail] Path : %s)", narrow);
  const UINT16 type = ImageNameFormat(narrow, len, "thumbnail");
  INT16 size = -1;
  if (type != UNRECOGNIZED_FILE) {
    const UINT8 rc = imageDecodeImg(path, type);
    if (rc != 0) {
      std::memset(At(IMG_THUMBNAIL_ADDR), 0, IMG_THUMBNAIL_SIZE);
      DBG_LINE(KCOMMON, "<<<imageThumbnailDecode>>> result!= UIIMG_OK. thumbnail size return. %d \n", rc);
    } else {
      size = IMG_THUMBNAIL_SIZE;
    }
    DBG_LINE(0x800, "<imageThumbnailDecode> decode complete (%s)\n", rc == 0 ? "Success" : "Fail");
  }
  IPCFilePass::sendThumbnailList(size);
  return true;
}

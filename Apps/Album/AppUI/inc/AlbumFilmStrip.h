// The film strip's preview panel: the focused item of a film-strip grid as a 160 x 120 picture
// with its name and a line of size and resolution or duration, drawn in the album library
// window's window over (0, 60) to (209, 240). It follows the grid's focus as the grid's
// item-change observer.

#pragma once

#include <string>

#include "VOZarod/ImageService/ImageHandler.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/grid_model.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/picture_box.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"

inline constexpr UINT8 KFilmStripXMin = 0;
inline constexpr UINT8 KFilmStripYMin = 60;
inline constexpr UINT8 KFilmStripXMax = 209;
inline constexpr UINT8 KFilmStripYMax = 240;
inline constexpr UINT8 KFilmStripWidth = 179;
inline constexpr UINT8 KFilmStripHeight = 133;

class CAlbumFilmStrip : public MGridItemChangeObserver {
 public:
  CAlbumFilmStrip(CControlGrafixWnd* aParentWnd, CImageHandler* aImageHandler);
  virtual ~CAlbumFilmStrip();
  CAlbumFilmStrip(const CAlbumFilmStrip&) = delete;
  CAlbumFilmStrip& operator=(const CAlbumFilmStrip&) = delete;

  void ShowFilmStrip(const UNICHAR* aPath, UINT8 aFileType);
  void ItemChanged(UNICHAR* aPath, UINT8 aFileType) override { ShowFilmStrip(aPath, aFileType); }
  void SelectCheckBoxForViewByDefault(INT32, bool) override {}
  void SelectCheckBoxForViewByList(INT32, bool, CGridDrawer*) override {}
  void HideFilmStrip();
  void UnHideFilmStrip();

  // The information line of a file: "[<KB>KB] " and the resolution ("640X480") of a picture or
  // the duration ("01:02:05") of a clip.
  static std::u16string InfoText(const AlbumDetail& aDetail, UINT8 aFileType);

  const std::u16string& NameText() const { return mNameBuf; }
  const UNICHAR* InfoLine() const { return mSizeBuf; }
  const image* Picture() const { return mStripImage; }
  bool IsShown() const { return mShown; }

 private:
  void PrepareImageControl();
  void ShowText();
  CLabel* NewLabel(const UNICHAR* aText, INT32 aY, INT32 aHeight, fontRcd* aFont, INT32 aFore);
  static void DropLabel(CLabel*& aLabel);

  CControlGrafixWnd* mParentWnd;
  CImageHandler* mImageHandler;
  image* mStripImage = nullptr;
  CTRL* mStripImageControl = nullptr;
  UINT32 mStripImageControlID = 0;
  UNICHAR* mImagePath;
  CLabel* mImageNameLabel = nullptr;
  CLabel* mImageInfoLabel = nullptr;
  std::u16string mNameBuf;
  UNICHAR* mSizeBuf;
  CPictureBoxBase* mFilmStripBG = nullptr;
  UINT8 mFileType = ENotSupportedFile;
  bool mShown = false;
  static constexpr UINT8 ENotSupportedFile = 2;
};

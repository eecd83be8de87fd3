// The album's library window: its pictures and clips as thumbnail grids on two tabs (All and
// Favourites), the All tab as one grid (4 x 3, 3 x 2 or film strip) or as named groups each
// with its own 1 x 3 grid, the Favourites tab as the list of categories and one category's
// grid. Started embedded (the camera's picker) it is one 4 x 3 grid of every file by date under
// the title "Album", with a command bar, and key hints when the phone is turned.
//
// The window builds and fills its grids and lists and keeps tab, depth and layout; the grids
// move their focus and draw the thumbnails the generator makes in the background; the album
// window opens items and turns the keys this window offers back into commands.

#pragma once

#include <functional>
#include <vector>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "Apps/Common/inc/ILibrary.h"
#include "Apps/Common/inc/app_interface.h"
#include "Apps/Common/inc/command_bar.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/grid.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/tab_control.h"

class CAlbumWnd;
class CAlbumCommand;
class CAlbumFilmStrip;
class MAlbumCommandObserver;

typedef std::vector<CGrid*> CGridVector;

class CAlbumLibraryWnd : public CControlGrafixWnd,
                         public MTabObserver,
                         public MListBoxObserver,
                         public MDialogWndObserver,
                         public ILibraryPMP {
 public:
  // The least time the "Loading..." dialog stays, in ticks.
  static constexpr UNSIGNED kLeastLoadingTicks = 1000;

  CAlbumLibraryWnd(CAlbumWnd* aAlbumWnd, CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel,
                   MAlbumCommandObserver* aObserver, MSEAgent* aSEAgent);
  ~CAlbumLibraryWnd() override;
  CAlbumLibraryWnd(const CAlbumLibraryWnd&) = delete;
  CAlbumLibraryWnd& operator=(const CAlbumLibraryWnd&) = delete;

  // Set-up, in this order on the first showing.
  void CreateLibraryWnd();
  void InitAlbumLibrary();
  void InitAlbumLibrary2nd(bool aUPUpdate);
  void OpenLibrary(bool aFirst);
  void InitInstance();

  // Filling and refilling.
  void OpenAllLibrary();
  void OpenFavouritesLibrary();
  void OpenCurrentFavouritesLibrary();
  void UpdateFavListbox();
  void OpenFavouritesSubList();
  void CloseFavouritesSubList();
  void DrawSubListTitle();
  void HideSubListTitle();
  void AddGridVector();
  void RemoveGridVector();
  void RemoveItemFromGrid(UINT32 aIndex, bool aRefresh);
  void ShowFilmStrip(AlbumLibraryTab aTab);
  void HideFilmStrip(AlbumLibraryTab aTab);
  void UpdateGrid(const CFileVector& aFiles, CGrid* aGrid, const UNICHAR* aFolder);
  void DisplayEmpty(bool aShow);
  // The library read again as the album window rebuilds it after a change.
  void RefreshLibrary();
  void RefreshWndBy_APP_DEFINED_EVENT(UNSIGNED) {}

  // Queries.
  CGrid* Grid() const;
  CGridModel* GridModel() const;
  CGridItem* GetCurrentGridItem() const;
  CGridItem* GridItem(UINT32 aIndex) const;
  INT32 GetCurrentItemIndex() const;
  UINT32 GetNumberOfItems() const;
  UINT32 GetNumberOfImageItems() const;
  bool IsOptionAvailable() const;
  const UNICHAR* GetImagePath(UINT32 aIndex) const;
  UINT8 CurrentItemType(UINT32 aIndex) const;
  INT32 CurrentItemIndexFavMain() const;
  void CurrentLibrary(UINT32& aTab, UINT32& aDepth) const;
  bool IsViewByList() const { return mViewByListBox != nullptr; }
  TGState GetTGState() const;
  void StopTG();
  // What a listing's failure code does: a damaged database (FSDB_CORRUPT) empties the album
  // tables and asks for the rebuild; any other failure leaves them as they are.
  void OnListingFailure(UINT16 aCode);
  BOOL FinishMakeThumbnail() const;
  void FrameLoadComplete();
  void SetFocus(UINT32 aIndex);
  bool ToggleBT(bool aUpdateUI, INT32 aIndex);
  bool ToggleLock(bool aUpdateUI, INT32 aIndex);
  UINT8 GetBTVisibilityMMC() const;
  bool IsHidden() const { return mIsHidden; }
  void HideWindow();
  void UnHideWindow();

  void SetAlbumCommand(CAlbumCommand* aCommand) { mAlbumCommand = aCommand; }
  CAlbumCommand* AlbumCommand() const { return mAlbumCommand; }

  // Keys (routed by the album window) and the embedded picker.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixExitProc(TK_WINDOW aWnd) override;
  bool OfferKeyEvent(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void OfferControlProc(rsEvent* pEvent, INT32 aCommand);
  void InitEmbeddedControl();
  void RotateMode(bool aLandscape);
  void OpenEmbeddedLibrary();

  // The players' library interface.
  void InitLibrary(INT32) override { InitAlbumLibrary(); }
  UINT32 CurrentLibrary() override { return mCurrentTab; }
  BOOL GetWindowVisibility() override { return mWindow != nullptr && !mIsHidden ? TRUE : FALSE; }
  CDetailWnd* GetDetailWnd() override { return nullptr; }
  UNICHAR* GetCurrentFile() override;
  UNICHAR* GetFilePath(INT32 aIndex) override;
  UINT8 GetFileType(INT32 aIndex) override;
  void AddToFavourite() override;
  void AddToOtherList() override;
  void ToggleBTVisibility(bool aOpenedByMain) override;
  void LockCurrentFile(bool aOpenedByMain) override;
  void ShowDetailsFromExternal(CControlGrafixWnd*) override;

  void TabChanged(INT32 aIndex, bool aChanged) override;
  void ListBoxKeyClicked(ListBoxEvent, INT32, INT32, UNICHAR*, UNICHAR*, INT32, UINT32) override {}
  void HandleDialogWndEvent(DialogWndEvent, INT16, INT32) override {}

  void SoundOnSweepRightToLeft() override;
  void SoundOnKeyCamera() override;
  void SoundOnKey1() override;
  void SoundOnKeyStar() override;
  void SoundOnKey2() override;
  void SoundOnKey3() override;
  void SoundOnKey0() override;
  void SoundOnKeyPound() override;
  void SoundOnKeySideUp() override;
  void SoundOnKeySideDown() override;

  // The row text of a folder in the list view sorted by folders: "/a/..." as "PMP...",
  // "/b/..." as "memory card..."; false for a folder on any other drive (no row).
  static bool FolderRowText(const std::u16string& aFolder, std::u16string& aText);
  static bool Embedded();

  CAlbumWnd* mAlbumWnd;
  CControlGrafixWnd* mParentWnd;
  CTabControl* mTabControl = nullptr;
  CTabControlStruct mTabControlStruct{};
  CRect mTabControlRect;
  UINT32 mCurrentTab = 0;
  UINT32 mTabCount = 0;
  UNICHAR* mTabTexts[2] = {};
  CListBox* mFavListBox = nullptr;
  CGrid* mAllGrid = nullptr;
  CGridVector mGridVector;
  bool mIsHidden = false;
  CAlbumModel* mAlbumModel;
  UINT32 mCurrentFavouriteDepth = 0;
  CAlbumFilmStrip* mFilmStrip = nullptr;
  CAlbumFilmStrip* mFavFilmStrip = nullptr;
  CPictureBoxBase* mFavouritesSubTitle = nullptr;
  CImageHandler* mImageHandler = nullptr;
  CPictureBoxBase* mTitlePicture = nullptr;
  CTRL* mTitleTextCtrl = nullptr;
  UINT32 mTitleTextCtrlID = 0;
  CCommandBar* mCmdBar = nullptr;
  GridDrawingType mViewBy = EAlbum4X3;
  GridDrawingType mFavViewBy = EAlbum4X3;
  CListBox* mViewByListBox = nullptr;
  CTRL* mEmptyTEXT = nullptr;
  CTRL* mEmptyTEXTBG = nullptr;
  UINT32 mEmptyTEXTID = 0;
  UINT32 mEmptyTEXTBGID = 0;
  CAppInterface* mAppInterface = nullptr;
  CAlbumCommand* mAlbumCommand = nullptr;
  CPictureBoxBase* mAlbumBGPictureBox = nullptr;
  UNICHAR albumBuf[1000] = {};
  UNICHAR emptyBuf[30] = {};
  MSEAgent* mSEAgent;
  CPictureBoxBase* mPoundIcon = nullptr;
  CPictureBoxBase* mZeroIcon = nullptr;
  CPictureBoxBase* mLeftArrowIcon = nullptr;
  CPictureBoxBase* mRightArrowIcon = nullptr;
  CLabel* mTitleLabel = nullptr;
  // Loads that kept the waiting dialog up (for the tests), and whether the last one stopped at
  // the exit bit.
  UINT32 mLoads = 0;

 private:
  void InitAlbumLibraryListWnd();
  CGrid* NewGrid(GridDrawingType aType, AlbumLibraryTab aTab);
  // The loading pattern: the waiting dialog, the load, the rest of the least time.
  void Loading(const std::function<void()>& aLoad);
  void OpenAllListView();
  void OpenAllGridView();
  CGrid* FocusedCategoryGrid() const;
  CAlbumFilmStrip*& StripOf(AlbumLibraryTab aTab) { return aTab == EAlbumAllTab ? mFilmStrip : mFavFilmStrip; }
  CGrid* ListRowGrid() const;
  void DeleteHints();
  void DeleteTextControl(CTRL*& aCtrl, UINT32& aId);
  CTRL* TextControl(INT16 aKind, const UNICHAR* aText, INT32 aX, INT32 aY, INT32 aW, INT32 aH, fontRcd* aFont,
                    INT32 aFore, INT32 aBack, UINT32 aAddAttrib, UINT32& aId);
  bool Landscape() const;
  UNICHAR mPathBuf[512] = {};
};

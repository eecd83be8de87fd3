// The album's settings page: the shared settings page with the album's three items (screen
// brightness, controller hide time, time per slide show). A confirmed brightness is applied to
// the display at once; every confirmed choice goes to the observer (the album model), and the
// viewer's animation resumes when the page closes.

#pragma once

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Common/inc/setting_page.h"

// The image viewer, as far as the settings page needs it.
class MAlbumViewer {
 public:
  virtual void ResumeAGIFDecode() = 0;
  virtual ~MAlbumViewer() = default;
};

class CAlbumSettings : public MSettingPageObserver {
 public:
  CAlbumSettings(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel, MAlbumSettingObserver* aObserver,
                 MAlbumViewer* aAlbumIVWnd);
  ~CAlbumSettings() override;
  CAlbumSettings(const CAlbumSettings&) = delete;
  CAlbumSettings& operator=(const CAlbumSettings&) = delete;

  void OpenAlbumSettingsWnd();
  bool IsHidden() const { return mSettingPage == nullptr || mSettingPage->IsHidden(); }
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  void HideWindow();
  void UnHideWindow();
  void RefreshWndBy_APP_DEFINED_EVENT(UNSIGNED) {}
  void HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                              INT32 aChildIndex, UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aMainCmd,
                              INT32 aSubCmd) override;

  CControlGrafixWnd* mParentWnd;
  CAlbumModel* mAlbumModel;
  CSettingPage* mSettingPage = nullptr;
  MAlbumSettingObserver* mObserver;
  MAlbumViewer* mAlbumIVWnd;
};

// How the album was started. Besides the album itself, the grids, the players' windows and the
// dialogs read it: the embedded album (the camera's picker) lays some of them out differently.

#pragma once

#include "Apps/AppMgr/inc/app_msg_task.h"

extern AppCmd gAppCommand;
// 1 while the album's library loads a list.
extern UINT8 gAlbumLoding;

// The album's bits of "EV_GRAFIX": running (1 << ((EAppAlbum + 1) x 4)), and exiting (the
// library and the viewer ignore keys meanwhile).
inline constexpr UNSIGNED EV_ALBUM_LAUNCH = 0x1000;
inline constexpr UNSIGNED EV_ALBUM_EXITAPPFUNC_LAUNCH = 0x4000;

// The album's start entry, from the main menu (EAppStartWithDefault), the camera (EAppEmbeded)
// and the application manager (any command); a second start while one runs is refused.
void AppInit_Album(AppCmd aAppCommand, void* aAppData = nullptr);
// The manager's and the main menu's start entry of the album (0 starts nothing): the tests of
// the manager put a stand-in here.
extern void (*gAlbumAppEntry)(int aCommand);

// The album's commands the send, print and set-as requests carry (the others are with the
// players' commands).
inline constexpr UNSIGNED ECMD_ALBUM_SEND_VIA_MM_MESSAGE = 81;
inline constexpr UNSIGNED ECMD_ALBUM_SEND_VIA_EMAIL = 82;
inline constexpr UNSIGNED ECMD_ALBUM_SEND_VIA_BT = 83;
inline constexpr UNSIGNED ECMD_ALBUM_PRINT_VIA_USB = 90;
inline constexpr UNSIGNED ECMD_ALBUM_PRINT_VIA_BT = 91;

// The album's own option commands, which the menus give and the command object carries out
// (the others are with the players' commands).
inline constexpr UNSIGNED ECMD_ALBUM_ADD_TO_FAVORITES_MULTIPLE = 76;
inline constexpr UNSIGNED ECMD_ALBUM_DELETE_MULTIPLE = 78;
inline constexpr UNSIGNED ECMD_ALBUM_DELETE_BY_DATE = 79;
inline constexpr UNSIGNED ECMD_ALBUM_DELETE_ALL = 80;
inline constexpr UNSIGNED ECMD_ALBUM_DTAILE = 93;
inline constexpr UNSIGNED ECMD_CAMERA_ALBUM_DELETE = 138;
inline constexpr UNSIGNED ECMD_ALBUM_ADD_ITEMS_FROM_ALL = 189;
inline constexpr UNSIGNED ECMD_ALBUM_REMOVE_MULTIPLE = 192;
inline constexpr UNSIGNED ECMD_ALBUM_REMOVE_ALL = 193;
inline constexpr UNSIGNED ECMD_ALBUM_DELETE_BY_TYPE = 239;
inline constexpr UNSIGNED ECMD_ALBUM_DELETE_BY_NAME = 240;
inline constexpr UNSIGNED ECMD_ALBUM_DELETE_BY_FOLDERS = 241;
inline constexpr UNSIGNED ECMD_ALBUM_ADD_TO_OTHER_LIST_MULTIPLE = 243;
inline constexpr UNSIGNED ECMD_ALBUM_BT_VISIBILITY_MULTIPLE = 257;

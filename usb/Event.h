// The one-word events of the USB mode manager's three queues.

#pragma once

#include "base/types.h"

// On the main queue.
inline constexpr UINT32 EV_USB_TFLASH_INSERTED = 2;
inline constexpr UINT32 EV_USB_TFLASH_REMOVED = 4;
inline constexpr UINT32 EV_USB_UMS_SELECTED = 8;
inline constexpr UINT32 EV_USB_MTP_SELECTED = 16;
inline constexpr UINT32 EV_USB_CABLE_CONNECTED = 32;  // never posted
inline constexpr UINT32 EV_USB_CABLE_DISCONNECTED = 64;
inline constexpr UINT32 EV_USB_MTP_DISCONNECTED = 128;
inline constexpr UINT32 EV_USB_MTP_CONN_SUCCESS = 256;
inline constexpr UINT32 EV_USB_DB_UPDATE_START = 512;
inline constexpr UINT32 EV_USB_VT_CALL_START = 1024;
inline constexpr UINT32 EV_USB_UMS_CONN_SUCCESS = 2048;
inline constexpr UINT32 EV_USB_UMS_MULTI_CONN = 4096;
inline constexpr UINT32 EV_USB_END_MTP_UMS = 8192;
// On the popup queue.
inline constexpr UINT32 EV_USB_MTP_INITPOPUP_SUCCESS = 1;
inline constexpr UINT32 EV_USB_CONNECT_POPUP_SUCCESS = 2;
// On the rescan queue.
inline constexpr UINT32 EV_USB_DB_UPDATE_COMPLETED = 4;

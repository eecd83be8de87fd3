// The main menu's scene engine: a small scene graph of pictures, bars and text, loaded from
// XML files inside one resource archive, with named actions that play keyframe animations,
// named events that bubble from their target to the root, and dirty-rectangle rendering into
// a 16-bit RGB565 buffer the caller owns.
//
// The engine reaches the system only through the host functions of khi.h (memory, time,
// files of the archive, fonts and glyphs). One task drives a core; nothing here locks.
//
// Scene language (the files the archive holds):
//   <scene> / <node> / <group>   a group: position, scale and opacity for its children
//   <image src="NAME">           a picture of the archive, centred on its position
//   <rect w h colour shape>      a filled box (shape="ellipse" rounds it), centred
//   <text data font colour>      the data string DATA of the nearest ancestor, centred
//   <data name value>            a data string (or 16.16 number) of the enclosing node
//   <anim action prop ...>       a keyframe animation of the enclosing node, played by ACTION:
//                                prop x|y|scale|opacity|w|h, either from/to (from defaults
//                                to the value at the start) or times/values lists, dur in ms,
//                                delay, ease linear|in|out|inout; values="list" and
//                                dur="duration" take the node's list and time attributes
//   <on event handler>           calls the registered handler for EVENT at this node
// Every element may carry id, x, y, scale, opacity and any other attribute (language...).
//
// An action started on a node plays that action's animations on the node and on every node
// below it; when the last of them ends, the animation callback registered under the action's
// name is called.

#pragma once

#include <cstdint>

typedef int32_t KResult;
inline constexpr KResult KSUCCESS = 0;
inline constexpr KResult KFAILURE = 1;

typedef int32_t KFixed;  // 16.16
inline constexpr KFixed KFIXED_ONE = 0x10000;

struct KPoint {
  int32_t iX;
  int32_t iY;
};
struct KRect {
  int32_t iX;
  int32_t iY;
  int32_t iWidth;
  int32_t iHeight;
};

struct KCore;
struct KNode;
struct KText;
struct KString;

// A list of 16.16 values (an animation's keyframe values).
struct KXList {
  int32_t iCount;
  const KFixed* pValues;
};

enum KEKeyCode : uint32_t { KEKeyCode_left = 0, KEKeyCode_right = 1 };
enum KEKeyState : uint32_t { KEKeyState_Down = 0, KEKeyState_Up = 1 };
enum KEEventPhase : int32_t {
  KEEventPhase_Capturing = 1,
  KEEventPhase_AtTarget = 2,
  KEEventPhase_Bubbling = 4,
};
enum KEAnimationTriggerType : int32_t {
  KEAnimationTriggerType_Start = 0,
  KEAnimationTriggerType_End = 1,
};

// Event flags. Every posted event is queued (0x2) and may be cancelled before it is processed
// (0x4); the rest say what it does.
inline constexpr uint32_t KEVENT_QUEUED = 0x2;
inline constexpr uint32_t KEVENT_CANCELABLE = 0x4;
inline constexpr uint32_t KEVENT_ACTION = 0x40;     // start the action pcName on the target
inline constexpr uint32_t KEVENT_INPUT = 0x80;      // deliver to the handlers, bubbling
inline constexpr uint32_t KEVENT_BROADCAST = 0x100;  // the action for the target's subtree
inline constexpr uint32_t KEVENT_START_ACTION = KEVENT_QUEUED | KEVENT_CANCELABLE | KEVENT_ACTION;
inline constexpr uint32_t KEVENT_BROADCAST_ACTION =
    KEVENT_QUEUED | KEVENT_CANCELABLE | KEVENT_BROADCAST;
inline constexpr uint32_t KEVENT_KEY = KEVENT_QUEUED | KEVENT_CANCELABLE | KEVENT_INPUT;

// The data type of a key event.
inline constexpr uint32_t KEVENT_DATA_KEY = 0x012D612B;

struct KEventData {
  uint32_t eDataType;
  uint32_t uParamA;
  uint32_t uParamB;
  void* pData;
};
struct KEvent {
  const char* pcName;
  KNode* pTargetNode;  // null: the scene's focused node (the deepest with focus="1")
  KNode* pRootNode;
  uint32_t fFlags;
  KEventData data;
};
struct KHandlerInfo {
  KEventData data;
  KEEventPhase ePhase;
  KNode* pCurrentNode;
  const char* pcEventName;
};
typedef void (*KEventHandler)(void* pUserData, KHandlerInfo* pInfo);
typedef void (*KAnimationCallback)(void* pUserData, KNode* pNode, const char* pcAction);

// Attribute ids of the scene language.
inline constexpr uint32_t KATTR_LANGUAGE = 0xBD1CBAD2;  // string "language"
inline constexpr uint32_t KATTR_VALUE_LIST = 0x714B3C5D;  // list "list"
inline constexpr uint32_t KATTR_DURATION = 0x0191B34A;  // time "duration" (ms)

// ---- core ----
KCore* KCore_Create(void* pHostData, int32_t iReserved0, int32_t iReserved1);
void KCore_Release(KCore* pCore);
void* KCore_GetHostData(KCore* pCore);
// Method 0 is the only one: 16-bit RGB565 rows of `iWidth` pixels into pBuffer.
KResult KCore_SetRenderMethod(KCore* pCore, int32_t iMethod, int32_t iWidth, int32_t iHeight,
                              void* pBuffer, int32_t iBufferCount);
// Names given to KCore_CreateNodesFromResource are looked up as DIRECTORY + name inside the
// archive, the directories in the order of registration.
KResult KCore_RegisterResourceDirectoryEx(KCore* pCore, void* pReserved, const char* pDirectory,
                                          const char* pArchive, void* pReserved2);
KNode* KCore_CreateNodesFromResource(KCore* pCore, const char* pName);
KResult KCore_SetRoot(KCore* pCore, KNode* pRoot);
KResult KCore_RegisterEventHandler(KCore* pCore, const char* pName, KEventHandler pHandler,
                                   void* pUserData);
KResult KCore_RegisterAnimationCallback(KCore* pCore, const char* pAction,
                                        KAnimationCallback pCallback, void* pUserData);
KResult KCore_PostEvent(KCore* pCore, const KEvent* pEvent);
void KCore_SetCurrentTime(KCore* pCore, int32_t iTimeMS);
KResult KCore_ProcessEvents(KCore* pCore);
// Advances the animations to the current time and renders what changed.
KResult KCore_Run(KCore* pCore);
// The area the last run changed (one rectangle); a zero-size rectangle when nothing did.
int32_t KCore_GetDirtyRects(KCore* pCore, KRect* pRects, int32_t iMax);
// The next run repaints these rectangles whether or not anything in them changed.
KResult KCore_SetClipRects(KCore* pCore, const KRect* pRects, int32_t iCount);
// -1 when nothing moves and nothing waits: the caller may stop calling KCore_Run.
int32_t KCore_WantsToRun(KCore* pCore);

// ---- text ----
KText* KText_CreateKTE2(KCore* pCore);
KResult KCore_AttachTextEngine(KCore* pCore, KText* pText);
// A font package maps the scene's font names onto the host's fonts; without one the names go
// to the host as they are.
KResult KText_KTE2RegisterFontPackage(KText* pText, const char* pName);
KResult KText_KTE2UnregisterFontPackage(KText* pText, const char* pName);
void KText_Release(KText* pText);
KString* KString_New(KCore* pCore, const char* pUtf8);
void KString_Release(KString* pString);
const char* KString_GetUtf8(const KString* pString);

// ---- nodes ----
KNode* KNode_GetNodeById(KNode* pNode, const char* pId);
// Like KNode_GetNodeById, but only below pNode (pNode itself excluded).
KNode* KNode_GetNodeByIdInScope(KNode* pNode, const char* pId);
KNode* KNode_GetFirstChild(KNode* pNode);
KNode* KNode_GetNextSibling(KNode* pNode);
KNode* KNode_GetChildByIndex(KNode* pNode, int32_t iIndex);
KResult KNode_GetAttrString(KNode* pNode, uint32_t uAttrId, const char** ppValue);
KResult KNode_GetDataString(KNode* pNode, const char* pName, const char** ppValue);
KResult KNode_SetDataString(KNode* pNode, const char* pName, KString* pString);
KResult KNode_GetDataX(KNode* pNode, const char* pName, KFixed* pValue);
KResult KNode_SetAttrXList(KNode* pNode, uint32_t uAttrId, const KXList* pList);
KResult KNode_SetAttrTimeMS(KNode* pNode, uint32_t uAttrId, int32_t iMS);
// Makes the running animations of the action on pNode and below jump to their end.
KResult KNode_TrigAnimations(KNode* pNode, const char* pAction, void* pReserved,
                             KEAnimationTriggerType eType);
// Frees a tree made by KCore_CreateNodesFromResource (not one that is the core's root).
void KNode_Release(KNode* pNode);

/* The document-viewer kit: the calls the documents application makes on it, and the platform
 * callbacks (`Alien...`) it makes in return, which whoever links the kit provides.
 *
 * The kit is entered only through these calls and never runs on its own: its work is cut into
 * slices that it asks the platform to schedule through its one timer. It takes all of its
 * memory from one arena that the platform hands out once at start, and it reads documents only
 * through the platform's file callbacks.
 */
#ifndef PLATFORM_DOCKIT_PICSEL_H
#define PLATFORM_DOCKIT_PICSEL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Picsel_Context Picsel_Context;
typedef struct Alien_Context Alien_Context;

/* Keys, as the application passes them to PicselApp_keyPress/keyRelease. */
typedef enum PicselKeyCode {
  PicselKeyPanUp = 65539,
  PicselKeyPanDown = 65540,
  PicselKeyPanLeft = 65541,
  PicselKeyPanRight = 65542,
  PicselKeyZoomIn = 65543,
  PicselKeyRotate = 65544,
  PicselKeyZoomOut = 65545,
  PicselKeyPreviousPage = 65546,
  PicselKeyNextPage = 65547,
  PicselKeyFitPage = 65548,
  PicselKeyFirstPage = 65549,
  PicselKeyLastPage = 65550,
  PicselKeyGotoPage = 65551,
  PicselKeyFullScreenToggle = 65552,
  PicselKeySelect = 65553,
  PicselKeyFitWidth = 65554,
  PicselKeyFitHeight = 65555,
  PicselKeyPanUpFullScreen = 65556,
  PicselKeyPanDownFullScreen = 65557,
  PicselKeyPanLeftFullScreen = 65558,
  PicselKeyPanRightFullScreen = 65559,
  PicselKeyNone = 1048576
} PicselKeyCode;

typedef enum PicselRotation {
  PicselRotation0 = 65539,
  PicselRotation90 = 65540,
  PicselRotation180 = 65541,
  PicselRotation270 = 65542
} PicselRotation;

typedef enum PicselFlowMode {
  FlowMode_Normal = 65536,
  FlowMode_FitScreenWidth = 65537
} PicselFlowMode;

typedef enum PicselThumbnailMode {
  Thumbnail_DocumentMap = 65537
} PicselThumbnailMode;

typedef enum PicselScreenFormat {
  PicselScreenFormat_b5g6r5 = 65541,
  PicselScreenFormat_uyvy = 65547
} PicselScreenFormat;

typedef enum BufferAlignment {
  ByteAlignment32 = 32
} BufferAlignment;

typedef enum PicselDocumentError {
  PicselDocumentError_AgentMatchFailed = 65539,
  PicselDocumentError_DocumentTranslationFailed = 65540,
  PicselDocumentError_InternalError = 65541,
  PicselError_OutOfMemory = 65542,
  PicselDocumentError_DocumentPasswordProtected = 65543
} PicselDocumentError;

typedef enum AlienInformation_event {
  AlienInformation_imageSubSampled = 65536,
  AlienInformation_documentLoaded = 65537,
  AlienInformation_screenResized = 65538,
  AlienInformation_initComplete = 65539,
  AlienInformation_zoom = 65540,
  AlienInformation_thumbnailDone = 65541,
  AlienInformation_splashScreenDone = 65542,
  AlienInformation_requestShutdown = 65543,
  AlienInformation_initFailed = 65544,
  AlienInformation_requestTransition = 65545,
  AlienInformation_ZoomLimitReached = 65546,
  AlienInformation_DynamicDocumentLoaded = 65547,
  AlienInformation_FileProgressResult = 65548,
  AlienInformation_ScreenCaptureComplete = 65549
} AlienInformation_event;

/* Files. */
typedef struct PicselFileOffset {
  int low;
  int high;
} PicselFileOffset;

typedef struct PicselFileSize {
  unsigned int low;
  unsigned int high;
} PicselFileSize;

typedef enum PicselFileSeekOrigin {
  PicselFileSeekSet = 65539,
  PicselFileSeekCur = 65540,
  PicselFileSeekEnd = 65541
} PicselFileSeekOrigin;

typedef enum PicselFile_findResult {
  PicselFile_findOK = 65539,
  PicselFile_findNotADirectory = 65540,
  PicselFile_findAllDone = 65541,
  PicselFile_findImpossible = 65542
} PicselFile_findResult;

enum {
  PicselFileFlagCreate = 0x0001,
  PicselFileFlagReadOnly = 0x0002,
  PicselFileFlagTruncate = 0x0004,
  PicselFileFlagWriteOnly = 0x0008
};
#define PicselInvalidFile (-1)

/* What the application asks the kit to open: the document's UTF-8 path. */
typedef struct PicselFileCommand {
  const char* fileContents;
  unsigned long fileLength;
  const char* fileExtension;
} PicselFileCommand;

typedef int (*Picsel_InitialiseFn)(Picsel_Context* picselContext);

/* ---- Calls on the kit ---- */

Picsel_InitialiseFn Picsel_EntryPoint_FileViewer(void);
int PicselApp_start(Alien_Context* alienContext, const PicselFileCommand* command,
                    Picsel_InitialiseFn initialise, int flags);
int PicselApp_shutDown(Picsel_Context* picselContext);
int PicselApp_timerExpiry(Picsel_Context* picselContext, unsigned long reference);
int PicselApp_keyPress(Picsel_Context* picselContext, PicselKeyCode key, int repeats);
int PicselApp_keyRelease(Picsel_Context* picselContext, PicselKeyCode key);
int PicselApp_hidden(Picsel_Context* picselContext);
int PicselApp_exposed(Picsel_Context* picselContext);
int PicselApp_screenCapture(Picsel_Context* picselContext, void* buffer, unsigned long size,
                            PicselScreenFormat format);
int PicselScreen_rotate(Picsel_Context* picselContext, PicselRotation rotation);
int PicselScreen_resize(Picsel_Context* picselContext, int width, int height, int x, int y);
void PicselScreen_redraw(Picsel_Context* picselContext);
int PicselFlowMode_set(Picsel_Context* picselContext, PicselFlowMode mode);
void PicselThumbnail_mode(Picsel_Context* picselContext, PicselThumbnailMode mode, int flags);
int PicselThumbnail_show(Picsel_Context* picselContext);
int PicselThumbnail_hide(Picsel_Context* picselContext);
void PicselConfig_setInt(Picsel_Context* picselContext, const char* key, int value);
int PicselLocale_set(Picsel_Context* picselContext, const char* tag);

/* Registrations made while the kit configures itself (inside AlienConfig_ready). */
int Picsel_Font_Register_zhcn(Picsel_Context* picselContext);
int Picsel_Font_Register_zhtw(Picsel_Context* picselContext);
int Picsel_Font_Register_thth(Picsel_Context* picselContext);
int Picsel_Font_Register_vivn(Picsel_Context* picselContext);
int Picsel_PdfLanguage_Register_zhcn(Picsel_Context* picselContext);
int Picsel_PdfLanguage_Register_zhtw(Picsel_Context* picselContext);
int Picsel_Encoding_Register_zhcn(Picsel_Context* picselContext);
int Picsel_Encoding_Register_zhtw(Picsel_Context* picselContext);
int Picsel_Agent_RegisterAll(Picsel_Context* picselContext);

/* ---- Platform callbacks, provided by whoever links the kit ---- */

void AlienEvent_setPicselContext(Alien_Context* alienContext, Picsel_Context* picselContext);
Picsel_Context* AlienMemory_getPicselContext(void);
unsigned long AlienTimer_getUptime(Alien_Context* alienContext);
void AlienTimer_getPlatformTime(Alien_Context* alienContext, int* sec, int* min, int* hour,
                                int* mday, int* mon, int* year, int* wday, int* yday);
void AlienTimer_request(Alien_Context* alienContext, unsigned long reference, unsigned long ms);
int AlienTimer_cancel(Alien_Context* alienContext, unsigned long reference);

void* AlienMemory_malloc(size_t* size);
void AlienMemory_free(void* mem);
void* AlienMemory_realloc(void* mem, size_t size);

void AlienScreen_getConfiguration(Alien_Context* alienContext, int* landscape, int* x, int* y,
                                  int* width, int* height, int* physicalWidth,
                                  int* physicalHeight, int* maxWidth, int* maxHeight,
                                  PicselScreenFormat* format, BufferAlignment* alignment);
void AlienScreen_update(Alien_Context* alienContext, const void* frame, int width, int height,
                        int x, int y);
void AlienScreen_pagesChanged(Alien_Context* alienContext, int currentPage, int numPages);
void AlienEvent_information(Alien_Context* alienContext, AlienInformation_event event,
                            void* eventData);
void AlienDocument_error(Alien_Context* alienContext, PicselDocumentError error);
void AlienError_fatal(Alien_Context* alienContext);
void AlienDebug_output(const char* text);

void AlienConfig_ready(Alien_Context* alienContext);
int AlienConfig_initialiseAgents(Picsel_Context* picselContext, Alien_Context* alienContext);

void AlienFile_initialise(Alien_Context* alienContext);
void AlienFile_finalise(Alien_Context* alienContext);
int AlienFile_open(Alien_Context* alienContext, const char* name, int flags);
int AlienFile_close(Alien_Context* alienContext, int fd);
int AlienFile_read(Alien_Context* alienContext, int fd, void* buffer, unsigned int count);
int AlienFile_write(Alien_Context* alienContext, int fd, const void* buffer, unsigned int count);
int AlienFile_seek(Alien_Context* alienContext, int fd, PicselFileOffset offset,
                   PicselFileSeekOrigin origin);
int AlienFile_fstat(Alien_Context* alienContext, int fd, void** statObj);
int AlienFile_fstatFileSize(Alien_Context* alienContext, int fd, void* statObj,
                            PicselFileSize* size);
void AlienFile_fstatDone(Alien_Context* alienContext, int fd, void* statObj);
int AlienFile_fstatIsADirectory(Alien_Context* alienContext, int fd, void* statObj);
int AlienFile_fstatIsAPlainFile(Alien_Context* alienContext, int fd, void* statObj);
int AlienFile_flush(Alien_Context* alienContext, int fd);
int AlienFile_errno(Alien_Context* alienContext);
int AlienFile_mkdir(Alien_Context* alienContext, const char* name);
int AlienFile_setCwd(Alien_Context* alienContext, const char* path);
int AlienFile_getCwd(Alien_Context* alienContext, char** path);
void AlienFile_getCwdDone(Alien_Context* alienContext, char* path);
int AlienFile_copyFilesToDevice(Alien_Context* alienContext);
int AlienFile_rename(Alien_Context* alienContext, const char* name, const char* newName);
int AlienFile_delete(Alien_Context* alienContext, const char* path);
PicselFile_findResult AlienFile_findFirst(Alien_Context* alienContext, const char* searchName,
                                          void** findObj, const char** found);
PicselFile_findResult AlienFile_findNext(Alien_Context* alienContext, const char* searchName,
                                         void** findObj, const char** found);
PicselFile_findResult AlienFile_findAgain(Alien_Context* alienContext, const char* searchName,
                                          void** findObj, const char** found);
const char* AlienFile_findExtraPattern(Alien_Context* alienContext, const char* searchName);
int AlienFile_findIsADirectory(Alien_Context* alienContext, void* findObj, const char* found);
int AlienFile_findIsAPlainFile(Alien_Context* alienContext, void* findObj, const char* found);
void AlienFile_findDone(Alien_Context* alienContext, void* findObj);
void AlienFile_findAllDone(Alien_Context* alienContext, void* findObj, const char* fileName);

#ifdef __cplusplus
}
#endif

#endif

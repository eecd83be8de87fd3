// The music player's command handler: it reads a song's header and tags through the music
// engine, decides which engine plays it (MP3, AAC and Ogg Vorbis the music engine, M4A and WMA
// the movie engine through the video handler), fills the song lines, counter, time and album
// picture, and carries out play/pause, stop and the fast moves on the engine that plays.

#pragma once

#include "VOZarod/MusicEngine/MusicEngineTypes.h"
#include "Apps/VideoPlayer/AppUI/inc/VideoCommandHandler.h"

// What the routing gives a format: the engine, fast moves, set-as and the detail format text.
struct MusicRoute {
  bool byVideoEngine;  // M4A and WMA; Ogg keeps the engine the handler had
  bool keepsEngine;
  bool fastMoves;
  bool noSetAs;  // fileformat_flag
  const char16_t* format;
};
// The route of a format; an unknown one plays on the music engine with the "Unknown" text.
MusicRoute RouteOf(UINT8 aFileFormat);

class CMusicCommandHandler : public CVideoCommandHandler {
 public:
  explicit CMusicCommandHandler(CPMPPlayer* aPMP);

  void PlayMedia(UNICHAR* aFileName, UNSIGNED aCPFileSize, FILE_TYPE aFileType) override;
  // 0, or -1 when the engine found no playable header.
  STATUS GetFileInfo(const UNICHAR* aFileName, UNSIGNED aCPFileSize, FILE_TYPE aFileType);
  // The song lines of the stacked file, without routing, panel or counter.
  void SetFileTitle(const UNICHAR* aFileName, UNSIGNED aCPFileSize, FILE_TYPE aFileType);
  // Trailing spaces of a tag's bytes become terminators.
  static void MakeCorrectString(UINT8* aBuffer, UINT32 aSize);

  INT16 ON_ECMD_PMP_PLAY(void* aData) override;
  void ON_ECMD_PMP_PLAY_VIA_PHONE(void* aData, UNSIGNED aSize, FILE_TYPE aType) override;
  void ON_ECMD_PMP_STOP(void* aData) override;
  void ON_ECMD_PMP_FF(void* aData) override;
  void ON_ECMD_PMP_REW(void* aData) override;
  void ON_ECMD_PMP_SEARCH_RESUME(void* aData) override;

  BOOL mFirstPlay = TRUE;

 private:
  // The indicator's lines from the header's tags (the tags' bytes are trimmed in place).
  void ShowSongLines(MHINFO& aInfo);
};

// The players' handler maker: the music player's, the video player's and the album's.
CPMPCommandHandler* MakePlayerCommandHandler(CPMPPlayer* aPlayer, AppId aApp);

// Capture file names: default name + "_" + counter + extension in the capture folders, one
// persistent counter per kind of content on /c/, names already taken stepped around, and a
// counter given back when a capture is discarded. Also the photo folder's JPEG writer.
//
// Counter text: 0 to 3 capital letters and four digits, "0001" ... "9999", "A0001" ...
// "ZZZ9999", then "0001" again.

#pragma once

#include "base/types.h"

enum : int {
  CAPTURE_PHOTO = 0,
  CAPTURE_MP4 = 1,
  CAPTURE_3GP = 2,
  CAPTURE_DOCUMENT = 3,
};

// The next free name (no folder) into file_name (room for 260 wide characters), and the
// counter advanced: 1; -1 when the counter file fails or no name is free (nothing is taken
// then and the counter stays).
int Generate_File_Name(unsigned short* file_name, int content_type, unsigned short* defaultName,
                       UINT8 mem_type);
// 1 the counter stepped back, 0 the counter file deleted (it held 0001), -1 failure or a type
// other than photos and clips.
int Cancel_File_Name(int content_type);
// One attempt of the name search: 1 the name is free, 0 it is taken, -1 error.
int Replace_Name(unsigned short* file_name, unsigned short* defaultName, int content_type,
                 UINT8 mem_type, char* rev_data);
int Increase_Character(char* increase_char, int leng);
int Decrease_Character(char* decrease_char, int leng);
int InitDir(int content_type);
int InitDirEnv(int content_type);
UINT8 CI_WriteJPEG(unsigned short* fileName, UCHAR* pJPEGAddr, UINT32 aJPEGSize, BOOL IsMMC);

// The search under way: attempt number and the attempt from which names get a suffix.
extern unsigned int count_num;
extern unsigned int check_num;

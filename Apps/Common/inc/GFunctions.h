// Small text and path helpers shared by the media library, the data manager and the file
// helpers: 8-bit names widened to UCS-2 and back, and wide paths split into folder and name.

#pragma once

#include <string>

// The text after the last "/" or "\\"; the whole text when there is neither.
std::u16string GetFileName(const std::u16string& aFullName);
// The text up to and including the last "/" or "\\"; the whole text when there is neither.
std::u16string GetFilePath(const std::u16string& aFullPathName);
// The file name without its last "." and what follows.
std::u16string GetOnlyFileName(const std::u16string& aFullName);

// One wide character per byte, terminated. Strings of 1024 characters or more are refused
// (nothing converted, an assertion); charN2wchar converts exactly aLen (below 256) bytes.
int char2wchar(const char* l_data, unsigned short* w_data);
void tchar2char(const unsigned short* w_data, char* l_data);
int charN2wchar(const char* l_data, unsigned short* w_data, unsigned long aLen);

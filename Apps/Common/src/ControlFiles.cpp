// Capture file naming. The name search tries the counter values from the stored one on; past a
// threshold (100 to 149 attempts, spread over time) it tries the last values with "(n)" and
// "(qurn)" suffixes. A name that is taken is never handed out: when every attempt finds its
// name taken the search fails, so a capture never overwrites an existing file.

#include "Apps/Common/inc/ControlFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "base/panic.h"
#include "platform/nucleus/nucleus.h"

unsigned int count_num = 0;
unsigned int check_num = 0;

namespace {

constexpr int kCounterBytes = 8;
constexpr unsigned kAttempts = 300;
constexpr size_t kNameChars = 80;
constexpr size_t kPathChars = 260;
constexpr size_t kWorkBytes = 15;

#define CF_LOG(bit, ...) DBG_LINE(bit, __VA_ARGS__)

const char16_t* CounterFile(int type) {
  switch (type) {
    case CAPTURE_PHOTO: return u"/c/CAMERA_Image_FileName";
    case CAPTURE_MP4:
    case CAPTURE_3GP: return u"/c/videofile_count";
    case CAPTURE_DOCUMENT: return u"/c/Document_ScreenCapture";
    default: return nullptr;
  }
}

bool IsClip(int type) { return type == CAPTURE_MP4 || type == CAPTURE_3GP; }

// A failure that stops the phone for clips (their recorder cannot go on without a name).
void ClipAssert(int type, int line) {
  if (IsClip(type)) AssertCStub("Apps\\Common\\src\\ControlFiles", line);
}

std::u16string Wide(const char* text) {
  std::u16string out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

std::u16string WideOf(const unsigned short* text) {
  std::u16string out;
  for (const unsigned short* p = text; p != nullptr && *p != 0; ++p) out.push_back(*p);
  return out;
}

// 0 to 3 capital letters and four digits: anything else in a counter file is not a counter.
bool IsCounter(const char* s) {
  const size_t n = std::strlen(s);
  if (n < 4 || n > 7) return false;
  for (size_t i = 0; i < n; ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    const bool letter = s[i] >= 'A' && s[i] <= 'Z';
    if (i + 4 < n ? !letter : !digit) return false;
  }
  return true;
}

bool WriteZeros(t_int32 fd) {
  const char zeros[kCounterBytes] = {};
  return qnv5_lseek(fd, 0, SEEK_SET) == 0 && qnv5_write(fd, zeros, kCounterBytes) == kCounterBytes;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

bool MakeSure(const char16_t* folder) {
  if (t_DIR* dir = qnv5_opendir(folder)) {
    qnv5_closedir(dir);
    return true;
  }
  if (qnv5_mkdir(folder, 2) != 0) {
    CF_LOG(KCOMMON, "qnv5_mkdir error : %d.(%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    return false;
  }
  CF_LOG(KCOMMON, "%s is created newly.", Narrow(folder).c_str());
  return true;
}


// The counter text of the name search's attempt, and its name part.
struct Attempt {
  char counter[kWorkBytes];
  std::string part;
};

Attempt NameFor(char* rev_data) {
  Attempt a = {};
  std::snprintf(a.counter, sizeof a.counter, "%s", rev_data);
  if (count_num != 0) Increase_Character(a.counter, static_cast<int>(std::strlen(a.counter)));
  if (check_num >= count_num) {
    std::snprintf(rev_data, kWorkBytes, "%s", a.counter);
    a.part = a.counter;
    return a;
  }
  const unsigned d = count_num - check_num;
  Decrease_Character(a.counter, static_cast<int>(std::strlen(a.counter)));
  if (d == 1) {
    Decrease_Character(a.counter, static_cast<int>(std::strlen(a.counter)));
  } else if (d == 50) {
    Increase_Character(a.counter, static_cast<int>(std::strlen(a.counter)));
  }
  std::snprintf(rev_data, kWorkBytes, "%s", a.counter);
  char part[32];
  if (d < 50) {
    std::snprintf(part, sizeof part, "%s(%u)", a.counter, d);
  } else if (d < 100) {
    std::snprintf(part, sizeof part, "%s(%u)", a.counter, d - 49);
  } else {
    std::snprintf(part, sizeof part, "%s(qurn)", a.counter);
  }
  a.part = part;
  return a;
}

}  // namespace

int Increase_Character(char* s, int n) {
  if (n < 4) return 0;
  if (std::strcmp(s, "ZZZ9999") == 0) {
    std::strcpy(s, "0001");
    return 1;
  }
  s[n - 1]++;
  for (int i = n - 1; i >= n - 4; --i) {
    if (s[i] > '9') {
      if (i == 0 && n == 4) {
        std::strcpy(s, "A0001");
        return 1;
      }
      s[i - 1]++;
      s[i] = '0';
    }
  }
  for (int j = n - 5; j >= 0; --j) {
    if (s[j] > 'Z') {
      if (j == 0) {
        std::memset(s, 'A', static_cast<size_t>(n - 4));
        std::strcpy(s + n - 4, "A0001");
        break;
      }
      s[j - 1]++;
      s[j] = 'A';
    }
  }
  const size_t len = std::strlen(s);
  if (std::strcmp(s + len - 4, "0000") == 0) s[len - 1] = '1';
  return 1;
}

int Decrease_Character(char* s, int n) {
  if (n < 4 || std::strcmp(s, "0001") == 0) return 0;
  s[n - 1]--;
  for (int i = n - 1; i >= n - 4 && i > 0; --i) {
    if (s[i] < '0') {
      s[i - 1]--;
      s[i] = '9';
    }
  }
  for (int j = n - 5; j >= 0; --j) {
    if (s[j] < 'A') {
      if (j == 0) {
        std::memset(s, 'Z', static_cast<size_t>(n - 5));
        std::strcpy(s + n - 5, "9999");
        break;
      }
      s[j - 1]--;
      s[j] = 'Z';
    }
  }
  return 1;
}

int InitDir(int type) {
  if (type == CAPTURE_PHOTO) return MakeSure(u"/a/Images/") && MakeSure(u"/a/Images/My photos/") ? 0 : -1;
  if (IsClip(type)) return MakeSure(u"/a/Videos/") && MakeSure(u"/a/Videos/My video clips/") ? 0 : -1;
  return 0;
}

int InitDirEnv(int type) {
  if (type == CAPTURE_PHOTO) return MakeSure(u"/b/My photos/") ? 0 : -1;
  if (IsClip(type)) return MakeSure(u"/b/My video clips/") ? 0 : -1;
  return 0;
}

int Replace_Name(unsigned short* file_name, unsigned short* defaultName, int type, UINT8 mem_type,
                 char* rev_data) {
  const Attempt a = NameFor(rev_data);
  const std::u16string base = WideOf(defaultName);
  const std::u16string part = Wide(a.part.c_str());
  std::u16string name;
  std::u16string folder;
  const bool card = mem_type == 1;
  switch (type) {
    case CAPTURE_PHOTO:
      name = base + u"_" + part + u".jpg";
      folder = card ? u"/b/My photos/" : u"/a/Images/My photos/";
      break;
    case CAPTURE_MP4:
    case CAPTURE_3GP:
      name = base + u"_" + part + (type == CAPTURE_MP4 ? u".mp4" : u".3gp");
      folder = card ? u"/b/My video clips/" : u"/a/Videos/My video clips/";
      break;
    case CAPTURE_DOCUMENT:
      name = u"DOC-" + part + u".jpg";
      folder = u"/a/Images/Document Images/";
      break;
    default: return -1;
  }
  if (name.size() >= kNameChars) name.resize(kNameChars - 1);
  std::u16string path = folder + name;
  if (path.size() >= kPathChars) path.resize(kPathChars - 1);
  if (file_name == nullptr) {
    CF_LOG(KCAM, "[Err] file_name null");
    AssertCStub("Apps\\Common\\src\\ControlFiles", __LINE__);
    return -1;
  }
  for (size_t i = 0; i < name.size(); ++i) file_name[i] = name[i];
  file_name[name.size()] = 0;
  const t_int32 fd = qnv5_open(path.c_str(), 0);
  if (fd < 0) return 1;
  if (qnv5_close(fd) != 0) {
    CF_LOG(KCAM, "[Err] file close error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    return -1;
  }
  return 0;  // taken, however long the search has run
}

int Generate_File_Name(unsigned short* file_name, int type, unsigned short* defaultName, UINT8 mem_type) {
  if (mem_type == 1) {
    InitDirEnv(type);
  } else {
    InitDir(type);
  }
  const char16_t* counter_file = CounterFile(type);
  if (counter_file == nullptr) return -1;
  char counter[kWorkBytes] = {};
  t_int32 fd = qnv5_open(counter_file, O_RDWR);
  if (fd < 0) {
    std::strcpy(counter, "0001");
    fd = qnv5_open(counter_file, O_RDWR | O_CREAT);
    if (fd < 0) {
      CF_LOG(KCAM, "[Err] file open error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
      ClipAssert(type, __LINE__);
      return -1;
    }
    WriteZeros(fd);
  } else {
    char stored[kCounterBytes + 1] = {};
    if (qnv5_read(fd, stored, kCounterBytes) < 0) {
      CF_LOG(KCAM, "[Err] file read error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
      ClipAssert(type, __LINE__);
      qnv5_close(fd);
      return -1;
    }
    if (IsCounter(stored)) {
      std::strcpy(counter, stored);
      Increase_Character(counter, static_cast<int>(std::strlen(counter)));
    } else {
      std::strcpy(counter, "0001");  // an empty or damaged counter starts again
    }
    if (std::strcmp(counter, "0001") == 0) WriteZeros(fd);
  }
  check_num = NU_Retrieve_Clock() % 50 + 100;
  CF_LOG(KCAM, "[COMMON] check_num : %d", check_num);
  int found = 0;
  for (unsigned i = 0; i < kAttempts && found == 0; ++i) {
    count_num = i;
    found = Replace_Name(file_name, defaultName, type, mem_type, counter);
    if (found < 0) {
      CF_LOG(KCAM, "[Err] Replace_Name() error");
      qnv5_close(fd);
      return -1;
    }
  }
  if (found == 0) {
    CF_LOG(KCAM, "[Err] no free file name");
    if (file_name != nullptr) file_name[0] = 0;
    qnv5_close(fd);
    return -1;
  }
  const t_int32 len = static_cast<t_int32>(std::strlen(counter));
  if (qnv5_lseek(fd, 0, SEEK_SET) != 0 || qnv5_write(fd, counter, static_cast<t_uint32>(len)) != len) {
    CF_LOG(KCAM, "[Err] file write error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    qnv5_close(fd);
    return -1;
  }
  if (qnv5_fsync(fd) != 0) {
    CF_LOG(KCAM, "[Err] file fsync error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    qnv5_close(fd);
    return -1;
  }
  if (qnv5_close(fd) != 0) {
    CF_LOG(KCAM, "[Err] file close error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    return -1;
  }
  return 1;
}

int Cancel_File_Name(int type) {
  if (type != CAPTURE_PHOTO && !IsClip(type)) return -1;
  const char16_t* counter_file = CounterFile(type);
  const t_int32 fd = qnv5_open(counter_file, O_RDWR);
  char counter[kWorkBytes] = {};
  if (fd < 0 || qnv5_read(fd, counter, kCounterBytes) < 0) {
    CF_LOG(KCAM, "[Err] file read error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    ClipAssert(type, __LINE__);
    if (fd >= 0) qnv5_close(fd);
    return -1;
  }
  if (std::strcmp(counter, "0001") == 0) {
    qnv5_close(fd);
    if (qnv5_unlink(counter_file) != 0) {
      CF_LOG(KCAM, "[Err] file unlink error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
      ClipAssert(type, __LINE__);
      return -1;
    }
    return 0;
  }
  if (!IsCounter(counter)) {  // nothing to step back
    qnv5_close(fd);
    return -1;
  }
  if (Decrease_Character(counter, static_cast<int>(std::strlen(counter))) != 0) WriteZeros(fd);
  const t_int32 len = static_cast<t_int32>(std::strlen(counter));
  if (qnv5_lseek(fd, 0, SEEK_SET) != 0 || qnv5_write(fd, counter, static_cast<t_uint32>(len)) != len) {
    CF_LOG(KCAM, "[Err] file write error=%d (Line:%d)", static_cast<int>(qnv5_get_errno()), __LINE__);
    qnv5_close(fd);
    return -1;
  }
  qnv5_fsync(fd);
  qnv5_close(fd);
  return 1;
}

UINT8 CI_WriteJPEG(unsigned short* fileName, UCHAR* pJPEGAddr, UINT32 aJPEGSize, BOOL IsMMC) {
  std::u16string path = (IsMMC ? u"/b/My photos/" : u"/a/Images/My photos/") + WideOf(fileName);
  if (path.size() >= kPathChars) path.resize(kPathChars - 1);
  const t_int32 fd = qnv5_open(path.c_str(), O_RDWR | O_CREAT);
  if (fd < 0) {
    CF_LOG(KCOMMON, "[JPEG] JPEG file open error!!! [%s]", Narrow(path).c_str());
    return 1;
  }
  const t_int32 written = qnv5_write(fd, pJPEGAddr, aJPEGSize);
  const bool ok = written == static_cast<t_int32>(aJPEGSize);
  if (ok) {
    CF_LOG(KCOMMON, "[JPEG] JPEG file Write ok!!! [size:%d]", static_cast<int>(written));
  } else {
    CF_LOG(KCOMMON, "[JPEG] JPEG file Write Error!!! [status:%d]", static_cast<int>(written));
  }
  qnv5_fsync(fd);
  qnv5_close(fd);
  return ok ? 0 : 1;
}

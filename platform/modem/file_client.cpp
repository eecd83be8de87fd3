#include "platform/modem/file_client.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/port/byte_io.h"

namespace modem {
namespace {
constexpr uint32_t kFileCommand = 32;
constexpr uint32_t kFileReply = 4;
constexpr uint32_t kSysControl = 1;
constexpr uint8_t kFormatComplete = 3;

constexpr uint8_t kList = 1, kReadFile = 4, kDelete = 5, kRename = 6, kMkdir = 7, kRmdir = 8,
                  kMemoryStatus = 11, kMoveFile = 12, kConfirm = 13, kFileSize = 15, kCopy = 23,
                  kDirectReturn = 20, kFileStat = 42, kFormat = 48, kDetails = 10;
constexpr uint8_t kReplyList = 1, kReplyRead = 3, kReplyConfirm = 4, kReplyDetails = 5, kReplyMemory = 6,
                  kReplyException = 11, kReplySize = 12, kReplyStat = 32;
constexpr uint8_t kFopen = 16, kFread = 17, kFseek = 18, kFclose = 19;

std::string date_text(const std::vector<uint8_t>& b, size_t at) {
  char text[64];
  int f[6];
  for (int i = 0; i < 6; ++i) f[i] = byteio::le16_at(b, at + 2 * i);
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f[0], f[1], f[2], f[3], f[4], f[5]);
  return text;
}

// The details request names what the path is: a folder (a path ending in "/"), or a file whose
// kind the phone analyses by its extension: 0 picture, 1 video, 2 music, 3 anything else.
std::vector<uint8_t> details_request(std::string path) {
  const bool folder = path.size() > 1 && path.back() == '/';
  if (folder && path.size() > 3) path.pop_back();  // "/a/Music/" is the folder "/a/Music"
  std::string ext;
  const size_t dot = path.rfind('.');
  if (!folder && dot != std::string::npos && path.find('/', dot) == std::string::npos) {
    for (char c : path.substr(dot + 1)) ext.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  static const std::map<std::string, uint8_t> kKinds = {
      {"jpg", 0}, {"jpeg", 0}, {"png", 0}, {"gif", 0}, {"bmp", 0}, {"mp4", 1}, {"3gp", 1}, {"avi", 1},
      {"asf", 1}, {"wmv", 1},  {"mp3", 2}, {"aac", 2}, {"m4a", 2}, {"wma", 2}, {"ogg", 2}, {"wav", 2}};
  const auto kind = kKinds.find(ext);
  std::vector<uint8_t> payload = {static_cast<uint8_t>(folder ? 0 : 1),
                                  static_cast<uint8_t>(kind == kKinds.end() ? 3 : kind->second)};
  const std::vector<uint8_t> wide = FileClient::wide(path);
  payload.insert(payload.end(), wide.begin(), wide.end());
  return payload;
}

// The 25-byte folder form or the 45-byte file form, decoded; -1 fields are said as "-".
std::string details_text(const std::vector<uint8_t>& b) {
  if (b.size() == 20) {
    return "folder " + std::to_string(byteio::le32_at(b, 0)) + " bytes " + date_text(b, 4) + " folders " +
           std::to_string(byteio::le16_at(b, 16, 0xFFFF)) + " files " +
           std::to_string(byteio::le16_at(b, 18, 0xFFFF));
  }
  if (b.size() != 40) return "";
  std::string type;
  for (size_t i = 0; i < 4; ++i) {
    const uint16_t c = byteio::le16_at(b, 16 + 2 * i, 0xFFFF);
    if (c == 0) break;
    type.push_back(c > 0x20 && c < 0x7F ? static_cast<char>(c) : c == 0x20 ? ' ' : '?');
  }
  while (!type.empty() && type.back() == ' ') type.pop_back();
  auto pair = [&](size_t at, const char* sep, bool pad) {
    // -1 where the record ends before them.
    const auto a = static_cast<int16_t>(byteio::le16_at(b, at, 0xFFFF));
    const auto c = static_cast<int16_t>(byteio::le16_at(b, at + 2, 0xFFFF));
    if (a < 0 || c < 0) return std::string("-");
    char text[32];
    std::snprintf(text, sizeof text, pad ? "%d%s%02d" : "%d%s%d", a, sep, c);
    return std::string(text);
  };
  auto number = [&](size_t at) {
    const int32_t v = static_cast<int32_t>(byteio::le32_at(b, at));
    return v < 0 ? std::string("-") : std::to_string(v);
  };
  return "file " + std::to_string(byteio::le32_at(b, 0)) + " bytes " + date_text(b, 4) + " type " +
         (type.empty() ? "-" : type) + " picture " + pair(24, "x", false) + " length " + pair(28, ":", true) +
         " quality " + number(32) + " bitrate " + number(36);
}
}  // namespace

FileClient::~FileClient() {
  close_file(false);
  for (auto& [h, f] : open_) std::fclose(f);
}

// The console's text is UTF-8; the link's is UTF-16LE. A byte that does not begin or continue
// a sequence as UTF-8 says stands for itself (Latin-1), so nothing typed is lost.
std::vector<uint8_t> FileClient::wide(const std::string& path) {
  std::vector<uint8_t> out;
  auto unit = [&out](uint32_t u) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  for (size_t i = 0; i < path.size();) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    size_t extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    bool ok = extra > 0 && c < 0xF5 && i + extra < path.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(path[i + k]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp < 0xE000))) {
      ok = false;
    }
    if (!ok) {
      cp = c;
      extra = 0;
    }
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += 1 + extra;
  }
  unit(0);
  return out;
}

std::string FileClient::narrow(const std::vector<uint8_t>& b, size_t at, size_t* after) {
  std::string out;
  auto utf8 = [&out](uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  for (; at + 1 < b.size(); at += 2) {
    uint32_t c = byteio::le16(&b[at]);
    if (c == 0) {
      *after = at + 2;
      return out;
    }
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < b.size()) {
      const uint32_t low = byteio::le16(&b[at + 2]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    utf8(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
  }
  *after = b.size();
  return out;
}

void FileClient::help(const SayFn& say) {
  say("ls PATH                  list a folder of the phone (/a/, /b/ ...)");
  say("get PATH HOSTFILE        copy a file of the phone to the host");
  say("put HOSTFILE PATH        copy a host file onto the phone");
  say("rm PATH | rmdir PATH | mkdir PATH | mv OLD NEW | stat PATH");
  say("details PATH             a file's details (format, length, bit rate, picture size);");
  say("                         a PATH ending in / is a folder (size, sub-folders, files)");
  say("cp FROM TO               copy a file of the phone on the phone");
  say("df a|b                   memory status of the internal drive or the card");
  say("format card              format the memory card");
  say("serve DIR                keep the modem side's own files in the host folder DIR");
  say("window ADDRESS LENGTH [FILE]  show bytes of the file-transfer window in hexadecimal");
  say("                         (and write them to the host file FILE)");
}

uint8_t* FileClient::at(uint32_t address, uint32_t size) const {
  if (window_ == nullptr || address < kWindowBase || size > kWindowSize ||
      address - kWindowBase > kWindowSize - size) {
    return nullptr;
  }
  return window_ + (address - kWindowBase);
}

std::string FileClient::took() const {
  if (!clock_) return "";
  char text[48];
  std::snprintf(text, sizeof text, " in %.3f s", static_cast<double>(clock_() - started_) / 1e9);
  return text;
}

void FileClient::start(Kind kind, uint8_t sub, std::vector<uint8_t> payload) {
  if (kind_ == Kind::kIdle && clock_) started_ = clock_();
  kind_ = kind;
  send_({kFileCommand, sub, std::move(payload)});
}

void FileClient::finish(const std::string& line) {
  kind_ = Kind::kIdle;
  close_file(false);
  say_(what_ + ": " + line);
}

// A get's temporary file becomes the host file only when `keep`; otherwise it goes.
void FileClient::close_file(bool keep) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!part_.empty() && !keep) std::remove(part_.c_str());
  part_.clear();
}

bool FileClient::command(const std::string& command, const std::vector<std::string>& given) {
  // One rule for every command: a path of the phone may hold spaces ("Media player", "Other
  // files") with or without quotes. A command of one path takes the whole rest of the line;
  // one of two takes the second from the word that begins with a drive ("/a/" ... "/d/"), or
  // else, for a put, after the host file's word, and for the others at the last word.
  std::vector<std::string> args = given;
  auto join = [&args](size_t from, size_t to) {
    std::string joined = args[from];
    for (size_t i = from + 1; i < to; ++i) joined += " " + args[i];
    return joined;
  };
  static const std::set<std::string> kOnePath = {"ls", "stat", "details", "rm", "mkdir", "rmdir"};
  static const std::set<std::string> kTwoPaths = {"get", "put", "mv", "cp"};
  if (kOnePath.count(command) && args.size() > 1) {
    args = {join(0, args.size())};
  } else if (kTwoPaths.count(command) && args.size() > 2) {
    auto drive = [](const std::string& w) {
      return w.size() >= 3 && w[0] == '/' && w[1] >= 'a' && w[1] <= 'd' && w[2] == '/';
    };
    size_t split = command == "put" ? 1 : args.size() - 1;
    for (size_t i = 1; i < args.size(); ++i) {
      if (drive(args[i])) {
        split = i;
        break;
      }
    }
    args = {join(0, split), join(split, args.size())};
  }
  static const std::map<std::string, size_t> kArgs = {
      {"ls", 1}, {"get", 2}, {"put", 2}, {"rm", 1},    {"mv", 2},     {"cp", 2}, {"mkdir", 1},
      {"rmdir", 1}, {"stat", 1}, {"details", 1}, {"df", 1}, {"format", 1}, {"serve", 1}, {"window", 2}};
  const auto known = kArgs.find(command);
  if (known == kArgs.end()) return false;
  // The window's bytes may also go to a host file.
  const bool optional_file = command == "window" && args.size() == 3;
  if (args.size() != known->second && !optional_file) {
    say_("error: " + command + " takes " + std::to_string(known->second) + " argument(s) (help lists them)");
    return true;
  }
  if (command == "window") {
    const unsigned long address = std::strtoul(args[0].c_str(), nullptr, 0);
    const unsigned long length = std::strtoul(args[1].c_str(), nullptr, 0);
    const uint8_t* p = at(static_cast<uint32_t>(address), static_cast<uint32_t>(length));
    if (p == nullptr || length > 4096) {
      say_("error: window ADDRESS LENGTH: at most 4096 bytes inside 0x1180000..0x137FFFF");
      return true;
    }
    std::string hex;
    for (unsigned long i = 0; i < length; ++i) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", p[i]);
      hex += pair;
    }
    if (args.size() == 3) {
      std::ofstream out(args[2], std::ios::binary);
      out.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(length));
      if (!out) {
        say_("error: window: cannot write " + args[2]);
        return true;
      }
    }
    say_("window " + args[0] + ": " + hex);
    return true;
  }
  if (command == "serve") {
    served_ = args[0];
    say_("serve: files of the modem side are in " + served_);
    return true;
  }
  if (busy()) {
    say_("error: " + what_ + " is still running");
    return true;
  }
  if (window_ == nullptr && (command == "ls" || command == "get" || command == "put" || command == "df")) {
    say_("error: this modem side has no file-transfer window");
    return true;
  }
  what_ = command;
  for (const std::string& a : args) what_ += " " + a;
  if (command == "ls") {
    start(Kind::kList, kList, wide(args[0]));
  } else if (command == "get") {
    host_file_ = args[1];
    get_path_ = wide(args[0]);
    start(Kind::kSize, kFileSize, get_path_);
  } else if (command == "put") {
    // The link's size field comes from the file's length, each piece straight from the file
    // into the window.
    file_ = std::fopen(args[0].c_str(), "rb");
    const long length = file_ != nullptr && std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : -1;
    if (length < 0 || static_cast<unsigned long>(length) > UINT32_MAX || std::fseek(file_, 0, SEEK_SET) != 0) {
      close_file(false);
      say_(length < 0 ? "error: cannot read " + args[0] : "error: too large for the link: " + args[0]);
      return true;
    }
    size_ = static_cast<uint32_t>(length);
    placed_ = 0;
    waits_ = size_ > kPiece ? size_ / kPiece : 0;
    if (!place_next_piece()) {
      close_file(false);
      say_("error: cannot read " + args[0]);
      return true;
    }
    std::vector<uint8_t> payload = wide(args[1]);
    byteio::push_le32(&payload, size_);
    start(Kind::kPut, kMoveFile, payload);
  } else if (command == "rm" || command == "mkdir" || command == "rmdir") {
    start(Kind::kConfirm, command == "rm" ? kDelete : command == "mkdir" ? kMkdir : kRmdir, wide(args[0]));
  } else if (command == "mv" || command == "cp") {
    // u16 length of the first path in UTF-16 units, then both paths.
    const size_t units = wide(args[0]).size() / 2 - 1;
    std::vector<uint8_t> payload{static_cast<uint8_t>(units & 0xFF), static_cast<uint8_t>(units >> 8)};
    for (const std::string& p : args) {
      const std::vector<uint8_t> w = wide(p);
      payload.insert(payload.end(), w.begin(), w.end());
    }
    if (command == "mv") {
      start(Kind::kConfirm, kRename, payload);
    } else {
      // The phone confirms each 512 KB piece it copied and sends nothing after the last, so
      // the size says how many confirmations end the copy.
      copy_ = payload;
      start(Kind::kCopySize, kFileSize, wide(args[0]));
    }
  } else if (command == "stat") {
    start(Kind::kStat, kFileStat, wide(args[0]));
  } else if (command == "details") {
    start(Kind::kDetails, kDetails, details_request(args[0]));
  } else if (command == "df") {
    if (args[0] != "a" && args[0] != "b") {
      say_("error: df a (internal drive) or df b (card)");
      return true;
    }
    card_df_ = args[0] == "b";
    start(Kind::kDf, kMemoryStatus, {static_cast<uint8_t>(card_df_ ? 1 : 0)});
  } else if (command == "format") {
    if (args[0] != "card") {
      say_("error: only the card is formatted from here: format card");
      return true;
    }
    start(Kind::kFormat, kFormat, {1});
  }
  return true;
}

// The next piece of a put goes to the receive area; the application processor writes it before
// it confirms, so the area is free again when the confirmation arrives.
bool FileClient::place_next_piece() {
  const uint32_t n = std::min<uint32_t>(kPiece, size_ - placed_);
  if (n > 0 && std::fread(at(kReceiveArea, n), 1, n, file_) != n) return false;
  placed_ += n;
  return true;
}

// Each entry is said on a line of its own; the summary comes back for the result line.
std::string FileClient::list_text(uint32_t base, uint32_t length) const {
  const uint8_t* p = at(base, length);
  if (p == nullptr) return "outside the window";
  const std::vector<uint8_t> b(p, p + length);
  size_t i = 0;
  bool files = false;
  int count = 0;
  while (i < b.size()) {
    if (!files && i + 1 < b.size() && b[i] == 0x1C && b[i + 1] == 0x1C) {
      files = true;
      i += 2;
      continue;
    }
    if (i + 2 > b.size()) break;
    const uint16_t chars = byteio::le16(&b[i]);
    size_t after = 0;
    const std::string name = narrow(b, i + 2, &after);
    if (after != i + 2 + 2 * size_t{chars}) return "bad name length";
    i = after;
    ++count;
    if (!files) {
      say_("  dir  " + name);
      continue;
    }
    if (i + 9 > b.size()) return "cut record";
    say_("  file " + name + " " + std::to_string(byteio::le32_at(b, i + 2)) + " bytes attr " +
         std::to_string(byteio::le16(&b[i])) + " bt " + std::to_string(b[i + 8]));
    i += 9;
  }
  if (!files && length > 0) return "no separator";
  return std::to_string(count) + " entries, " + std::to_string(length) + " bytes";
}

bool FileClient::on_message(const Message& m) {
  if (m.main == kFileReply && m.sub >= kFopen && m.sub <= kFclose) return serve(m);
  if (m.main == kSysControl && m.sub == kFormatComplete && kind_ == Kind::kFormat) {
    say_("format complete " + std::to_string(m.payload.empty() ? -1 : static_cast<int8_t>(m.payload[0])));
    return true;
  }
  if (m.main != kFileReply || kind_ == Kind::kIdle) return false;
  return reply(m);
}

bool FileClient::reply(const Message& m) {
  const int32_t value = static_cast<int32_t>(byteio::le32_at(m.payload, 0));
  const bool has_value = m.payload.size() >= 4;
  if (m.sub == kReplyException) {
    finish("fail exception " + std::to_string(value));
    return true;
  }
  switch (kind_) {
    case Kind::kList:
      if (m.sub != kReplyList) return false;
      finish("ok " + list_text(kSendArea, static_cast<uint32_t>(value)));
      return true;
    case Kind::kSize:
      if (m.sub != kReplySize) return false;
      size_ = static_cast<uint32_t>(value);
      waits_ = size_ > kPiece ? size_ / kPiece : 0;
      placed_ = 0;
      // The pieces go to a temporary file beside the host file, renamed when all are in.
      {
        std::string part = host_file_ + ".XXXXXX";
        const int fd = ::mkstemp(part.data());
        if (fd >= 0) {
          // The mode a plainly created file gets, not the private one of a temporary file.
          const mode_t mask = ::umask(0);
          ::umask(mask);
          ::fchmod(fd, 0666 & ~mask);
        }
        file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (fd >= 0) part_ = part;
        if (file_ == nullptr) {
          if (fd >= 0) ::close(fd);
          finish("fail cannot write " + host_file_);
          return true;
        }
      }
      kind_ = Kind::kGet;
      send_({kFileCommand, kReadFile, get_path_});
      return true;
    case Kind::kCopySize:
      if (m.sub != kReplySize) return false;
      size_ = static_cast<uint32_t>(value);
      waits_ = size_ > kPiece ? (size_ + kPiece - 1) / kPiece : 1;
      kind_ = Kind::kCopy;
      send_({kFileCommand, kCopy, copy_});
      return true;
    case Kind::kCopy:
      if (m.sub != kReplyConfirm) return false;
      if (has_value) {
        finish("fail " + std::to_string(value));
      } else if (--waits_ == 0) {
        finish("ok " + std::to_string(size_) + " bytes");
      }
      return true;
    case Kind::kGet: {
      if (m.sub != kReplyRead) return false;
      const uint32_t n = static_cast<uint32_t>(value);
      const uint8_t* p = at(kSendArea, n);
      if (p == nullptr) {
        finish("fail piece of " + std::to_string(n) + " bytes does not fit the window");
        return true;
      }
      if (n > 0 && std::fwrite(p, 1, n, file_) != n) {
        finish("fail cannot write " + host_file_);
        return true;
      }
      placed_ += n;
      if (waits_ > 0) {
        --waits_;
        send_({kFileCommand, kConfirm, {}});
        return true;
      }
      const bool written = std::fclose(file_) == 0;
      file_ = nullptr;
      if (!written || std::rename(part_.c_str(), host_file_.c_str()) != 0) {
        finish("fail cannot write " + host_file_);
        return true;
      }
      part_.clear();
      finish("ok " + std::to_string(placed_) + " bytes" + took());
      return true;
    }
    case Kind::kPut:
      if (m.sub != kReplyConfirm) return false;
      if (has_value) {
        finish("fail " + std::to_string(value));
      } else if (waits_ > 0) {
        --waits_;
        place_next_piece();
        send_({kFileCommand, kConfirm, {}});
      } else {
        finish("ok " + std::to_string(size_) + " bytes" + took());
      }
      return true;
    case Kind::kConfirm:
    case Kind::kFormat:
      if (m.sub != kReplyConfirm) return false;
      finish(!has_value ? "ok" : value >= 0 ? "ok " + std::to_string(value) : "fail " + std::to_string(value));
      return true;
    case Kind::kStat:
      if (m.sub == kReplyConfirm) {
        finish("fail " + std::to_string(value));
      } else if (m.sub == kReplyStat) {
        finish("ok " + std::to_string(static_cast<uint32_t>(value)) + " bytes " + date_text(m.payload, 4));
      } else {
        return false;
      }
      return true;
    case Kind::kDetails:
      if (m.sub == kReplyConfirm) {
        finish("fail " + std::to_string(value));
      } else if (m.sub == kReplyDetails) {
        const std::vector<uint8_t> body(m.payload.begin(), m.payload.end());
        const std::string text = details_text(body);
        finish(text.empty() ? "fail reply of " + std::to_string(body.size() + 5) + " bytes" : "ok " + text);
      } else {
        return false;
      }
      return true;
    case Kind::kDf: {
      if (m.sub != kReplyMemory) return false;
      std::ostringstream out;
      if (!card_df_) {
        static const char* const kNames[] = {"total", "free", "images", "videos", "sounds", "other"};
        for (size_t i = 0; i < 6 && 4 * i + 4 <= m.payload.size(); ++i) {
          out << (i ? " " : "") << kNames[i] << " " << byteio::le32_at(m.payload, 4 * i);
        }
      } else {
        const uint32_t length = static_cast<uint32_t>(value);
        const uint8_t* p = at(kSendArea, length);
        if (p == nullptr) {
          finish("fail list outside the window");
          return true;
        }
        const std::vector<uint8_t> b(p, p + length);
        for (size_t i = 0; i + 2 <= b.size();) {
          size_t after = 0;
          const std::string name = narrow(b, i + 2, &after);
          out << (i ? ", " : "") << name << " " << byteio::le32_at(b, after);
          i = after + 4;
        }
      }
      finish("ok " + out.str());
      return true;
    }
    default:
      return false;
  }
}

// The application processor's requests on the served files: open (path), read (handle,
// address, count), seek (handle, offset, origin), close (handle); each answered with
// (32, 20, handle, result).
bool FileClient::serve(const Message& m) {
  const int32_t handle = static_cast<int32_t>(byteio::le32_at(m.payload, 0));
  std::FILE* f = open_.count(handle) ? open_[handle] : nullptr;
  switch (m.sub) {
    case kFopen: {
      size_t after = 0;
      const std::string path = narrow(m.payload, 0, &after);
      const bool ok = !served_.empty() && !path.empty() && path.find("..") == std::string::npos;
      std::FILE* opened = ok ? std::fopen((served_ + "/" + path.substr(path[0] == '/' ? 1 : 0)).c_str(), "rb") : nullptr;
      if (opened == nullptr) {
        answer(-1, -1);
        return true;
      }
      const int32_t h = next_handle_++;
      open_[h] = opened;
      answer(h, h);
      return true;
    }
    case kFread: {
      const uint32_t address = byteio::le32_at(m.payload, 4), count = byteio::le32_at(m.payload, 8);
      uint8_t* p = at(address, count);
      if (f == nullptr || p == nullptr || m.payload.size() < 12) {
        answer(handle, -1);
        return true;
      }
      answer(handle, static_cast<int32_t>(std::fread(p, 1, count, f)));
      return true;
    }
    case kFseek: {
      const int32_t offset = static_cast<int32_t>(byteio::le32_at(m.payload, 4));
      const int32_t origin = static_cast<int32_t>(byteio::le32_at(m.payload, 8));
      const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
      if (f == nullptr || m.payload.size() < 12 || std::fseek(f, offset, whence) != 0) {
        answer(handle, -1);
        return true;
      }
      answer(handle, static_cast<int32_t>(std::ftell(f)));
      return true;
    }
    case kFclose:
      if (f == nullptr) {
        answer(handle, -1);
        return true;
      }
      std::fclose(f);
      open_.erase(handle);
      answer(handle, 0);
      return true;
    default:
      return false;
  }
}

void FileClient::answer(int32_t handle, int32_t result) {
  std::vector<uint8_t> payload;
  byteio::push_le32(&payload, static_cast<uint32_t>(handle));
  byteio::push_le32(&payload, static_cast<uint32_t>(result));
  Message m{kFileCommand, kDirectReturn, payload};
  if (hold_) {
    held_.push_back(m);
  } else {
    send_(m);
  }
}

void FileClient::hold_answers(bool hold) {
  hold_ = hold;
  if (hold) return;
  for (const Message& m : held_) send_(m);
  held_.clear();
}

}  // namespace modem

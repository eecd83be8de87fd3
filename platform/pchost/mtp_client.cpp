// MTP over USB from the host's side.

#include "platform/pchost/mtp_client.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

#include "platform/pchost/mtp_datasets.h"
#include "platform/port/byte_io.h"

namespace pchost {

namespace {

// A host file whole, read in blocks.
bool read_whole(const std::string& path, std::vector<uint8_t>* out) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  const std::streamoff size = f.tellg();
  if (size < 0) return false;
  out->resize(static_cast<std::size_t>(size));
  f.seekg(0);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(out->data()), size)) || size == 0;
}

constexpr uint32_t kChunk = 0x10000;  // whole packets at either speed
constexpr uint16_t kCommand = 1, kData = 2, kResponse = 3, kEvent = 4;

// A host file a data phase is read from or written to piece by piece.
class HostFile {
 public:
  HostFile(std::string path, const char* mode)
      : path_(std::move(path)), f_(std::fopen(path_.c_str(), mode)), ok_(f_ != nullptr) {}
  ~HostFile() { close(); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  const std::string& path() const { return path_; }
  // The size of a plain file opened for reading; false for anything else.
  bool regular_size(uint64_t* size) const {
    struct stat st;
    if (!f_ || ::fstat(::fileno(f_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
  }
  bool read(uint8_t* into, std::size_t n) { return f_ && std::fread(into, 1, n, f_) == n; }
  bool write(const uint8_t* bytes, std::size_t n) {
    ok_ = ok_ && f_ && std::fwrite(bytes, 1, n, f_) == n;
    return ok_;
  }
  // True when the file opened and everything written reached it.
  bool close() {
    if (f_) ok_ = std::fclose(f_) == 0 && ok_;
    f_ = nullptr;
    return ok_;
  }
  void remove() {
    close();
    std::remove(path_.c_str());
  }

 private:
  std::string path_;
  std::FILE* f_;
  bool ok_;
};


std::string hex(uint32_t v, int width = 4) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase;
  s.width(width);
  s.fill('0');
  s << v;
  return s.str();
}

// A 32-bit number as a person types it (decimal, 0x hexadecimal or 0 octal), the whole word.
bool parse_u32(const std::string& t, uint32_t* out) {
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(t.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || v > 0xFFFFFFFFull) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Every word of `words` from `from` on as numbers; false at the first that is none.
bool parse_all(const std::vector<std::string>& words, std::size_t from, std::vector<uint32_t>* out) {
  for (std::size_t i = from; i < words.size(); ++i) {
    uint32_t v = 0;
    if (!parse_u32(words[i], &v)) return false;
    out->push_back(v);
  }
  return true;
}

std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// A response container: header, whole parameters, at most five.
bool parse_response(const std::vector<uint8_t>& b, uint16_t type, MtpReply* r) {
  if (b.size() < 12 || byteio::le32(b.data()) != b.size() || byteio::le16(b.data() + 4) != type) return false;
  const std::size_t rest = b.size() - 12;
  if (rest % 4 != 0 || rest / 4 > 5) return false;
  r->code = byteio::le16(b.data() + 6);
  r->transaction = byteio::le32(b.data() + 8);
  r->params.clear();
  for (std::size_t i = 0; i < rest / 4; ++i) r->params.push_back(byteio::le32(b.data() + 12 + 4 * i));
  return true;
}

}  // namespace

std::vector<uint8_t> MtpClient::container(uint16_t type, uint16_t code, uint32_t transaction,
                                          const std::vector<uint32_t>& params) {
  std::vector<uint8_t> b;
  byteio::push_le32(&b, static_cast<uint32_t>(12 + 4 * params.size()));
  byteio::push_le16(&b, type);
  byteio::push_le16(&b, code);
  byteio::push_le32(&b, transaction);
  for (uint32_t p : params) byteio::push_le32(&b, p);
  return b;
}

std::vector<uint8_t> MtpClient::data_container(uint16_t code, uint32_t transaction,
                                               const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> b;
  byteio::push_le32(&b, static_cast<uint32_t>(12 + payload.size()));
  byteio::push_le16(&b, kData);
  byteio::push_le16(&b, code);
  byteio::push_le32(&b, transaction);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// A transaction's reading side: the container under way and where a data phase's payload goes.
struct MtpClient::Incoming {
  MtpReply reply;
  Sink sink;                  // none: the payload goes into reply.data
  bool sink_failed = false;
  bool in_data = false;       // a data container's header is read; its payload follows
  std::vector<uint8_t> got;   // any other container, gathered whole
  Done done;
};

// A data phase going out: its container's header, then `total` - 12 bytes from the source.
struct MtpClient::Outgoing {
  uint16_t code = 0;
  uint32_t transaction = 0;
  uint64_t total = 0;
  uint64_t sent = 0;
  Source source;
  Done done;
};

void MtpClient::transaction(uint16_t code, std::vector<uint32_t> params, std::vector<uint8_t> out,
                            bool send_data, Done done) {
  if (!send_data && out.empty()) return transaction_in(code, std::move(params), nullptr, std::move(done));
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(out));
  const uint64_t length = bytes->size();
  transaction_out(code, std::move(params), length,
                  [bytes, at = std::size_t{0}](uint8_t* into, std::size_t n) mutable {
                    std::memcpy(into, bytes->data() + at, n);
                    at += n;
                    return true;
                  },
                  std::move(done));
}

void MtpClient::transaction_in(uint16_t code, std::vector<uint32_t> params, Sink sink, Done done) {
  const uint32_t tid = next_tid_++;
  pc_.bulk_out(out_, container(kCommand, code, tid, params),
               [this, sink = std::move(sink), done = std::move(done)](int st, std::vector<uint8_t>) mutable {
    if (st != 0) {
      MtpReply r;
      r.transport = st;
      return done(std::move(r));
    }
    read_reply(std::move(sink), std::move(done));
  });
}

void MtpClient::transaction_out(uint16_t code, std::vector<uint32_t> params, uint64_t length,
                                Source source, Done done) {
  auto out = std::make_shared<Outgoing>();
  out->code = code;
  out->transaction = next_tid_++;
  out->total = 12 + length;
  out->source = std::move(source);
  out->done = std::move(done);
  pc_.bulk_out(out_, container(kCommand, code, out->transaction, params), [this, out](int st, std::vector<uint8_t>) {
    if (st != 0) {
      MtpReply r;
      r.transport = st;
      return out->done(std::move(r));
    }
    send_piece(out);
  });
}

// The data container goes out in transfers of whole packets at either speed, each filled from
// the source only as the bus is ready for it; the last one ends the phase, with a zero-length
// packet when it fills its last packet.
void MtpClient::send_piece(std::shared_ptr<Outgoing> out) {
  const auto n = static_cast<std::size_t>(std::min<uint64_t>(kChunk, out->total - out->sent));
  std::vector<uint8_t> piece(n);
  std::size_t at = 0;
  if (out->sent == 0) {
    // A container past 4 GB gives its length as 0xFFFFFFFF.
    byteio::put_le32(piece.data(), static_cast<uint32_t>(std::min<uint64_t>(out->total, 0xFFFFFFFF)));
    byteio::put_le16(piece.data() + 4, kData);
    byteio::put_le16(piece.data() + 6, out->code);
    byteio::put_le32(piece.data() + 8, out->transaction);
    at = 12;
  }
  if (n > at && !out->source(piece.data() + at, n - at)) {
    MtpReply r;
    r.transport = kUnlinked;
    return out->done(std::move(r));
  }
  out->sent += n;
  const bool last = out->sent == out->total;
  pc_.bulk_out(out_, std::move(piece), [this, out, last](int st, std::vector<uint8_t>) {
    if (st != 0) {
      MtpReply r;
      r.transport = st;
      return out->done(std::move(r));
    }
    if (!last) return send_piece(out);
    read_reply(std::move(out->done));
  }, last);
}

void MtpClient::open_session(uint32_t id, Done done) {
  next_tid_ = 0;
  transaction(0x1002, {id}, {}, false, [this, id, done](MtpReply r) {
    if (r.transport == 0 && (r.code == 0x2001 || r.code == 0x201E)) session_ = id;
    done(std::move(r));
  });
}

void MtpClient::close_session(Done done) {
  transaction(0x1003, {}, {}, false, [this, done](MtpReply r) {
    if (r.transport == 0 && r.code == 0x2001) session_ = 0;
    done(std::move(r));
  });
}

void MtpClient::raw(std::vector<uint8_t> bytes, bool read, Done done) {
  pc_.bulk_out(out_, std::move(bytes), [this, read, done](int st, std::vector<uint8_t>) {
    if (st != 0 || !read) {
      MtpReply r;
      r.transport = st;
      return done(r);
    }
    read_reply(done);
  });
}

void MtpClient::read_reply(Done done) { read_reply(nullptr, std::move(done)); }

void MtpClient::read_reply(Sink sink, Done done) {
  auto in = std::make_shared<Incoming>();
  in->sink = std::move(sink);
  in->done = std::move(done);
  read_more(std::move(in));
}

namespace {

// What a reply's data may take ahead of its payload, whatever length its container claims.
constexpr uint64_t kMostReserved = 32 << 20;

}  // namespace

// Reads bulk IN a chunk at a time until a short transfer ends the container. A data
// container's payload goes on as it comes and the response follows it; any other container is
// gathered whole and must be a response.
void MtpClient::read_more(std::shared_ptr<Incoming> in) {
  pc_.bulk_in(in_ & 0x0F, kChunk, [this, in](int st, std::vector<uint8_t> d) {
    if (st != 0) {
      in->reply.transport = st;
      return in->done(std::move(in->reply));
    }
    const bool whole = d.size() < kChunk;  // a short transfer ends the container
    std::size_t from = 0;
    if (!in->in_data && in->got.empty() && d.size() >= 12 && byteio::le16(d.data() + 4) == kData) {
      in->in_data = true;
      in->reply.had_data = true;
      in->reply.data_length_field = byteio::le32(d.data());
      if (!in->sink && in->reply.data_length_field > 12) {
        in->reply.data.reserve(std::min<uint64_t>(in->reply.data_length_field - 12, kMostReserved));
      }
      from = 12;
    }
    if (in->in_data) {
      const uint8_t* bytes = d.data() + from;
      const std::size_t n = d.size() - from;
      in->reply.data_received += n;
      if (!in->sink) {
        in->reply.data.insert(in->reply.data.end(), bytes, bytes + n);
      } else if (!in->sink_failed && n != 0 && !in->sink(bytes, n)) {
        in->sink_failed = true;
      }
    } else if (in->got.empty()) {
      in->got = std::move(d);
    } else {
      in->got.insert(in->got.end(), d.begin(), d.end());
    }
    if (!whole) return read_more(in);
    if (in->in_data) return read_response(in);
    if (!parse_response(in->got, kResponse, &in->reply)) in->reply.transport = kNoAnswer;
    in->done(std::move(in->reply));
  });
}

void MtpClient::read_response(std::shared_ptr<Incoming> in) {
  pc_.bulk_in(in_ & 0x0F, 512, [in](int st, std::vector<uint8_t> d) {
    if (st != 0) in->reply.transport = st;
    else if (!parse_response(d, kResponse, &in->reply)) in->reply.transport = kNoAnswer;
    in->done(std::move(in->reply));
  });
}

void MtpClient::read_event(std::function<void(MtpEvent)> done) {
  pc_.interrupt_in(event_ & 0x0F, 64, [done](int st, std::vector<uint8_t> d) {
    MtpEvent e;
    MtpReply r;
    e.transport = st;
    if (st == 0 && !parse_response(d, kEvent, &r)) e.transport = kNoAnswer;
    e.code = r.code;
    e.transaction = r.transaction;
    e.params = r.params;
    done(e);
  });
}

void MtpClient::cancel(uint32_t transaction, std::function<void(int)> done) {
  std::vector<uint8_t> data;
  byteio::push_le16(&data, 0x4001);
  byteio::push_le32(&data, transaction);
  pc_.control({0x21, 0x64, 0, 0, 6}, data, [done](int st, std::vector<uint8_t>) { done(st); });
}

void MtpClient::device_reset(std::function<void(int)> done) {
  pc_.control({0x21, 0x66, 0, 0, 0}, {}, [this, done](int st, std::vector<uint8_t>) {
    if (st == 0) session_ = 0;
    done(st);
  });
}

void MtpClient::device_status(std::function<void(int, uint16_t)> done) {
  pc_.control({0xA1, 0x67, 0, 0, 64}, {}, [done](int st, std::vector<uint8_t> d) {
    if (st == 0 && d.size() >= 4 && byteio::le16(d.data()) >= 4) return done(0, byteio::le16(d.data() + 2));
    done(st != 0 ? st : kNoAnswer, 0);
  });
}

void MtpClient::extended_event(std::function<void(int, std::vector<uint8_t>)> done) {
  pc_.control({0xA1, 0x65, 0, 0, 64}, {}, [done](int st, std::vector<uint8_t> d) { done(st, d); });
}

// ---- Console ----------------------------------------------------------------------------------

void MtpConsole::command(const std::string& rest) {
  std::istringstream in(rest);
  std::string word;
  in >> word;
  auto code_line = [this](const std::string& what, const MtpReply& r) {
    if (r.transport != 0) return say_("mtp " + what + ": no answer (" + std::to_string(r.transport) + ")");
    std::string line = "mtp " + what + ": " + hex(r.code);
    for (uint32_t p : r.params) line += " " + hex(p, 8);
    say_(line);
  };
  std::vector<std::string> args;
  for (std::string t; in >> t;) args.push_back(t);
  for (const char* bare : {"close", "info", "storages", "status", "reset"}) {
    if (word == bare && !args.empty()) return say_(std::string("mtp usage: ") + bare + " takes no arguments");
  }
  if (word == "open") {
    uint32_t id = 1;
    if (args.size() > 1 || (args.size() == 1 && !parse_u32(args[0], &id))) return say_("mtp usage: open [ID]");
    return client_.open_session(id, [code_line](MtpReply r) { code_line("open", r); });
  }
  if (word == "close") return client_.close_session([code_line](MtpReply r) { code_line("close", r); });
  if (word == "info") {
    return client_.transaction(0x1001, {}, {}, false, [this, code_line](MtpReply r) {
      mtp::DeviceInfo info;
      if (r.transport != 0 || r.code != 0x2001 || !mtp::decode_device_info(r.data, &info)) {
        return code_line("info", r);
      }
      say_("mtp info: manufacturer \"" + narrow(info.manufacturer) + "\" model \"" +
           narrow(info.model) + "\" version \"" + narrow(info.device_version) + "\" serial \"" +
           narrow(info.serial_number) + "\" extension \"" + narrow(info.vendor_extension_desc) +
           "\"");
      std::string ops = "mtp info: operations";
      for (uint16_t c : info.operations) ops += " " + hex(c);
      say_(ops);
    });
  }
  if (word == "storages") {
    return client_.transaction(0x1004, {}, {}, false, [this, code_line](MtpReply r) {
      if (r.transport != 0 || r.code != 0x2001 || r.data.size() < 4) return code_line("storages", r);
      const uint32_t n = byteio::le32(r.data.data());
      auto ids = std::make_shared<std::vector<uint32_t>>();
      for (uint32_t i = 0; i < n && 4 + 4 * (i + 1) <= r.data.size(); ++i) {
        ids->push_back(byteio::le32(r.data.data() + 4 + 4 * i));
      }
      // The chain holds itself only through the transfer under way, so it goes when it ends.
      auto next = std::make_shared<std::function<void(std::size_t)>>();
      *next = [this, ids, weak = std::weak_ptr<std::function<void(std::size_t)>>(next),
               code_line](std::size_t i) {
        auto self = weak.lock();
        if (!self || i >= ids->size()) return;
        const uint32_t id = (*ids)[i];
        client_.transaction(0x1005, {id}, {}, false, [this, id, i, next = self, code_line](MtpReply s) {
          mtp::StorageInfo info;
          if (s.transport != 0 || s.code != 0x2001 || !mtp::decode_storage_info(s.data, &info)) {
            code_line("storage " + hex(id, 8), s);
          } else {
            say_("mtp storage " + hex(id, 8) + ": \"" + narrow(info.description) + "\" label \"" +
                 narrow(info.volume_identifier) + "\" capacity " +
                 std::to_string(info.max_capacity) + " free " + std::to_string(info.free_space) +
                 " objects " + std::to_string(info.free_objects));
          }
          (*next)(i + 1);
        });
      };
      (*next)(0);
    });
  }
  if (word == "ls") {
    std::vector<uint32_t> n;
    if (args.size() > 2 || !parse_all(args, 0, &n)) return say_("mtp usage: ls [STORAGE [PARENT]]");
    return list(n.size() > 0 ? n[0] : 0xFFFFFFFF, n.size() > 1 ? n[1] : 0xFFFFFFFF);
  }
  if (word == "fuzz") {
    uint32_t count = 0, seed = 0;
    if (args.size() < 2 || args.size() > 3 || !parse_u32(args[0], &count) || !parse_u32(args[1], &seed) ||
        (args.size() == 3 && args[2] != "reads")) {
      return say_("mtp usage: fuzz COUNT SEED [reads]");
    }
    return fuzz(count, seed, args.size() == 3);
  }
  if (word == "raw") {
    // raw OPCODE [PARAM...] [<FILE]: at most five parameters, the file last.
    static const char kRawUsage[] = "mtp usage: raw OPCODE [PARAM...] [<FILE]";
    std::vector<uint32_t> params;
    std::string file;
    uint32_t code = 0;
    std::size_t end = args.size();
    if (end > 0 && args[end - 1][0] == '<') file = args[--end].substr(1);
    if (end == 0 || end > 6 || (end == args.size() - 1 && file.empty()) || !parse_u32(args[0], &code) ||
        code > 0xFFFF) {
      return say_(kRawUsage);
    }
    for (std::size_t i = 1; i < end; ++i) {
      uint32_t v = 0;
      if (!parse_u32(args[i], &v)) return say_(kRawUsage);
      params.push_back(v);
    }
    std::vector<uint8_t> out;
    if (!file.empty()) {
      if (!read_whole(file, &out)) return say_("mtp raw: cannot read " + file);
    }
    return client_.transaction(static_cast<uint16_t>(code), params, out, !file.empty(), [this, code_line](MtpReply r) {
      code_line("raw", r);
      if (r.had_data) say_("mtp raw: data " + std::to_string(r.data.size()) + " bytes");
    });
  }
  // Object words: each answers its response code (and parameters) on one line.
  auto number = [](const std::string& t) {
    uint32_t v = 0;
    parse_u32(t, &v);
    return v;
  };
  struct Simple {
    const char* word;
    uint16_t code;
    std::size_t min_args, max_args;
    const char* usage;
  };
  static const Simple kSimple[] = {{"count", 0x1006, 0, 3, "count [STORAGE FORMAT PARENT]"},
                                   {"rm", 0x100B, 1, 2, "rm HANDLE [FORMAT]"},
                                   {"mv", 0x1019, 3, 3, "mv HANDLE STORAGE PARENT"},
                                   {"cp", 0x101A, 3, 3, "cp HANDLE STORAGE PARENT"},
                                   {"protect", 0x1012, 2, 2, "protect HANDLE STATUS"},
                                   {"thumb", 0x100A, 1, 1, "thumb HANDLE"}};
  for (const Simple& w : kSimple) {
    if (word != w.word) continue;
    std::vector<uint32_t> params;
    if (args.size() < w.min_args || args.size() > w.max_args || !parse_all(args, 0, &params) ||
        (word == "count" && params.size() != 0 && params.size() != 3)) {
      return say_(std::string("mtp usage: ") + w.usage);
    }
    if (word == "count" && params.empty()) params = {0xFFFFFFFF, 0, 0};
    return client_.transaction(w.code, params, {}, false, [code_line, name = word](MtpReply r) { code_line(name, r); });
  }
  if (word == "get" || word == "part") {
    // get HANDLE FILE; part HANDLE OFFSET COUNT FILE
    const std::size_t need = word == "get" ? 2 : 4;
    std::vector<uint32_t> n;
    if (args.size() != need || !parse_all(std::vector<std::string>(args.begin(), args.end() - 1), 0, &n)) {
      return say_("mtp usage: get HANDLE FILE, part HANDLE OFFSET COUNT FILE");
    }
    std::vector<uint32_t> params{number(args[0])};
    if (word == "part") params = {number(args[0]), number(args[1]), number(args[2])};
    // The object goes into a file beside the destination as it comes, and takes the
    // destination's name once the device has answered OK: a read that fails leaves the
    // destination as it was.
    const std::string file = args.back();
    auto part = std::make_shared<HostFile>(file + ".part", "wb");
    return client_.transaction_in(word == "get" ? 0x1009 : 0x101B, params,
                                  [part](const uint8_t* bytes, std::size_t n) { return part->write(bytes, n); },
                                  [this, code_line, file, part, name = word](MtpReply r) {
                                    code_line(name, r);
                                    const bool written = part->close();
                                    if (r.transport != 0 || r.code != 0x2001) return part->remove();
                                    const bool saved = written && std::rename(part->path().c_str(), file.c_str()) == 0;
                                    if (!saved) part->remove();
                                    say_("mtp " + name + ": " + std::to_string(r.data_received) + " bytes" + (saved ? "" : " (not saved)"));
                                  });
  }
  if (word == "refs") {
    uint32_t h = 0;
    if (args.size() != 1 || !parse_u32(args[0], &h)) return say_("mtp usage: refs HANDLE");
    return client_.transaction(0x9810, {number(args[0])}, {}, false, [this, code_line](MtpReply r) {
      if (r.transport != 0 || r.code != 0x2001 || r.data.size() < 4) return code_line("refs", r);
      std::string line = "mtp refs: 0x2001";
      const uint32_t n = byteio::le32(r.data.data());
      for (uint32_t i = 0; i < n && 8 + 4 * i <= r.data.size(); ++i) line += " " + hex(byteio::le32(r.data.data() + 4 + 4 * i), 8);
      say_(line);
    });
  }
  if (word == "setrefs") {
    std::vector<uint32_t> n;
    if (args.empty() || !parse_all(args, 0, &n)) return say_("mtp usage: setrefs HANDLE [HANDLE...]");
    std::vector<uint8_t> array;
    byteio::push_le32(&array, static_cast<uint32_t>(args.size() - 1));
    for (std::size_t i = 1; i < args.size(); ++i) byteio::push_le32(&array, number(args[i]));
    return client_.transaction(0x9811, {number(args[0])}, array, true,
                               [code_line](MtpReply r) { code_line("setrefs", r); });
  }
  if (word == "props") {
    // props HANDLE [CODE [GROUP [DEPTH]]]: GetObjectPropList, one line per value.
    std::vector<uint32_t> n;
    if (args.empty() || args.size() > 4 || !parse_all(args, 0, &n)) {
      return say_("mtp usage: props HANDLE [CODE [GROUP [DEPTH]]]");
    }
    std::vector<uint32_t> p{number(args[0]), 0, 0xFFFFFFFF, 0, 0};
    for (std::size_t i = 1; i < args.size() && i < 4; ++i) p[i + 1] = number(args[i]);
    return client_.transaction(0x9805, p, {}, false, [this, code_line](MtpReply r) {
      std::vector<mtp::PropValue> values;
      if (r.transport != 0 || r.code != 0x2001) return code_line("props", r);
      if (!mtp::decode_prop_list(r.data, &values)) return say_("mtp props: bad list of " + std::to_string(r.data.size()) + " bytes");
      say_("mtp props: " + std::to_string(values.size()) + " values");
      for (const mtp::PropValue& v : values) {
        std::string line = "mtp prop " + hex(v.handle, 8) + " " + hex(v.code) + " ";
        if (v.type == 0xFFFF) {
          line += "\"" + narrow(v.text) + "\"";
        } else if ((v.type & 0x4000) || v.raw.size() > 8) {
          line += "bytes";
          for (uint8_t b : v.raw) line += " " + hex(b, 2).substr(2);
        } else {
          line += std::to_string(v.number);
        }
        say_(line);
      }
    });
  }
  if (word == "rename") {
    uint32_t h = 0;
    if (args.size() < 2 || !parse_u32(args[0], &h)) return say_("mtp usage: rename HANDLE NAME");
    std::string name = rest.substr(rest.find(args[0], rest.find("rename") + 6) + args[0].size());
    name.erase(0, name.find_first_not_of(' '));
    return client_.transaction(0x9804, {number(args[0]), 0xDC07}, mtp::encode_string(std::u16string(name.begin(), name.end())),
                               true, [code_line](MtpReply r) { code_line("rename", r); });
  }
  if (word == "name") {
    // name: the friendly name; name TEXT sets it.
    if (args.empty()) {
      return client_.transaction(0x1015, {0xD402}, {}, false, [this, code_line](MtpReply r) {
        std::u16string text;
        if (r.transport != 0 || r.code != 0x2001 || r.data.empty()) return code_line("name", r);
        for (std::size_t i = 1; i + 1 < r.data.size() && text.size() + 1 < r.data[0]; i += 2) {
          text.push_back(static_cast<char16_t>(byteio::le16(&r.data[i])));
        }
        say_("mtp name: \"" + narrow(text) + "\"");
      });
    }
    std::string name = rest.substr(rest.find("name") + 4);
    name.erase(0, name.find_first_not_of(' '));
    return client_.transaction(0x1016, {0xD402}, mtp::encode_string(std::u16string(name.begin(), name.end())), true,
                               [code_line](MtpReply r) { code_line("name", r); });
  }
  if (word == "put" || word == "mkdir") {
    // put FILE [STORAGE [PARENT [NAME]]]: SendObjectInfo, then SendObject with the file's bytes;
    // mkdir NAME [STORAGE [PARENT]]: a folder announced alone.
    const bool folder = word == "mkdir";
    std::vector<uint32_t> n;
    if (args.empty() || args.size() > (folder ? 3u : 4u) ||
        !parse_all(std::vector<std::string>(args.begin() + 1, args.begin() + std::min<std::size_t>(args.size(), 3)), 0, &n)) {
      return say_("mtp usage: put FILE [STORAGE [PARENT [NAME]]], mkdir NAME [STORAGE [PARENT]]");
    }
    // The file is read as the bus takes its bytes, never held whole.
    std::shared_ptr<HostFile> source;
    uint64_t size = 0;
    std::string name = args[0];
    if (!folder) {
      source = std::make_shared<HostFile>(args[0], "rb");
      if (!source->regular_size(&size)) return say_("mtp put: cannot read " + args[0]);
      name = args.size() > 3 ? args[3] : args[0].substr(args[0].find_last_of('/') + 1);
    }
    const uint32_t storage = args.size() > 1 ? number(args[1]) : 0;
    const uint32_t parent = args.size() > 2 ? number(args[2]) : 0xFFFFFFFF;
    std::string ext = name.substr(name.find_last_of('.') + 1);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const uint16_t format = folder ? 0x3001
                            : ext == "mp3" ? 0x3009
                            : ext == "wma" ? 0xB901
                            : ext == "jpg" || ext == "jpeg" ? 0x3801
                            : ext == "wmv" ? 0xB981
                                           : 0x3000;
    mtp::ObjectInfo object;
    object.storage_id = storage;
    object.format = format;
    object.compressed_size = static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFF));
    object.parent = parent;
    object.association_type = folder ? 1 : 0;
    object.file_name = std::u16string(name.begin(), name.end());
    const std::vector<uint8_t> info = mtp::encode_object_info(object);
    return client_.transaction(0x100C, {storage, parent}, info, true, [this, source, size, folder, code_line, name = word](MtpReply r) {
      code_line(name, r);
      if (folder || r.transport != 0 || r.code != 0x2001) return;
      client_.transaction_out(0x100D, {}, size,
                              [source](uint8_t* into, std::size_t n) { return source->read(into, n); },
                              [code_line](MtpReply s) { code_line("send", s); });
    });
  }
  if (word == "status") {
    return client_.device_status([this](int st, uint16_t code) {
      say_(st == 0 ? "mtp status: " + hex(code) : "mtp status: no answer (" + std::to_string(st) + ")");
    });
  }
  if (word == "reset") {
    return client_.device_reset([this](int st) { say_("mtp reset: " + std::to_string(st)); });
  }
  say_("mtp commands: open [ID], close, info, storages, ls [STORAGE [PARENT]], count [STORAGE FORMAT PARENT], "
       "get HANDLE FILE, part HANDLE OFFSET COUNT FILE, rm HANDLE [FORMAT], mv|cp HANDLE STORAGE PARENT, "
       "protect HANDLE STATUS, thumb HANDLE, refs HANDLE, setrefs HANDLE [HANDLE...], "
       "props HANDLE [CODE [GROUP [DEPTH]]], rename HANDLE NAME, name [TEXT], "
       "put FILE [STORAGE [PARENT [NAME]]], mkdir NAME [STORAGE [PARENT]], "
       "raw OPCODE [PARAM...] [<FILE], status, reset, fuzz COUNT SEED [reads]");
}

// Handles, then each object's information, one line per object.
void MtpConsole::list(uint32_t storage, uint32_t parent) {
  client_.transaction(0x1007, {storage, 0, parent}, {}, false, [this](MtpReply r) {
    if (r.transport != 0 || r.code != 0x2001 || r.data.size() < 4) {
      return say_("mtp ls: " + (r.transport ? "no answer" : hex(r.code)));
    }
    auto handles = std::make_shared<std::vector<uint32_t>>();
    const uint32_t n = byteio::le32(r.data.data());
    for (uint32_t i = 0; i < n && 4 + 4 * (i + 1) <= r.data.size(); ++i) {
      handles->push_back(byteio::le32(r.data.data() + 4 + 4 * i));
    }
    say_("mtp ls: " + std::to_string(handles->size()) + " objects");
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [this, handles, weak = std::weak_ptr<std::function<void(std::size_t)>>(next)](std::size_t i) {
      auto self = weak.lock();
      if (!self || i >= handles->size()) return;
      const uint32_t h = (*handles)[i];
      client_.transaction(0x1008, {h}, {}, false, [this, h, i, next = self](MtpReply o) {
        mtp::ObjectInfo info;
        if (o.transport != 0 || o.code != 0x2001 || !mtp::decode_object_info(o.data, &info)) {
          say_("mtp ls " + hex(h, 8) + ": " + (o.transport ? "no answer" : hex(o.code)));
        } else {
          say_("mtp ls " + hex(h, 8) + " " + hex(info.format) + " " +
               std::to_string(info.compressed_size) + " " + narrow(info.date_modified) + " \"" +
               narrow(info.file_name) + "\" parent " + hex(info.parent, 8));
        }
        (*next)(i + 1);
      });
    };
    (*next)(0);
  });
}

}  // namespace pchost

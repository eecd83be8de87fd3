// What the file manager does above the FAT core, as far as the FAT core's tests need it:
// paths walked from the root one name at a time, a new name looked up into a blank entry
// first, every change made through the volume's operation table, a written file synced and
// closed as a close does. Results are the table's codes.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fat_fixture.h"

namespace qnv5test {

class FatOps {
 public:
  using Entry = std::unique_ptr<t_file_table_entry>;

  explicit FatOps(t_volume_table_entry& v) : v_(v) {}
  const t_filesystem_operation& op() const { return v_.fsOp; }

  // The entry of an existing path ("" is the root).
  t_int32 find(const std::u16string& path, Entry* out, t_uint32 last_flags = 0) {
    auto dir = std::make_unique<t_file_table_entry>(*v_.pstRoot);
    t_list_init(&dir->stListBCE);
    size_t at = 0;
    while (at < path.size()) {
      size_t slash = path.find(u'/', at);
      if (slash == std::u16string::npos) slash = path.size();
      auto child = probe(path.substr(at, slash - at));
      const t_uint32 flags = slash == path.size() ? last_flags : static_cast<t_uint32>(enuLOOK_DIR_ONLY);
      const t_int32 r = op().vOp.pfLookup(dir.get(), child.get(), flags);
      if (r < 0) return r;
      child->dwFlags = (child->dwFlags & ~static_cast<t_uint32>(enuFILE_FREE)) | enuFILE_VALID;
      dir = std::move(child);
      at = slash + 1;
    }
    *out = std::move(dir);
    return QNV5_OK;
  }

  // The parent of a path and the entry of its last name: found (0), or blank (-15) as a new
  // name's lookup leaves it.
  t_int32 split(const std::u16string& path, Entry* parent, Entry* child) {
    const size_t slash = path.rfind(u'/');
    const std::u16string dir = slash == std::u16string::npos ? u"" : path.substr(0, slash);
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    t_int32 r = find(dir, parent);
    if (r < 0) return r;
    *child = probe(name);
    r = op().vOp.pfLookup(parent->get(), child->get(), enuLOOK_ALL);
    if (r == QNV5_OK) (*child)->dwFlags = ((*child)->dwFlags & ~static_cast<t_uint32>(enuFILE_FREE)) | enuFILE_VALID;
    return r;
  }

  t_int32 create(const std::u16string& path, t_uint32 mode = 0) {
    Entry parent, child;
    const t_int32 r = split(path, &parent, &child);
    if (r != QNV5_ENOENT) return r == QNV5_OK ? QNV5_EEXIST : r;
    return op().fOp.pfCreat(parent.get(), child.get(), mode);
  }
  t_int32 mkdir(const std::u16string& path) {
    Entry parent, child;
    const t_int32 r = split(path, &parent, &child);
    if (r != QNV5_ENOENT) return r == QNV5_OK ? QNV5_EEXIST : r;
    return op().dOp.pfMkdir(parent.get(), child.get(), 0);
  }
  t_int32 rmdir(const std::u16string& path) {
    Entry parent, child;
    const t_int32 r = split(path, &parent, &child);
    return r < 0 ? r : op().dOp.pfRmdir(parent.get(), child.get());
  }
  t_int32 unlink(const std::u16string& path) {
    Entry parent, child;
    const t_int32 r = split(path, &parent, &child);
    return r < 0 ? r : op().fOp.pfUnlink(parent.get(), child.get());
  }
  t_int32 rename(const std::u16string& from, const std::u16string& to) {
    Entry old_parent, old_child, new_parent, new_child;
    t_int32 r = split(from, &old_parent, &old_child);
    if (r < 0) return r;
    r = split(to, &new_parent, &new_child);
    if (r < 0 && r != QNV5_ENOENT) return r;
    const size_t slash = to.rfind(u'/');
    const std::u16string name = slash == std::u16string::npos ? to : to.substr(slash + 1);
    return op().fOp.pfRename(old_parent.get(), old_child.get(), new_parent.get(), new_child.get(),
                             reinterpret_cast<const t_char*>(name.c_str()));
  }
  t_int32 truncate(const std::u16string& path, t_uint32 size) {
    Entry parent, child;
    const t_int32 r = split(path, &parent, &child);
    return r < 0 ? r : op().fOp.pfTruncate(parent.get(), child.get(), size);
  }

  // Opens an existing file for a series of calls; the caller closes it with close().
  t_int32 open(const std::u16string& path, Entry* file, t_uint32 flags = 0) {
    t_int32 r = find(path, file, enuLOOK_FILE_ONLY);
    if (r < 0) return r;
    (*file)->dwFlags |= enuFILE_FILE | flags;
    return op().fOp.pfOpen(file->get(), enuOPEN_FILE, 0);
  }
  // As the file manager's close: the file's data synced, then the type's close.
  t_int32 close(t_file_table_entry* file) {
    const t_int32 r = op().fOp.pfSync(file);
    if (r < 0) return r;
    return op().fOp.pfClose(file);
  }
  t_int32 write(const std::u16string& path, t_uint32 offset, const std::string& data) {
    Entry file;
    t_int32 r = open(path, &file);
    if (r < 0) return r;
    r = op().fOp.pfWrite(file.get(), offset, reinterpret_cast<const t_uint8*>(data.data()),
                         static_cast<t_uint32>(data.size()));
    const t_int32 c = close(file.get());
    return r < 0 ? r : c < 0 ? c : r;
  }
  // The clusters of a chain, as the FAT says.
  std::vector<t_uint32> chain(t_uint32 first) {
    std::vector<t_uint32> out;
    const t_kfat_boot_record& k = v_.stBootRecord.u.kbr;
    for (t_uint32 c = first; qnv5_fs_kfat_is_cluster(&k, c) && out.size() <= k.dwDataClusterCount;) {
      out.push_back(c);
      if (qnv5_fs_kfat_cache_get(&v_, c, &c) < 0) break;
    }
    return out;
  }
  // The first cluster the ".." entry of a directory names.
  t_uint32 dotdot(const std::u16string& path) {
    Entry d;
    if (find(path, &d) < 0) return UINT32_MAX;
    t_dir_entry e{};
    if (qnv5_fs_kfat_file_read(&v_, d.get(), 32, reinterpret_cast<t_uint8*>(&e), 32) != 32) return UINT32_MAX;
    return qnv5_fs_kfat_get_first_cluster_of(&e);
  }
  t_uint32 free_clusters() {
    t_statfs st{};
    return op().vOp.pfStatFs(v_.wVolId, &st) == 0 ? st.f_bfree : UINT32_MAX;
  }
  // The newest record of the log: the one before the position the volume writes next.
  t_kfat_log newest_log() {
    const t_uint32 at = (v_.dwLogCurrentSector + v_.dwLogSectorCount - 1) % v_.dwLogSectorCount;
    t_kfat_log rec{};
    qnv5_fs_kfat_file_read(&v_, &v_.stLogFTE, at * 512, reinterpret_cast<t_uint8*>(&rec), 512);
    return rec;
  }
  t_uint32 newest_log_type() { return newest_log().dwLogType & 0xFFFF; }

  t_int32 read(const std::u16string& path, std::string* out) {
    Entry file;
    t_int32 r = find(path, &file, enuLOOK_FILE_ONLY);
    if (r < 0) return r;
    out->assign(file->dwSize, '\0');
    if (file->dwSize == 0) return 0;
    r = op().fOp.pfRead(file.get(), 0, reinterpret_cast<t_uint8*>(out->data()), file->dwSize);
    return r;
  }

 private:
  t_volume_table_entry& v_;
};

// Tests that drive a mounted volume through its operation table.
class FatOpsTest : public FatTest {
 protected:
  t_volume_table_entry& vol(uint16_t n = 0) { return stVolumeTable[n]; }
  const t_kfat_boot_record& kbr() { return vol().stBootRecord.u.kbr; }

  // A medium of `sectors` sectors that mkfs.fat formatted with `options`.
  Medium& formatted(uint32_t sectors, const std::string& options) {
    Medium& m = medium(sectors);
    mkfs(m, options);
    return m;
  }
  // The lower layers in a task, the medium attached and mounted as volume 0 with `flags` (by
  // default keeping both FATs alike, as removable media are mounted), and `body` on it.
  void RunMounted(Medium& m, t_uint32 flags, const std::function<void(FatOps&)>& body) {
    RunFat([&] {
      attach(m);
      ASSERT_EQ(mount(m, 0, flags), 0);
      FatOps fs(vol());
      body(fs);
    });
  }
  void RunMounted(Medium& m, const std::function<void(FatOps&)>& body) {
    RunMounted(m, QNV5_MOUNT_FAT_MIRROR, body);
  }
};

}  // namespace qnv5test

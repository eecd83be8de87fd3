// The FAT core: the one file-system type of the system ("ZUZARU"). The volume manager mounts
// FAT volumes through its type record and then reaches each volume through the operation
// tables the mount installs; the file manager calls the same tables for files and
// directories. Every call runs under the file system's global lock "TFIL" and returns 0 (or a
// count) on success and a negative code of qnv5_types.h on failure; QNV5_EEOC (end of a chain
// or of a directory) never leaves the FAT core.

#pragma once

#include "QNV5/FAL/qnv5_volume.h"
#include "QNV5/KFAT/qnv5_kfat_types.h"

#define QNV5_KFAT_FS u"ZUZARU"

typedef t_volume_table_entry t_vol;

// ---- The volume ----

// The FAT record of a volume, and the logical device it lies on.
inline t_kfat_boot_record& kbr_of(t_vol* pVol) { return pVol->stBootRecord.u.kbr; }
inline const t_kfat_boot_record& kbr_of(const t_vol* pVol) { return pVol->stBootRecord.u.kbr; }
inline t_uint16 dev_of(const t_vol* pVol) { return pVol->stBootRecord.wDevId; }

// The one way from a volume number (an entry's wVolId) to its volume for work on it: null when
// the volume entry is absent or not mounted, which each caller turns into its own code
// (QNV5_EBADF for a file's calls).
t_vol* qnv5_fs_kfat_mounted_volume(t_uint16 wVolId);

// ---- Volume layout ----

// Checks sector 0 of a volume and builds the geometry of its FAT record from it (FSInfo aside):
// 0, or -6 when the volume cannot be mounted.
t_int32 qnv5_fs_kfat_decode_boot_sector(const t_uint8* pSector, t_kfat_boot_record* pKbr);

// Cluster arithmetic of a mounted volume.
t_uint32 qnv5_fs_kfat_reserved_value(const t_kfat_boot_record* pKbr);  // first chain end read
t_boolean qnv5_fs_kfat_is_cluster(const t_kfat_boot_record* pKbr, t_uint32 dwValue);
t_uint32 qnv5_fs_kfat_cluster_to_sector(const t_kfat_boot_record* pKbr, t_uint32 dwCluster);
// The same in hardware sectors of the logical device, the unit the caches count in.
t_uint32 qnv5_fs_kfat_hw_sector(const t_kfat_boot_record* pKbr, t_uint32 dwLogicalSector);
t_uint32 qnv5_fs_kfat_cluster_to_hw_sector(const t_kfat_boot_record* pKbr, t_uint32 dwCluster);

// Directory-entry fields.
t_uint32 qnv5_fs_kfat_get_first_cluster_of(const t_dir_entry* pDE);
void qnv5_fs_kfat_set_first_cluster_of(t_dir_entry* pDE, t_uint32 dwCluster);
// Stamps the current time into the kinds given (t_kfat_time_kind bits).
void qnv5_fs_kfat_set_time(t_dir_entry* pDE, t_uint32 dwKinds);

// ---- FAT table access and free space ----

void _fs_kfat_cache_get_hw_sector_offset(const t_kfat_boot_record* pKbr, t_uint32 dwCluster,
                                         t_uint32* pdwSector, t_uint32* pdwOffset);
t_int32 qnv5_fs_kfat_cache_get_nth(t_vol* pVol, t_uint32 dwCluster, t_uint32* pdwValue, t_uint32 n);
// The FAT copies a change is made in: all of them while the volume keeps them alike, else the
// first only.
t_uint32 qnv5_fs_kfat_fat_copies(const t_vol* pVol);
t_int32 qnv5_fs_kfat_cache_get(t_vol* pVol, t_uint32 dwCluster, t_uint32* pdwValue);
void qnv5_fs_kfat_cache_set_up_nth(t_vol* pVol, t_fat_update_log* pUpdate, t_uint32 n);
void qnv5_fs_kfat_cache_set_up(t_vol* pVol, t_fat_update_log* pUpdate);
t_int32 _qnv5_fs_kfat_cache_put(t_vol* pVol, const t_fat_update_log* pUpdate);
t_int32 qnv5_fs_kfat_cache_put(t_vol* pVol, t_fat_update_log* pUpdate);
t_int32 qnv5_fs_kfat_cache_update(t_vol* pVol, t_fat_update_log* pUpdate, t_uint32 n);
t_int32 qnv5_fs_kfat_cache_link_cluster(t_vol* pVol, t_uint32 dwCluster1, t_uint32 dwCluster2);
t_int32 qnv5_fs_kfat_cache_erase(t_vol* pVol, t_uint32 dwFirstSector, t_uint32 dwCount,
                                 t_boolean bMirror);
void qnv5_fs_kfat_cache_release(t_vol* pVol);

t_int32 qnv5_fs_kfat_cache_get_free(t_vol* pVol, t_uint32* pdwCluster, t_uint32 dwHint,
                                    t_uint32 dwAvoid);
t_int32 qnv5_fs_kfat_get_free_clusters(t_vol* pVol, t_kfat_boot_record* pKbr, t_uint32* pdwCount);
void qnv5_fs_kfat_free_count_down(t_kfat_boot_record* pKbr, t_uint32 n);
void qnv5_fs_kfat_free_count_up(t_kfat_boot_record* pKbr, t_uint32 n);

t_int32 qnv5_fs_kfat_get_fat_sector_number(const t_kfat_boot_record* pKbr, t_uint32 dwCluster);
t_int32 qnv5_fs_kfat_get_first_cluster(const t_kfat_boot_record* pKbr, t_uint32 dwFATSector);
t_int32 qnv5_fs_kfat_get_last_cluster(const t_kfat_boot_record* pKbr, t_uint32 dwFATSector);
t_uint32 qnv5_fs_kfat_misc_get_cluster_number(t_vol* pVol, t_uint32 dwDataSector);

t_int32 qnv5_fs_kfat_cache_get_count(t_vol* pVol, t_uint32 dwStart, t_deallocate_log* pRec);
t_int32 qnv5_fs_kfat_cache_get_count_forward(t_vol* pVol, t_uint32 dwStart, t_deallocate_log* pRec);
t_int32 qnv5_fs_kfat_cache_fill_cluster_chain(t_vol* pVol, t_uint32 dwStart, t_deallocate_log* pRec);
// Slots of a FAT12/16 or FAT32 listing.
t_uint32 qnv5_fs_kfat_index_chain_get(const t_vol* pVol, const t_deallocate_log* pRec, t_uint32 i);
t_uint32 qnv5_fs_kfat_index_chain_slots(const t_vol* pVol);

// ---- Cluster allocation and release ----

t_int32 qnv5_fs_kfat_allocate(t_vol* pVol, t_uint32 dwChainEnd, t_uint32 dwCount,
                              t_uint32* pdwFirst, t_boolean bInit, t_boolean bInitTail,
                              t_boolean bIsDir);
t_int32 qnv5_fs_kfat_unlink_chain(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwCount, t_uint32 dwFlag);
t_int32 qnv5_fs_kfat_unlink_chain_ex(t_vol* pVol, t_uint32 dwNewEnd, t_uint32 dwFirst,
                                     t_uint32 dwCount, t_uint32 dwFlag);
t_int32 qnv5_fs_kfat_unlink_chain_forward_ex(t_vol* pVol, t_uint32 dwNewEnd, t_uint32 dwFirst,
                                             t_uint32 dwCount, t_boolean bCount,
                                             t_deallocate_log* pReplay);
t_int32 qnv5_fs_kfat_deallocate_forward(t_vol* pVol, t_deallocate_log* pRec);
t_int32 qnv5_fs_kfat_erase_clusters(t_vol* pVol, t_deallocate_log* pRec, t_uint32 dwByteLimit);
t_int32 qnv5_fs_kfat_clean_cluster(t_vol* pVol, t_uint32 dwCluster, const t_uint8* pInit,
                                   t_uint32 dwInitLength);
t_int32 qnv5_fs_kfat_clean_clusters(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwCount);
t_int32 qnv5_fs_kfat_sync_fat(t_vol* pVol, t_uint32 dwFirst, t_uint32 dwCount);
t_int32 qnv5_fs_kfat_misc_clean_nand(t_vol* pVol, const t_ioctl_fat_clean_nand* pRange);

// Gives back clusters a failed write or truncation had added behind `dwOldEnd` (0 for a file
// that had none), which becomes the end of the chain again.
t_int32 qnv5_fs_kfat_release_added(t_vol* pVol, t_uint32 dwOldEnd, t_uint32 dwFirstAdded);

// ---- Metadata log ----

// Starts the log at mount: finds or creates "qnv5_160.ess" and replays its newest record;
// 0, or -30 when the log cannot be read.
t_int32 qnv5_fs_kfat_log_init(t_vol* pVol, t_uint32 dwMountFlags);
t_int32 qnv5_fs_kfat_log_creat(t_vol* pVol, FTE* pRoot, FTE* pEntry);
// Writes one record (nothing without a log, or for an OK record right after another of the
// same volume); the record's type is 16 bits again afterwards.
t_int32 qnv5_fs_kfat_log_write(t_vol* pVol, t_kfat_log* pRecord);
// Closes the records of an operation that is complete or has undone itself.
t_int32 qnv5_fs_kfat_log_write_ok(t_vol* pVol);
void qnv5_fs_kfat_log_hdir_set(t_uint16 wVolId, const FTE* pFile);
t_int32 qnv5_fs_kfat_log_hdir_creat(t_uint16 wVolId, t_uint32 dwFATSector, t_uint32 dwFATSector2);
// The scan at mount and the replay of one record.
t_int32 qnv5_fs_kfat_log_do_recovery(t_vol* pVol);
t_int32 qnv5_fs_kfat_log_do_recover(t_vol* pVol, t_kfat_log* pRecord);
t_int32 qnv5_fs_kfat_log_do_recover_hdir_show(t_vol* pVol, const t_hdir_show_log* pRec);
// Frees the chain a release record describes, from its end backwards.
t_int32 qnv5_fs_kfat_log_do_recover_deallocate(t_vol* pVol, t_deallocate_log* pRec);

// ---- FSInfo upkeep ----

// Before the first FAT change after FSInfo was last made exact: tells other systems that the
// free count is unknown. At the volume's sync points: writes the exact count and hint.
t_int32 qnv5_fs_kfat_fsinfo_invalidate(t_vol* pVol);
t_int32 qnv5_fs_kfat_fsinfo_update(t_vol* pVol);

// ---- Mount, volume state and volume calls ----

// Starts the type: its path cache and its registration. 0, or -8.
t_int32 qnv5_fs_kfat_init(void);
void qnv5_fs_kfat_filesystem_entry(t_filesystem_table_entry* pEntry);
t_int32 qnv5_fs_kfat_read_boot_record(t_vol* pVol, t_uint32 dwFlags);
t_int32 qnv5_fs_kfat_read_boot_record_info(t_vol* pVol);
t_int32 qnv5_fs_kfat_format(t_int32 dwDevId, const char* psType, t_uint32 dwSectorsPerCluster);
t_int32 qnv5_fs_kfat_format_ex(t_int32 dwDevId, const t_fmt_param* pParam);
t_int32 qnv5_fs_kfat_fsctl(t_vol* pVol, t_uint32 dwCommand, void* pArg);
t_int32 qnv5_fs_kfat_ioctl(t_int32 dwDevId, t_uint32 dwCommand, void* pArg);
t_int32 qnv5_fs_kfat_log_ok(t_uint16 wVolId);
t_int32 qnv5_fs_kfat_umount_f(t_uint16 wVolId);
t_int32 qnv5_fs_kfat_statfs(t_uint16 wVolId, t_statfs* pStat);

// ---- Rescue backup ----

// The volume's rescue-info call: each call describes the next system area of the volume in
// the context (its partition-table sector, reserved sectors, first FAT, root directory) and
// ends with the end record.
t_int32 qnv5_fs_kfat_rescue_get_meta_position(struct t_rescue_context_s* pContext, struct t_rescue_info_s* pInfo);

// ---- Files ----

t_int32 qnv5_fs_kfat_open(FTE* pFTE, t_uint32 dwType, t_uint32 dwFlag);
t_int32 qnv5_fs_kfat_close(FTE* pFTE);
t_int32 qnv5_fs_kfat_sync(FTE* pFTE);
t_int32 qnv5_fs_kfat_read(FTE* pFTE, t_uint32 dwOffset, t_uint8* pBuff, t_uint32 dwCount);
t_int32 qnv5_fs_kfat_write(FTE* pFTE, t_uint32 dwOffset, const t_uint8* pBuff, t_uint32 dwCount);
t_int32 qnv5_fs_kfat_truncate(FTE* pParent, FTE* pFTE, t_uint32 dwSize);
t_int32 qnv5_fs_kfat_reset(FTE* pParent, FTE* pFTE);
t_int32 qnv5_fs_kfat_stat(FTE* pFTE, t_stat* pStat, t_uint32 bSet);
t_int32 qnv5_fs_kfat_access(FTE* pFTE, t_uint32 dwMode);
t_int32 qnv5_fs_kfat_set_zero(t_vol* pVol, FTE* pFTE, t_uint32 dwFrom, t_uint32 dwTo, t_uint32 dwCluster);
t_int32 qnv5_fs_kfat_file_read(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, t_uint8* pBuff,
                               t_uint32 dwLength);
t_int32 qnv5_fs_kfat_file_write(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, const t_uint8* pBuff,
                                t_uint32 dwLength, t_uint32 dwFlag);
t_int32 qnv5_fs_kfat_forward_cluster(t_vol* pVol, FTE* pFTE, t_uint32* pdwHWSector);
t_int32 qnv5_fs_kfat_get_clusters(t_vol* pVol, FTE* pFTE, t_uint32 dwCluster,
                                  t_uint32 dwHWSectors, t_uint32* pdwCount);
t_int32 qnv5_fs_kfat_get_cluster(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, t_uint32* pdwCluster);
void qnv5_fs_kfat_setup_parent(t_vol* pVol, FTE* pParent, const FTE* pChild);
// A stand-alone entry for the directory whose first cluster is `dwFirst`.
void qnv5_fs_kfat_setup_dir(t_vol* pVol, FTE* pDir, t_uint32 dwFirst, t_uint32 dwFlags);
t_boolean qnv5_fs_kfat_is_fixed_root(const t_vol* pVol, const FTE* pFTE);
t_boolean qnv5_fs_kfat_is_root(const FTE* pFTE);
// Whether the entry is the volume's log file while the log is kept.
t_boolean qnv5_fs_kfat_is_log_file(const t_vol* pVol, const FTE* pFTE);
t_int32 qnv5_fs_kfat_compare_fte(const FTE* pA, const FTE* pB);
// Writes the file's short entry (stDir) in place, through `pParent` or, when that is null or
// blank, through a parent entry built for it.
t_int32 qnv5_fs_kfat_write_entry(t_vol* pVol, FTE* pParent, FTE* pFTE);

// ---- Fast seek ----

struct t_open_file_table_entry_s;

// The file call of qnv5_fast_seek: attach, release, size or report a file's table.
t_int32 qnv5_fs_kfat_fast_seek(FTE* pFTE, t_uint32 dwFlag, t_fast_seek_config* pConfig);
// After the file manager moved a descriptor: puts the file's and the descriptor's walk caches
// on the nearest known cluster at or before the new position.
t_int32 qnv5_fs_kfat_lseek(FTE* pFTE, struct t_open_file_table_entry_s* pOFTE);
// A walk reached `dwCluster`, which starts at file offset `dwOffset`.
t_int32 qnv5_fs_kfat_fast_seek_update(t_vol* pVol, FTE* pFTE, t_uint32 dwCluster, t_uint32 dwOffset);
// The nearest known cluster at or before `dwOffset`, with its offset; the first cluster and 0
// when the file has no table or the table knows none.
t_int32 qnv5_fs_kfat_fast_seek_get_cache(t_vol* pVol, FTE* pFTE, t_uint32 dwOffset, t_uint32* pdwCluster,
                                         t_uint32* pdwClusterOffset);
// Forgets every entry at or after `dwStart`, once the clusters there left the file.
t_int32 _kfat_fast_seek_reset_cache(t_vol* pVol, FTE* pFTE, t_uint32 dwStart);

// ---- Directory scanning, lookup and listing ----

typedef enum { enuDE_SFN = 1, enuDE_LFN = 2, enuDE_ALL = 3, enuDE_UNDO = 0x10000 } t_enu_dentry_flag;

t_int32 qnv5_fs_kfat_get_directory_entry1(t_vol* pVol, FTE* pDir, t_dir_entry* pEntry);
t_int32 qnv5_fs_kfat_get_directory_entry(t_vol* pVol, FTE* pDir, FTE* pChild,
                                         t_dir_entry* pEntries, t_uint32* pdwCount,
                                         t_uint32* pdwLongCount);
t_int32 qnv5_fs_kfat_lookup(FTE* pParent, FTE* pChild, t_uint32 dwFlag);
t_int32 qnv5_fs_kfat_lookup_child(FTE* pParent, FTE* pChild, t_uint32 dwFlag);
t_int32 qnv5_fs_kfat_readdir(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent);
t_int32 qnv5_fs_kfat_readdir_stat(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent, t_stat* pStat);
t_int32 qnv5_fs_kfat_readdir_unlink(FTE* pDir, t_uint32 dwOffset, t_dirent* pDirent, FTE* pChild);
t_int32 qnv5_fs_kfat_cleandir(FTE* pDir);
t_int32 qnv5_fs_kfat_dir_empty(t_vol* pVol, FTE* pDir);
void qnv5_fs_kfat_setup_fte(const FTE* pParent, FTE* pChild);
void qnv5_fs_kfat_setup_fte_time(FTE* pFTE);
t_int32 qnv5_fs_kfat_dir_read_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild,
                                     t_dir_entry* pEntries, t_uint32 dwPart);
t_int32 qnv5_fs_kfat_dir_write_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild,
                                      const t_dir_entry* pEntries, t_uint32 dwPart);
t_int32 qnv5_fs_kfat_dir_erase_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild,
                                      t_uint32 dwPart);
t_int32 qnv5_fs_kfat_dir_unerase_dentry(t_vol* pVol, FTE* pParent, t_kfat_file_table_entry* pChild,
                                        t_uint8 bFirstByte, t_uint32 dwPart);
t_int32 qnv5_fs_kfat_dir_update_dotdot(t_vol* pVol, FTE* pDir);

// ---- Long and short names ----

void qnv5_fs_kfat_remove_dot(t_kfat_string* pName);
t_int32 qnv5_valid_long_name(t_kfat_string* pName);
t_int32 qnv5_fs_kfat_lfn_is_replaced_char(t_char c);
t_int32 qnv5_fs_kfat_check_preserved_name(const t_uint8* pDosName);
t_int32 qnv5_fs_kfat_gen_shortname(t_char* psShort, const t_kfat_string* pName, t_int32* pbExact);
t_int32 qnv5_fs_kfat_find_short(FTE* pParent, FTE* pChild);
t_uint32 qnv5_fs_kfat_get_short_index(const t_uint8* pDosName, const t_uint8* pDosBasis);
void qnv5_fs_kfat_insert_n(t_char* psOut, const t_char* psBasis, t_uint32 dwNumber);
t_int32 qnv5_fs_kfat_check_multibyte(const t_uint8* pBytes, t_uint32 dwLength);
void qnv5_fs_kfat_make_dir_entries(t_dir_entry* pEntries, t_uint32 dwLongCount,
                                   const t_kfat_string* pName);
void qnv5_fs_kfat_set_dir_entries_checksum(t_dir_entry* pEntries, t_uint32 dwLongCount);
t_uint8 qnv5_fs_kfat_lfn_checksum(const t_dir_entry* pEntry);
t_int32 qnv5_fs_kfat_get_long_name(const t_dir_entry* pEntries, t_uint32 dwShortIndex,
                                   t_uint32 dwLongCount, t_kfat_string* pName);
void qnv5_fs_kfat_2dos_name(const t_char* psShort, t_uint8* pDosName);
void qnv5_fs_kfat_2oem_name(const t_dir_entry* pEntry, t_char* psName);
t_int32 qnv5_fs_kfat_same_case(const t_uint8* pDosName, t_uint8* pbFlags);
void qnv5_fs_kfat_adjust_case(t_dir_entry* pEntry);
// How many long-name entries a name of that many characters needs.
t_uint32 qnv5_fs_kfat_lfn_entry_count(t_uint32 dwLength);
// Prepares the child's name for lookup or creation: strips and checks it (-6, or -31 beyond
// dwMaxLength characters) and leaves its basis short name, 8.3 form, name type and case flags
// in the child's FAT part; pbExact says whether the basis renders the name exactly.
t_int32 qnv5_fs_kfat_prepare_name(FTE* pChild, t_uint32 dwMaxLength, t_int32* pbExact);
// What a new entry's short names may not hold: "[];,+=" become '_' in both forms.
void qnv5_fs_kfat_replace_short_chars(FTE* pChild);

// ---- Entry creation, deletion and rename ----

// Places and builds a new set for the blank child in `pEntries` (up to 21 entries, the short
// entry last), growing the directory when needed; *pdwCount entries.
t_int32 qnv5_fs_kfat_creat_helper(FTE* pParent, FTE* pChild, t_uint32 dwAttribute, t_dir_entry* pEntries,
                                  t_uint32* pdwCount, t_uint32 dwLookFlags);
t_int32 qnv5_fs_kfat_creat(FTE* pParent, FTE* pChild, t_uint32 dwMode);
t_int32 qnv5_fs_kfat_mkdir(FTE* pParent, FTE* pChild, t_uint32 dwMode);
t_int32 qnv5_fs_kfat_rmdir(FTE* pParent, FTE* pChild);
t_int32 qnv5_fs_kfat_rmdir_ex(FTE* pParent, FTE* pChild, t_uint32 bForced);
t_int32 qnv5_fs_kfat_unlink(FTE* pParent, FTE* pChild);
t_int32 qnv5_fs_kfat_rename(FTE* pOldParent, FTE* pOld, FTE* pNewParent, FTE* pNew, const t_char* psName);

// ---- Directory compaction ----

// Packs the entry sets of a directory that is not a root behind its first gap into new
// clusters; 0 also when there is no gap. -16 for a hidden directory, -27 without room.
t_int32 qnv5_fs_kfat_compact_dir(t_vol* pVol, FTE* pParent, FTE* pDir);
// 0 when the directory's "." and ".." and its subdirectories' ".." name what they should,
// -1 when one does not.
t_int32 qnv5_fs_kfat_check_compaction(t_vol* pVol, FTE* pParent, FTE* pDir);
// Gives the 8.3 entry at that offset of the directory whose first cluster is `dwParentFirst`
// a new first cluster (the walk starts at the directory's first cluster, whatever `dwCluster`).
t_int32 qnv5_fs_kfat_update_dentry_cluster(t_vol* pVol, t_uint32 dwParentFirst, t_uint32 dwCluster,
                                           t_uint32 dwOffset, t_uint32 dwNewFirst);
// Points the ".." entry of every subdirectory of `pDir` at `dwFirst`.
t_int32 qnv5_fs_kfat_update_children_dotdot(t_vol* pVol, FTE* pDir, t_uint32 dwFirst);

// ---- Hidden area ----

// The direction in which free clusters are sought inside a hidden FAT sector.
extern t_boolean gbForwardAllocation;

void qnv5_fs_kfat_hdir_init_internal(void);
// At mount, after the log: opens, makes or shows the area as the mount flags ask; without
// them refuses (-16) a volume that carries one.
t_int32 qnv5_fs_kfat_hdir_init(t_uint16 wVolId, t_uint32 dwFlags);
void qnv5_fs_kfat_hdir_reset(t_uint16 wVolId);
// The area's allocator, which the FAT core uses for the files of the hidden tree.
t_int32 qnv5_fs_kfat_hdir_allocate(t_vol* pVTE, t_uint32 dwPrevEOF, t_uint32 dwCount, t_uint32* pdwNext,
                                   t_boolean bInit, t_boolean bInitTail, t_boolean bWriteLog);
t_int32 qnv5_fs_kfat_hdir_cache_get_free(t_vol* pVTE, t_uint32* pdwFAT_Number, t_uint32 dwHint,
                                         t_uint32 dwFAT_Avoid);
// One free hidden cluster, claiming another FAT sector for the area when none is left.
t_int32 qnv5_fs_kfat_hdir_take_cluster(t_vol* pVol, t_uint32* pdwCluster);
// Clusters for a file: from the hidden area for a file of the hidden tree, else as usual.
t_int32 qnv5_fs_kfat_allocate_file(t_vol* pVol, const FTE* pFile, t_uint32 dwChainEnd, t_uint32 dwCount,
                                   t_uint32* pdwFirst, t_boolean bInit, t_boolean bInitTail, t_boolean bIsDir);
// 1 when the cluster lies in a hidden FAT sector.
t_int32 qnv5_fs_kfat_hdir_is_cluster_for_hdir(t_vol* pVol, t_uint32 dwCluster);
// Whether a lookup of the child in the parent is one of the area's own name in the root.
t_boolean qnv5_fs_kfat_hdir_names_root(const t_vol* pVol, const FTE* pParent, const FTE* pChild, t_uint32 dwFlag);
t_boolean qnv5_fs_kfat_hdir_is_root(const t_vol* pVol, const FTE* pFTE);
t_int32 qnv5_fs_kfat_hdir_get_root_fte(FTE* pFTE);
t_int32 qnv5_fs_kfat_hdir_fat_deallocate_sector(t_vol* pVol, t_uint32 dwFATSector);
// Gives back every hidden FAT sector a release left wholly free.
t_int32 qnv5_fs_kfat_hdir_release_free_sectors(t_vol* pVol);
t_int32 qnv5_fs_kfat_hdir_release_fat(t_vol* pVol, t_ioctl_hdir_release_fat* pArg);
// Used and total hidden clusters (0 and 0 without an area), counted when unknown.
t_int32 qnv5_fs_kfat_hdir_cluster_get_info(t_uint16 wVolId, t_uint32* pdwUsed, t_uint32* pdwTotal);
t_uint32 qnv5_fs_kfat_hdir_cluster_get_used(t_uint16 wVolId);
t_uint32 qnv5_fs_kfat_hdir_cluster_get_total(t_uint16 wVolId);
// The free clusters only the hidden tree may take.
t_int32 qnv5_fs_kfat_hdir_reserved(t_vol* pVol, t_uint32* pdwFree);
void qnv5_fs_kfat_hdir_used_count_up(t_vol* pVol, t_uint32 n);
void qnv5_fs_kfat_hdir_used_count_down(t_vol* pVol, t_uint32 n);
// The total grows or shrinks by the clusters one FAT sector describes.
void qnv5_fs_kfat_hdir_total_count_up(t_vol* pVol, t_uint32 dwFATSector);
void qnv5_fs_kfat_hdir_total_count_down(t_vol* pVol, t_uint32 dwFATSector);
void qnv5_fs_kfat_hdir_forget_counts(t_vol* pVol);
void qnv5_fs_kfat_hdir_bitmap_set(t_vol* pVol, t_uint32 dwFATSector);
void qnv5_fs_kfat_hdir_bitmap_clear(t_vol* pVol, t_uint32 dwFATSector);
t_int32 qnv5_fs_kfat_hdir_bitmap_test(t_vol* pVol, t_uint32 dwFATSector);
t_int32 qnv5_fs_kfat_hdir_bitmap_write(t_vol* pVol, t_uint32 dwFATSector, t_boolean bFull);
// Raw sector access that keeps the hidden area out of reach.
t_int32 qnv5_fs_kfat_hdir_ioctl(t_int32 dwDevId, t_uint32 dwCommand, void* pArg);

// ---- Check disk ----

// Checks the mounted volume's tree and FAT, repairing as the enuCHKDSK_ mode says: 0, -16 for
// a volume that is not mounted, -4 without memory, -8 for a tree that cannot be walked.
t_int32 qnv5_fs_kfat_chkdsk(t_uint16 wVolId, t_uint32 dwFlags);

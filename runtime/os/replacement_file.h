// A new whole content for a file, written beside it and put in its place in one step, so the
// file is never seen half-written: until the rename it stays as it was, whatever fails.
//
// The new content is written to a temporary in the target's folder whose name carries this
// library's mark and the writing process: ".<name>.~<pid>.velmora-tmp" (for a name too long to
// carry all that, the first part of the name and a hash of the whole stand in for it). That
// name is created exclusively (an existing name, a planted link included, is never opened
// through) and is locked while its writer holds it. A writer killed part-way leaves its
// temporary behind; the next replacement of the same target removes it, but only when it is
// certainly such a leftover: a regular file of this user whose name parses as a temporary of
// that target, made by a process that is gone and that no one holds with a lock of any kind. A
// file of any other name, a user's "<name>.~tmp" included, is never touched.
#pragma once

#include <string>

#include "runtime/vo_types.h"

namespace vo::os {

// The end of every temporary's name.
inline constexpr char kReplacementMark[] = ".velmora-tmp";

// The temporary that process `pid` writes for `target` (a path; the result is a path in the
// same folder).
std::string ReplacementTemporaryName(const std::string& target, long pid);
// The process that wrote the temporary `name` (a name in a folder, without the folder) for
// the target named `targetName` (likewise); 0 when `name` is no such temporary.
long ReplacementTemporaryWriter(const std::string& targetName, const std::string& name);

// Removes what writers of the target that are gone left beside it, as Begin does, without
// writing anything: for a target that, once it exists, is never replaced again, and whose
// leftovers no later Begin would clear (a first backup, kept as it is). A temporary another
// writer holds stays, and then the answer is false.
bool RemoveReplacementLeftovers(const std::string& target);

class ReplacementFile {
 public:
  // The permissions Commit gives by default: those of the file replaced.
  static constexpr int kTargetMode = -1;

  ReplacementFile() = default;
  // An uncommitted temporary is removed; the descriptor is closed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary beside the target and opens it for reading and writing. With
  // `followLink` a link at the target is followed to the file it leads to, which is then
  // replaced, but only where the system would follow it itself: a link in a sticky folder that
  // everyone may write is followed only when it is ours or the folder owner's; without, the
  // link itself is replaced and nothing is written through it. The target must be missing or a
  // regular file that this process may write. False with the error recorded otherwise:
  // OS_ERROR_PATH_NOT_FOUND without the folder, OS_ERROR_CANT_RESOLVE_FILENAME for a link not
  // followed, OS_ERROR_ACCESS_DENIED for anything else in the target's place (a link that leads
  // nowhere included), OS_ERROR_SHARING_VIOLATION when another writer (of this process or
  // another) is writing the same target or something not ours stands at the temporary's name.
  bool Begin(const std::string& target, bool followLink = true);
  // The descriptor of the new content, as a file handle; kNoFile before Begin.
  u64 Handle() const;
  // The resolved target.
  const std::string& Target() const { return target_; }
  // Flushes the new content and renames it over the target; `mode` gives its permissions,
  // kTargetMode those of the file it replaces (with that file's owner where it differs). The
  // descriptor stays open and now belongs to the file at the target.
  bool Commit(int mode = kTargetMode);
  // As Commit, but only where the target does not exist yet: an existing one stays, and the
  // commit fails (OS_ERROR_FILE_EXISTS).
  bool CommitAsNew(int mode);
  // Gives the new content up: the temporary is removed, the target stays as it was. After a
  // commit it only closes the descriptor.
  void Abandon();

 private:
  bool Place(int mode, bool replace);
  void Forget();

  int fd_ = -1;
  bool committed_ = false;
  bool registered_ = false;
  u64 device_ = 0;  // of the temporary, while this writer holds it
  u64 inode_ = 0;
  std::string target_;
  std::string temporary_;
};

// Test seams, where the system is asked: the rename that puts a temporary in its place,
// whether the process a leftover names is gone, and the user who owns a leftover, a link or the
// folder that holds the link (`owner` is the system's answer). Null restores the system's
// answer.
using RenameCall = int (*)(const char* from, const char* to);
void SetRenameForTesting(RenameCall rename);
using ProcessGoneCall = bool (*)(long pid);
void SetProcessGoneForTesting(ProcessGoneCall gone);
using OwnerCall = u32 (*)(const char* path, u32 owner);
void SetOwnerForTesting(OwnerCall owner);

}  // namespace vo::os

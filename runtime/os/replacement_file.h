// A new whole content for a file, written beside it and put in its place in one step, so the
// file is never seen half-written: until the rename it stays as it was, whatever fails.
//
// The new content is written to "<target>.~tmp" in the target's folder. That name is created
// exclusively (an existing name, a planted link included, is never opened through) and is
// locked while its writer holds it. A writer killed part-way leaves the temporary behind; the
// next replacement of the same target recognises it and removes it first, but only when it is
// certainly such a leftover: a regular file of this user, by that name, that no live process
// holds locked. Anything else by that name is left alone and the replacement refused.
#pragma once

#include <string>

#include "runtime/vo_types.h"

namespace vo::os {

inline constexpr char kReplacementSuffix[] = ".~tmp";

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
  // `followLink` a link at the target is resolved to the file it leads to, which is then
  // replaced; without, the link itself is replaced and nothing is written through it. The
  // target must be missing or a regular file that this process may write. False with the
  // error recorded otherwise: 3 without the folder, 5 for anything else in the target's
  // place, 32 when another process is writing the same target.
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
  // commit fails (80).
  bool CommitAsNew(int mode);
  // Gives the new content up: the temporary is removed, the target stays as it was. After a
  // commit it only closes the descriptor.
  void Abandon();

 private:
  bool Place(int mode, bool replace);

  int fd_ = -1;
  bool committed_ = false;
  std::string target_;
  std::string temporary_;
};

}  // namespace vo::os

// BrukerExport: one data set back into a Bruker acquisition folder that BrukerImport reads
// again: the raw data file ("ser" or "fid", the name the set was read from), "acqus" with the
// group delay and size of the written data, and for a gradient series "acqu2s" with the block
// count and "difflist" with the gradient list.
//
// The parameter files that go with the data are the set's own, from the folder it was read
// from, edited where the written data differ from them: a folder that holds another
// experiment's files would otherwise describe that experiment's data type, byte order, widths
// and delays, and read back as other numbers. For the same reason the set's own acqus is used
// only while it still describes the set (read as the import reads it, it gives the set's
// parameters but for the lines the export rewrites): a folder that has since received another
// set's export, or an edit, is no source for it, and the export is refused. Into the set's own
// folder this edits its files in place. A "difflist" in the folder for a set that has no
// gradients is taken away, and a data file of the other kind ("fid" beside a "ser" written, or
// the reverse) is set aside under its backup's name.
//
// Nothing is written until every file's content is built and checked. Each file is then
// written beside its place (vo::os::ReplacementFile); only when all of them are written is a
// file about to be replaced copied to its ".backup" name (once: an existing backup is the first
// content and is kept), and the files are put in place one after another. Either every file
// goes in place or the folder is left as it was found: a failure puts back what the files put
// before it replaced and takes away the backups it made. A folder that is missing is made (in
// a folder that exists), and a failed export takes it back; a failure names the file and the
// system's reason.
//
// The files go in place one after another, so an end of the process between the first and the
// last (a crash, a kill, a power cut) would leave new parameter files over old data, which
// reads back as other numbers. The folder therefore holds a marker from before the first file
// goes in place until the last one is there and durable, and the import refuses a folder that
// holds it. One export at a time writes into a folder: the whole update is done under a lock
// of the folder, and another export meanwhile is refused as busy.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/core/app_messages.h"
#include "app/core/bruker_folder.h"
#include "app/core/bruker_parameter_file.h"
#include "app/core/bruker_raw_data.h"
#include "app/core/plot_export.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/data/data_kinds.h"
#include "framework/engine/evp.h"
#include "framework/engine/task_scripts.h"
#include "realarray/grids.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/number_text.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/folders.h"
#include "runtime/os/last_error.h"
#include "runtime/os/replacement_file.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "runtime/processes.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

using bruker::ParseCount;

constexpr f64 kLargestInteger = 1e7;    // the largest magnitude written as an integer
constexpr char16_t kBackupSuffix[] = u".backup";

std::atomic<BrukerExportCheckedCall> gExportChecked{nullptr};

struct PlannedFile {
  std::u16string name;  // in the target folder
  std::string content;
  bool drop = false;  // the folder's file of that name is taken away; nothing is written
  // Taken away by moving it, not copying it (a data file, possibly large): to its backup's
  // name, where there is no backup yet, so that the first content of the name is kept there.
  bool aside = false;
};

// What the data file is written with, from the parameters of the set.
struct Layout {
  u64 nblk = 0, bs = 0;
  i64 dtypa = 0, bytorda = 0;
  f64 gdly = 0.0;
};

bool Exists(const std::u16string& path) { return FileGetAttributes(path.c_str()) != FILE_IS_MISSING; }

bool IsFolder(const std::u16string& path) {
  const u32 attributes = FileGetAttributes(path.c_str());
  return attributes != FILE_IS_MISSING && (attributes & FILE_IS_FOLDER);
}

bool IsReadOnly(const std::u16string& path) {
  const u32 attributes = FileGetAttributes(path.c_str());
  return attributes != FILE_IS_MISSING && (attributes & FILE_IS_READONLY);
}

vo::os::PathKind KindOf(const std::u16string& path) {
  return vo::os::KindOfPath(vo::os::ToSystemPath(path.c_str()), false);
}

ErrorCode Refuse(ErrorCode status, const std::string& detail) {
  NoteRefusal(status, detail);
  return status;
}

// ---- The set to write -----------------------------------------------------------------------

// Spectra go back to FIDs on a copy by the inverse Fourier step over every block; the set in
// the tree is not touched.
ErrorCode FidsOf(cVoData* node, std::unique_ptr<cVoData>* copy, cVoData** fids) {
  *fids = node;
  const cVoData* first = node->FirstChild();
  if (!first || !first->TestFlags(DATA_SPECTRUM)) return 0;
  try {
    copy->reset(new cVoData(*node));
  } catch (const std::bad_alloc&) {
    return VO_ERR_ALLOC;
  }
  Evp task;
  InitEvp(&task);
  task.id = EVP_FOURIER;
  task.mode = 2;
  task.level = 0;
  task.zone = VO_ALL;
  task.block = VO_ALL;
  const ErrorCode status = RunEvp(copy->get(), &task, nullptr);
  ReleaseEvp(&task);
  *fids = copy->get();
  return status;
}

// A whole number from the parameters: 21 when the key is missing, 25 when it is no whole
// number in [lo, hi].
ErrorCode ReadWhole(const cVoAsciPars& pars, const char* key, f64 lo, f64 hi, f64* value) {
  if (pars.LocateKey(key) == VO_ALL) return VO_ERR_MISSING_PARAMETERS;
  const f64 x = pars.GetReal(key);
  if (rIsNAN(x) || x < lo || x > hi || x != std::floor(x)) return VO_ERR_ILLEGAL_PARAMETERS;
  *value = x;
  return 0;
}

ErrorCode ReadLayout(const cVoAsciPars& pars, Layout* layout) {
  constexpr f64 kMaxCount = 4294967295.0;
  f64 nblk = 0, bs = 0, dtypa = 0, bytorda = 0;
  if (ErrorCode e = ReadWhole(pars, "NBLK", 1, kMaxCount, &nblk)) return e;
  if (ErrorCode e = ReadWhole(pars, "BS", 1, kMaxCount / 2, &bs)) return e;
  // A data type or byte order that is there but unknown is refused as such.
  if (ErrorCode e = ReadWhole(pars, "DTYPA", 0, 2, &dtypa))
    return e == VO_ERR_MISSING_PARAMETERS ? e : VO_ERR_ILLEGAL_DATA_TYPE;
  if (ErrorCode e = ReadWhole(pars, "BYTORDA", 0, 1, &bytorda))
    return e == VO_ERR_MISSING_PARAMETERS ? e : VO_ERR_ILLEGAL_DATA_TYPE;
  if (dtypa != bruker::kDtypaInt32 && dtypa != bruker::kDtypaDouble) return VO_ERR_ILLEGAL_DATA_TYPE;
  layout->nblk = static_cast<u64>(nblk);
  layout->bs = static_cast<u64>(bs);
  layout->dtypa = static_cast<i64>(dtypa);
  layout->bytorda = static_cast<i64>(bytorda);
  layout->gdly = pars.GetReal("GDLY");
  if (pars.LocateKey("GDLY") == VO_ALL) return VO_ERR_MISSING_PARAMETERS;
  return rIsNAN(layout->gdly) ? VO_ERR_ILLEGAL_PARAMETERS : 0;
}

// The first NBLK blocks, each with its signal rows and at least BS points: nothing is read
// past a block's own length.
ErrorCode CollectBlocks(const cVoData* set, const Layout& layout, std::vector<const cVoData*>* blocks) {
  const cVoData* block = set->FirstChild();
  for (u64 b = 0; b < layout.nblk; ++b, block = block->NextSibling()) {
    if (!block || block->rows < 3 || block->points < layout.bs || !block->matrix) return VO_ERR_MISSING_INPUT;
    blocks->push_back(block);
  }
  return 0;
}

// The integer scale: the largest |real| or |imaginary| value of every point of every block of
// the set becomes 10,000,000. All-zero data keep the scale 1 (nothing to divide by).
ErrorCode IntegerScale(const cVoData* set, f64* scale) {
  f64 largest = 0.0;
  for (const cVoData* block = set->FirstChild(); block; block = block->NextSibling())
    for (u64 r = 1; r <= 2 && r < block->rows; ++r) {
      const f64* values = block->RowPointer(r);
      for (u64 j = 0; j < block->points; ++j) {
        if (rIsNAN(values[j])) return VO_ERR_ILLEGAL_DATA;
        largest = std::fmax(largest, std::fabs(values[j]));
      }
    }
  *scale = largest > 0.0 ? kLargestInteger / largest : 1.0;
  return 0;
}

// A row's amplitude factor as stored; 1 where none was set. Read without computing it, so the
// exported set keeps every field as it was.
f64 AmplitudeScale(const cVoData* block, u64 row) {
  const f64 factor = block->results ? block->results[row * cVoData::kResultSlots + SLOT_AMPLITUDE_SCALE] : ___NAN;
  return rIsNAN(factor) ? 1.0 : factor;
}

ErrorCode DataFileContent(const cVoData* set, const std::vector<const cVoData*>& blocks, const Layout& layout,
                          std::string* content) {
  f64 scale = 1.0;
  if (layout.dtypa == bruker::kDtypaInt32)
    if (ErrorCode e = IntegerScale(set, &scale)) return e;
  const u64 size = bruker::ElementSize(layout.dtypa);
  const u64 stride = bruker::BlockValueBytes(layout.bs, size) + bruker::BlockPadding(layout.bs, size);
  try {
    content->assign(stride * layout.nblk, '\0');
  } catch (const std::bad_alloc&) {
    return VO_ERR_ALLOC;
  }
  const bool big = layout.bytorda == bruker::kBytordaBig;
  for (u64 b = 0; b < layout.nblk; ++b) {
    u8* out = reinterpret_cast<u8*>(content->data()) + b * stride;
    const cVoData* block = blocks[b];
    for (u64 r = 1; r <= 2; ++r) {
      const f64* values = block->RowPointer(r);
      const f64 factor = AmplitudeScale(block, r);
      for (u64 j = 0; j < layout.bs; ++j) {
        u8* element = out + (2 * j + r - 1) * size;
        if (layout.dtypa == bruker::kDtypaInt32)
          bruker::WriteInt32(element, bruker::RoundToInt32(values[j] * scale), big);
        else
          bruker::WriteDouble(element, values[j] * factor, big);
      }
    }
  }
  return 0;
}

// ---- The parameter files ----------------------------------------------------------------------

// Whether a key the import makes of acqus comes from a line the export rewrites: BS from TD,
// GDLY from GRPDLY (with DECIM and DSPFVS where the line asks for the filter table's delay).
// These are what the program itself changes after an import (zero filling, the group delay
// correction), so the set may hold other values than its file.
bool FromRewrittenLine(const std::string& key) {
  return key == "BS" || key == "GDLY" || key == "DECIM" || key == "DSPFVS";
}

// A value of the file's and the set's are the same: the same text, or the same number.
bool SameValue(const std::string& file, const std::string& set) {
  if (bruker::Trimmed(file) == bruker::Trimmed(set)) return true;
  f64 a = 0.0, b = 0.0;
  return bruker::ParseReal(file, &a) && bruker::ParseReal(set, &b) && a == b;
}

// The set's own acqus is taken from the folder it was read from, which may have changed since:
// another set exported into it, or an edit. Read as the import reads it, every key but those
// of the lines the export rewrites must still give what the set holds; otherwise the file
// describes other data (another data type, byte order, width or delay), which would read back
// as other numbers under it. Refused, naming the file and the first key that differs.
ErrorCode CheckDescribesTheSet(const std::string& path, const std::string& text, const cVoAsciPars& pars) {
  const std::string reason = path + " no longer describes the set, so the export cannot start from it: ";
  cVoAsciPars read;
  if (ErrorCode status = BrukerAcqusKeys(text, &read)) {
    const std::string why = TakeRefusal(status);
    return Refuse(status, reason + (why.empty() ? "the import would refuse it" : why));
  }
  char key[cVoAsciPars::kReadLimit + 1];
  char stated[cVoAsciPars::kReadLimit + 1];
  char held[cVoAsciPars::kReadLimit + 1];
  for (u64 at = read.NextKey(0, key, nullptr, nullptr); at != VO_ALL; at = read.NextKey(at, key, nullptr, nullptr)) {
    if (FromRewrittenLine(key)) continue;
    read.FindKey(key, stated, nullptr);
    if (pars.FindKey(key, held, nullptr) == VO_ALL)
      return Refuse(VO_ERR_ILLEGAL_PARAMETERS,
                    reason + "it gives " + key + " " + bruker::Trimmed(stated) + ", which the set does not hold");
    if (!SameValue(stated, held))
      return Refuse(VO_ERR_ILLEGAL_PARAMETERS, reason + "it gives " + key + " " + bruker::Trimmed(stated) +
                                                   " where the set holds " + bruker::Trimmed(held));
  }
  return 0;
}

// The text of one of the set's own parameter files, from the folder it was read from; false
// in `found` when it is not there. One that is there but cannot be read is refused by name.
ErrorCode OwnParameterText(const std::u16string& source, const char16_t* name, bool* found, std::string* content) {
  *found = false;
  const std::u16string path = source + name;
  if (source.empty() || !Exists(path)) return 0;
  if (ErrorCode status = bruker::ReadParameterText(path, content))
    return Refuse(status == VO_ERR_ILLEGAL_FILE ? status : VO_ERR_FILE_SYSTEM,
                  bruker::ReadFailure(vo::os::ToUtf8(path), status));
  *found = true;
  return 0;
}

// The group delay as "##$GRPDLY=" states it so that the import reads the same delay back: the
// "%g" form, with more digits where six would change it, and a delay of exactly -1 as "-1.0",
// since "-1" asks the import to take the delay from the filter table instead.
std::string GroupDelayText(f64 delay) {
  const std::string text = bruker::RoundTripText(delay);
  return text == "-1" ? "-1.0" : text;
}

// The set's own "acqus" with the written data's group delay and size. Without it, or without
// one of the two lines, no folder could be made to describe the data written, and one that no
// longer describes the set would describe other data: the export is refused, naming the file
// and what it lacks or the key that differs.
ErrorCode AcqusContent(const std::u16string& source, const cVoAsciPars& pars, const Layout& layout,
                       std::string* content) {
  bool found = false;
  std::string text;
  if (ErrorCode e = OwnParameterText(source, u"acqus", &found, &text)) return e;
  const std::string path = vo::os::ToUtf8(source + u"acqus");
  if (!found)
    return Refuse(VO_ERR_MISSING_FILE, (source.empty() ? std::string("the set names no folder it was read from")
                                                        : bruker::ReadFailure(path, VO_ERR_MISSING_FILE)) +
                                           ": the export writes the set's own acqus");
  BrukerParameterFile acqus{std::string(text)};
  std::string lacking;
  if (!acqus.ReplaceLine("GRPDLY", "##$GRPDLY= " + GroupDelayText(layout.gdly))) lacking = "##$GRPDLY=";
  if (!acqus.ReplaceLine("TD", "##$TD= " + std::to_string(2 * layout.bs)))
    lacking += (lacking.empty() ? "" : " and ") + std::string("##$TD=");
  if (!lacking.empty())
    return Refuse(VO_ERR_MISSING_PARAMETERS, path + " lacks " + lacking + ", which must state the data written");
  if (ErrorCode e = CheckDescribesTheSet(path, text, pars)) return e;
  *content = acqus.Content();
  return 0;
}

// The set's own "acqu2s" with the block count, or a new file when the set has none (or one
// without a TD line). Of it the import reads the block count alone, which is rewritten here;
// the rest goes with the acqus of the same folder, which the export checks against the set.
ErrorCode Acqu2sContent(const std::u16string& source, const Layout& layout, std::string* content) {
  bool found = false;
  std::string text;
  if (ErrorCode e = OwnParameterText(source, u"acqu2s", &found, &text)) return e;
  const std::string line = "##$TD= " + std::to_string(layout.nblk);
  BrukerParameterFile acqu2s(std::move(text));
  if (found && acqu2s.ReplaceLine("TD", line)) {
    *content = acqu2s.Content();
    return 0;
  }
  *content = "##TITLE= Parameter file\n##JCAMPDX= 5.0\n" + line + "\n##END=\n";
  return 0;
}

// The "difflist": the gradient of each of the NBLK blocks as the set's block axis places it.
// A measured value goes back as the gradient list states it, so that it reads again as the
// same number and the file as it did; a point of the grid from BINI to BEND goes with the
// digits that read back as it. No difflist (and false) when the set states neither; 25 when
// its list is not one number per block.
ErrorCode GradientLines(const cVoAsciPars& pars, u64 nblk, bool* present, std::string* content) {
  *present = false;
  vo::BlockAxis gradients;
  switch (vo::AcquisitionParameters(pars).ReadBlockAxis(nblk, &gradients)) {
    case vo::BlockAxisKind::kListDoesNotFit: return VO_ERR_ILLEGAL_PARAMETERS;
    case vo::BlockAxisKind::kNoRange: return 0;
    case vo::BlockAxisKind::kMeasured:
    case vo::BlockAxisKind::kGrid: break;
  }
  for (u64 i = 0; i < nblk; ++i)
    *content += (gradients.IsMeasured() ? gradients.measuredText[i] : bruker::RoundTripText(gradients.Value(i))) + "\n";
  *present = true;
  return 0;
}

// ---- Folder and files -----------------------------------------------------------------------

ErrorCode TargetFolder(const wch* folder, std::u16string* target) {
  wch* asked = nullptr;
  if (!folder) {
    asked = NewOsFolderSelectDialog(u"Select or create a folder", vo::os::BIF_EDITBOX | vo::os::BIF_NEWDIALOGSTYLE,
                                    nullptr);
    if (!asked || !asked[0]) {
      Kill(asked);
      return VO_ERR_FILE_SYSTEM;
    }
    folder = asked;
  }
  *target = folder;
  Kill(asked);
  if (target->empty()) return VO_ERR_FILE_SYSTEM;
  if (ErrorCode status = bruker::CheckPathText(target->c_str())) return status;
  if (target->back() != u'/' && target->back() != u'\\') *target += u'/';
  return 0;
}

// The new content of a file beside it, under the name the next export recognises as its
// own when it is left behind by one that was cut short. A link in the file's place is
// replaced, never written through: what it points to may lie anywhere.
bool WriteBeside(const std::u16string& path, const std::string& content, vo::os::ReplacementFile* file) {
  return file->Begin(vo::os::ToSystemPath(path.c_str()), false) &&
         (content.empty() || FileWriteBinary(file->Handle(), content.data(), content.size()));
}

// What the export replaces, checked before anything is written: a folder in place of a file
// cannot be replaced; a read-only file is left as it is, as the configuration file's Save
// leaves one; and the first content of a file it replaces is kept only in a backup that is a
// regular file, so a folder or a link holding the backup's name refuses the export.
ErrorCode CheckReplaced(const std::u16string& folder, const std::vector<PlannedFile>& files) {
  using vo::os::PathKind;
  for (const PlannedFile& file : files) {
    const std::u16string target = folder + file.name;
    const std::string name = vo::os::ToUtf8(file.name);
    if (IsFolder(target)) return Refuse(VO_ERR_FILE_SYSTEM, name + " in the folder is a folder, not a file");
    if (!Exists(target)) continue;
    if (IsReadOnly(target)) return Refuse(VO_ERR_FILE_NOT_ACCESSIBLE, name + " in the folder is read-only");
    const PathKind backup = KindOf(target + kBackupSuffix);
    if (backup != PathKind::kMissing && backup != PathKind::kFile)
      return Refuse(VO_ERR_FILE_SYSTEM, name + ".backup in the folder is no regular file, so the first content of " +
                                            name + " could not be kept");
  }
  return 0;
}

// Leaves the note of a step on a file that failed: the file's path and the system's reason,
// as it was recorded when the step failed.
ErrorCode RefuseStep(const std::u16string& path, const char* step, u32 osError) {
  std::string detail = vo::os::ToUtf8(path) + " " + step;
  if (osError) detail += ": " + SystemReasonText(osError);
  return Refuse(VO_ERR_FILE_SYSTEM, detail);
}

// What the marker tells someone who finds it in the folder.
std::string MarkerText(const std::vector<PlannedFile>& files) {
  std::string names;
  for (const PlannedFile& file : files) names += (names.empty() ? "" : ", ") + vo::os::ToUtf8(file.name);
  return "An export into this folder did not finish: " + names +
         " may be partly replaced. What each held before an export first replaced it is kept in its .backup file.\n";
}

// Adds to the note of a refusal already made.
void AddToNote(ErrorCode status, const std::string& more) { NoteRefusal(status, TakeRefusal(status) + "; " + more); }

// The planned files put into a folder as one change: every one of them, or none. Each is
// written beside its place first; then what the files about to be replaced hold is kept, their
// backups are made, the folder is marked, and the files go in place in their order. A failure
// at any step puts back, last first, what stood at the names of the files already put, and
// takes away the backups it made (but keeps one whose file could not be put back: it holds that
// file's content) and the marker (but keeps it while a file is not as it was).
class FolderUpdate {
 public:
  FolderUpdate(const std::u16string& folder, const std::vector<PlannedFile>& files)
      : folder_(folder), files_(files), slots_(files.size()) {}

  ErrorCode Run() {
    vo::os::FolderLock lock;
    if (ErrorCode status = LockFolder(&lock)) return status;
    if (ErrorCode status = CheckReplaced(folder_, files_)) return status;
    if (const BrukerExportCheckedCall checked = gExportChecked.load()) checked(folder_.c_str());
    if (ErrorCode status = WriteAll()) return status;
    if (ErrorCode status = KeepPrevious()) return status;
    RemoveLeftovers();
    ErrorCode status = MakeBackups();
    if (status == 0) status = MarkUnfinished();
    if (status == 0) status = PutAll();
    if (status == 0) return MarkFinished(&lock);
    if (Undo(status)) Unmark(status);
    else if (marked_) AddToNote(status, "the folder stays marked as holding an unfinished export");
    return status;
  }

 private:
  // What stood at a file's name before the export: nothing, or a regular file with this
  // content.
  struct Previous {
    bool present = false;
    std::string content;
  };
  struct Slot {
    vo::os::ReplacementFile written;
    Previous previous;
    bool backupMade = false;
    std::string asideAt;  // where a file set aside was moved (a system path)
    bool held = false;    // there, under a temporary name, only until every file is in place
  };

  std::u16string Target(u64 i) const { return folder_ + files_[i].name; }
  std::u16string Marker() const { return folder_ + bruker::kUnfinishedExportMarker; }

  // From the check of what is replaced to the marker's removal the folder is held, so that no
  // other export can put its files between this one's.
  ErrorCode LockFolder(vo::os::FolderLock* lock) {
    vo::OsSetThreadLastError(0);
    if (lock->TryLock(vo::os::ToSystemPath(folder_.c_str()))) return 0;
    const u32 osError = vo::OsThreadLastError();
    if (osError == OS_ERROR_SHARING_VIOLATION)
      return Refuse(VO_ERR_FILE_SYSTEM, vo::os::ToUtf8(folder_.substr(0, folder_.size() - 1)) +
                                            " is busy: another export is writing into it");
    return RefuseStep(folder_, "cannot be held for the export", osError);
  }

  // The files are written, and backed up, from the last to the first: the data file, the large
  // one, comes first, so that a full disk or an end of the process meets it before anything
  // else was left behind.
  ErrorCode WriteAll() {
    for (u64 i = files_.size(); i-- > 0;) {
      if (files_[i].drop) continue;
      vo::OsSetThreadLastError(0);
      if (!WriteBeside(Target(i), files_[i].content, &slots_[i].written))
        return RefuseStep(Target(i), "cannot be written", vo::OsThreadLastError());
    }
    return 0;
  }

  // Every file but the last may have to be put back; nothing comes after the last, which is
  // why the data file, the one too large to hold twice, goes last. What such a name holds is
  // kept by its content (a parameter file, small); a link or anything else but a regular file
  // could not be put back as it was, and refuses the export.
  ErrorCode KeepPrevious() {
    for (u64 i = 0; i + 1 < files_.size(); ++i) {
      if (files_[i].aside) continue;  // kept where it was moved, and moved back from there
      const std::string name = vo::os::ToUtf8(files_[i].name);
      switch (KindOf(Target(i))) {
        case vo::os::PathKind::kMissing: continue;
        case vo::os::PathKind::kFile: break;
        default:
          return Refuse(VO_ERR_FILE_SYSTEM,
                        name + " in the folder is no regular file, so it could not be put back if the export failed");
      }
      if (ErrorCode status = bruker::ReadParameterText(Target(i), &slots_[i].previous.content))
        return Refuse(VO_ERR_FILE_SYSTEM, bruker::ReadFailure(name + " in the folder", status) +
                                              ", so it could not be put back if the export failed");
      slots_[i].previous.present = true;
    }
    return 0;
  }

  // A backup that exists is kept and never written again, so no later backup would clear what
  // one cut short between putting its name in place and removing its temporary left beside it;
  // nor is a file that is taken away or set aside written, so nothing would clear what such a
  // file held under a temporary name of an export cut short. Such leftovers of writers that are
  // gone are removed here, as every other leftover is when its file is written.
  void RemoveLeftovers() {
    for (u64 i = 0; i < files_.size(); ++i) {
      vo::os::RemoveReplacementLeftovers(vo::os::ToSystemPath((Target(i) + kBackupSuffix).c_str()));
      if (files_[i].drop) vo::os::RemoveReplacementLeftovers(vo::os::ToSystemPath(Target(i).c_str()));
    }
  }

  ErrorCode MakeBackups() {
    for (u64 i = files_.size(); i-- > 0;) {
      const std::u16string target = Target(i), backup = target + kBackupSuffix;
      if (files_[i].aside || !Exists(target) || Exists(backup)) continue;
      vo::OsSetThreadLastError(0);
      if (!FileCopy(target.c_str(), backup.c_str(), true))
        return RefuseStep(backup, "cannot be made", vo::OsThreadLastError());
      slots_[i].backupMade = true;
    }
    return 0;
  }

  // Before the first name the import reads changes: the marker, written and made durable (its
  // commit syncs the file and the folder). A marker that an export cut short left is written
  // over.
  ErrorCode MarkUnfinished() {
    markerFound_ = Exists(Marker());
    vo::os::ReplacementFile marker;
    vo::OsSetThreadLastError(0);
    if (!WriteBeside(Marker(), MarkerText(files_), &marker))
      return RefuseStep(Marker(), "cannot be written", vo::OsThreadLastError());
    if (!marker.Commit()) return RefuseStep(Marker(), "cannot be put in place", vo::OsThreadLastError());
    marked_ = true;
    return 0;
  }

  // After the last put the folder's names are made durable, and only then is the marker taken
  // away: no power cut can keep its removal and lose a file put before it. When either fails
  // the files are in place, but the folder stays marked, and the refusal says so.
  ErrorCode MarkFinished(vo::os::FolderLock* lock) {
    vo::OsSetThreadLastError(0);
    if (!lock->Sync())
      return RefuseStep(folder_, "cannot be synced, so it stays marked as holding an unfinished export",
                        vo::OsThreadLastError());
    if (!FileDelete(Marker().c_str()))
      return RefuseStep(Marker(), "cannot be taken away, so the folder stays marked as holding an unfinished export",
                        vo::OsThreadLastError());
    return 0;
  }

  // A failed export takes its marker away once the folder is as it found it. One that was there
  // before (an export cut short earlier) stays, as do the files it marks.
  void Unmark(ErrorCode status) {
    if (!marked_ || markerFound_) return;
    vo::OsSetThreadLastError(0);
    if (!FileDelete(Marker().c_str()))
      AddToNote(status, vo::os::ToUtf8(Marker()) + " could not be taken away: " +
                            SystemReasonText(vo::OsThreadLastError()));
  }

  ErrorCode PutAll() {
    for (; put_ < files_.size(); ++put_) {
      vo::OsSetThreadLastError(0);
      if (!Put(put_))
        return RefuseStep(Target(put_), files_[put_].drop ? "cannot be taken away" : "cannot be put in place",
                          vo::OsThreadLastError());
    }
    ForgetHeld();
    return 0;
  }

  bool Put(u64 i) {
    if (files_[i].aside) return SetAside(i);
    return files_[i].drop ? FileDelete(Target(i).c_str()) : slots_[i].written.Commit();
  }

  // A file set aside goes to its backup's name, where that is free: the first content of the
  // name is kept there for good, under a name no leftover clean-up removes. Where the first
  // backup is there already, the file is held under this process's temporary name of its own
  // name until every file is in place (so a failure can move it back), and then removed: as
  // for every other file, only the first content is kept.
  bool SetAside(u64 i) {
    const std::string target = vo::os::ToSystemPath(Target(i).c_str());
    const std::string backup = vo::os::ToSystemPath((Target(i) + kBackupSuffix).c_str());
    const bool held = Exists(Target(i) + kBackupSuffix);
    u32 self = 0;
    OsCurrentProcess(&self);
    const std::string place = held ? vo::os::ReplacementTemporaryName(target, static_cast<long>(self)) : backup;
    if (!vo::os::MoveFileAsNew(target, place)) return false;
    slots_[i].asideAt = place;
    slots_[i].held = held;
    return true;
  }

  // What was held for a failure is not needed once every file is in place. A removal that
  // fails leaves a leftover of this process that the next export of that name removes.
  void ForgetHeld() {
    for (u64 i = 0; i < files_.size(); ++i)
      if (slots_[i].held) vo::os::DeleteFile(slots_[i].asideAt);
  }

  // What stood at the file's name before it was put there: its content, or nothing; a file set
  // aside is moved back.
  bool PutBack(u64 i) {
    vo::OsSetThreadLastError(0);
    if (files_[i].aside) return vo::os::MoveFileAsNew(slots_[i].asideAt, vo::os::ToSystemPath(Target(i).c_str()));
    const Previous& previous = slots_[i].previous;
    if (!previous.present) return FileDelete(Target(i).c_str());
    vo::os::ReplacementFile file;
    return WriteBeside(Target(i), previous.content, &file) && file.Commit();
  }

  // The refusal's note tells what could not be put back, so that the user knows what changed.
  // True when every file is as it was found.
  bool Undo(ErrorCode status) {
    std::string note = TakeRefusal(status);
    std::vector<bool> asFound(files_.size(), true);
    for (u64 i = put_; i-- > 0;) {
      if (PutBack(i)) continue;
      asFound[i] = false;
      note += "; " + vo::os::ToUtf8(Target(i)) + " could not be put back as it was: " +
              SystemReasonText(vo::OsThreadLastError());
      if (files_[i].aside) note += "; it is at " + slots_[i].asideAt;
    }
    for (u64 i = 0; i < files_.size(); ++i)
      if (slots_[i].backupMade && asFound[i]) FileDelete((Target(i) + kBackupSuffix).c_str());
    NoteRefusal(status, note);
    return std::find(asFound.begin(), asFound.end(), false) == asFound.end();
  }

  const std::u16string& folder_;
  const std::vector<PlannedFile>& files_;
  std::vector<Slot> slots_;
  u64 put_ = 0;  // the files put in place, from the first
  bool marked_ = false;       // the marker was written
  bool markerFound_ = false;  // a marker was there before
};

// The folder to write into: made here when it is missing and its parent is a folder, and then
// `made` is set. Refused with the system's reason when it cannot be made.
ErrorCode MakeMissingFolder(const std::u16string& folder, bool* made) {
  *made = false;
  if (KindOf(folder) != vo::os::PathKind::kMissing) return 0;
  vo::OsSetThreadLastError(0);
  if (!vo::os::CreateFolder(vo::os::ToSystemPath(folder.c_str()))) {
    const u32 osError = vo::OsThreadLastError();
    std::string named = vo::os::ToUtf8(folder);
    if (named.size() > 1) named.pop_back();  // the separator the folder was given
    return Refuse(VO_ERR_FILE_SYSTEM,
                  "Cannot make the folder " + named + (osError ? ": " + SystemReasonText(osError) : std::string()));
  }
  *made = true;
  return 0;
}

// Takes back a folder a failed export made, when it is empty again; whatever is in it stays.
void RemoveMadeFolder(const std::u16string& folder) { vo::os::RemoveEmptyFolder(vo::os::ToSystemPath(folder.c_str())); }

// Every file's content, checked, before anything is written, in the order they go in place:
// the parameter files, then the data file.
ErrorCode PlanFiles(const cVoData* set, const cVoAsciPars& pars, const Layout& layout, const std::u16string& folder,
                    std::vector<PlannedFile>* files) {
  // "ser" or "fid" as the set was read from; any other name is refused.
  bool serial = false;
  if (!bruker::IsDataFileName(set->fileName, &serial))
    return Refuse(VO_ERR_ILLEGAL_FILE_NAME,
                  vo::os::ToUtf8(set->fileName ? set->fileName : u"") + ": the data file is named ser or fid");
  std::vector<const cVoData*> blocks;
  if (ErrorCode e = CollectBlocks(set, layout, &blocks)) return e;
  const std::u16string source = set->folder ? set->folder : u"";

  PlannedFile data{set->fileName, {}}, acqus{u"acqus", {}}, acqu2s{u"acqu2s", {}}, difflist{u"difflist", {}};
  if (ErrorCode e = DataFileContent(set, blocks, layout, &data.content)) return e;
  if (ErrorCode e = AcqusContent(source, pars, layout, &acqus.content)) return e;
  bool gradients = false;
  if (ErrorCode e = GradientLines(pars, layout.nblk, &gradients, &difflist.content)) return e;
  if (serial)
    if (ErrorCode e = Acqu2sContent(source, layout, &acqu2s.content)) return e;

  files->push_back(std::move(acqus));
  if (serial) files->push_back(std::move(acqu2s));
  // Gradients the set does not have would be read back with its data.
  difflist.drop = !gradients;
  if (gradients || Exists(folder + difflist.name)) files->push_back(std::move(difflist));
  // Another experiment's data file of the other kind would be read through the parameters
  // written; it is set aside before the data file goes in place. A name the import could not
  // read as a file (a folder, a pipe, a link that leads to none) stays.
  const std::u16string other = folder + (serial ? u"fid" : u"ser");
  if (vo::os::KindOfPath(vo::os::ToSystemPath(other.c_str()), true) == vo::os::PathKind::kFile)
    files->push_back(PlannedFile{serial ? u"fid" : u"ser", {}, true, true});
  files->push_back(std::move(data));
  return 0;
}

ErrorCode ExportSet(cVoData* set, const wch* folder) {
  const cVoData* first = set->FirstChild();
  if (!first || !first->TestFlags(DATA_FID)) return VO_ERR_ILLEGAL_DATA;
  cVoData* owner = set->FindWithParameters();
  if (!owner) return VO_ERR_MISSING_PARAMETERS;
  Layout layout;
  if (ErrorCode e = ReadLayout(owner->parameters, &layout)) return e;
  std::u16string target;
  if (ErrorCode e = TargetFolder(folder, &target)) return e;
  std::vector<PlannedFile> files;
  if (ErrorCode e = PlanFiles(set, owner->parameters, layout, target, &files)) return e;
  bool made = false;
  if (ErrorCode e = MakeMissingFolder(target, &made)) return e;
  const ErrorCode status = FolderUpdate(target, files).Run();
  if (status && made) RemoveMadeFolder(target);
  return status;
}

}  // namespace

void SetBrukerExportCheckedForTesting(BrukerExportCheckedCall call) { gExportChecked.store(call); }

u32 BrukerExport(cVoData* node, const wch* folder) {
  ForgetRefusal();
  if (!node) return VO_ERR_MISSING_INPUT;
  std::unique_ptr<cVoData> copy;
  cVoData* fids = nullptr;
  if (ErrorCode status = FidsOf(node, &copy, &fids)) return status;
  return ExportSet(fids, folder);
}

// BrukerImport: one Bruker acquisition folder into one data set. The acquisition parameters
// of "acqus", "acqu2s" and "difflist" become the set's own parameter keys, and each FID of
// the raw data file becomes a child block of three rows (time, real, imaginary).
//
// The set is built aside and joins the tree only when everything has been read: a folder that
// is refused leaves the tree as it was. Everything the blocks are read with (TD, the block
// count, the data type and byte order, the length of the data file, the memory the blocks
// take) is checked before a value is read, so no read leaves the file's data; the blocks are
// then read one at a time, and nothing beyond them.
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/core/app_messages.h"
#include "app/core/bruker_folder.h"
#include "app/core/bruker_parameter_file.h"
#include "app/core/bruker_raw_data.h"
#include "framework/data/acquisition_parameters.h"
#include "framework/data/data_kinds.h"
#include "realarray/grids.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/number_text.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/folders.h"
#include "runtime/os/process.h"
#include "runtime/os/utf.h"
#include "runtime/vo_file.h"
#include "runtime/special_reals.h"

const f64 BrukerGroupDelayTable[21][3] = {
    {44.75, 46.0, 46.311},    {33.5, 36.5, 36.53},     {66.625, 48.0, 47.87},   {59.0833, 50.1667, 50.229},
    {68.5625, 53.25, 53.289}, {60.375, 69.5, 69.551},  {69.5313, 72.25, 71.6},  {61.0208, 70.1667, 70.184},
    {70.0156, 72.75, 72.138}, {61.3438, 70.5, 70.528}, {70.2578, 73.0, 72.348}, {61.5052, 70.6667, 70.7},
    {70.3789, 72.5, 72.524},  {61.5859, 71.3333, -1},  {70.4395, 72.25, -1},    {61.6263, 71.6667, -1},
    {70.4697, 72.125, -1},    {61.6465, 71.8333, -1},  {70.4849, 72.0625, -1},  {61.6566, 71.9167, -1},
    {70.4924, 72.0313, -1},
};

namespace {

using bruker::ParseCount;
using bruker::ParseReal;

// A key missing from a parameter file; the note names the file and the key.
constexpr ErrorCode kMissingKey = VO_ERR_MISSING_PARAMETERS;
constexpr u64 kTableRows = 21;
// The narrowest and widest spectral widths (Hz) a time axis is made from: beyond them the
// dwell time is no time any spectrometer samples with, and the processing's windows and
// transforms have nothing to work on.
constexpr f64 kMinSpectralWidth = 1.0;
constexpr f64 kMaxSpectralWidth = 1e8;
// The fewest complex points of a block: fewer hold no FID that processing could transform
// (a single point leaves the apodization nothing to measure its decay on).
constexpr u64 kMinPoints = 8;
// The most values (TD) of a block: 2^23 complex points sample for 14 minutes at 10 kHz and
// for 8 s at 1 MHz, far beyond the decay of any signal, so no acquisition records more. A
// larger TD describes no FID; its blocks would take gigabytes before anything could tell.
constexpr u64 kMaxValues = u64{1} << 24;
// The most blocks (the TD of acqu2s) of a set. A diffusion or relaxation series records some
// 8 to 64 gradient or delay steps, rarely a few hundred, and the second dimension of a 2D
// acquisition a few thousand increments at most; 2^16 is far beyond all of them. A larger
// count describes no acquisition: a million blocks of a few points took a minute and 2 GB
// before anything could tell.
constexpr u64 kMaxBlocks = u64{1} << 16;
constexpr i32 kAllDigits = 0;
constexpr i32 kDwellDigits = 6;

// Rounds half away from zero to an unsigned integer; a negative or undefined value gives 0.
u64 RoundUnsigned(f64 x) { return x > 0 ? static_cast<u64>(std::floor(x + 0.5)) : 0; }

std::string RealText(f64 value, i32 digits) {
  char text[64];
  RealToBufferA(value, text, digits, 10);
  return text;
}

// ---- Files ------------------------------------------------------------------------------------

// Refuses with the status and leaves a note for the user's message: the file and the key or
// line concerned.
ErrorCode Refuse(ErrorCode status, const std::string& detail) {
  NoteRefusal(status, detail);
  return status;
}

// "acqus: ##$SW_h= 1e-300: ..." names a value of a parameter file.
ErrorCode RefuseValue(ErrorCode status, const char* file, const char* key, const std::string& value,
                      const std::string& why) {
  return Refuse(status, std::string(file) + ": ##$" + key + "=" + value + ": " + why);
}

ErrorCode NameDataFile(cVoFile* file, const wch* path) {
  if (path) {
    if (ErrorCode status = bruker::CheckPathText(path)) return status;
    return file->SetName(path, nullptr, nullptr)
               ? 0
               : Refuse(VO_ERR_ILLEGAL_FILE_NAME, vo::os::ToUtf8(path) + " cannot be used as a file name");
  }
  return file->AskName(u"Specify an existing Bruker data file", u"C:\\", nullptr,
                       u"Bruker data files (ser; fid)|ser; fid|All files|*.*|", FSD_MUST_EXIST, nullptr, nullptr)
             ? 0
             : BRUKER_CANCELLED;
}

// A folder that holds the marker of an export that did not finish may hold new parameter files
// over old data, which would read as other numbers: it is refused, with the files that hold
// what the folder held before.
ErrorCode RefuseUnfinishedExport(const std::u16string& folder) {
  using vo::os::KindOfPath;
  using vo::os::PathKind;
  using vo::os::ToSystemPath;
  const std::u16string marker = folder + bruker::kUnfinishedExportMarker;
  if (KindOfPath(ToSystemPath(marker.c_str()), false) == PathKind::kMissing) return 0;
  std::string backups;
  for (const char16_t* name : {u"acqus", u"acqu2s", u"difflist", u"ser", u"fid"}) {
    const std::u16string backup = std::u16string(name) + u".backup";
    if (KindOfPath(ToSystemPath((folder + backup).c_str()), false) == PathKind::kFile)
      backups += (backups.empty() ? "" : ", ") + vo::os::ToUtf8(backup);
  }
  return Refuse(bruker::kUnfinishedExport,
                vo::os::ToUtf8(folder) + " holds the marker of an unfinished export (" +
                    vo::os::ToUtf8(bruker::kUnfinishedExportMarker) +
                    "):\nits files may be partly replaced, new ones beside old ones.\n" +
                    (backups.empty() ? std::string("No .backup file holds what they held before")
                                     : "What they held before an export first replaced them is in " + backups) +
                    ".\nExport into the folder again to finish it.");
}

void DescribeSource(cVoData* set, const cVoFile& file) {
  set->SetType(DATA_TYPE_BRUKER);
  set->fileName = file.NewFileName();
  set->folder = file.NewFolder();
  set->path = vo::NewCopyStr<wch>(file.name);
}

// ---- Parameters ---------------------------------------------------------------------------------

// What the blocks are read with, as the parameters hold it.
struct Acquisition {
  u64 nblk = 0, bs = 0;
  f64 dw = 0.0, xoff = 0.0;
  i64 bytorda = 0, dtypa = 0;
};

class ParameterWriter {
 public:
  explicit ParameterWriter(cVoAsciPars* pars) : pars_(pars) {}
  ErrorCode Put(const char* key, const std::string& value) { return pars_->AppendKey(key, value.c_str(), nullptr); }
  ErrorCode PutBlockAxis(const vo::BlockAxisText& axis) { return vo::WriteBlockAxis(axis, pars_); }

 private:
  cVoAsciPars* pars_;
};

#define PUT(key, value) \
  if (ErrorCode put = out.Put(key, value)) return put
#define PUT_NUMBER(key, value, source) \
  if (ErrorCode put = PutNumber(out, key, value, source)) return put

ErrorCode SizeAndDwell(const BrukerParameterFile& acqus, ParameterWriter& out, Acquisition* acq) {
  std::string td, sw;
  if (!acqus.Value("TD", &td)) return kMissingKey;
  u64 realValues = 0;
  if (!ParseCount(td, &realValues))
    return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqus", "TD", td, "the size must be a whole number below 2^32");
  if (realValues / 2 < kMinPoints)
    return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqus", "TD", td,
                       "a block needs at least " + std::to_string(2 * kMinPoints) + " values to be processed");
  if (realValues > kMaxValues)
    return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqus", "TD", td,
                       "no acquisition records more than " + std::to_string(kMaxValues) + " values in a block");
  acq->bs = realValues / 2;
  PUT("BS", std::to_string(acq->bs));
  if (!acqus.Value("SW_h", &sw)) return kMissingKey;
  f64 width = 0.0;
  if (!ParseReal(sw, &width) || !(width >= kMinSpectralWidth && width <= kMaxSpectralWidth))
    return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqus", "SW_h", sw,
                       "the spectral width must be a number from 1 Hz to 100 MHz");
  PUT(vo::kSpectralWidthKey, sw);
  const f64 dw = 1.0 / width;
  PUT("DW", RealText(dw, kDwellDigits));
  PUT("XOFF", RealText(dw / 2, kAllDigits));
  return 0;
}

// GDLY as stated, or from the DECIM/DSPFVS table when the file says -1 (that text, blanks
// around it aside; "-1.0" is a stated delay of -1). An unknown filter is refused: a set
// without its group delay would be processed with a wrong one. A stated delay must be a
// number: it is stored as it stands, and a text such as "(SW*2)" would otherwise be
// evaluated as an expression of other keys, or "abc" read as no delay at all.
//
// The delay, stated or from the table, must be one the group-delay correction can remove: not
// below -1 (the table's mark for no delay; a corrected set keeps only the fraction left, at
// most half a point) and less than half the points of a block.
ErrorCode GroupDelay(const BrukerParameterFile& acqus, ParameterWriter& out, const Acquisition& acq) {
  std::string grpdly, decim, dspfvs;
  if (!acqus.Value("GRPDLY", &grpdly)) return kMissingKey;
  const auto usable = [&](f64 delay, const char* key, const std::string& text) -> ErrorCode {
    // The correction shifts by the delay rounded to whole points; none for a delay below 0.5.
    const f64 shift = delay > 0 ? std::floor(delay + 0.5) : 0.0;
    if (delay >= -1.0 && (shift == 0 || 2 * shift < static_cast<f64>(acq.bs))) return 0;
    return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqus", key, text,
                       "the group delay must lie from -1 to less than half the " + std::to_string(acq.bs) +
                           " points of a block");
  };
  if (bruker::Trimmed(grpdly) != "-1") {
    f64 delay = 0.0;
    if (!ParseReal(grpdly, &delay))
      return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqus", "GRPDLY", grpdly, "the group delay must be a number");
    if (ErrorCode e = usable(delay, "GRPDLY", grpdly)) return e;
    PUT("GDLY", grpdly);
    return 0;
  }
  if (!acqus.Value("DECIM", &decim)) return kMissingKey;
  PUT("DECIM", decim);
  if (!acqus.Value("DSPFVS", &dspfvs)) return kMissingKey;
  PUT("DSPFVS", dspfvs);
  u64 d = 0, v = 0;
  if (!ParseCount(decim, &d) || !ParseCount(dspfvs, &v))
    return Refuse(VO_ERR_ILLEGAL_PARAMETERS, "acqus: ##$DECIM=" + decim + " and ##$DSPFVS=" + dspfvs +
                                                 ": the filter must be given by two whole numbers");
  const f64 delay = BrukerGroupDelay(d, v);
  if (delay < 0)
    return Refuse(VO_ERR_ILLEGAL_PARAMETERS, "acqus: ##$DECIM=" + decim + " and ##$DSPFVS=" + dspfvs +
                                                 ": the filter table has no group delay for them");
  if (ErrorCode e = usable(delay, "GRPDLY", grpdly + " (from the filter table: " + bruker::RoundTripText(delay) + ")"))
    return e;
  PUT("GDLY", RealText(delay, kAllDigits));
  return 0;
}

// A value stored as it stands that the processing reads as a number: it must be one, or it
// would be read as no value, or as an expression of other keys. `source` names it in acqus.
ErrorCode PutNumber(ParameterWriter& out, const char* key, const std::string& value, const std::string& source) {
  f64 number = 0.0;
  if (!ParseReal(value, &number))
    return Refuse(VO_ERR_ILLEGAL_PARAMETERS, "acqus: " + source + " " + value + ": not a number");
  return out.Put(key, value);
}

ErrorCode Frequencies(const BrukerParameterFile& acqus, ParameterWriter& out) {
  std::string nucleus, bf1, o1, sfo1;
  if (!acqus.Value("NUC1", &nucleus)) return kMissingKey;
  PUT("NUC", bruker::Bracketed(nucleus));
  if (!acqus.Value("BF1", &bf1)) return kMissingKey;
  PUT_NUMBER(vo::kBaseFrequencyKey, bf1, "##$BF1=");
  if (!acqus.Value("O1", &o1)) return kMissingKey;
  PUT_NUMBER(vo::kCarrierOffsetKey, o1, "##$O1=");
  if (acqus.Value("SFO1", &sfo1)) return PutNumber(out, vo::kObserveFrequencyKey, sfo1, "##$SFO1=");
  f64 base = 0.0, offset = 0.0;
  if (!ParseReal(bf1, &base) || !ParseReal(o1, &offset)) return VO_ERR_ILLEGAL_PARAMETERS;
  PUT(vo::kObserveFrequencyKey, RealText(base + offset * 1e-6, kAllDigits));
  return 0;
}

// An item of the delay or pulse array, stored as a number.
ErrorCode ArrayItem(const BrukerParameterFile& acqus, const char* array, u64 index, const char* key,
                    ParameterWriter& out, std::string* word) {
  switch (acqus.ArrayItem(array, index, word)) {
    case BrukerParameterFile::ItemStatus::kMissingKey:
      return kMissingKey;
    case BrukerParameterFile::ItemStatus::kShortArray:
      return Refuse(VO_ERR_MISSING_PARAMETERS, std::string("acqus: the array ##$") + array + "= ends before its item " +
                                                   std::to_string(index));
    case BrukerParameterFile::ItemStatus::kFound:
      break;
  }
  return PutNumber(out, key, *word, std::string("item ") + std::to_string(index) + " of ##$" + array + "=");
}

// The sequence type by the beginning of the pulse program's name: 1 ste/led, 2 stebp/ledbp,
// 3 dste, 4 dstebp, 0 unknown.
i32 SequenceType(const std::string& program) {
  if (program.starts_with("stebp") || program.starts_with("ledbp")) return 2;
  if (program.starts_with("dstebp")) return 4;
  if (program.starts_with("ste") || program.starts_with("led")) return 1;
  if (program.starts_with("dste")) return 3;
  return 0;
}

// The gradient pulse length LITDEL and the diffusion delay BIGDEL (s) of the sequence, from
// the gradient pulse P[30] (us), the recovery delay D[16] and the diffusion time D[20]. A
// pulse program of no known family (a plain one-pulse FID, say) is no reason to refuse the
// folder: both keys are stored without a value, and whatever needs them says so.
ErrorCode DiffusionDelays(i32 type, const std::string& pgrad, const std::string& grec, const std::string& difft,
                          ParameterWriter& out) {
  if (type == 0) {
    PUT(vo::kGradientPulseLengthKey, "");
    return out.Put(vo::kDiffusionDelayKey, "");
  }
  f64 pulse = 0.0, recovery = 0.0, diffusion = 0.0;
  if (!ParseReal(pgrad, &pulse) || !ParseReal(grec, &recovery) || !ParseReal(difft, &diffusion))
    return VO_ERR_ILLEGAL_PARAMETERS;
  const f64 p = pulse * 1e-6;
  const f64 litdel = (type == 2 || type == 4) ? 2 * p : p;
  f64 bigdel = diffusion;
  if (type == 2) bigdel = diffusion - recovery / 2;
  if (type == 3) bigdel = diffusion - 4 * p / 3 - recovery;
  if (type == 4) bigdel = diffusion - 8 * p / 3 - 3 * recovery;
  PUT(vo::kGradientPulseLengthKey, RealText(litdel, kAllDigits));
  PUT(vo::kDiffusionDelayKey, RealText(bigdel, kAllDigits));
  return 0;
}

ErrorCode Timing(const BrukerParameterFile& acqus, ParameterWriter& out) {
  std::string grec, difft, pw90, pw180, pgrad, pulprog;
  if (ErrorCode e = ArrayItem(acqus, "D", 16, vo::kRecoveryDelayKey, out, &grec)) return e;
  if (ErrorCode e = ArrayItem(acqus, "D", 20, vo::kDiffusionTimeKey, out, &difft)) return e;
  if (ErrorCode e = ArrayItem(acqus, "P", 1, vo::kPulse90Key, out, &pw90)) return e;
  if (ErrorCode e = ArrayItem(acqus, "P", 2, vo::kPulse180Key, out, &pw180)) return e;
  if (ErrorCode e = ArrayItem(acqus, "P", 30, vo::kGradientPulseKey, out, &pgrad)) return e;
  if (!acqus.Value("PULPROG", &pulprog)) return kMissingKey;
  const std::string program = bruker::Bracketed(pulprog);
  PUT("PULPROG", program);
  return DiffusionDelays(SequenceType(program), pgrad, grec, difft, out);
}

// Only integers and doubles in either byte order are known; anything else is refused rather
// than read as zeros.
ErrorCode DataFormat(const BrukerParameterFile& acqus, ParameterWriter& out, Acquisition* acq) {
  std::string bytorda, dtypa;
  if (!acqus.Value("BYTORDA", &bytorda)) return kMissingKey;
  PUT("BYTORDA", bytorda);
  if (!acqus.Value("DTYPA", &dtypa)) return kMissingKey;
  PUT("DTYPA", dtypa);
  u64 order = 0, type = 0;
  if (!ParseCount(bytorda, &order) || (order != bruker::kBytordaLittle && order != bruker::kBytordaBig))
    return RefuseValue(VO_ERR_ILLEGAL_DATA_TYPE, "acqus", "BYTORDA", bytorda,
                       "the byte order is 0 (little-endian) or 1 (big-endian)");
  if (!ParseCount(dtypa, &type) || (type != bruker::kDtypaInt32 && type != bruker::kDtypaDouble))
    return RefuseValue(VO_ERR_ILLEGAL_DATA_TYPE, "acqus", "DTYPA", dtypa,
                       "the data type is 0 (32-bit integers) or 2 (doubles)");
  acq->bytorda = static_cast<i64>(order);
  acq->dtypa = static_cast<i64>(type);
  return 0;
}

ErrorCode TranslateKeys(const BrukerParameterFile& acqus, ParameterWriter& out, Acquisition* acq) {
  if (ErrorCode e = SizeAndDwell(acqus, out, acq)) return e;
  if (ErrorCode e = GroupDelay(acqus, out, *acq)) return e;
  if (ErrorCode e = Frequencies(acqus, out)) return e;
  if (ErrorCode e = Timing(acqus, out)) return e;
  return DataFormat(acqus, out, acq);
}

ErrorCode TranslateAcqus(const BrukerParameterFile& acqus, ParameterWriter& out, Acquisition* acq) {
  const ErrorCode status = TranslateKeys(acqus, out, acq);
  if (status == kMissingKey && !acqus.LastMissingKey().empty())
    return Refuse(status, "acqus: the key ##$" + acqus.LastMissingKey() + "= is missing");
  if (status) return status;
  // No spectrometer writes a number that is not finite, not even into a key that is not read
  // here: a file that holds one was damaged or made by hand, and is refused as a whole, as it
  // would be for such a value in a key that is read.
  std::string key, word;
  if (acqus.FindNonFiniteNumber(&key, &word))
    return Refuse(VO_ERR_ILLEGAL_PARAMETERS, "acqus: ##$" + key + "= holds " + word +
                                                 ", which is not a finite number; no acquisition parameter is one");
  return 0;
}

// NBLK: one block in "fid"; the "##$TD=" of "acqu2s" for "ser".
ErrorCode BlockCount(const std::u16string& folder, bool serial, ParameterWriter& out, Acquisition* acq) {
  if (!serial) {
    acq->nblk = 1;
    return out.Put("NBLK", "1");
  }
  std::string content, td;
  if (ErrorCode status = bruker::ReadParameterText(folder + u"acqu2s", &content))
    return Refuse(status, bruker::ReadFailure("acqu2s", status));
  if (!BrukerParameterFile(std::move(content)).Value("TD", &td))
    return Refuse(kMissingKey, "acqu2s: the key ##$TD= is missing");
  if (!ParseCount(td, &acq->nblk) || acq->nblk == 0)
    return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqu2s", "TD", td,
                       "the number of blocks must be a whole number from 1 to 2^32 - 1");
  if (acq->nblk > kMaxBlocks)
    return RefuseValue(VO_ERR_ILLEGAL_PARAMETERS, "acqu2s", "TD", td,
                       "no acquisition records more than " + std::to_string(kMaxBlocks) + " blocks");
  return out.Put("NBLK", td);
}

// The block axis of the gradients: BINI and BEND (its first line and line NBLK, as they
// stand) and the NBLK values as each block's measured gradient, in G/cm. Every one of the NBLK lines must
// be a number. A folder without "difflist" is no error here; one that is there but cannot be
// read (a folder, a pipe, a file without read access) is refused, and so is one far too long
// to be a gradient list.
ErrorCode GradientList(const std::u16string& folder, u64 nblk, ParameterWriter& out) {
  std::string content;
  const std::u16string path = folder + u"difflist";
  if (ErrorCode status = bruker::ReadParameterText(path, &content)) {
    if (status == VO_ERR_MISSING_FILE) {
      if (vo::os::KindOfPath(vo::os::ToSystemPath(path.c_str()), false) == vo::os::PathKind::kMissing) return 0;
      status = VO_ERR_FILE_NOT_ACCESSIBLE;
    }
    return Refuse(status, bruker::ReadFailure("difflist", status));
  }
  const std::vector<std::string> lines = bruker::SplitTextLines(content);
  if (lines.size() < nblk)
    return Refuse(VO_ERR_UNEXPECTED_FILE_END, "difflist: " + std::to_string(lines.size()) + " lines for " +
                                                  std::to_string(nblk) + " blocks");
  vo::BlockAxisText gradients{lines[0], lines[nblk - 1], {}, RArrGridNameFromTypeA(GRID_LIN), vo::kGradientUnit};
  for (u64 i = 0; i < nblk; ++i) {
    f64 g = 0.0;
    if (!ParseReal(lines[i], &g))
      return Refuse(VO_ERR_WRONG_INPUT_FORMAT,
                    "difflist: line " + std::to_string(i + 1) + " (\"" + lines[i] + "\") is not a number");
    if (i) gradients.measured += ' ';
    gradients.measured += bruker::Trimmed(lines[i]);
  }
  return out.PutBlockAxis(gradients);
}

#undef PUT
#undef PUT_NUMBER

// ---- Raw data -------------------------------------------------------------------------------------

// The parameters as the blocks are read with them: DW with its six digits, XOFF as stored.
void ReadBack(const cVoAsciPars& pars, Acquisition* acq) {
  acq->dw = pars.GetReal("DW");
  acq->xoff = pars.GetReal("XOFF");
}

// The file must hold exactly the blocks the parameters name (the last block's padding may be
// missing): a file too short ends inside a block, and one too long means that TD or the block
// count do not describe it, so its values would be read in the wrong places.
ErrorCode CheckLength(u64 fileBytes, const Acquisition& acq, const std::string& name) {
  const u64 size = bruker::ElementSize(acq.dtypa);
  const u64 values = bruker::BlockValueBytes(acq.bs, size);
  const u64 block = values + bruker::BlockPadding(acq.bs, size);
  const auto described = [&] {
    return name + " holds " + std::to_string(fileBytes) + " bytes, but TD " + std::to_string(2 * acq.bs) +
           " of acqus" + (name == "ser" ? " and TD " + std::to_string(acq.nblk) + " of acqu2s" : std::string()) +
           " describe " + std::to_string(acq.nblk) + (acq.nblk == 1 ? " block" : " blocks") + " of " +
           std::to_string(block) + " bytes";
  };
  if (fileBytes < values || (fileBytes - values) / block < acq.nblk - 1)
    return Refuse(VO_ERR_UNEXPECTED_FILE_END, described());
  // Here fileBytes >= values + (nblk - 1) * block, so the difference below cannot wrap.
  if (fileBytes - values - (acq.nblk - 1) * block > block - values) return Refuse(VO_ERR_ILLEGAL_DATA_SIZE, described());
  return 0;
}

// The memory the loaded set takes: each block's node with its three rows of BS doubles, their
// flags and result slots, and the block of raw values read at a time. An estimate from above:
// blocks may share the pages of their time axis.
u64 SetBytes(const Acquisition& acq) {
  constexpr u64 kRows = 3;
  const u64 arrays = vo::AddBytes(vo::BytesOf(acq.bs, kRows * sizeof(f64) + sizeof(u32)),
                                  kRows * (cVoData::kResultSlots * sizeof(f64) + sizeof(u32)));
  const u64 raw = bruker::BlockValueBytes(acq.bs, bruker::ElementSize(acq.dtypa));
  return vo::AddBytes(vo::BytesOf(acq.nblk, vo::AddBytes(arrays, sizeof(cVoData))), raw);
}

// A size in KiB below 1 MiB, else in MiB; rounded up or down.
std::string SizeText(u64 bytes, bool up) {
  constexpr u64 kKiB = u64{1} << 10, kMiB = u64{1} << 20;
  const u64 unit = bytes < kMiB ? kKiB : kMiB;
  return std::to_string(bytes / unit + (up && bytes % unit != 0)) + (unit == kMiB ? " MiB" : " KiB");
}

// The set must fit the memory available now, not only the machine's: the sizes come from the
// parameter files, and what other programs hold cannot be had without swapping or being
// killed. Checked before the first block is read.
ErrorCode CheckMemory(const Acquisition& acq, const std::string& name) {
  const u64 needed = SetBytes(acq);
  const u64 available = vo::os::AvailableMemoryBytes();
  if (vo::FitsInMemory(needed) && needed <= available) return 0;
  std::string detail = name + ": " + std::to_string(acq.nblk) + (acq.nblk == 1 ? " block" : " blocks") + " of " +
                       std::to_string(acq.bs) + " points take " +
                       (needed == ~u64{0} ? std::string("more than 2^64 bytes") : SizeText(needed, true));
  if (!vo::FitsInMemory(needed))
    detail += ", more memory than this machine has";
  else
    detail += ", but only " + SizeText(available, false) + " of memory are available now";
  return Refuse(VO_ERR_ALLOC, detail);
}

// One block: row 0 the time axis, rows 1 and 2 the real and imaginary values. Every value of the
// matrix is written here, so its storage is taken unset, on pages about to be written; the time
// axis is the same in every block of the set, and lies on the same pages.
ErrorCode NewBlock(const Acquisition& acq, u64 index, const std::string& name, const u8* values,
                   std::unique_ptr<cVoData>* out) {
  std::unique_ptr<cVoData> block(new (std::nothrow) cVoData(0));
  if (!block) return VO_ERR_ALLOC;
  block->SetType(DATA_TYPE_BRUKER);
  block->SetFlags(DATA_FID, false);
  const f64 last = acq.xoff + acq.dw * static_cast<f64>(acq.bs - 1);
  f64* matrix = vo::NewMatrixBlock(vo::BytesOf(3, acq.bs), false, acq.bs);
  if (!matrix) return VO_ERR_ALLOC;
  if (ErrorCode status = block->AllocateOn(matrix, acq.bs, 3, GRID_LIN, acq.xoff, last)) return status;
  block->FillAxisRow([&](f64* x) { vo::FillGridValues(GRID_LIN, acq.xoff, last, acq.bs, x); });
  u64 bad = 0;
  if (!bruker::ReadBlockValues(values, acq.bs, acq.dtypa, acq.bytorda == bruker::kBytordaBig, block->RowPointer(1),
                               block->RowPointer(2), &bad))
    // Doubles may hold NaN or infinities, which every later step would spread over the block.
    return Refuse(VO_ERR_ILLEGAL_DATA, name + ": point " + std::to_string(bad + 1) + " of block " +
                                           std::to_string(index + 1) + " is not a finite number");
  *out = std::move(block);
  return 0;
}

// Reads block after block through one block-sized buffer: only the bytes the parameters
// name are read, whatever the file's length.
ErrorCode ReadBlocksFrom(FileHandle file, const Acquisition& acq, const std::string& name, cVoData* set) {
  u64 fileBytes = 0;
  if (!FileGetSize(file, &fileBytes)) return VO_ERR_MISSING_FILE;
  if (ErrorCode status = CheckLength(fileBytes, acq, name)) return status;
  if (ErrorCode status = CheckMemory(acq, name)) return status;
  const u64 size = bruker::ElementSize(acq.dtypa);
  const u64 values = bruker::BlockValueBytes(acq.bs, size);
  const u64 stride = values + bruker::BlockPadding(acq.bs, size);
  std::vector<u8> buffer;
  try {
    buffer.resize(values);
  } catch (const std::bad_alloc&) {
    return VO_ERR_ALLOC;
  }
  for (u64 b = 0; b < acq.nblk; ++b) {
    if (FileSetPointer(file, static_cast<i64>(b * stride), 0, nullptr) != 1 ||
        FileReadBinary(file, buffer.data(), values) != static_cast<i64>(values))
      return VO_ERR_UNEXPECTED_FILE_END;  // the file shrank while it was read
    std::unique_ptr<cVoData> block;
    if (ErrorCode status = NewBlock(acq, b, name, buffer.data(), &block)) return status;
    set->AddChild(block.release());
  }
  return 0;
}

ErrorCode ReadBlocks(const wch* path, const Acquisition& acq, const std::string& name, cVoData* set) {
  FileHandle file = FileOpen(path, FILE_EXISTING);
  if (file == kNoFileHandle) return Refuse(VO_ERR_MISSING_FILE, name + " is missing or cannot be opened");
  const ErrorCode status = ReadBlocksFrom(file, acq, name, set);
  FileClose(&file, false);
  return status;
}

ErrorCode ReadFolder(const cVoFile& file, bool serial, cVoData* set) {
  const std::u16string folder = set->folder ? set->folder : u"";
  std::string content;
  if (ErrorCode status = bruker::ReadParameterText(folder + u"acqus", &content))
    return Refuse(status, bruker::ReadFailure("acqus", status));
  const BrukerParameterFile acqus(std::move(content));
  ParameterWriter out(&set->parameters);
  Acquisition acq;
  if (ErrorCode status = TranslateAcqus(acqus, out, &acq)) return status;
  if (ErrorCode status = BlockCount(folder, serial, out, &acq)) return status;
  if (ErrorCode status = GradientList(folder, acq.nblk, out)) return status;
  ReadBack(set->parameters, &acq);
  return ReadBlocks(file.name, acq, serial ? "ser" : "fid", set);
}

}  // namespace

ErrorCode BrukerAcqusKeys(const std::string& text, cVoAsciPars* keys) {
  const BrukerParameterFile acqus{std::string(text)};
  ParameterWriter out(keys);
  Acquisition acq;
  return TranslateAcqus(acqus, out, &acq);
}

f64 BrukerGroupDelay(u64 decim, u64 dspfvs) {
  if (dspfvs < 10 || dspfvs > 12) return -1.0;
  u64 row = kTableRows;
  if (decim % 3 == 0)
    row = 2 * RoundUnsigned(std::log2(static_cast<f64>(decim / 3))) + 1;
  else if (decim % 2 == 0)
    row = 2 * RoundUnsigned(std::log2(static_cast<f64>(decim))) - 2;
  if (row >= kTableRows) return -1.0;
  return BrukerGroupDelayTable[row][dspfvs - 10];
}

u32 BrukerImport(cVoData* root, const wch* path) {
  ForgetRefusal();
  if (!root) return BRUKER_NO_ROOT;
  std::unique_ptr<cVoData> set(new (std::nothrow) cVoData(0));
  if (!set) return VO_ERR_ALLOC;
  cVoFile file;
  if (ErrorCode status = NameDataFile(&file, path)) return status;
  DescribeSource(set.get(), file);
  bool serial = false;
  if (!bruker::IsDataFileName(set->fileName, &serial))
    return Refuse(VO_ERR_ILLEGAL_FILE_NAME, vo::os::ToUtf8(set->fileName) + ": the data file is named ser or fid");
  if (ErrorCode status = RefuseUnfinishedExport(set->folder ? set->folder : u"")) return status;
  if (ErrorCode status = ReadFolder(file, serial, set.get())) return status;
  root->AddChild(set.release());
  return 0;
}

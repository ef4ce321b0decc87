#include "framework/io/config_file.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "framework/context/app_context.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/os/file_calls.h"
#include "runtime/os/folders.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/vo_file.h"

using namespace vo;

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr u64 kDiscriminatorWindow = 100;
constexpr u64 kNone = VO_ALL;

// ---- Lines of the file's bytes --------------------------------------------------------------

struct Line {
  u64 start;  // first byte
  u64 end;    // one past the last byte, without CR LF
  u64 next;   // first byte of the next line (the size of the content for the last line)
};

u64 MarkLength(const std::string& content) { return content.starts_with(kByteOrderMark) ? 3 : 0; }

// Lines end at LF, at CR LF (or CR CR LF, as some tools write) and at a CR alone, the line end
// of some older editors; the CRs and the LF are not part of the line.
std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  u64 start = MarkLength(content);
  while (start < content.size()) {
    const u64 end = std::min(content.find_first_of("\r\n", start), content.size());
    u64 next = end;
    while (next < content.size() && content[next] == '\r') ++next;
    if (next < content.size() && content[next] == '\n') ++next;  // CR LF, CR CR LF or LF
    else if (next > end) next = end + 1;                          // a CR alone
    lines.push_back({start, end, next});
    start = next;
  }
  return lines;
}

std::string_view TextOf(const std::string& content, const Line& line) {
  return std::string_view(content).substr(line.start, line.end - line.start);
}

bool IsBlankByte(char c) { return static_cast<u8>(c) <= 32; }

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!IsBlankByte(c)) return false;
  return true;
}

std::string_view TrimmedRight(std::string_view text) {
  while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
  return text;
}

// A NUL would end the text a reader answers there, cutting off whatever follows it.
bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool IsHeadingLine(std::string_view text, const char* heading) { return TrimmedRight(text) == heading; }

bool IsAnyHeadingLine(std::string_view text) {
  return IsHeadingLine(text, kUserScriptHeading) || IsHeadingLine(text, kRecentFilesHeading) ||
         IsHeadingLine(text, kSetupHeading);
}

// What completes the file's last line before anything is written after it: nothing after a
// LF; a LF after a bare CR, which would otherwise stay in that line's value; CR LF after
// anything else.
std::string LineEndCompletion(const std::string& content) {
  if (content.empty() || content.back() == '\n') return "";
  return content.back() == '\r' ? "\n" : kLineEnd;
}

// The quoted body of the user's script that follows a heading line: the offsets of its
// opening and closing quotes (closing kNone when the file ends first). False when the line
// after the heading does not begin with a quote.
bool FindScriptQuotes(const std::string& content, const std::vector<Line>& lines, u64 heading, u64* open,
                      u64* close) {
  if (heading + 1 >= lines.size()) return false;
  const Line& first = lines[heading + 1];
  if (first.end == first.start || content[first.start] != '"') return false;
  *open = first.start;
  u64 quote = content.find('"', first.start + 1);
  *close = quote == std::string::npos ? kNone : quote;
  return true;
}

// Index of the line that holds a byte offset.
u64 LineHolding(const std::vector<Line>& lines, u64 offset) {
  for (u64 i = 0; i < lines.size(); ++i)
    if (offset < lines[i].next) return i;
  return lines.size();
}

// FindHeading's answer when a user's script whose closing quote never comes runs over the
// rest of the file: whether the heading is in there cannot be told.
constexpr u64 kSwallowed = VO_ALL - 1;

// The heading's line index, kNone when the file has no such heading. The discriminator line
// is never a heading, and the lines inside the user's script are never searched.
u64 FindHeading(const std::string& content, const std::vector<Line>& lines, const char* heading) {
  for (u64 i = 1; i < lines.size(); ++i) {
    std::string_view text = TextOf(content, lines[i]);
    if (IsHeadingLine(text, heading)) return i;
    if (!IsHeadingLine(text, kUserScriptHeading)) continue;
    u64 open = 0, close = 0;
    if (!FindScriptQuotes(content, lines, i, &open, &close)) continue;
    if (close == kNone) return kSwallowed;  // the script runs to the end of the file
    i = LineHolding(lines, close);
  }
  return kNone;
}

// Where a section's body starts, and the line end a heading on the last line lacks.
u64 BodyStart(const std::string& content, const Line& heading, std::string* prefix) {
  if (heading.next == content.size()) *prefix = LineEndCompletion(content);
  return heading.next;
}

ConfigEdit AppendSection(const std::string& content, const char* heading, const std::string& body) {
  ConfigEdit edit;
  edit.offset = content.size();
  edit.text = LineEndCompletion(content) + kLineEnd + heading + kLineEnd + body;
  return edit;
}

// A section that cannot be found because an unclosed user's script runs over the rest of the
// file is not added at the end: it would land inside that script, never to be read back.
ConfigEdit RefusedEdit() {
  ConfigEdit edit;
  edit.status = kConfigUnclosedScript;
  return edit;
}

// Converts every line end between the script's quotes to CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (u64 i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') out += kLineEnd;
    else out += text[i];
  }
  return out;
}

// ---- The file --------------------------------------------------------------------------------

// A full disk is reported as such, anything else as a file that cannot be reached.
ErrorCode FileStatus(const cVoFile& file) { return WriteFailureStatus(file.errorWord); }

// Reads the whole file, but never more than the largest configuration file and one byte: a
// device or a file that grows while it is read cannot make the read go on for ever.
ErrorCode ReadAll(cVoFile* file, std::string* content) {
  content->clear();
  if (!file->Rewind()) return FileStatus(*file);
  std::vector<char> chunk(1 << 16);
  for (;;) {
    i64 got = file->Read(chunk.data(), static_cast<i64>(chunk.size()));
    if (got < 0) return FileStatus(*file);
    if (got == 0) return 0;
    content->append(chunk.data(), static_cast<size_t>(got));
    if (content->size() > kMaxConfigFileBytes) return kConfigIllegalFile;
  }
}

std::string SystemPath(const std::u16string& path) { return vo::os::ToSystemPath(path.c_str()); }

// The name in the program's folder, where the writers always work.
std::u16string ProgramFolderPath(const std::u16string& name) {
  wch* folder = OsStringNewCopy(OS_STR_PROGRAM_FOLDER);
  std::u16string path = folder ? folder : u"";
  Kill(folder);
  if (!path.empty() && path.back() != u'/') path += u'/';
  return path + name;
}

// The application answers in the result slot; the slot is emptied again so that no command
// leaves the application's own name pointer behind as its result.
std::u16string AskConfigName(AppContext* context) {
  std::u16string name = ConfigFileName(AskApplicationName(context));
  context->result = 0;
  return name;
}

using SectionReader = bool (*)(const std::string&, std::string*);

// The reader frame: a missing file or section answers null with status 0; a file that is
// there but cannot be read, or is no configuration file, answers null with its status.
void ReadSection(AppContext* context, SectionReader reader) {
  const std::u16string path = ConfigFilePath(context, false);
  if (path.empty()) return;  // none anywhere: the defaults stay
  std::string why;
  if (ErrorCode status = CheckConfigFile(path, false, &why)) {
    context->status = status;
    return;
  }
  cVoFile file;
  if (!file.SetName(path.c_str(), nullptr, nullptr) || !file.OpenExisting(0, false)) {
    context->status = FileStatus(file);
    return;
  }
  std::string content;
  const ErrorCode status = ReadAll(&file, &content);
  file.Close();
  if (status) {
    context->status = status;
    return;
  }
  if (IsBlank(content)) return;
  if (!IsConfigContent(content)) {
    context->status = kConfigNotConfigFile;
    return;
  }
  std::string text;
  if (!reader(content, &text) || text.empty()) return;
  context->result = reinterpret_cast<u64>(vo::NewCopyStrSection<char>(text.c_str(), 0, text.size()));
}

// Writes a fresh file holding one section; the file is made empty first and filled in one
// step, and removed again when the filling fails.
ErrorCode CreateConfigFile(cVoFile* file, const char* heading, const std::string& body) {
  const std::string content = NewConfigContent(heading, body);
  if (content.size() > kMaxConfigFileBytes) return kConfigTooLarge;
  if (!file->CreateNew(0, false)) return FileStatus(*file);
  if (file->InsertBytes(0, content.data(), content.size())) return 0;
  ErrorCode status = FileStatus(*file);
  file->Close();
  FileDelete(file->name);
  return status;
}

ErrorCode EditConfigFile(cVoFile* file, const char* heading, const std::string& body,
                         ConfigEdit (*edit)(const std::string&, const std::string&)) {
  if (!file->Open(FILE_READWRITE | FILE_EXISTING)) return FileStatus(*file);
  std::string content;
  if (ErrorCode status = ReadAll(file, &content)) return status;
  ConfigEdit change;
  if (IsBlank(content)) {
    // An empty file holds nothing to lose: it becomes a configuration file.
    change = {0, content.size(), NewConfigContent(heading, body)};
  } else if (!IsConfigContent(content)) {
    return kConfigNotConfigFile;
  } else {
    change = edit(content, body);
    if (change.status) return change.status;
  }
  // A file the readers would refuse is never written.
  if (content.size() - change.length + change.text.size() > kMaxConfigFileBytes) return kConfigTooLarge;
  if (!file->ReplaceRange(static_cast<i64>(change.offset), change.length, change.text.data(), change.text.size()))
    return FileStatus(*file);
  return 0;
}

// The writer frame: the file in the program's folder gets the new body in one replacement.
// Only a regular file is edited, and only one that may be written; a name that is free is
// created there.
void WriteSection(AppContext* context, const char* heading, const std::string& body,
                  ConfigEdit (*edit)(const std::string&, const std::string&)) {
  const std::u16string path = ConfigFilePath(context, true);
  std::string why;
  if (ErrorCode status = CheckConfigFile(path, true, &why)) {
    context->status = status;
    return;
  }
  cVoFile file;
  if (!file.SetName(path.c_str(), nullptr, nullptr)) {
    context->status = FileStatus(file);
    return;
  }
  const bool present = vo::os::KindOfPath(SystemPath(path), false) != vo::os::PathKind::kMissing;
  ErrorCode status = present ? EditConfigFile(&file, heading, body, edit) : CreateConfigFile(&file, heading, body);
  if (!file.Close() && status == 0) status = FileStatus(file);
  context->status = status;
}

}  // namespace

std::u16string vo::ConfigFileName(const wch* applicationName) {
  if (!applicationName || !applicationName[0]) return u"config.txt";
  constexpr char16_t kSuffix[] = u".config";
  const u64 room = kConfigNameRoom - 1 - (std::size(kSuffix) - 1);
  std::u16string name;
  for (u64 i = 0; applicationName[i] && i < room; ++i) {
    wch c = applicationName[i];
    name += (c == u'/' || c == u'\\') ? u'_' : c;
  }
  return name + kSuffix;
}

std::u16string vo::ConfigFilePath(AppContext* context, bool forWriting) {
  const std::u16string name = AskConfigName(context);
  const std::u16string here = ProgramFolderPath(name);
  // Whatever holds the name in the program's folder is the file, even when it is no file:
  // the search must not pass it by for a file of the same name further along.
  if (forWriting || vo::os::KindOfPath(SystemPath(here), false) != vo::os::PathKind::kMissing) return here;
  wch* found = NewFilePathLocator(name.c_str(), nullptr, nullptr, nullptr);
  const std::u16string path = found ? found : u"";
  Kill(found);
  return path;
}

ErrorCode vo::CheckConfigFile(const std::u16string& path, bool forWriting, std::string* why) {
  using vo::os::PathKind;
  const std::string where = SystemPath(path);
  // The writers never follow a link: what it points to may lie anywhere.
  switch (vo::os::KindOfPath(where, !forWriting)) {
    case PathKind::kMissing:
      if (!forWriting) *why = "cannot be found";
      return forWriting ? 0 : VO_ERR_MISSING_FILE;
    case PathKind::kLink:
      *why = "is a symbolic link; only a regular file is changed";
      return kConfigIllegalFile;
    case PathKind::kFolder:
      *why = "is a folder, not a file";
      return kConfigIllegalFile;
    case PathKind::kOther:
      *why = "is not a regular file (a device, a pipe or a socket)";
      return kConfigIllegalFile;
    case PathKind::kFile:
      break;
  }
  vo::os::PathInfo info;
  if (!vo::os::QueryPath(where, &info)) {
    *why = "cannot be read";
    return VO_ERR_FILE_NOT_ACCESSIBLE;
  }
  if (info.size > kMaxConfigFileBytes) {
    *why = "is larger than 4 MiB, far beyond any configuration file";
    return kConfigIllegalFile;
  }
  if (forWriting && (info.attributes & vo::os::kAttrReadOnly)) {
    *why = "is read-only";
    return kConfigReadOnly;
  }
  return 0;
}

bool vo::IsConfigContent(const std::string& content) {
  std::string_view head = std::string_view(content).substr(MarkLength(content));
  head = head.substr(0, kDiscriminatorWindow);
  while (!head.empty() && IsBlankByte(head.front())) head.remove_prefix(1);
  return head.starts_with(kConfigDiscriminator);
}

bool vo::ReadUserScriptSection(const std::string& content, std::string* script) {
  std::vector<Line> lines = SplitLines(content);
  u64 heading = FindHeading(content, lines, kUserScriptHeading);
  u64 open = 0, close = 0;
  if (heading >= kSwallowed || !FindScriptQuotes(content, lines, heading, &open, &close) || close == kNone)
    return false;
  *script = WithCrLf(std::string_view(content).substr(open + 1, close - open - 1));
  return true;
}

bool vo::ReadRecentFilesSection(const std::string& content, std::string* entries) {
  std::vector<Line> lines = SplitLines(content);
  u64 heading = FindHeading(content, lines, kRecentFilesHeading);
  if (heading >= kSwallowed) return false;
  entries->clear();
  for (u64 i = heading + 1; i < lines.size(); ++i) {
    std::string_view text = TextOf(content, lines[i]);
    if (!text.starts_with('"')) break;
    if (!HoldsNul(text)) *entries += text;
  }
  return true;
}

bool vo::ReadSetupSection(const std::string& content, std::string* setup) {
  std::vector<Line> lines = SplitLines(content);
  u64 heading = FindHeading(content, lines, kSetupHeading);
  if (heading >= kSwallowed) return false;
  setup->clear();
  for (u64 i = heading + 1; i < lines.size(); ++i) {
    std::string_view text = TextOf(content, lines[i]);
    if (IsBlank(text) || IsAnyHeadingLine(text)) break;
    *setup += text;
    *setup += kLineEnd;
  }
  return true;
}

ConfigEdit vo::EditUserScript(const std::string& content, const std::string& body) {
  std::vector<Line> lines = SplitLines(content);
  u64 heading = FindHeading(content, lines, kUserScriptHeading);
  if (heading == kSwallowed) return RefusedEdit();
  if (heading == kNone) return AppendSection(content, kUserScriptHeading, body);
  ConfigEdit edit;
  u64 open = 0, close = 0;
  const bool quoted = FindScriptQuotes(content, lines, heading, &open, &close);
  // An old script that is never closed runs over the rest of the file: a new one in front of
  // it would close it early and turn its lines, headings among them, into sections.
  if (quoted && close == kNone) return RefusedEdit();
  edit.offset = BodyStart(content, lines[heading], &edit.text);
  edit.text += body;
  if (quoted) edit.length = lines[LineHolding(lines, close)].next - open;
  return edit;
}

ConfigEdit vo::EditRecentFiles(const std::string& content, const std::string& body) {
  std::vector<Line> lines = SplitLines(content);
  u64 heading = FindHeading(content, lines, kRecentFilesHeading);
  if (heading == kSwallowed) return RefusedEdit();
  if (heading == kNone) return AppendSection(content, kRecentFilesHeading, body);
  ConfigEdit edit;
  edit.offset = BodyStart(content, lines[heading], &edit.text);
  edit.text += body;
  std::string_view entry = TrimmedRight(body);
  u64 kept = 1;
  u64 end = edit.offset;
  for (u64 i = heading + 1; i < lines.size(); ++i) {
    std::string_view text = TextOf(content, lines[i]);
    if (!text.starts_with('"')) break;
    end = lines[i].next;
    if (text == entry || kept >= kMaxRecentFiles || HoldsNul(text)) continue;
    edit.text += text;
    edit.text += kLineEnd;
    ++kept;
  }
  edit.length = end - edit.offset;
  return edit;
}

ConfigEdit vo::EditSetup(const std::string& content, const std::string& body) {
  std::vector<Line> lines = SplitLines(content);
  u64 heading = FindHeading(content, lines, kSetupHeading);
  if (heading == kSwallowed) return RefusedEdit();
  if (heading == kNone) return AppendSection(content, kSetupHeading, body);
  ConfigEdit edit;
  edit.offset = BodyStart(content, lines[heading], &edit.text);
  edit.text += body;
  u64 end = content.size();
  for (u64 i = heading + 1; i < lines.size(); ++i) {
    std::string_view text = TextOf(content, lines[i]);
    if (IsBlank(text)) {
      end = lines[i].start;
      break;
    }
    if (IsAnyHeadingLine(text)) {
      // The next section follows without an empty line: one keeps the two apart.
      end = lines[i].start;
      edit.text += kLineEnd;
      break;
    }
  }
  edit.length = end - edit.offset;
  return edit;
}

std::string vo::NewConfigContent(const char* heading, const std::string& body) {
  return std::string(kConfigDiscriminator) + kLineEnd + kLineEnd + heading + kLineEnd + body;
}

std::string vo::SetupBody(const char* text) {
  // The lines as the file's lines are read back.
  const std::string content = text ? text : "";
  std::string body;
  for (const Line& line : SplitLines(content)) {
    const std::string_view value = TextOf(content, line);
    if (IsBlank(value)) continue;
    body += value;
    body += kLineEnd;
  }
  return body;
}

// ---- Commands --------------------------------------------------------------------------------

void vo::CmdGetUserScript(AppContext* context) { ReadSection(context, ReadUserScriptSection); }
void vo::CmdGetRecentFiles(AppContext* context) { ReadSection(context, ReadRecentFilesSection); }
void vo::CmdGetSetup(AppContext* context) { ReadSection(context, ReadSetupSection); }

void vo::CmdSetUserScript(AppContext* context) {
  const char* script = reinterpret_cast<const char*>(context->argument);
  if (!script) return;
  // The script ends at the first quote when it is read back, so one inside would cut it.
  if (std::string_view(script).find('"') != std::string_view::npos) {
    context->status = kConfigIllegalText;
    return;
  }
  WriteSection(context, kUserScriptHeading, std::string("\"") + script + "\"" + kLineEnd, EditUserScript);
}

void vo::CmdSetRecentFiles(AppContext* context) {
  const auto* request = reinterpret_cast<const RecentFileRequest*>(context->argument);
  if (!request) return;
  // The entry is one line between quotes: a quote or a line break in the name would end it
  // early and leave the rest as lines of their own, even as a heading of another section.
  if (request->fileName && std::string_view(request->fileName).find_first_of("\"\r\n") != std::string_view::npos) {
    context->status = kConfigIllegalText;
    return;
  }
  std::string entry = std::string("\"") + (request->fileName ? request->fileName : "") + "\"" +
                      std::to_string(request->number) + kLineEnd;
  WriteSection(context, kRecentFilesHeading, entry, EditRecentFiles);
}

void vo::CmdSetSetup(AppContext* context) {
  std::string body = SetupBody(reinterpret_cast<const char*>(context->argument));
  if (body.empty()) return;
  // A heading line inside the body would end the section there when it is read back.
  for (const Line& line : SplitLines(body)) {
    if (IsAnyHeadingLine(TextOf(body, line))) {
      context->status = kConfigIllegalText;
      return;
    }
  }
  WriteSection(context, kSetupHeading, body, EditSetup);
}

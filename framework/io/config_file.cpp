#include "framework/io/config_file.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "framework/commands/command_table.h"
#include "framework/commands/lib_command.h"
#include "runtime/memory.h"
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

// Lines end at LF; the CRs before the LF (CR LF, or CR CR LF as some tools write) are not part
// of the line.
std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  u64 start = MarkLength(content);
  while (start < content.size()) {
    u64 lf = content.find('\n', start);
    u64 next = lf == std::string::npos ? content.size() : lf + 1;
    u64 end = lf == std::string::npos ? content.size() : lf;
    while (end > start && content[end - 1] == '\r') --end;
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

ErrorCode FileStatus(const cVoFile& file) { return file.errorWord ? file.errorWord : VO_ERR_FILE_SYSTEM; }

bool ReadAll(cVoFile* file, std::string* content) {
  content->clear();
  if (!file->Rewind()) return false;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    i64 got = file->Read(chunk.data(), static_cast<i64>(chunk.size()));
    if (got < 0) return false;
    if (got == 0) return true;
    content->append(chunk.data(), static_cast<size_t>(got));
  }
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
  std::u16string name = AskConfigName(context);
  cVoFile file;
  if (!file.SetName(name.c_str(), nullptr, nullptr)) return;  // not found along the search path
  if (!file.OpenExisting(0, false)) {
    context->status = FileStatus(file);
    return;
  }
  std::string content;
  if (!ReadAll(&file, &content)) {
    context->status = FileStatus(file);
    return;
  }
  file.Close();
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
  if (!file->CreateNew(0, false)) return FileStatus(*file);
  std::string content = NewConfigContent(heading, body);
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
  if (!ReadAll(file, &content)) return FileStatus(*file);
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
  if (!file->ReplaceRange(static_cast<i64>(change.offset), change.length, change.text.data(), change.text.size()))
    return FileStatus(*file);
  return 0;
}

// The writer frame: the file in the program's folder gets the new body in one replacement.
void WriteSection(AppContext* context, const char* heading, const std::string& body,
                  ConfigEdit (*edit)(const std::string&, const std::string&)) {
  std::u16string name = AskConfigName(context);
  cVoFile file;
  if (!file.SetName(name.c_str(), u"", nullptr)) {
    context->status = FileStatus(file);
    return;
  }
  ErrorCode status = file.IsPresent() == 0 ? CreateConfigFile(&file, heading, body)
                                           : EditConfigFile(&file, heading, body, edit);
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
    *entries += text;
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
  edit.offset = BodyStart(content, lines[heading], &edit.text);
  edit.text += body;
  u64 open = 0, close = 0;
  // Without a closing quote nothing is removed: the old text is not known to end anywhere.
  if (FindScriptQuotes(content, lines, heading, &open, &close) && close != kNone)
    edit.length = lines[LineHolding(lines, close)].next - open;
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
    if (text == entry || kept >= kMaxRecentFiles) continue;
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
  std::string body;
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    u64 lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    while (line.ends_with('\r')) line.remove_suffix(1);  // as the lines of the file are read
    if (IsBlank(line)) continue;
    body += line;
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

// The configuration file: an application's persistent settings in one 8-bit text file beside
// the executable, in three sections (a user's script, a list of recent files and the
// application's setup text). Each command opens the file, does its work and closes it again.
//
// Layout (CR LF line ends):
//   VuDuv Configuration
//   <empty line>
//   User's script:        "the script, possibly
//                         over several lines"
//   Recent files:         "name"number   (one per line, newest first)
//   Setup:                every line up to the first empty line
//
// Headings are recognised only as whole lines, and the body of the user's script (between its
// quotes) is never searched for headings; when that body is never closed, no heading after
// it can be told apart from the script, so the readers answer null and the writers refuse
// with status 62 rather than add a section inside it. A leading UTF-8 byte-order mark is
// read past and kept. Lines may end in CR LF, LF or a CR alone. Every change is made as one replacement of a byte range through cVoFile, whose edits
// write the new content beside the file and rename it into place, so a failure leaves the file
// as it was. A file whose first line is something else is never overwritten: the writers
// refuse it with status 27 and the readers answer null with status 27. Only a regular file of
// at most kMaxConfigFileBytes is read, and only one that is no link and not read-only is
// changed; anything else in its place is refused with a status and left as it is. No writer
// makes the file larger than that: an edit that would is refused before anything is written.
// A recent-file entry holding a NUL byte, which would cut the list the reader answers, is
// neither answered nor kept when the list is written.
#pragma once

#include <string>

#include "runtime/vo_types.h"

struct AppContext;

inline constexpr char kConfigDiscriminator[] = "VuDuv Configuration";
inline constexpr char kUserScriptHeading[] = "User's script:";
inline constexpr char kRecentFilesHeading[] = "Recent files:";
inline constexpr char kSetupHeading[] = "Setup:";
// Room of the name buffer "<name>.config", terminator included.
inline constexpr u64 kConfigNameRoom = 50;
// The recent-file list keeps at most this many entries.
inline constexpr u64 kMaxRecentFiles = 30;

// Status of a file that exists but is not a configuration file ("Illegal format").
inline constexpr ErrorCode kConfigNotConfigFile = VO_ERR_ILLEGAL_FORMAT;
// Status of a name that is no regular file (a folder, a device, a pipe, a socket, or for the
// writers a symbolic link) or of a file far larger than any configuration file ("Illegal
// file").
inline constexpr ErrorCode kConfigIllegalFile = VO_ERR_ILLEGAL_FILE;
// Status of a read-only file, which the writers leave as it is ("File not accessible").
inline constexpr ErrorCode kConfigReadOnly = VO_ERR_FILE_NOT_ACCESSIBLE;
// Real configuration files hold a few kilobytes; one beyond this is refused unread.
inline constexpr u64 kMaxConfigFileBytes = u64{4} << 20;
// Status of a writer whose text would make the file larger than kMaxConfigFileBytes, so that
// no reader would take it any more ("Illegal data size"); the file is left as it was.
inline constexpr ErrorCode kConfigTooLarge = VO_ERR_ILLEGAL_DATA_SIZE;

// Status of a text the file could not give back ("Illegal input"): a user's script holding a
// double quote, a recent file's name holding a double quote or a line break, a setup text
// holding a section heading as a line.
inline constexpr ErrorCode kConfigIllegalText = VO_ERR_ILLEGAL_INPUT;
// Status of a writer whose section cannot be found because a user's script that is never
// closed runs over the rest of the file ("Unexpected file end"); the file is left as it was.
inline constexpr ErrorCode kConfigUnclosedScript = VO_ERR_UNEXPECTED_FILE_END;

// Argument of LC_SET_RECENT_FILES.
struct RecentFileRequest {
  u64 number;  // written after the name, such as a data type
  u64 unused1;
  u64 unused2;
  const char* fileName;
};

// One edit of the file: replace `length` bytes at `offset` by `text`; or, with a status, no
// edit at all: the file must stay as it is.
struct ConfigEdit {
  u64 offset = 0;
  u64 length = 0;
  std::string text;
  ErrorCode status = 0;
};

namespace vo {

// The file name formed from the application's wide name: "<name>.config", or "config.txt"
// when the name is null or empty. Separators in the name become '_', and a long name is cut
// so that the whole fits kConfigNameRoom units.
std::u16string ConfigFileName(const wch* applicationName);

// The file the commands use: the writers always name it in the program's folder; the readers
// too when anything holds the name there, else they look along the system's search path and
// answer "" when they find nothing.
std::u16string ConfigFilePath(AppContext* context, bool forWriting);

// Whether the file at the path may be read (or written): 0, or the status the commands refuse
// it with and in `why` the reason as a message says it ("is a folder, not a file"). A missing
// file is refused only for reading (VO_ERR_MISSING_FILE).
ErrorCode CheckConfigFile(const std::u16string& path, bool forWriting, std::string* why);

// ---- The section logic on the file's bytes (no file access) --------------------------------

// True when the content is a configuration file: after an optional byte-order mark and
// leading blanks, its first 100 bytes begin with the discriminator.
bool IsConfigContent(const std::string& content);

// The section's text as the readers answer it; false when the section is absent (or, for the
// user's script, when its quotes are missing).
bool ReadUserScriptSection(const std::string& content, std::string* script);
bool ReadRecentFilesSection(const std::string& content, std::string* entries);
bool ReadSetupSection(const std::string& content, std::string* setup);

// The edit that writes a section's new body into an existing configuration file. The body is
// the section's text as stored: the quoted script, one entry line, or the setup lines, each
// line ended by CR LF.
ConfigEdit EditUserScript(const std::string& content, const std::string& body);
ConfigEdit EditRecentFiles(const std::string& content, const std::string& body);
ConfigEdit EditSetup(const std::string& content, const std::string& body);

// The whole content of a new configuration file holding one section.
std::string NewConfigContent(const char* heading, const std::string& body);

// The setup text as it is stored: its lines with CR LF, blank lines left out (an empty line
// ends the section, so the body cannot hold one).
std::string SetupBody(const char* text);

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
void CmdGetUserScript(AppContext* context);   // LC_GET_USER_SCRIPT
void CmdSetUserScript(AppContext* context);   // LC_SET_USER_SCRIPT
void CmdGetRecentFiles(AppContext* context);  // LC_GET_RECENT_FILES
void CmdSetRecentFiles(AppContext* context);  // LC_SET_RECENT_FILES
void CmdGetSetup(AppContext* context);        // LC_GET_SETUP
void CmdSetSetup(AppContext* context);        // LC_SET_SETUP

}  // namespace vo

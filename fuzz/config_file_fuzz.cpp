// The configuration file: any file content, then any new setup text, user's script or
// recent-file entry written through the commands. What must hold: a writer that answers 0
// has saved its section, which reads back as written; a writer that refuses leaves the
// file's bytes as they were; no writer changes a section it was not asked to write.
//
// Input: the file's content, then optionally parts "=== setup", "=== script" and
// "=== recent" (fuzz/harness.h) with the texts to write, in that order.
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "framework/commands/lib_command.h"
#include "framework/io/config_file.h"
#include "fuzz/harness.h"
#include "runtime/os/folders.h"

using namespace vo;

namespace {

std::u16string gName;
u64 NameCallback(u32 event, AppContext* context) {
  if (event == EV_APP_NAME) context->result = reinterpret_cast<u64>(gName.c_str());
  return 0;
}

struct Config {
  AppContext* context = nullptr;
  fuzz::fs::path path;
  Config() {
    const std::string name = "fuzzcfg_" + std::to_string(::getpid());
    gName.assign(name.begin(), name.end());
    // The program's folder, where the file is kept, is the harness's scratch folder.
    vo::os::SetProgramPathForTesting((fuzz::FreshScratch("config") / "program").string());
    path = fuzz::fs::path(*vo::os::ProgramPath()).parent_path() / (name + ".config");
    context = LibCommand(LC_CREATE, nullptr);
    context->callback = NameCallback;
  }
  ~Config() {
    LibCommand(LC_FREE, context);
    std::error_code ignored;
    fuzz::fs::remove(path, ignored);
  }
  std::optional<std::string> Get(u32 code) {
    context->argument = 0;
    context->status = 0;
    LibCommand(code, context);
    char* text = reinterpret_cast<char*>(context->result);
    std::optional<std::string> got;
    if (text) got = text;
    context->argument = reinterpret_cast<u64>(&context->result);
    LibCommand(LC_FREE_ARRAY, context);
    return got;
  }
  ErrorCode Set(u32 code, const void* argument) {
    context->argument = reinterpret_cast<u64>(argument);
    context->status = 0;
    LibCommand(code, context);
    return context->status;
  }
};

Config& TheConfig() {
  static Config config;
  return config;
}

struct Sections {
  std::optional<std::string> script, recent, setup;
};

Sections ReadSections(Config& c) {
  return {c.Get(LC_GET_USER_SCRIPT), c.Get(LC_GET_RECENT_FILES), c.Get(LC_GET_SETUP)};
}

// The script as the reader gives it back: every line end CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? std::string("\r\n") : std::string(1, text[i]);
  }
  return out;
}

void Unchanged(const std::optional<std::string>& before, const std::optional<std::string>& after, const char* what,
               const char* writer) {
  if (!before) return;  // a section that could not be read before may become readable
  FUZZ_CHECK(after && *after == *before, "%s changed the %s section", writer, what);
}

void Write(Config& c, u32 code, const std::string& text) {
  const std::string bytesBefore = fuzz::ReadFile(c.path);
  const bool existed = fuzz::fs::exists(c.path);
  const Sections before = ReadSections(c);
  RecentFileRequest request{7, 0, 0, text.c_str()};
  const void* argument = code == LC_SET_RECENT_FILES ? static_cast<const void*>(&request) : text.c_str();
  const ErrorCode status = c.Set(code, argument);
  const Sections after = ReadSections(c);
  const char* writer = code == LC_SET_SETUP ? "LC_SET_SETUP" : code == LC_SET_USER_SCRIPT ? "LC_SET_USER_SCRIPT"
                                                                                         : "LC_SET_RECENT_FILES";
  const bool wrote = code != LC_SET_SETUP || !SetupBody(text.c_str()).empty();
  if (status != 0 || !wrote) {
    FUZZ_CHECK(fuzz::fs::exists(c.path) == existed && fuzz::ReadFile(c.path) == bytesBefore,
               "%s answered %u and changed the file", writer, status);
    return;
  }
  if (code == LC_SET_SETUP) {
    FUZZ_CHECK(after.setup && *after.setup == SetupBody(text.c_str()), "LC_SET_SETUP answered 0, setup reads \"%s\"",
               after.setup ? after.setup->c_str() : "<null>");
  } else {
    Unchanged(before.setup, after.setup, "setup", writer);
  }
  if (code == LC_SET_USER_SCRIPT) {
    // An empty script is stored as "" and, like any empty section, read back as null.
    FUZZ_CHECK(after.script.value_or("") == WithCrLf(text), "LC_SET_USER_SCRIPT answered 0, script reads \"%s\"",
               after.script ? after.script->c_str() : "<null>");
  } else {
    Unchanged(before.script, after.script, "user's script", writer);
  }
  if (code == LC_SET_RECENT_FILES) {
    const std::string entry = "\"" + text + "\"7";
    FUZZ_CHECK(after.recent && after.recent->starts_with(entry), "LC_SET_RECENT_FILES answered 0, list reads \"%s\"",
               after.recent ? after.recent->c_str() : "<null>");
  } else {
    Unchanged(before.recent, after.recent, "recent files", writer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Config& c = TheConfig();
  auto parts = fuzz::SplitParts(fuzz::Bytes(data, size));
  std::error_code ignored;
  fuzz::fs::remove(c.path, ignored);
  if (!parts[""].empty()) fuzz::WriteFile(c.path, parts[""]);
  auto text = [&](const char* name) {
    const std::string& t = parts[name];
    return t.substr(0, t.find('\0'));
  };
  if (parts.count("setup")) Write(c, LC_SET_SETUP, text("setup"));
  if (parts.count("script")) Write(c, LC_SET_USER_SCRIPT, text("script"));
  if (parts.count("recent")) Write(c, LC_SET_RECENT_FILES, text("recent"));
  return 0;
}

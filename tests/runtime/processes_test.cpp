/*
 * Exercises the runtime's process, environment, thread, critical-section, module and machine calls
 * on a POSIX system, mostly by launching real children through /bin/sh and checking the exit codes
 * they choose. TempDir gives a test a private canonical folder, and RunAndWait goes through
 * launch, wait, exit-code read and detach in the order the process record's lifetime requires.
 * Threads from OsThreadCreate are expected to start suspended and run only after OsThreadResume,
 * which lets the thread tests inspect them before their body runs. OsLastError is read right after
 * each call whose failure code is checked.
 */
#include "runtime/processes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/os/last_error.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/os/threads.h"
#include "runtime/os/utf.h"

namespace {

namespace fs = std::filesystem;
using vo::os::ToUtf16;
using vo::os::ToUtf8;

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of pattern.
    std::string pattern = (fs::temp_directory_path() / "vo_proc XXXXXX").string();  // a blank on purpose
    // canonical resolves any symlinks in the temp path, so the string matches what the child's pwd
    // -P reports.
    path = fs::canonical(::mkdtemp(pattern.data()));
  }
  ~TempDir() { fs::remove_all(path); }
};

// Returns 0xDEAD on a failed launch so the caller's exit-code check fails too, alongside the
// EXPECT_NE here.
u32 RunAndWait(const std::u16string& commandLine, const wch* folder = nullptr) {
  OsProcess* p = OsProcessLaunch(commandLine.c_str(), folder);
  EXPECT_NE(p, nullptr) << ToUtf8(commandLine);
  if (!p) return 0xDEAD;
  EXPECT_EQ(OsLastError, 0u);
  EXPECT_EQ(OsProcessWaitForTermination(p), OS_PROCESS_ENDED);
  // exitCode is read before OsProcessDetach, which is expected to null the pointer (checked just
  // below).
  u32 code = p->exitCode;
  OsProcessDetach(&p);
  EXPECT_EQ(p, nullptr);
  return code;
}

TEST(Processes, ChildArgumentsAndExitCode) {
  struct Case {
    const char16_t* commandLine;
    u32 exitCode;
  } cases[] = {
      {u"/bin/sh -c \"exit 7\"", 7},
      {u"sh -c \"exit $#\" prog a \"b c\" d", 3},  // found through PATH; quoted blanks stay inside
      {u"/bin/sh -c \"[ \\\"$2\\\" = \\\"b c\\\" ] && exit 5; exit 1\" prog a \"b c\"", 5},
      {u"/bin/sh -c \"[ \\\"$1\\\" = 'a\\b' ] && exit 6; exit 1\" prog a\\b", 6},  // lone backslashes are literal
      {u"\\bin\\sh -c \"exit 8\"", 8},  // a '\' in the program's path reads as '/'
  };
  // In the second case $# counts only the words after prog, so a, "b c" and d give 3; the quoted
  // pair must stay one argument.
  for (const auto& c : cases) EXPECT_EQ(RunAndWait(c.commandLine), c.exitCode) << ToUtf8(c.commandLine);
}

TEST(Processes, CurrentFolderOfTheChild) {
  TempDir dir;
  std::u16string folder = ToUtf16(dir.path.string());
  // The folder sits between escaped quotes so the blank in the temp folder's name stays inside one
  // test operand.
  std::u16string line = u"/bin/sh -c \"[ \\\"$(pwd -P)\\\" = \\\"" + folder + u"\\\" ] && exit 4; exit 1\"";
  EXPECT_EQ(RunAndWait(line, folder.c_str()), 4u);
}

// The child waits for a line on a pipe, so it is certainly still running when it is tested, and
// it ends as soon as the line is written, whatever the machine's load.
TEST(Processes, RunningThenEnded) {
  TempDir dir;
  const fs::path gate = dir.path / "gate";
  // The child opens the pipe by the relative name gate, which works only because the launch below
  // sets its current folder to dir.
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  // Held open for reading and writing, the pipe never blocks the test and keeps the line until
  // the child has read it.
  const int writer = ::open(gate.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const std::u16string folder = ToUtf16(dir.path.string());
  OsProcess* p = OsProcessLaunch(u"/bin/sh -c \"read line < gate\"", folder.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->processId, 0u);
  // Checked before the line is written, so the child cannot have ended yet.
  EXPECT_EQ(OsProcessTest(p), OS_PROCESS_RUNNING);
  ASSERT_EQ(::write(writer, "go\n", 3), 3);
  // writer stays open until the wait is over, so the line stays in the pipe until the child reads
  // it.
  EXPECT_EQ(OsProcessWaitForTermination(p), OS_PROCESS_ENDED);
  ::close(writer);
  EXPECT_EQ(p->exitCode, 0u);
  EXPECT_EQ(OsProcessTest(p), OS_PROCESS_ENDED);
  u64 creation = 0, exit = 0, kernel = 1, user = 1;
  EXPECT_TRUE(OsProcessTimes(p->process, &creation, &exit, &kernel, &user));
  EXPECT_GT(creation, 116444736000000000ull);  // after 1970 in file-time units
  EXPECT_GE(exit, creation);
  OsProcessDetach(&p);
  OsProcessDetach(&p);  // a null record is left alone
}

TEST(Processes, StatusWordsAndFailures) {
  EXPECT_EQ(OsProcessTest(nullptr), OS_PROCESS_NO_RECORD);
  EXPECT_EQ(OsProcessWaitForTermination(nullptr), OS_PROCESS_NO_RECORD);
  // An all-zero record has no handle; the all-ones value below is refused the same way, though
  // OsProcessTimes accepts it at the end of this test as the current process.
  OsProcess none{0, 0, 0, 0, 0};
  EXPECT_EQ(OsProcessTest(&none), OS_PROCESS_NO_HANDLE);
  none.process = ~u64{0};
  EXPECT_EQ(OsProcessTest(&none), OS_PROCESS_NO_HANDLE);
  none.process = (u64{1} << 62) | 0xFFFFFF;  // no such object
  EXPECT_EQ(OsProcessTest(&none), OS_PROCESS_QUERY_REFUSED);

  // The three launch failures are expected to give three different errors: a missing folder in the
  // program's path, a bare name not found through PATH, and a missing working folder.
  EXPECT_EQ(OsProcessLaunch(u"/no/such/program arg", nullptr), nullptr);
  EXPECT_EQ(OsLastError, OS_ERROR_PATH_NOT_FOUND);  // its folder is missing
  EXPECT_EQ(OsProcessLaunch(u"vo_no_such_program_anywhere", nullptr), nullptr);
  EXPECT_EQ(OsLastError, OS_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OsProcessLaunch(u"/bin/true", u"/no/such/folder"), nullptr);
  EXPECT_EQ(OsLastError, OS_ERROR_DIRECTORY);
  EXPECT_EQ(OsProcessLaunch(u"  ", nullptr), nullptr);

  u32 pid = 0;
  EXPECT_EQ(OsCurrentProcess(&pid), ~u64{0});
  EXPECT_EQ(pid, u32(::getpid()));
  u64 creation = 0, user = 0;
  // Null pointers for the exit and kernel times are allowed; only the outputs asked for are
  // written.
  EXPECT_TRUE(OsProcessTimes(~u64{0}, &creation, nullptr, nullptr, &user));
  EXPECT_GT(creation, 116444736000000000ull);
}

TEST(RunApplication, QuotesTheProgramPathOnly) {
  TempDir dir;
  fs::path script = dir.path / "run me.sh";
  // The script exits with 10 plus its argument count, so "one two" gives 12 and no arguments give
  // 10, but only if its blank-containing path is taken as one program.
  std::ofstream(script) << "#!/bin/sh\nexit $((10 + $#))\n";
  fs::permissions(script, fs::perms::owner_all);
  struct Case {
    std::u16string command;
    u32 exitCode;
  } cases[] = {
      {u"/bin/sh -c \"exit 9\"", 9},                       // arguments stay arguments
      {u"  /bin/sh   -c \"exit 2\"  ", 2},                 // groomed first
      {u"\"/bin/sh\" -c \"exit 3\"", 3},                   // already quoted: unchanged
      {ToUtf16(script.string()) + u" one two", 12},        // a path with a blank
      {ToUtf16(script.string()), 10},
      {u"true", 0},
  };
  for (const auto& c : cases) {
    u32 code = 0xDEAD;
    EXPECT_EQ(OsRunApplication(c.command.c_str(), nullptr, nullptr, 1, &code), 0) << ToUtf8(c.command);
    EXPECT_EQ(code, c.exitCode) << ToUtf8(c.command);
  }
  std::u16string folder = ToUtf16(dir.path.string());
  u32 code = 0;
  // The relative name 'run me.sh' is found only because the folder argument becomes the child's
  // current folder.
  EXPECT_EQ(OsRunApplication(u"/bin/sh -c \"[ -f 'run me.sh' ] && exit 4\"", folder.c_str(), nullptr, 1, &code), 0);
  EXPECT_EQ(code, 4u);
  EXPECT_EQ(OsRunApplication(u"/bin/true", u"", nullptr, 1, nullptr), 0);  // no wait, empty folder unused
}

TEST(RunApplication, FailuresAndTheChooser) {
  // Records each UI request and answers dialogs with the replies planned through it.
  vo::os::ScriptedUiResponder ui;
  // With 1 as the fourth argument the failure stays silent; with 0 it shows one message box.
  EXPECT_EQ(OsRunApplication(u"/no/such/app -x", nullptr, nullptr, 1, nullptr), 1);
  EXPECT_TRUE(ui.Of(vo::os::UiRequest::kMessageBox).empty());  // quiet
  EXPECT_EQ(OsRunApplication(u"/no/such/app -x", nullptr, nullptr, 0, nullptr), 1);
  auto boxes = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  // The box shows the command after quoting: the program path quoted, the arguments unchanged.
  EXPECT_EQ(boxes[0].text, "Failed to launch\n\"/no/such/app\" -x");
  EXPECT_EQ(boxes[0].code, 0x52030u);  // a warning

  ui.PlanFileCancel();
  // A null command opens the application chooser; cancelling it gives -1.
  EXPECT_EQ(OsRunApplication(nullptr, nullptr, nullptr, 0, nullptr), -1);
  ui.PlanFile("/bin/true");
  u32 code = 99;
  // An empty command also opens the chooser, here answered with /bin/true, which then runs and
  // exits with 0.
  EXPECT_EQ(OsRunApplication(u"", nullptr, nullptr, 0, &code), 0);
  EXPECT_EQ(code, 0u);
  auto dialogs = ui.Of(vo::os::UiRequest::kFileDialog);
  // One dialog per call that opened the chooser.
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].file.title, "Specify an application to run");
  EXPECT_EQ(dialogs[0].file.defaultExtension, "exe");
  ASSERT_EQ(dialogs[0].file.filters.size(), 1u);
  EXPECT_EQ(dialogs[0].file.filters[0].second, "*.exe;*.com;*.cmd");
  EXPECT_TRUE(dialogs[0].file.options & 0x1000u);  // the file must exist
}

TEST(Environment, ReadSetAndRemove) {
  std::u16string longValue(100, u'v');
  longValue += u"Grüße";
  ASSERT_TRUE(OsSetEnvironmentVariable(u"VO_TEST_VAR", longValue.c_str()));
  wch* value = OsEnvironmentVariableNewCopy(u"VO_TEST_VAR");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::u16string(value), longValue);  // longer than 63 units: whole
  Kill(value);
  char* narrow = OsEnvironmentVariableNewCopyA("VO_TEST_VAR");
  // The narrow copy holds the same value as UTF-8.
  EXPECT_EQ(std::string(narrow), std::string(100, 'v') + "Grüße");
  Kill(narrow);
  // The offset of 100 skips the run of 'v' and compares only the non-ASCII tail.
  EXPECT_STREQ(std::getenv("VO_TEST_VAR") + 100, "Grüße");  // children see it too

  ASSERT_TRUE(OsSetEnvironmentVariableA("VO_TEST_VAR", ""));
  EXPECT_EQ(OsEnvironmentVariableNewCopy(u"VO_TEST_VAR"), nullptr);  // empty
  // A null value removes the variable, unlike the empty value above, which reads back as absent.
  ASSERT_TRUE(OsSetEnvironmentVariable(u"VO_TEST_VAR", nullptr));
  EXPECT_EQ(std::getenv("VO_TEST_VAR"), nullptr);
  EXPECT_EQ(OsEnvironmentVariableNewCopy(u"VO_TEST_VAR"), nullptr);
  EXPECT_EQ(OsLastError, OS_ERROR_ENVVAR_NOT_FOUND);
  EXPECT_FALSE(OsSetEnvironmentVariable(u"", u"x"));
  EXPECT_EQ(OsLastError, OS_ERROR_INVALID_PARAMETER);
  // A name containing '=' is refused.
  EXPECT_FALSE(OsSetEnvironmentVariableA("A=B", "x"));
  EXPECT_EQ(OsLastError, OS_ERROR_INVALID_PARAMETER);
}

// Counts how many times CountAndAnswer has run, showing whether a created thread has started.
std::atomic<int> gThreadRuns{0};

u32 CountAndAnswer(void* parameter) {
  gThreadRuns.fetch_add(1);
  // The thread's exit code echoes its parameter, which proves the parameter reached it.
  return *static_cast<u32*>(parameter);
}

TEST(Threads, CreatedSuspendedResumedJoined) {
  gThreadRuns = 0;
  u32 answer = 42, id = 0;
  OsHandle thread = OsThreadCreate(CountAndAnswer, &answer, &id);
  ASSERT_NE(thread, 0u);
  ASSERT_NE(thread, ~u64{0});
  EXPECT_NE(id, 0u);
  // Gives a thread that was not suspended time to run, so the zero count below is meaningful.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(gThreadRuns.load(), 0);  // still waiting at its start gate
  EXPECT_TRUE(OsThreadIsActive(thread));

  // A second handle opened by id; a priority set through it is read back through the first.
  OsHandle opened = OsThreadOpen(id);
  ASSERT_NE(opened, 0u);
  EXPECT_TRUE(OsThreadSetPriority(opened, 1));
  EXPECT_EQ(OsThreadPriority(thread), 1u);  // the same thread through both handles
  u32 mask = 0;
  // The mask of all processors is used as the affinity, so setting it cannot exclude the thread
  // from every processor.
  OsProcessors(&mask);
  u64 previous = 0;
  EXPECT_TRUE(OsThreadSetAffinity(thread, mask, &previous));
  EXPECT_NE(previous, 0u);

  OsThreadResume(thread);
  ASSERT_TRUE(vo::os::WaitForThread(thread));
  EXPECT_EQ(gThreadRuns.load(), 1);
  EXPECT_FALSE(OsThreadIsActive(thread));
  u32 code = 0;
  ASSERT_TRUE(vo::os::ThreadExitCode(opened, &code));
  EXPECT_EQ(code, 42u);
  u64 creation = 0, exit = 0;
  EXPECT_TRUE(OsThreadTimes(thread, &creation, &exit, nullptr, nullptr));
  EXPECT_GE(exit, creation);
  EXPECT_GT(creation, 0u);

  // Closing sets the handle to all ones; a stale handle fails with OS_ERROR_INVALID_HANDLE, and a
  // zero handle is accepted and left at zero.
  EXPECT_TRUE(OsKillHandle(&opened));
  EXPECT_EQ(opened, ~u64{0});
  EXPECT_TRUE(OsKillHandle(&thread));
  OsHandle stale = (u64{1} << 62) | 0xFFFFFF;
  EXPECT_FALSE(OsKillHandle(&stale));
  EXPECT_EQ(OsLastError, OS_ERROR_INVALID_HANDLE);
  OsHandle zero = 0;
  EXPECT_TRUE(OsKillHandle(&zero));
  EXPECT_EQ(zero, 0u);
}

TEST(Threads, PriorityLevels) {
  struct Case {
    u32 level;
    bool accepted;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}, {100, false}};
  u32 answer = 0;
  OsHandle thread = OsThreadCreate(CountAndAnswer, &answer, nullptr);
  for (const auto& c : cases) {
    EXPECT_EQ(OsThreadSetPriority(thread, c.level), c.accepted) << c.level;
    if (c.accepted) {
      EXPECT_EQ(OsThreadPriority(thread), c.level);
    }
  }
  EXPECT_EQ(OsThreadPriority(thread), 6u);  // a refused level changes nothing
  // Handle 0 reads as all ones, and the failing affinity call leaves the previous mask untouched.
  EXPECT_EQ(OsThreadPriority(0), 0xFFFFFFFFu);
  EXPECT_FALSE(OsThreadSetPriority(0, 3));
  EXPECT_FALSE(OsThreadIsActive(0));
  u64 previous = 5;
  EXPECT_FALSE(OsThreadSetAffinity(0, 1, &previous));
  EXPECT_EQ(previous, 5u);
  // The thread never ran; resuming and joining it lets it finish before its handle is closed.
  OsThreadResume(thread);
  vo::os::WaitForThread(thread);
  OsKillHandle(&thread);
}

TEST(Threads, CallingThread) {
  u32 id = 0, level = 99;
  OsHandle desktop = 0;
  OsHandle self = OsThisThreadInfo(&id, &level, &desktop);
  EXPECT_EQ(id, u32(vo::os::CurrentThreadId()));
  EXPECT_EQ(level, 3u);  // normal
  EXPECT_NE(desktop, 0u);
  u32 previous = 0;
  EXPECT_TRUE(OsThisThreadSetPriority(4, &previous));
  EXPECT_EQ(previous, 3u);
  EXPECT_EQ(OsThreadPriority(self), 4u);
  // Restores the normal level 3 so the calling thread is left as it was found.
  EXPECT_TRUE(OsThisThreadSetPriority(3, &previous));
  EXPECT_EQ(previous, 4u);
  EXPECT_TRUE(OsThreadIsActive(self));
  OsHandle opened = OsThreadOpen(id);
  EXPECT_TRUE(OsThreadIsActive(opened));
  OsKillHandle(&opened);
  // Id 0 opens nothing and gives a zero handle.
  EXPECT_EQ(OsThreadOpen(0), 0u);
}

// A counter shared by the worker threads, guarded by cs.
struct Guarded {
  OsCriticalSection* cs;
  int counter = 0;
};

u32 AddUnderLock(void* parameter) {
  auto* g = static_cast<Guarded*>(parameter);
  for (int i = 0; i < 20000; ++i) {
    OsEnterCriticalSection(g->cs);
    OsEnterCriticalSection(g->cs);  // the owner may enter again
    // Reading and writing in two steps means an unguarded increment would be lost, so the final
    // count shows the lock works.
    int v = g->counter;
    g->counter = v + 1;
    OsLeaveCriticalSection(g->cs);
    OsLeaveCriticalSection(g->cs);
  }
  return 0;
}

TEST(CriticalSections, GuardACounterAcrossThreads) {
  Guarded g{OsMakeCriticalSection()};
  ASSERT_NE(g.cs, nullptr);
  std::vector<OsHandle> threads;
  for (int t = 0; t < 4; ++t) threads.push_back(OsThreadCreate(AddUnderLock, &g, nullptr));
  for (OsHandle t : threads) OsThreadResume(t);
  for (OsHandle t : threads) {
    vo::os::WaitForThread(t);
    OsKillHandle(&t);
  }
  // Four threads times 20000 increments each.
  EXPECT_EQ(g.counter, 80000);

  // Held here, another thread's try fails; after leaving, it succeeds.
  ASSERT_EQ(OsTryEnterCriticalSection(g.cs), 1u);
  u32 elsewhere = 99;
  std::thread([&] { elsewhere = OsTryEnterCriticalSection(g.cs); }).join();
  EXPECT_EQ(elsewhere, 0u);
  OsLeaveCriticalSection(g.cs);
  std::thread([&] {
    elsewhere = OsTryEnterCriticalSection(g.cs);
    // Leaves only when the try succeeded, so the section is not left held or left without being
    // entered.
    if (elsewhere) OsLeaveCriticalSection(g.cs);
  }).join();
  EXPECT_EQ(elsewhere, 1u);
  // Deleting nulls the pointer, and deleting a null pointer again is accepted.
  OsDeleteCriticalSection(&g.cs);
  EXPECT_EQ(g.cs, nullptr);
  OsDeleteCriticalSection(&g.cs);
}

TEST(Modules, LoadLookUpAndFree) {
  void* libm = OsLoadModuleA("libm.so.6");
  ASSERT_NE(libm, nullptr);
  void* cosf = ::dlsym(libm, "cosf");
  EXPECT_EQ(OsProcAddress("cosf", libm), cosf);
  EXPECT_EQ(OsProcAddress("_cosf", libm), cosf);  // a leading underscore finds the plain name
  void* libc = OsModuleHandleA("libc.so.6", false);
  ASSERT_NE(libc, nullptr);
  void* start = ::dlsym(libc, "__libc_start_main");
  EXPECT_EQ(OsProcAddress("_libc_start_main", libc), start);  // and one more in front is tried
  EXPECT_EQ(OsProcAddress("vo_no_such_function", libm), nullptr);
  // Looked up without naming a module.
  EXPECT_NE(OsOsProcAddress("strlen"), nullptr);
  EXPECT_EQ(OsOsProcAddress("vo_no_such_function"), nullptr);
  // A null or empty name still gives a handle; a missing library gives null from both lookup and
  // load.
  EXPECT_NE(OsModuleHandle(nullptr, false), nullptr);
  EXPECT_NE(OsModuleHandle(u"", false), nullptr);
  EXPECT_EQ(OsModuleHandle(u"libvo_not_there.so", true), nullptr);
  EXPECT_EQ(OsLoadModule(u"libvo_not_there.so"), nullptr);
  // Freeing nulls the pointer, and freeing a null pointer, or passing none, also returns true.
  EXPECT_TRUE(OsFreeModule(&libm));
  EXPECT_EQ(libm, nullptr);
  EXPECT_TRUE(OsFreeModule(&libm));
  EXPECT_TRUE(OsFreeModule(nullptr));
}

TEST(Machine, ProcessorsDrivesAndSeed) {
  u32 mask = 0;
  u32 n = OsProcessors(&mask);
  EXPECT_GE(n, 1u);
  EXPECT_NE(mask, 0u);
  u32 drives = 7;
  // drives starts at 7 to show that it is overwritten, not left alone.
  EXPECT_EQ(OsDiskDrives(&drives), 0u);
  EXPECT_EQ(drives, 0u);
  // Each of 100 samples must fit in 16 bits.
  for (int i = 0; i < 100; ++i) EXPECT_LE(VoRandomSeed(), 0xFFFFu);
}

}  // namespace

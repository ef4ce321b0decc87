/*
 * Checks the message-box, beep and dialog entry points against a ScriptedUiResponder, which
 * records each UI request and answers boxes with buttons planned in advance. Each OsMessage call
 * yields a beep request and then a box request, both carrying the same style code. The button
 * pressed is mapped to 1, 0 or 0xFFFFFFFF according to the kind. The last cases run without a
 * responder: one forks a headless child to prove the default hooks return at once, and another
 * captures standard error.
 */
#include "runtime/message_boxes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/paths.h"

namespace {

using vo::os::ScriptedUiResponder;
using vo::os::UiRequest;

std::string ProgramName() {
  // OsStringNewCopyA returns a new string, which is freed with Kill once it has been copied into
  // the std::string.
  char* name = OsStringNewCopyA(OS_STR_PROGRAM_NAME);
  std::string text = name;
  Kill(name);
  return text;
}

// Every kind with every button it can answer, plus a closed or failed box (0).
TEST(MessageBoxes, EveryKindEveryAnswer) {
  // Per the table, button 1 gives 1, button 6 gives 1 and button 7 gives 0 for the kinds that
  // offer them. Any other button, including 0 for a closed box, gives 0xFFFFFFFF.
  struct Case {
    u32 kind;
    u32 style;
    u32 button;
    u32 answer;
  } cases[] = {
      {0, 0x52040, 1, 1}, {0, 0x52040, 0, 0xFFFFFFFF},
      {1, 0x52030, 1, 1}, {1, 0x52030, 0, 0xFFFFFFFF},
      {2, 0x52010, 1, 1}, {2, 0x52010, 2, 0xFFFFFFFF},
      {3, 0x52024, 6, 1}, {3, 0x52024, 7, 0},          {3, 0x52024, 0, 0xFFFFFFFF},
      {4, 0x52023, 6, 1}, {4, 0x52023, 7, 0},          {4, 0x52023, 2, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    // A fresh responder per entry keeps each request list at exactly two entries.
    ScriptedUiResponder ui;
    ui.PlanButton(c.button);
    EXPECT_EQ(OsMessage(c.kind, u"Text", u"Caption"), c.answer) << c.kind << "/" << c.button;
    ASSERT_EQ(ui.requests.size(), 2u);
    EXPECT_EQ(ui.requests[0].kind, UiRequest::kMessageBeep);  // the beep comes first
    EXPECT_EQ(ui.requests[0].code, c.style);
    EXPECT_EQ(ui.requests[1].kind, UiRequest::kMessageBox);
    EXPECT_EQ(ui.requests[1].code, c.style);
    EXPECT_EQ(ui.requests[1].text, "Text");
    EXPECT_EQ(ui.requests[1].caption, "Caption");
  }
}

TEST(MessageBoxes, KindOutsideTheTableShowsNothing) {
  ScriptedUiResponder ui;
  // Kinds outside 0 to 4 return 0xFFFFFFFF and send no request, not even the beep.
  EXPECT_EQ(OsMessage(5, u"x", nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(OsMessageA(0xFFFFFFFF, "x", nullptr), 0xFFFFFFFFu);
  EXPECT_TRUE(ui.requests.empty());
}

TEST(MessageBoxes, DefaultsAndEightBitText) {
  ScriptedUiResponder ui;
  ui.PlanButton(7);
  // The planned button 7 answers the kind-3 box with 0. A null text shows as empty and a null
  // caption as the program name.
  EXPECT_EQ(OsMessage(3, nullptr, nullptr), 0u);
  // The plan is used up here, so the box takes its default button, which kind 2 maps to 1.
  EXPECT_EQ(OsMessageA(2, "Größe: 5 µm", nullptr), 1u);  // nothing planned: the default button
  EXPECT_EQ(OsMessageA(0, nullptr, "Own"), 1u);
  auto boxes = ui.Of(UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "");
  EXPECT_EQ(boxes[0].caption, ProgramName());
  EXPECT_EQ(boxes[1].text, "Größe: 5 µm");
  EXPECT_EQ(boxes[1].caption, ProgramName());
  EXPECT_EQ(boxes[2].caption, "Own");
}

TEST(MessageBoxes, ToneBeepSwapsItsArguments) {
  ScriptedUiResponder ui;
  // OsBeep takes duration first and frequency second, but the request stores frequency in code and
  // duration in value.
  OsBeep(200, 440);
  auto tones = ui.Of(UiRequest::kToneBeep);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].code, 440u);  // frequency
  EXPECT_EQ(tones[0].value, 200u);  // duration
}

TEST(MessageBoxes, DefaultButtons) {
  struct Case {
    u32 style;
    u32 button;
  } cases[] = {{0x0, 1}, {0x1, 1}, {0x101, 2}, {0x3, 6}, {0x103, 7}, {0x203, 2}, {0x4, 6}, {0x2, 3}, {0x5, 4},
               {0x6, 2}, {0x304, 6}};
  // Each style is checked separately, so a failure prints that style in hex.
  for (const auto& c : cases) EXPECT_EQ(vo::os::DefaultButtonOf(c.style), c.button) << std::hex << c.style;
}

// The default hook set answers at once even without a terminal: a child process without a
// controlling terminal and with no standard streams asks every kind of question.
TEST(MessageBoxes, HeadlessDefaultsNeverBlock) {
  // The child becomes a session leader with no controlling terminal and points all three standard
  // streams at /dev/null. It then arms a 10-second alarm as a guard.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setsid();
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::alarm(10);
    // With no responder, every default answer is 1, the file dialog returns null and the folder
    // dialog returns an empty string.
    bool ok = OsMessage(4, u"Quit?", nullptr) == 1 && OsMessage(3, u"Sure?", u"c") == 1 &&
              OsMessageA(2, "Error", nullptr) == 1;
    wch* file = NewOsFileSelectDialog(u"t", nullptr, nullptr, nullptr, 0, nullptr, nullptr);
    wch* folder = NewOsFolderSelectDialog(u"t", 0, nullptr);
    ok = ok && file == nullptr && folder && folder[0] == 0;
    OsBeep(10, 440);
    ::_exit(ok ? 0 : 1);
  }
  // A hook that blocked would leave the child to its alarm, which ends it with a signal.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Death by SIGALRM is reported apart from an ordinary failed exit.
  ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "the default hooks blocked";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(MessageBoxes, HeadlessBoxWritesToStandardError) {
  testing::internal::CaptureStderr();
  // Without a responder, the box caption and text are written to standard error and the call
  // answers 1.
  EXPECT_EQ(OsMessageA(1, "Disk is full", "Tarnik"), 1u);
  std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Tarnik"), std::string::npos);
  EXPECT_NE(written.find("Disk is full"), std::string::npos);
}

}  // namespace

namespace {

TEST(MessageBoxes, FormattedTextAndProgramCaption) {
  vo::os::ScriptedUiResponder ui;
  ui.PlanButton(7);
  // The wide form takes %S for a wide string argument. The formatted text reaches the box with the
  // same style code as an unformatted kind-3 box.
  EXPECT_EQ(OsMessagef(3, u"Replace %S (%u files)?", u"/data/exp 1", 3u), 0u);
  EXPECT_EQ(OsMessagefA(2, "FILE HANDLING ERROR\n\nFile: %s\nError: %s", "/data/fid", "Missing file"), 1u);
  // An out-of-range kind returns 0xFFFFFFFF and records no box, so only two boxes follow.
  EXPECT_EQ(OsMessagefA(5, "never shown %s", "x"), 0xFFFFFFFFu);
  auto boxes = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Replace /data/exp 1 (3 files)?");
  EXPECT_EQ(boxes[0].code, 0x52024u);
  EXPECT_EQ(boxes[0].caption, ProgramName());
  EXPECT_EQ(boxes[1].text, "FILE HANDLING ERROR\n\nFile: /data/fid\nError: Missing file");
  EXPECT_EQ(boxes[1].caption, ProgramName());
}

}  // namespace

#include "framework/commands/lib_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/commands/command_table.h"
#include "framework/context/app_info.h"
#include "framework/data/vo_data.h"
#include "framework/utility/utility_commands.h"
#include "runtime/number_text.h"
#include "runtime/strings.h"
#include "scalar/nuclides.h"

using namespace vo;

namespace {

struct EventRecord {
  u32 event;
  u32 command;  // the command word during the event
  u32 status;
  u64 argument;
  bool operator==(const EventRecord&) const = default;
};

// Records every event; an optional hook runs inside the callback (to issue nested commands).
struct Recorder {
  std::vector<EventRecord> events;
  std::function<u64(u32, AppContext*)> hook;
  std::vector<u32> Codes() const {
    std::vector<u32> codes;
    for (const auto& e : events) codes.push_back(e.event);
    return codes;
  }
};

Recorder* gRecorder = nullptr;

u64 RecordingCallback(u32 event, AppContext* context) {
  gRecorder->events.push_back({event, context->command, context->status, context->argument});
  return gRecorder->hook ? gRecorder->hook(event, context) : 0;
}

// A context with the recording callback, released at the end of the test.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gRecorder = &recorder;
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    context->callback = RecordingCallback;
  }
  void TearDown() override {
    LibCommand(LC_FREE, context);
    gRecorder = nullptr;
  }
  AppContext* Run(u32 code, u64 argument = 0) {
    recorder.events.clear();
    context->argument = argument;
    return LibCommand(code, context);
  }

  Recorder recorder;
  AppContext* context = nullptr;
};

TEST(LibCommandCreate, NewContextIsZeroExceptTheCommandWord) {
  AppContext* context = LibCommand(LC_CREATE, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->command, LC_CREATE);
  EXPECT_EQ(context->flags, 0u);
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(context->callback, nullptr);
  EXPECT_EQ(context->argument, 0u);
  EXPECT_EQ(context->result, 0u);
  EXPECT_EQ(context->dataRoot, nullptr);
  EXPECT_EQ(context->listener, nullptr);
  EXPECT_EQ(LibCommand(LC_FREE, context), nullptr);
}

TEST(LibCommandCreate, NullContextIsRefusedByEveryOtherCode) {
  for (u32 code : {0u, 3u, 4u, 102u, 115u, 119u, 999u, 10002u, 20000u})
    EXPECT_EQ(LibCommand(code, nullptr), nullptr) << code;
  EXPECT_EQ(LibCommand(LC_FREE, nullptr), nullptr);
}

TEST(LibCommandCreate, WithoutCallbackNothingIsSent) {
  AppContext* context = LibCommand(LC_CREATE, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(LibCommand(8, context), context);
  EXPECT_EQ(context->status, VO_ERR_UNKNOWN_COMMAND);
  EXPECT_EQ(SendEvent(context, EV_NOTIFY), 0u);
  // The application's name is asked even of a quiet context, but never of a missing callback.
  context->result = 77;
  EXPECT_EQ(AskApplicationName(context), nullptr);
  EXPECT_EQ(context->result, 0u);
  LibCommand(LC_FREE, context);
}

// ---- The envelope, command by command ------------------------------------------------------

constexpr u64 kUntouched = 0x5EED;  // the result slot before each command

struct EnvelopeCase {
  const char* name;
  u32 code;
  u32 status;
  u64 result;  // kUntouched: the command gives no answer
  std::vector<u32> events;
};

const std::vector<EnvelopeCase> kEnvelopeCases = {
    {"nop", LC_NOP, 0, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END}},
    {"reserved 112", LC_RESERVED_112, VO_ERR_NOT_IMPLEMENTED, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}},
    {"reserved 116", LC_RESERVED_116, VO_ERR_NOT_IMPLEMENTED, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}},
    {"undo without data", LC_UNDO, 0, 0, {EV_COMMAND_BEGIN, EV_COMMAND_END}},
    {"close without data", LC_CLOSE_DATA, 0, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END}},
    {"copy from older without data", LC_COPY_FROM_OLDER, VO_ERR_MISSING_DATA_OBJECT, kUntouched,
     {EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}},
    {"copy from oldest without data", LC_COPY_FROM_OLDEST, VO_ERR_MISSING_DATA_OBJECT, kUntouched,
     {EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}},
    {"notify without request", LC_NOTIFY, 0, 0, {EV_COMMAND_BEGIN, EV_NOTIFY, EV_COMMAND_END}},
    {"free array of nothing", LC_FREE_ARRAY, 0, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END}},
    {"delete nothing", LC_DELETE_OBJECT, 0, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END}},
    {"error text without request", LC_ERROR_TEXT_A, VO_ERR_MISSING_INPUT, kUntouched,
     {EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}},
    {"run without block", LC_RUN, VO_ERR_MISSING_INPUT, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}},
    {"unknown", 137, VO_ERR_UNKNOWN_COMMAND, kUntouched, {EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}},
};

TEST_F(CommandTest, EventsStatusAndOrderPerCommand) {
  for (const auto& c : kEnvelopeCases) {
    SCOPED_TRACE(c.name);
    context->result = kUntouched;
    EXPECT_EQ(Run(c.code), context);
    EXPECT_EQ(context->status, c.status);
    EXPECT_EQ(context->result, c.result);
    EXPECT_EQ(recorder.Codes(), c.events);
    EXPECT_EQ(context->command, 0u);  // cleared after the command
    for (const auto& e : recorder.events) {
      // The command word is the code while the command runs (begin, and the events it sends).
      if (e.event != EV_COMMAND_END && e.event != EV_COMMAND_FAILED) {
        EXPECT_EQ(e.command, c.code);
      }
      if (e.event == EV_COMMAND_FAILED) {
        EXPECT_EQ(e.status, c.status);
      }
    }
  }
}

TEST_F(CommandTest, UnknownCodesAnswerTenWithBeginEndFailed) {
  for (u32 code : {0u, 8u, 93u, 137u, 145u, 999u, 1004u, 10000u, 10003u, 10006u, 10022u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    context->result = 1234;
    Run(code, 55);
    EXPECT_EQ(context->status, VO_ERR_UNKNOWN_COMMAND);
    EXPECT_EQ(recorder.Codes(), (std::vector<u32>{EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED}));
    EXPECT_EQ(recorder.events[0].argument, 55u);
    EXPECT_EQ(recorder.events[2].status, VO_ERR_UNKNOWN_COMMAND);
    EXPECT_EQ(context->result, 1234u);  // the envelope never clears the result
  }
}

// Every family of commands has joined the build: no known code answers "not offered" (9)
// through the placeholder any more; the reserved codes answer it with a handler of their own.
TEST_F(CommandTest, EveryKnownCommandIsOffered) {
  u64 n = 0;
  const CommandRow* rows = CommandTable(&n);
  for (u64 i = 0; i < n; ++i) EXPECT_NE(rows[i].handler, CommandNotOffered) << rows[i].code;
}

TEST(CommandTable, EveryKnownCodeHasARowAndNoOtherCodeHasOne) {
  u64 n = 0;
  const CommandRow* rows = CommandTable(&n);
  std::vector<u32> known;
  for (u32 c = 3; c <= 7; ++c) known.push_back(c);
  for (u32 c = 94; c <= 144; ++c)
    if (c != 137) known.push_back(c);
  for (u32 c = 1000; c <= 1003; ++c) known.push_back(c);
  for (u32 c = 10001; c <= 10021; ++c)
    if (c != 10003 && c != 10006) known.push_back(c);
  ASSERT_EQ(n, known.size());
  for (u64 i = 0; i < n; ++i) {
    EXPECT_EQ(rows[i].code, known[i]);
    EXPECT_NE(rows[i].handler, nullptr);
  }
}

// ---- Flags ---------------------------------------------------------------------------------

TEST_F(CommandTest, QuietBitSilencesEveryEvent) {
  context->flags = CTX_QUIET;
  for (u32 code : {u32{LC_NOP}, u32{LC_RESERVED_112}, 8u, u32{LC_NOTIFY}, u32{LC_CLOSE_DATA}}) {
    Run(code);
    EXPECT_TRUE(recorder.events.empty()) << code;
  }
  EXPECT_EQ(context->status, 0u);
  Run(LC_RESERVED_116);
  EXPECT_EQ(context->status, VO_ERR_NOT_IMPLEMENTED);  // the status is kept even though nobody is told
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(CommandTest, QuietContextStillAsksForTheApplicationName) {
  static const wch kName[] = u"Tarnik";
  context->flags = CTX_QUIET;
  recorder.hook = [](u32 event, AppContext* c) -> u64 {
    if (event == EV_APP_NAME) c->result = reinterpret_cast<u64>(kName);
    return 0;
  };
  context->result = 99;
  EXPECT_EQ(AskApplicationName(context), kName);
  EXPECT_EQ(recorder.Codes(), std::vector<u32>{EV_APP_NAME});
}

struct KeepCase {
  u32 flags;
  u32 commandAfter;
};

TEST_F(CommandTest, CommandWordIsKeptOnlyWithBit29Or31) {
  const KeepCase cases[] = {{0, 0}, {CTX_KEEP_COMMAND, LC_RESERVED_112}, {CTX_KEEP_COMMAND_B, LC_RESERVED_112},
                            {CTX_KEEP_COMMAND | CTX_KEEP_COMMAND_B, LC_RESERVED_112}, {CTX_NO_SNAPSHOT, 0},
                            {0x0000FFFFu, 0}};
  for (const auto& c : cases) {
    context->flags = c.flags;
    Run(LC_RESERVED_112);
    EXPECT_EQ(context->command, c.commandAfter) << std::hex << c.flags;
    ASSERT_EQ(recorder.events.size(), 3u);
    // EV_COMMAND_FAILED comes after the word was cleared, so only a kept word shows there.
    EXPECT_EQ(recorder.events[2].command, c.commandAfter);
  }
}

// ---- The argument slot ---------------------------------------------------------------------

// A command that hands a request to the callback through the argument slot.
TEST_F(CommandTest, ArgumentSlotIsRestoredAfterTheCommand) {
  NotifyRequest request{{1, 2, 3, 4, 13}};
  recorder.hook = [](u32 event, AppContext* c) -> u64 {
    if (event == EV_NOTIFY) c->argument = 0xDEAD;  // the application scribbles on the slot
    return 0;
  };
  Run(LC_NOTIFY, reinterpret_cast<u64>(&request));
  EXPECT_EQ(context->argument, reinterpret_cast<u64>(&request));
  EXPECT_EQ(context->result, 13u);
  ASSERT_EQ(recorder.events.size(), 3u);
  EXPECT_EQ(recorder.events[1].argument, reinterpret_cast<u64>(&request));  // EV_NOTIFY carries the request
  EXPECT_EQ(recorder.events[2].argument, reinterpret_cast<u64>(&request));  // EV_COMMAND_END too
}

TEST_F(CommandTest, NotifyAnswersThirteenOnlyForThirteen) {
  const std::pair<u64, u64> cases[] = {{13, 13}, {12, 0}, {0, 0}, {13 + (u64{1} << 32), 0}};
  for (const auto& [fifth, answer] : cases) {
    NotifyRequest request{{13, 13, 13, 13, fifth}};
    Run(LC_NOTIFY, reinterpret_cast<u64>(&request));
    EXPECT_EQ(context->result, answer) << fifth;
  }
  Run(LC_NOTIFY, 0);
  EXPECT_EQ(context->result, 0u);
  EXPECT_EQ(context->status, 0u);
}

// The error display asks for the error text from inside EV_COMMAND_FAILED: the nested command
// sees its own argument, and the outer command's slot is back afterwards.
TEST_F(CommandTest, NestedCommandInsideAnEventRestoresTheArgumentSlot) {
  static ErrorTextRequest request;
  static std::vector<u64> nestedArguments;
  nestedArguments.clear();
  recorder.hook = [](u32 event, AppContext* c) -> u64 {
    if (event != EV_COMMAND_FAILED || c->command == LC_ERROR_TEXT_A) return 0;
    request = ErrorTextRequest{};
    request.code = c->status;
    c->argument = reinterpret_cast<u64>(&request);
    LibCommand(LC_ERROR_TEXT_A, c);
    nestedArguments.push_back(c->argument);
    return 0;
  };
  Run(LC_RESERVED_116, 4242);
  EXPECT_EQ(context->argument, 4242u);
  ASSERT_NE(request.text, nullptr);
  EXPECT_STREQ(request.text, "Not yet implemented");
  ASSERT_EQ(nestedArguments.size(), 1u);
  EXPECT_EQ(nestedArguments[0], reinterpret_cast<u64>(&request));  // the nested command put its own back
  // Begin, end and failed of the outer command, with begin and end of the nested one inside.
  EXPECT_EQ(recorder.Codes(), (std::vector<u32>{EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED,
                                                EV_COMMAND_BEGIN, EV_COMMAND_END}));
  EXPECT_EQ(context->status, 0u);  // the nested command's status: the application restores its own
}

// A nested command issued in EV_COMMAND_BEGIN or EV_COMMAND_END does not decide the outcome
// of the command that sent the event.
TEST_F(CommandTest, NestedFailureInBeginOrEndDoesNotFailTheOuterCommand) {
  for (u32 nestedIn : {EV_COMMAND_BEGIN, EV_COMMAND_END}) {
    static u32 trigger;
    static bool issued;
    trigger = nestedIn;
    issued = false;
    recorder.hook = [](u32 event, AppContext* c) -> u64 {
      if (event == trigger && !issued) {
        issued = true;
        c->argument = 7;
        LibCommand(8, c);  // unknown: fails with 10
      }
      return 0;
    };
    Run(LC_NOP, 99);
    EXPECT_EQ(context->status, 0u) << nestedIn;
    EXPECT_EQ(context->argument, 99u);
    for (const auto& e : recorder.events) {
      if (e.event == EV_COMMAND_FAILED) {
        EXPECT_EQ(e.status, VO_ERR_UNKNOWN_COMMAND);  // only the nested one failed
      }
    }
  }
}

// A command that sends an event and reads its argument afterwards finds it as it was, even
// when the callback issued commands of its own with other arguments.
TEST_F(CommandTest, SendEventPutsBackTheSendersArgumentAndCommandWord) {
  recorder.hook = [](u32 event, AppContext* c) -> u64 {
    if (event != EV_NOTIFY) return 0;
    c->argument = 31;
    c->flags = CTX_KEEP_COMMAND;
    LibCommand(LC_NOP, c);  // leaves the command word at LC_NOP and the argument at 31
    c->flags = 0;
    return 5;
  };
  context->argument = 77;
  context->command = LC_LOAD;
  EXPECT_EQ(SendEvent(context, EV_NOTIFY), 5u);
  EXPECT_EQ(context->argument, 77u);
  EXPECT_EQ(context->command, LC_LOAD);
  context->flags = CTX_QUIET;
  EXPECT_EQ(SendEvent(context, EV_NOTIFY), 0u);
  EXPECT_EQ(SendEventEvenWhenQuiet(context, EV_NOTIFY), 5u);
}

// A front end inside the library listens beside the callback: it hears every event first,
// also on a quiet context and without a callback, and what it takes goes no further. Whatever
// it does to the argument slot and the command word, the sender finds them as they were.
std::vector<u32> gHeard;

bool TakesTheDrop(u32 event, AppContext* context) {
  gHeard.push_back(event);
  context->argument = 999;
  context->command = LC_NOP;
  return event == EV_DATA_CLOSED;
}

TEST_F(CommandTest, AListenerHearsFirstAndKeepsWhatItTakes) {
  struct Case {
    u32 event;
    u32 flags;
    bool callback;
    bool evenWhenQuiet;
    bool callbackHears;
  } cases[] = {
      {EV_DATA_CLOSED, 0, true, false, false},
      {EV_NOTIFY, 0, true, false, true},
      {EV_DATA_CLOSED, CTX_QUIET, true, false, false},
      {EV_NOTIFY, CTX_QUIET, true, false, false},
      {EV_DATA_CLOSED, 0, false, false, false},
      {EV_APP_NAME, CTX_QUIET, true, true, true},
      {EV_DATA_CLOSED, CTX_QUIET, true, true, false},
  };
  context->listener = TakesTheDrop;
  recorder.hook = [](u32, AppContext*) -> u64 { return 5; };
  for (const Case& c : cases) {
    gHeard.clear();
    recorder.events.clear();
    context->flags = c.flags;
    context->callback = c.callback ? RecordingCallback : nullptr;
    context->argument = 77;
    context->command = LC_LOAD;
    const u64 answer = c.evenWhenQuiet ? SendEventEvenWhenQuiet(context, c.event) : SendEvent(context, c.event);
    EXPECT_EQ(gHeard, std::vector<u32>{c.event}) << c.event << " " << c.flags;
    EXPECT_EQ(recorder.events.size(), c.callbackHears ? 1u : 0u) << c.event << " " << c.flags;
    EXPECT_EQ(answer, c.callbackHears ? 5u : 0u) << c.event << " " << c.flags;
    EXPECT_EQ(context->argument, 77u);
    EXPECT_EQ(context->command, LC_LOAD);
  }
  context->flags = 0;
  context->callback = RecordingCallback;
  context->listener = nullptr;
}

// ---- Error texts and releases --------------------------------------------------------------

struct ErrorTextCase {
  u32 code;
  const char* text;
};

TEST_F(CommandTest, ErrorTextsInBothForms) {
  const ErrorTextCase cases[] = {
      {10, "Unknown command"}, {0x80001, "Allocation failure"}, {999, "Unnamed error"}, {23, "Missing cVoData object"}};
  for (const auto& c : cases) {
    ErrorTextRequest request{};
    request.code = c.code;
    Run(LC_ERROR_TEXT_A, reinterpret_cast<u64>(&request));
    ASSERT_NE(request.text, nullptr);
    EXPECT_STREQ(request.text, c.text);
    EXPECT_EQ(request.wideText, nullptr);
    Run(LC_ERROR_TEXT, reinterpret_cast<u64>(&request));
    ASSERT_NE(request.wideText, nullptr);
    char narrow[64];
    StringToBufferWA(request.wideText, narrow, sizeof narrow);
    EXPECT_STREQ(narrow, c.text);
    EXPECT_EQ(context->status, 0u);
  }
}

TEST_F(CommandTest, FreeArrayReleasesTheBlockInTheResultSlot) {
  context->result = reinterpret_cast<u64>(NewStringA(10, 'x'));
  Run(LC_FREE_ARRAY, reinterpret_cast<u64>(&context->result));
  EXPECT_EQ(context->result, 0u);
  Run(LC_FREE_ARRAY_B, reinterpret_cast<u64>(&context->result));  // a null pointer: nothing
  EXPECT_EQ(context->status, 0u);
  Run(LC_FREE_ARRAY, 0);  // a null address: nothing
  EXPECT_EQ(context->status, 0u);
}

TEST_F(CommandTest, DeleteObjectDeletesADataTreeAndNullsThePointer) {
  cVoData* root = new cVoData(0);
  root->AddChild(new cVoData(0));
  root->FirstChild()->AddChild(new cVoData(0));
  Run(LC_DELETE_OBJECT, reinterpret_cast<u64>(&root));
  EXPECT_EQ(root, nullptr);
  Run(LC_DELETE_OBJECT, reinterpret_cast<u64>(&root));
  EXPECT_EQ(context->status, 0u);
}

// ---- Nuclide calculator --------------------------------------------------------------------

struct NuclideCase {
  u32 kind;
  const char* name;
  f64 value;
  f64 answer;  // relative tolerance 1e-15
};

TEST_F(CommandTest, NuclideCalculatorConvertsWithTheTablesGamma) {
  const f64 gammaH = 42.5763881e6;
  const f64 gammaSi = -8.465499e6;
  const NuclideCase cases[] = {
      {NUCLIDE_TESLA_TO_HZ, "1H", 1.0, 42.5763881e6},
      {NUCLIDE_TESLA_TO_HZ, "29Si", 9.4, 9.4 * gammaSi},
      {NUCLIDE_HZ_TO_TESLA, "1H", 400e6, 400e6 / gammaH},
      {NUCLIDE_HZ_TO_TESLA, "H", 42.5763881e6, 1.0},
      {NUCLIDE_B1_TO_PW90, "1H", 1e-3, 0.25 / (gammaH * 1e-3)},
      {NUCLIDE_PW90_TO_B1, "1H", 10e-6, 0.25 / (gammaH * 10e-6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
    const char* name = c.name;
    NuclideRequest request{c.kind, &c.value, &name};
    Run(LC_NUCLIDE_CALC, reinterpret_cast<u64>(&request));
    EXPECT_EQ(context->status, 0u);
    ASSERT_NE(context->result, 0u);
    const f64 answer = *reinterpret_cast<const f64*>(context->result);
    EXPECT_NEAR(answer, c.answer, 1e-15 * std::abs(c.answer));
  }
}

TEST_F(CommandTest, NuclideCalculatorTextAndRefusals) {
  const char* name = "1H";
  NuclideRequest request{NUCLIDE_TEXT, &name, nullptr};
  Run(LC_NUCLIDE_CALC, reinterpret_cast<u64>(&request));
  ASSERT_NE(context->result, 0u);
  const std::string text = reinterpret_cast<const char*>(context->result);
  // Reals are written with every digit of the library's number writer.
  auto real = [](f64 x) {
    char buffer[64];
    RealToBufferA(x, buffer, 0, 10);
    return std::string(buffer);
  };
  const std::string expected = "Name\t1H\tAtomic number [Z]\t1\tMass number [A]\t1\tSpin [hbar/2]\t1\tMass [AU]\t" +
                               real(1.007915032) + "\tGamma ratio [MHz/T]\t" + real(42.5763881) + "\tg-factor\t" +
                               real(rNucGfactor("1H")) + "\tMagnetic moment [J/T]\t" +
                               real(0.5 * 6.62606957e-34 * 42.5763881e6) + "\tQuadrupole momentum\t" + real(0.0) +
                               "\tAbundance [%]\t" + real(0.999885 * 100.0);
  EXPECT_EQ(text, expected);
  EXPECT_NEAR(std::stod(text.substr(text.find("g-factor\t") + 9)), 5.5855513885, 1e-9);
  EXPECT_LE(text.size(), kNuclideTextLimit);
  Run(LC_FREE_ARRAY, reinterpret_cast<u64>(&context->result));
  EXPECT_EQ(context->result, 0u);

  // An unknown nuclide leaves a null result; a kind the calculator does not have changes
  // nothing; none of them is a failure.
  const f64 one = 1.0;
  const char* unknown = "Xx";
  for (u32 kind : {u32{NUCLIDE_TESLA_TO_HZ}, u32{NUCLIDE_TEXT}}) {
    NuclideRequest r{kind, kind == NUCLIDE_TEXT ? static_cast<const void*>(&unknown) : &one, &unknown};
    context->result = 77;
    Run(LC_NUCLIDE_CALC, reinterpret_cast<u64>(&r));
    EXPECT_EQ(context->result, 0u) << kind;
    EXPECT_EQ(context->status, 0u) << kind;
  }
  for (u32 kind : {0u, 6u}) {
    NuclideRequest r{kind, &one, &name};
    context->result = 77;
    Run(LC_NUCLIDE_CALC, reinterpret_cast<u64>(&r));
    EXPECT_EQ(context->result, 77u) << kind;
    EXPECT_EQ(context->status, 0u) << kind;
  }
  Run(LC_NUCLIDE_CALC, 0);
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
}

// ---- LC_RUN --------------------------------------------------------------------------------

// LC_RUN writes the library's process-wide copy of the info block; the test puts it back.
class RunTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    std::memcpy(&saved, &LibraryAppInfo(), sizeof saved);
    InitAppInfoHeader(&block);
  }
  void TearDown() override {
    std::memcpy(&LibraryAppInfo(), &saved, sizeof saved);
    CommandTest::TearDown();
  }
  AppInfoBlock saved;
  AppInfoBlock block;
};

std::string Narrow(const wch* text) {
  std::string s;
  for (; *text; ++text) s.push_back(static_cast<char>(*text));
  return s;
}

TEST_F(RunTest, WindowKindSendsInitThenRunAndReturnsAfterRun) {
  static bool runHandlerReturned;
  runHandlerReturned = false;
  recorder.hook = [](u32 event, AppContext* c) -> u64 {
    if (event == EV_RUN) {
      // The application's main loop: it issues commands of its own and then quits.
      LibCommand(LC_NOP, c);
      LibCommand(LC_CLOSE_DATA, c);
      runHandlerReturned = true;
    }
    return 0;
  };
  block.appVersion[2] = 483;
  std::strcpy(block.title, "Tarnik 1.0.483");
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_TRUE(runHandlerReturned);
  EXPECT_EQ(context->status, 0u);
  const std::vector<u32> expected = {EV_COMMAND_BEGIN, EV_INIT, EV_RUN, EV_COMMAND_BEGIN, EV_COMMAND_END,
                                     EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_END};
  EXPECT_EQ(recorder.Codes(), expected);
  EXPECT_EQ(recorder.events[1].argument, reinterpret_cast<u64>(&block));  // EV_INIT carries the block
  EXPECT_EQ(recorder.events[2].argument, reinterpret_cast<u64>(&block));
  EXPECT_EQ(block.libVersion[0], 1u);
  EXPECT_EQ(block.libVersion[1], 0u);
  EXPECT_EQ(block.libVersion[2], 483u);
  EXPECT_EQ(Narrow(block.libBanner), "Velmora 1.0.483");
  EXPECT_NE(block.programFolder[0], 0);
  EXPECT_NE(block.programFileName[0], 0);
  EXPECT_EQ(std::memcmp(&LibraryAppInfo(), &block, sizeof block), 0);
  EXPECT_STREQ(LibraryAppInfo().title, "Tarnik 1.0.483");
}

TEST_F(RunTest, QuietWindowKindSendsNeitherInitNorRun) {
  context->flags = CTX_QUIET;
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(Narrow(block.libBanner), "Velmora 1.0.483");
}

// The console kind runs the front end installed above the framework (the library's own when
// none is, see the console tests); LC_RUN keeps the status its nested commands left. Other
// kinds do nothing. A front end hears of the data as an application does, through an event:
// its listener takes the drop, which then does not reach the callback.
AppContext* gFrontEndContext = nullptr;
u32 gFrontEndRuns = 0, gFrontEndDrops = 0;

TEST_F(RunTest, ConsoleKindRunsTheInstalledFrontEnd) {
  gFrontEndContext = nullptr;
  gFrontEndRuns = gFrontEndDrops = 0;
  const ConsoleFrontEnd previous = InstallConsoleFrontEnd(ConsoleFrontEnd{
      [](AppContext* c) {
        gFrontEndContext = c;
        ++gFrontEndRuns;
        c->listener = [](u32 event, AppContext*) {
          if (event != EV_DATA_CLOSED) return false;
          ++gFrontEndDrops;
          return true;
        };
        c->dataRoot = new cVoData(0);
        LibCommand(LC_CLOSE_DATA, c);  // the front end hears of it, the callback does not
      }});
  block.kind = APP_KIND_CONSOLE;
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(gFrontEndContext, context);
  EXPECT_EQ(gFrontEndRuns, 1u);
  EXPECT_EQ(gFrontEndDrops, 1u);
  EXPECT_EQ(recorder.Codes(), (std::vector<u32>{EV_COMMAND_BEGIN, EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_END}));
  EXPECT_EQ(Narrow(block.libBanner), "Velmora 1.0.483");

  // A front end whose last command failed: LC_RUN ends with that status and says so once.
  InstallConsoleFrontEnd(ConsoleFrontEnd{[](AppContext* c) { LibCommand(LC_RESERVED_112, c); }});
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_EQ(context->status, VO_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(recorder.Codes(), (std::vector<u32>{EV_COMMAND_BEGIN, EV_COMMAND_BEGIN, EV_COMMAND_END, EV_COMMAND_FAILED,
                                                EV_COMMAND_END, EV_COMMAND_FAILED}));
  InstallConsoleFrontEnd(previous);

  block.kind = 7;
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(recorder.Codes(), (std::vector<u32>{EV_COMMAND_BEGIN, EV_COMMAND_END}));
  EXPECT_EQ(LibraryAppInfo().kind, 7u);
}

// The text fields hold 1024 units whatever the capacity word claims; a small capacity cuts
// the texts, a claimed larger one is not trusted.
TEST_F(RunTest, BannerRespectsTheTextCapacity) {
  block.textCapacity = 8;
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_EQ(Narrow(block.libBanner), "Velmora");
  EXPECT_LE(StringLen(block.programFolder), 7u);
  block.textCapacity = 0xFFFFFFFFu;
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_EQ(Narrow(block.libBanner), "Velmora 1.0.483");
  block.textCapacity = 0;
  block.libBanner[0] = 0;
  Run(LC_RUN, reinterpret_cast<u64>(&block));
  EXPECT_EQ(block.libBanner[0], 0);
  EXPECT_EQ(block.libVersion[2], 483u);
}

// ---- Closing -------------------------------------------------------------------------------

TEST_F(CommandTest, FreeClosesTheDataAndTellsAWindowApplication) {
  context->dataRoot = new cVoData(0);
  recorder.events.clear();
  AppContext* doomed = context;
  context = LibCommand(LC_CREATE, nullptr);  // TearDown frees this one
  context->callback = RecordingCallback;
  EXPECT_EQ(LibCommand(LC_FREE, doomed), nullptr);
  EXPECT_EQ(recorder.Codes(), std::vector<u32>{EV_DATA_CLOSED});
}

// Closing the data only says so: whoever shows the data listens, whatever kind the
// application declared.
TEST_F(RunTest, CloseDataSendsItsEventWhateverTheKind) {
  for (u32 kind : {u32{APP_KIND_WINDOW}, u32{APP_KIND_CONSOLE}, 7u}) {
    LibraryAppInfo().kind = kind;
    context->dataRoot = new cVoData(0);
    Run(LC_CLOSE_DATA);
    EXPECT_EQ(context->dataRoot, nullptr);
    EXPECT_EQ(recorder.Codes(), (std::vector<u32>{EV_COMMAND_BEGIN, EV_DATA_CLOSED, EV_COMMAND_END})) << kind;
  }
}

}  // namespace

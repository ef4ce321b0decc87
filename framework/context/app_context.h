// The application context and the codes that pass through it: the application creates a
// context, stores its event callback in it and issues numbered commands (LibCommand,
// framework/commands/lib_command.h); the library answers through the context (status,
// result) and calls the application back with numbered events. Every floor of the framework
// stands on this header; only the command table and the entry point stand above them all.
#pragma once

#include "runtime/vo_types.h"

class cVoData;
struct AppContext;

// The application's event callback: event code and context; the answer is used by the few
// events that ask for one.
using AppCallback = u64 (*)(u32 event, AppContext* context);

// A front end that runs inside the library (the console menus) listens to its context beside
// the application's callback: it hears each event first, also on a quiet context or one
// without a callback, and answers true when the event was its own, which then goes no
// further.
using EventListener = bool (*)(u32 event, AppContext* context);

// Context flag bits. The library gives the other bits no meaning.
enum : u32 {
  CTX_NO_SNAPSHOT = 0x10000000u,   // no data snapshot around a task or script run
  CTX_KEEP_COMMAND = 0x20000000u,  // keep the command word after the command
  CTX_QUIET = 0x40000000u,         // send no events
  CTX_KEEP_COMMAND_B = 0x80000000u,  // the same as CTX_KEEP_COMMAND
};

struct AppContext {
  u32 flags;
  u32 status;   // ErrorCode of the last command
  u32 command;  // code of the running command
  AppCallback callback;
  u64 argument;  // saved before each command and restored after it
  u64 result;    // an integer, a pointer or the bits of an f64
  cVoData* dataRoot;  // owned; null while no data are loaded
  // The fit that the task runner's progress observer follows: the index of the observed set
  // (all ones while no fit runs) and the number of progress reports of the run so far.
  u64 fitObservedSet = VO_ALL;
  u64 fitProgressCount = 0;
  EventListener listener = nullptr;  // null: only the callback hears the events
};

// Command codes.
enum : u32 {
  LC_CREATE = 1,
  LC_FREE = 2,
  LC_RUN = 3,
  LC_ERROR_TEXT = 4,
  LC_ERROR_TEXT_A = 5,
  LC_SHELL_OPEN = 6,
  LC_LOCAL_TIME = 7,
  LC_EXTRACT_BLOCK = 94,
  LC_RUN_TASK = 95,
  LC_GET_FOLDER = 96,
  LC_OPEN_FOLDER = 97,
  LC_LOAD = 98,
  LC_GET_FOLDER_B = 99,
  LC_GET_FILE_NAME = 100,
  LC_GET_PATH = 101,
  LC_CLOSE_DATA = 102,
  LC_DELETE_OBJECT = 103,
  LC_COUNT_SETS = 104,
  LC_COUNT_PARAMETERS = 105,
  LC_LIST_PARAMETERS = 106,
  LC_NUCLIDE_CALC = 107,
  LC_EXPORT = 108,
  LC_COUNT_BLOCKS = 109,
  LC_GET_EXPERIMENT = 110,
  LC_NOTIFY = 111,
  LC_RESERVED_112 = 112,
  LC_GET_TYPE = 113,
  LC_GET_TYPE_NAME = 114,
  LC_UNDO = 115,
  LC_RESERVED_116 = 116,
  LC_GET_USER_SCRIPT = 117,
  LC_RUN_STORED_SCRIPT = 118,
  LC_NOP = 119,
  LC_GET_RECENT_FILES = 120,
  LC_SET_RECENT_FILES = 121,
  LC_RUN_SCRIPT = 122,
  LC_SET_USER_SCRIPT = 123,
  LC_FREE_ARRAY = 124,
  LC_FREE_ARRAY_B = 125,
  LC_SET_PARAMETER = 126,
  LC_GET_PARAMETER = 127,
  LC_GET_POINTS = 128,
  LC_GET_X_START = 129,
  LC_GET_X_END = 130,
  LC_GET_X_UNIT = 131,
  LC_GET_GRID = 132,
  LC_GET_SET_X_START = 133,
  LC_GET_SET_X_END = 134,
  LC_GET_SET_X_UNIT = 135,
  LC_GET_SET_GRID = 136,
  LC_SET_SETUP = 138,
  LC_GET_SETUP = 139,
  LC_GET_STATE = 140,
  LC_SET_STATE = 141,
  LC_WRITE_TEXT_FILE = 142,
  LC_COPY_FROM_OLDER = 143,
  LC_COPY_FROM_OLDEST = 144,
  LC_CON_MARKUP = 1000,
  LC_CON_PRINT = 1001,
  LC_CON_PRINT_A = 1002,
  LC_CON_MENU = 1003,
  LC_PLOT_CREATE = 10001,
  LC_PLOT_DRAW = 10002,
  LC_PLOT_DELETE = 10004,
  LC_PLOT_ORIENTATION = 10005,
  LC_USER_X_TO_DEVICE = 10007,
  LC_DEVICE_X_TO_USER = 10008,
  LC_USER_Y_TO_DEVICE = 10009,
  LC_DEVICE_Y_TO_USER = 10010,
  LC_PLOT_TO_SVG = 10011,
  LC_PLOT_ZOOM_Y = 10012,
  LC_PLOT_ZOOM_RECT = 10013,
  LC_PLOT_SET_RANGES = 10014,
  LC_POSITION_TEXT = 10015,
  LC_CURSOR_TEXT_H = 10016,
  LC_CURSOR_TEXT_V = 10017,
  LC_NEAREST_POINT = 10018,
  LC_SHOW_APODIZATION = 10019,
  LC_HIDE_APODIZATION = 10020,
  LC_SET_REFERENCE_FREQUENCY = 10021,
};

// Events sent to the application callback.
enum : u32 {
  EV_COMMAND_BEGIN = 1,
  EV_COMMAND_END = 2,
  EV_COMMAND_FAILED = 3,
  EV_APP_NAME = 9,
  EV_INIT = 10,
  EV_RUN = 11,
  EV_DATA_CLOSED = 15,
  EV_NOTIFY = 17,
  EV_TASK_REPORT = 20,
  EV_IMPORT = 30,
  EV_EXPORT = 40,
  EV_GET_PLOT = 51,
  EV_GET_CANVAS_FLAGS = 52,  // answered by the application, sent by no part of the library
  EV_STEP_DONE = 53,
  EV_UNDONE = 54,
  EV_FIT_START = 60,
  EV_FIT_PROGRESS = 63,
  EV_FIT_END = 64,
};

// ---- For the library's command families ------------------------------------------------

namespace vo {

// Sends an event: to the context's listener, and when the listener did not take it, to the
// callback when the context has one and is not quiet; returns the callback's answer (0 when
// the callback was not called). The argument slot and the command word are put back as
// they were before the call, so a command issued from inside the callback cannot leave the
// sending command with someone else's argument.
u64 SendEvent(AppContext* context, u32 event);

// Sends an event whatever the quiet bit says (EV_APP_NAME), but never to a missing callback;
// the listener hears it first as with SendEvent.
u64 SendEventEvenWhenQuiet(AppContext* context, u32 event);

// Asks the application for its name: clears the result slot and sends EV_APP_NAME. Returns
// the wide name the application left in the result slot, null when it gave none or the
// context has no callback.
const wch* AskApplicationName(AppContext* context);

}  // namespace vo

// The program's own messages to the user: alerts, the one question it asks and the message
// beep. They go through the library's user-interface hooks, so the desktop shows them in its
// message boxes and tests answer them with a scripted responder.
#pragma once

#include <string>

#include "runtime/vo_types.h"

// An alert with one button to close it.
void AppAlert(const std::string& text);

// A question with the buttons No and Yes; true for Yes.
bool AppAsk(const std::string& question);

// The beep of an information message.
void AppMessageBeep();

// A warning the user must read but need not answer, with its beep: what a step tells after a
// run that succeeded.
void AppWarning(const std::string& text);

// What a status's own text cannot say about a refusal: the file and the key or line it
// concerns ("acqus: ##$SW_h= 1e-300 ..."). The Bruker import and export leave such a note when
// they refuse a folder; the error report shows it under the status's text, once.
void NoteRefusal(ErrorCode status, const std::string& detail);
void ForgetRefusal();
// The note left with this status, forgotten once taken; "" when there is none.
std::string TakeRefusal(ErrorCode status);

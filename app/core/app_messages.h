// The program's own messages to the user: alerts, the one question it asks and the message
// beep. They go through the library's user-interface hooks, so the desktop shows them in its
// message boxes and tests answer them with a scripted responder.
#pragma once

#include <string>

// An alert with one button to close it.
void AppAlert(const std::string& text);

// A question with the buttons No and Yes; true for Yes.
bool AppAsk(const std::string& question);

// The beep of an information message.
void AppMessageBeep();

// The data-information text: what the program knows of an open data set (its file, origin,
// experiment, the acquisition parameters a chemist looks for, its size), one item a line.
#pragma once

#include "runtime/vo_types.h"

// At most this many bytes, the terminating zero included.
inline constexpr u64 kDataInfoTextSize = 8192;
// The file's path is shown with at most this many bytes.
inline constexpr u64 kDataInfoPathBytes = 1024;

// A new text of kDataInfoTextSize bytes describing data set `set`, lines separated by CR LF,
// UTF-8; items the set does not have are left out and raise no alert. The caller releases it
// with KillStringA. An item that does not fit whole is cut at a character boundary.
char* DataInfoText(u64 set);

// Appends caption and value of the set's parameter `key` to the zero-terminated text of `size`
// bytes when the set has the parameter; a missing one raises no alert.
void AppendParamLine(u64 set, char* text, u64 size, const char* key, const char* caption);

// SPDX-License-Identifier: MIT
// PCHOST_RECORD: the program's input written down as it runs, as a key
// script that a headless run (PCHOST_KEYS, with the PCHOST_CLOCK the head
// names) or the window (PCHOST_PLAY) replays to the same game. Each event is
// stamped with the retrace at which the program got it (real_time.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/keys.h"

namespace pc::detail {

// The head's line that gives the replay its time of day.
inline constexpr std::string_view kClockLine = "# PCHOST_CLOCK=";

// Opens the file PCHOST_RECORD names (nothing when it is unset) and writes
// the head: a comment with where it was played (played_in: "a window",
// "a page"), the program, its command line and the adapter a replay must have, then the time of day
// at the start as PCHOST_CLOCK. A file that cannot be opened, a link of another user's or anything
// but a regular file is refused (one line, exit code 125).
void StartRecording(const char* played_in);
bool Recording();
// One line for a key going down (a repeat when it is already down) or up,
// or for a close request, at retrace tick `tick`.
void RecordKey(uint64_t tick, Key key, bool down);
void RecordClose(uint64_t tick);
// Writes the lines recorded since the last call. A recording that cannot be
// written, or would grow past what a key script may hold, stops with one
// line on standard error; the program runs on.
void FlushRecording();
void StopRecording();

// "HH:MM:SS.hh".
std::string ClockText(uint32_t hundredths);
// The start clock that a recording's head gives, in the comment lines before
// its first event: *found and *hundredths when there is one. False, with
// *error ("line N: ..."), when the line is there but its time is bad.
bool FindRecordedClock(std::string_view script, bool* found, uint32_t* hundredths,
                       std::string* error);

}  // namespace pc::detail

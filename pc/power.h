// SPDX-License-Identifier: MIT
// The machine's life: its power-on by Start with the backend chosen, the
// close requests that reach the program through its close handler, and
// Exit, the one way out, so that the exit chain, the final snapshot and the
// terminal's restoration happen on every path; and the layer's own failures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/start.h"

namespace pc {

// The program's exit chain, as a DOS run-time keeps it: Exit takes the head,
// clears it and calls it, again and again until the head stays empty. A
// procedure that joins the chain saves the old head and puts it back when it
// runs, so every member runs once, newest first.
using ExitProcedure = void (*)();
extern ExitProcedure ExitProc;

// Ends the process with this code: writes the PCHOST_SNAPSHOT_EXIT snapshot
// (the screen as the program left it), runs the exit chain, shows a text
// screen the program wrote on the terminal, restores the terminal and closes
// the window and the audio device. Called again from inside the ending (an
// exit procedure that ends the program), it goes on from where the ending
// stands, with the new code.
[[noreturn]] void Exit(int code);

// A failure of the layer itself: one line "pc: MESSAGE" on standard error,
// then Exit(code).
[[noreturn]] void Fatal(const char* message, int code);

// A program's own last word, said where the person who started it looks:
// the line on standard error and, for a program started from a desktop
// without a terminal to keep it, in a message box as the layer's own
// failures are; returns once the box is dismissed.
void SayAtEnd(const std::string& line);

// What a close request (window closed, SIGINT, SIGTERM, the script's
// "close") does. With a handler, the layer calls it on the program's thread
// from inside the next layer call that waits or polls, and it is expected not
// to return (it ends the program its own way, through Exit). Without one, a
// close request is an Esc press and release on the keyboard.
using CloseHandler = void (*)();
void SetCloseHandler(CloseHandler handler);

// Called after every snapshot with its path less the extension, so that a
// program can write its own state beside the picture for replays and tests.
using SnapshotHook = void (*)(const std::string& path_stem);
void SetSnapshotHook(SnapshotHook hook);

// What the program waits for now, in a few words, for a host that shows the
// keys beside the picture (the page's key line and its touch controls):
// asked at every retrace, so that the answer can follow the screen. The
// text must outlive the call; none (or empty) says nothing.
using ActivityHook = std::string_view (*)();
void SetActivityHook(ActivityHook hook);

}  // namespace pc

// Inside the layer: the running machine's backend, the close requests and
// the keyboard handler's turn, which every other unit looks at.
namespace pc::detail {

struct Backend;
struct AdapterSettings;
struct VideoChoice;

// The program's answer to its activity hook ("" without one).
std::string_view CurrentActivity();

// The backend chosen by Start; before Start, the one UseBackendUntilStart
// gave. A machine used before Start without one ends the process.
const Backend& ActiveBackend();
// For a test program that drives the machine without Start: the backend it
// runs on until Start chooses.
void UseBackendUntilStart(const Backend& backend);
// The display adapter: false for PCHOST_VIDEO=none and when the window
// backend could not open a display.
bool AdapterPresent();
const AdapterSettings& Adapter();
// True for the headless and none backends: the time of day then counts from
// PCHOST_CLOCK instead of the host's clock.
bool VirtualClock();

// The window backend's settings: the title, full-screen default and gamepad
// keys of StartOptions with PCHOST_FULLSCREEN applied, and PCHOST_SCALE (0:
// not given, the backend chooses).
struct WindowSettings {
  std::string title;
  bool fullscreen = false;
  int scale = 0;
  GamepadKeys gamepad;
};
const WindowSettings& GetWindowSettings();

// Start's part inside the machine (start.cpp chooses the backend): whether
// it ran; the settings read for the program, with the window's taken from
// them and the options; the power-on with the chosen backend (signal
// handlers, Open, the power-on state).
bool Started();
// Whether standard output, made ready at the power-on to carry bytes as
// they are, is a terminal or console that shows colours and moves its cursor.
bool ConsoleShowsText();
void ReadStartSettings(const StartOptions& options, std::span<const VideoChoice> backends);
void PowerOn(const Backend& backend);
// The host's monotonic time (ns) at the power-on, where a backend on the
// host's clock starts the PC's: what it does to open (loading its
// libraries, making its window) passes while the program's first waits do.
uint64_t PoweredOnAt();
// The power-on state of the machine: video, text screen and keyboard.
void ResetMachine();

// A close request (SIGINT, SIGTERM, DeliverClose) waits to be handled: a
// backend's Sleep should return soon when this turns true.
bool CloseRequested();
// A backend that holds its input until the next retrace (real_time.h) takes
// the signals' close requests itself, in its waits, so that they too reach
// the program at a retrace: after LeaveSignalsToBackend the machine leaves
// them alone, and TakeSignalClose tells (once) that one came.
void LeaveSignalsToBackend();
bool TakeSignalClose();
// The user asked to close the program (window, SIGINT, SIGTERM, script).
void DeliverClose();
// Calls the close handler (once) or turns the request into Esc; true when it
// delivered those Esc bytes, which a wait for input must count as its input.
bool HandleCloseRequest();

// The program's keyboard handler is running: no Sleep or Poll meanwhile.
bool InsideDelivery();
void EnterDelivery();
void LeaveDelivery();

void CallSnapshotHook(const std::string& path_stem);

}  // namespace pc::detail

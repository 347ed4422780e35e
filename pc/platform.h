// SPDX-License-Identifier: MIT
// What the operating system does its own way, in one place: the running
// program's file, its arguments and files named in UTF-8, the player's
// folders, the replace of a file in one step, the standard streams and the
// requests to close. CMake builds pc/posix/platform.cpp or
// pc/windows/platform.cpp; the rest of the layer calls only these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Inside the layer
namespace pc::detail {

// The running program's file, absolute, in UTF-8 ("" where the system
// cannot say). Links are resolved, as the system resolved them to start it.
std::string RunningProgramFile();

// Where the system cannot say (no /proc): the program's file found from the
// name it was started by, as the shell found it (a name with a separator
// from the current folder, else on PATH), links resolved; "" where none is.
std::string ProgramFileFromName(const std::string& name);

// The command line as UTF-8 strings, the program's name first. A POSIX
// system passes main's own; Windows gives main its arguments in the ANSI
// code page, which cannot hold every name, so they are taken again from
// the wide-character command line.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The player's folders for the settings and for data files, with the
// project's own folder last and no separator after it ("" where the
// environment names none): $XDG_CONFIG_HOME/vorblix (~/.config/vorblix) and
// $XDG_DATA_HOME/vorblix (~/.local/share/vorblix), on Windows
// %APPDATA%\vorblix for both. Relative paths in the variables are ignored.
std::string UserSettingsFolder();
std::string UserDataFolder();

// What a program's usage says in this system's own words: the player's
// folders, each with the separator after it, as the variable that names
// them and as the folder itself ("$XDG_DATA_HOME/vorblix/" and, without it,
// "~/.local/share/vorblix/"; on Windows "%APPDATA%\vorblix\" and the
// folder found, "" without one), how a command line takes an "&" as a word
// ("'&'", in cmd.exe "^&"), and whether "man NAME" shows a manual.
struct UsageWords {
  std::string data_variable, data_folder;
  std::string settings_variable, settings_folder;
  std::string ampersand;
  bool manual_pages = false;
};
UsageWords SystemUsageWords();

// Makes the folder and those above it that are missing, for the player
// alone where the system has permissions. False with *error (a one-line
// reason) where one cannot be made.
bool MakeFolders(const std::string& path, std::string* error);

// Whether c separates the folders of a path: "/", on Windows also "\\".
bool IsPathSeparator(char c);

// Where the last separator of path stands (std::string_view::npos: none).
inline size_t LastPathSeparator(std::string_view path) {
  for (size_t at = path.size(); at-- > 0;) {
    if (IsPathSeparator(path[at])) return at;
  }
  return std::string_view::npos;
}

// The path of name inside folder, with the system's own separator.
std::string InFolder(const std::string& folder, std::string_view name);

// Whether name is one file's name in the folder it is given for, and
// nothing else: not empty, not "." or "..", no separator and no 0 byte; on
// Windows also no drive or stream (":"), none of the characters the system
// refuses, no final dot or blank (which it drops) and no device's name
// (CON, NUL, COM1, ..., with any extension).
bool IsPlainFileName(std::string_view name);

// The local time of day and date of when (localtime_r or localtime_s).
bool LocalTimeOf(std::time_t when, std::tm* local);

// std::fopen for a name in UTF-8 (Windows' fopen takes the ANSI code page).
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);

// The file at path, after the links to it, becomes bytes in one step: a
// new file in the same folder, written and flushed to the disk, then put in
// the old one's place by the system's replace, which writes through. A kill
// or a power cut at any instant leaves the old file or the new one; the new
// one keeps the old one's permissions. False with *error (a one-line
// reason, nothing left behind) where a step fails.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes, std::string* error);

// Opens path for reading in binary mode, without waiting (for a FIFO's
// writer) and never as the controlling terminal: the C library's
// descriptor, read with read(), or -1 (errno says why).
int OpenToReadWithoutWaiting(const std::string& path);

// Creates the file at path for writing where nothing has the name yet:
// the C library's descriptor, or -1 (errno EEXIST where the name is taken).
int CreateNewFile(const std::string& path);

// Opens path for writing, emptied: a regular file only, opened without
// waiting (a FIFO cannot stall the start). On a POSIX system only through
// links of the user's own or root's: anyone who may write a shared folder
// may plant a link there (Windows lets no user but an administrator make
// one). The C library's descriptor, written with write(), or -1 with
// *error (a phrase).
int OpenOwnFileToWrite(std::string path, std::string* error);

// Standard input, output or error missing at start (closed by the parent, or
// never given to a program started from a desktop) becomes the null
// device, before anything opens a file: the first file opened would
// otherwise take its place, and receive the program's output.
void OpenMissingStandardStreams();

// Makes the standard streams carry bytes as they are (Windows' C library
// would turn "\n" into "\r\n" and stop reading at Ctrl+Z) and a console
// take UTF-8 and ANSI escapes. True when standard output is a terminal or
// console that shows them.
bool StartConsoleText();

// Called for each request to close the program (Ctrl+C, SIGTERM; on
// Windows also Ctrl+Break and the console window's close, a logoff or a
// shutdown), on a thread or in a signal handler of its own: only an atomic
// store is safe in it. It returns true when the request is taken, false
// when the program is to end at once the system's way (the request came
// again while the first waits).
using CloseRequestHandler = bool (*)();
void CatchCloseRequests(CloseRequestHandler handler);

// Whether a person still sees what the program wrote to standard output's
// terminal once it has ended. A POSIX terminal outlives the program
// whenever standard output is one. A Windows console does when other
// programs share it (cmd.exe, a batch file): one made for this program
// alone, as a double-click on it makes one, closes with it, and a line
// written there is lost.
bool TerminalOutlivesProgram();
// That rule on Windows, for what it found: whether standard output is a
// console, and how many processes are attached to it.
inline bool ConsoleOutlivesProgram(bool output_is_console, unsigned console_processes) {
  return output_is_console && console_processes > 1;
}

// Sets an environment variable of this process, or removes it where value
// is nullptr (Windows keeps no variable with an empty value: "" removes it
// there too).
void SetVariable(const char* name, const char* value);

// The size of a page of memory, the unit the system hands memory over in.
size_t MemoryPageSize();

// Whether a desktop to open a window on may be there. On X and Wayland its
// address is in the environment (DISPLAY, WAYLAND_DISPLAY); a Windows
// program always has its session's desktop.
bool DesktopAnnounced();

// The sound system's own complaints kept off standard error, once SDL has
// opened its audio: ALSA writes several lines where a machine has no sound
// card (nothing to do elsewhere).
void QuietSoundSystem();

// Blocks until the descriptor (standard input's 0, a display's connection;
// -1 for none) has input, a close request comes or ns nanoseconds pass,
// in the kernel, without spinning: a POSIX signal ends the wait, on Windows
// the close handler's call does.
void WaitForInput(int descriptor, uint64_t ns);

}  // namespace pc::detail

// SPDX-License-Identifier: MIT
// DOS services: the command line, the program's own path and string output.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The parameters after the program name, as the host split them.
int ParameterCount();
std::string Parameter(int index);  // 1 .. ParameterCount()

// The command tail: the parameters joined by single blanks, cut to 127
// characters as DOS cuts it.
std::string CommandTail();

// The full real path of the running program file: the system's own record
// of it, else the name it was started by, resolved as the shell resolved it
// ("" where neither says).
std::string ProgramPath();

// A user's bytes (a path, a name) for a message of one line, quoted as the
// layer's own messages quote them: in double quotes, control bytes and bytes
// from 80h up as \xHH, cut after 80 characters.
std::string QuotedText(std::string_view text);

// INT 21h AH=09h: writes the bytes up to the first "$" to standard output
// unchanged (NUL bytes included), and onto the text screen at the cursor.
void WriteString(const char* dollar_terminated);

}  // namespace pc

namespace pc::detail {

// Start's part: the command line as the host gave it.
void SetArguments(int argc, char** argv);

}  // namespace pc::detail

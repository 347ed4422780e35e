// SPDX-License-Identifier: MIT
// Inside the layer, on Windows alone: what the seam's Windows units share.
// The system's names are UTF-16 and the layer's UTF-8, converted at each
// call; and a handle's file written whole.
#pragma once

// windows.h first: the other system headers need its types.
#include <windows.h>

#include <string>
#include <string_view>

namespace pc::detail {

// UTF-8 as UTF-16, and back; "" for text that is not UTF-8.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view wide);

// All of bytes into file, in as many writes as the system takes; false at
// the first that fails (GetLastError says why), *written (if given) telling
// how many went in.
bool WriteWhole(HANDLE file, std::string_view bytes, size_t* written = nullptr);

}  // namespace pc::detail

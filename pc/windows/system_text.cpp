// SPDX-License-Identifier: MIT
#include "pc/windows/system_text.h"

namespace pc::detail {

// Converts text by asking the system for the length first and then filling a string of that size,
// and writes buffers to a handle in a loop that counts what went in.
std::wstring Widen(std::string_view text) {
  if (text.empty()) return L"";
  const int size = static_cast<int>(text.size());
  // The explicit size keeps a terminator out of the count: the two bytes C3 A9 give length 1.
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return L"";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return "";
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

bool WriteWhole(HANDLE file, std::string_view bytes, size_t* written) {
  size_t done = 0;
  bool whole = true;
  while (done < bytes.size()) {
    // A DWORD holds 32 bits, so a write is capped at 1 GiB: 2.5 GiB goes as 1, 1 and 0.5.
    const DWORD chunk =
        static_cast<DWORD>(bytes.size() - done > 1u << 30 ? 1u << 30 : bytes.size() - done);
    DWORD wrote = 0;
    const bool ok = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr);
    done += wrote;
    // Stopping on zero bytes keeps the loop from spinning; a partial count is already in done.
    if (!ok || wrote == 0) {
      whole = false;
      break;
    }
  }
  if (written != nullptr) *written = done;
  return whole;
}

}  // namespace pc::detail

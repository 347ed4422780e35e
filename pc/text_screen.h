// Inside the layer: the 80 x 25 colour text screen as the terminal shows it
// when the program ends on a screen of its own.
#pragma once

#include <string>

namespace pc::detail {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// Plain UTF-8: rows 1 .. max(last non-blank row, cursor row - 1), trailing
// blanks dropped, each ended by "\n".
std::string RenderTextPlain();
// UTF-8 with ANSI colours, leaving the terminal's cursor where the text
// cursor stands and the colours reset.
std::string RenderTextAnsi();

}  // namespace pc::detail

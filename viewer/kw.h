// KW's start-up, its patch block and the ways a run ends. Every end goes
// through FinishRun, so the keyboard is drained before the process ends.
#pragma once

#include <cstdint>

namespace kw {

// The three configuration bytes, each stored in the executable right after
// its marker text; read from the loaded image at every use (volatile), so
// that editing the file changes the copy's behaviour.
uint8_t DigitLimit();
uint8_t SpaceCode();
uint8_t EnterCode();

extern char PictureName[256];  // NUL-terminated
extern uint8_t ExitCode;       // 255 at start

// The two work blocks: at least 2561 and 4096 paragraphs.
inline constexpr unsigned kDecodeAreaBytes = 2561 * 16;
inline constexpr unsigned kReadBufferBytes = 4096 * 16;
extern uint8_t* DecodeArea;
extern uint8_t* ReadBuffer;

// Messages are "$"-terminated byte strings, written as they stand.
extern const char kUsageMessage[];     // the empty command line's screen
extern const char kExplanationTail[];  // written by ExplainedExit after its message
extern const char kNoMemoryMessage[];  // "Manque de memoire.$"
extern const char kMissingPictureMessage[];
extern const char kReadErrorMessage[];     // "Erreur lors de la lecture.$"
extern const char kNotGifMessage[];        // "Pas un fichier GIF.$"
extern const char kNoImageBlockMessage[];  // "Bloc Image non trouve dans le fichier GIF.$"
extern const char kNoVgaMessage[];         // "VGA non trouve.$"
extern const char kNoVesaMessage[];        // "VESA non trouve.$"

[[noreturn]] void FatalExit(const char* message);
[[noreturn]] void ExplainedExit(const char* message);
[[noreturn]] void FinishRun();
void RestoreTextMode();
void DrainKeyboard();

// The command-line scan: builds PictureName from the tail (at most 127
// characters are read), running the keyboard test at every "&".
void ScanCommandTail(const char* tail, unsigned length);

// Obtains DecodeArea and ReadBuffer, once; "Manque de memoire." when it cannot.
void AllocateWorkBlocks();

// The program: start-up, the picture, the key wait. Never returns.
[[noreturn]] void RunKw();

}  // namespace kw

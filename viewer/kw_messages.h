// SPDX-License-Identifier: MIT
// Every text KW writes: "$"-terminated byte strings, written as they stand.
#pragma once

namespace kw {

extern const char kUsageMessage[];     // the empty command line's screen
extern const char kExplanationTail[];  // written by ExplainedExit after its message
extern const char kNoMemoryMessage[];  // "Manque de memoire.$"
extern const char kMissingPictureMessage[];
extern const char kReadErrorMessage[];     // "Erreur lors de la lecture.$"
extern const char kNotGifMessage[];        // "Pas un fichier GIF.$"
extern const char kNoImageBlockMessage[];  // "Bloc Image non trouve dans le fichier GIF.$"
extern const char kNoVgaMessage[];         // "VGA non trouve.$"
extern const char kNoVesaMessage[];        // "VESA non trouve.$"

}  // namespace kw

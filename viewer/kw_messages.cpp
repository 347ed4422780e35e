// SPDX-License-Identifier: MIT
// Every text KW writes, as the "$"-terminated byte strings the DOS string
// service takes. The multi-line screens start every line but the first with a
// NUL byte (one blank cell on the DOS screen) and end every line with CR LF.
#include "viewer/kw_messages.h"

namespace kw {

const char kUsageMessage[] =
    "  \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "\0         Write the .gif                (ex:  kw.exe pacman.gif ) \r\n"
    "\0         --------------    \r\n"
    "\0         L image .gif doit etre ecrit  (ex:  kw.exe pacman.gif ) \r\n"
    "\0         ----------------------------  \r\n"
    "\0         El .gif esta bien escrito     (ex:  kw.exe pacman.gif ) \r\n"
    "\0         -------------------------  \r\n"
    "\0     \r\n"
    "$";

// The long lines are wider than the 80-column screen, so that each note in
// parentheses wraps onto the next screen line.
const char kMissingPictureMessage[] =
    "  \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "\0    The requestred .gif is not present                                                   "
    "(must be located within the same folder as the game) \r\n"
    "\0  \r\n"
    "\0    Le .gif demande  n est pas present                                                   "
    "( doit etre dans le meme repertoire que le jeu) \r\n"
    "\0  \r\n"
    "\0    El .gif solicitado no es presente                                                    "
    "(anotar que el no debe estar en el mismo repertorio que el juego) \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "$";

const char kExplanationTail[] =
    "  \r\n"
    "\0  \r\n"
    "\0   For additional explanations, see KW.TXT   ( voir KW.TXT, ver KW.TXT ) \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "\0  \r\n"
    "\0  Press any key \r\n"
    "$";

const char kNoMemoryMessage[] = "Manque de memoire.$";
const char kReadErrorMessage[] = "Erreur lors de la lecture.$";
const char kNotGifMessage[] = "Pas un fichier GIF.$";
const char kNoImageBlockMessage[] = "Bloc Image non trouve dans le fichier GIF.$";
const char kNoVgaMessage[] = "VGA non trouve.$";
const char kNoVesaMessage[] = "VESA non trouve.$";

}  // namespace kw

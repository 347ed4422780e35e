// KW, the picture menu: shows a GIF and ends with the exit code of the key
// pressed. The PC layer is started first; the program never returns.
#include "pc/host.h"
#include "viewer/kw.h"

int main(int argc, char** argv) {
  pc::Start(argc, argv, {"KW", true});
  kw::RunKw();
}

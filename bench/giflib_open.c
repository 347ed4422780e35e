/* SPDX-License-Identifier: MIT */
/* The yardstick of kw_headless_start.sh: a program that only opens one GIF
 * with giflib, decodes it whole and exits 0, or 1 when it cannot. */
#include <gif_lib.h>
#include <stdio.h>

int main(int argc, char** argv) {
  int error = 0;
  GifFileType* gif = argc == 2 ? DGifOpenFileName(argv[1], &error) : NULL;
  if (gif == NULL || DGifSlurp(gif) != GIF_OK) {
    fprintf(stderr, "giflib_open: cannot decode %s\n", argc == 2 ? argv[1] : "(no file)");
    return 1;
  }
  DGifCloseFile(gif, &error);
  return 0;
}

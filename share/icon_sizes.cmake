# SPDX-License-Identifier: MIT
# The sizes makeicon draws the application icon in: the desktop's icon
# theme folders (share/) and the web edition's manifest (web/) take them all.
set(ICON_SIZES 16 22 24 32 48 64 128 256)

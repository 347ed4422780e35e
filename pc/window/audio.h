// SPDX-License-Identifier: MIT
// The speaker on the host's audio device, as loud as PCHOST_VOLUME says.
// The device is opened at the first tone (a program that never sounds, or
// runs at volume 0, never touches audio); without a device every tone is
// silence and nothing else changes.
#pragma once

#include <cstdint>

namespace pc::window {

// 0: silence; never one below kLowestTone (speaker.h), which the machine drops.
void AudioTone(unsigned hertz);
// While the PC is suspended the speaker is silent; on return it sounds the
// tone the program left on.
void AudioSuspend(bool suspended);
void AudioClose();

// Scales samples made at volume 50 to `volume` (0..100).
void ApplyVolume(int16_t* samples, int count, int volume);

}  // namespace pc::window

// The speaker on the host's audio device. The device is opened at the first
// tone (a program that never sounds never touches audio); without a device
// every tone is silence and nothing else changes.
#pragma once

namespace pc::window {

void AudioTone(unsigned hertz);  // 0: silence
void AudioClose();

}  // namespace pc::window

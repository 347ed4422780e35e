// SPDX-License-Identifier: MIT
// SDL audio for the speaker. The only state shared with SDL's audio thread
// is the time line of tone changes (pc/window/tone_timeline.h); the phase
// belongs to the callback.
#include "pc/window/audio.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "pc/platform.h"
#include "pc/settings.h"
#include "pc/window/tone_timeline.h"

namespace pc::window {
namespace {

// Small buffers: a click of a few milliseconds must not be swallowed.
constexpr Uint16 kBufferSamples = 512;

struct AudioState {
  SDL_AudioDeviceID device = 0;
  bool tried = false;
  int rate = 0;
  int volume = 50;  // read by the audio thread; set before the device starts
  ToneTimeline line;
  unsigned hertz = 0;  // the program's tone, kept while suspended
  bool suspended = false;
};
AudioState g_audio;

uint64_t SteadyNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void FillAudio(void* userdata, Uint8* stream, int length) {
  auto* state = static_cast<AudioState*>(userdata);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  RenderTones(&state->line, samples, length / 2, state->rate, SteadyNs());
  ApplyVolume(samples, length / 2, state->volume);
}

void OpenAudio() {
  g_audio.tried = true;
  g_audio.volume = detail::GetSettings().volume;
  if (g_audio.volume == 0) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  detail::QuietSoundSystem();
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = FillAudio;
  want.userdata = &g_audio;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  g_audio.rate = have.freq;
  g_audio.device = device;
  SDL_PauseAudioDevice(device, 0);
}

}  // namespace

void AudioTone(unsigned hertz) {
  g_audio.hertz = hertz;
  if (g_audio.suspended) return;
  if (hertz != 0 && !g_audio.tried) OpenAudio();
  // Stamped after the device opened, so that the change falls inside a
  // buffer still to be rendered.
  if (g_audio.device != 0) NoteTone(&g_audio.line, SteadyNs(), hertz);
}

void AudioSuspend(bool suspended) {
  if (suspended == g_audio.suspended) return;
  const unsigned hertz = g_audio.hertz;
  if (suspended) AudioTone(0);
  g_audio.suspended = suspended;
  if (!suspended) AudioTone(hertz);
  g_audio.hertz = hertz;
}

void ApplyVolume(int16_t* samples, int count, int volume) {
  if (volume == 50) return;  // the level the square wave is made at
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(samples[i] * volume / 50);
}

void AudioClose() {
  if (g_audio.device != 0) {
    SDL_CloseAudioDevice(g_audio.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audio.device = 0;
  }
}

}  // namespace pc::window

// SPDX-License-Identifier: MIT
// The PC speaker of the page, one for every program the page runs: a Web
// Audio square wave whose changes are placed on the audio clock at the PC
// time they were made, a fixed lead ahead, so that a click lasts as long as
// the program kept the tone on, however late the page's thread ran. Browsers
// start sound only after a key or a click on the page, so the audio context
// is made then. A silent speaker still costs the audio threads their work at
// every buffer, so after a second of silence the context is suspended; the
// next change wakes it and is placed on its clock, stopped meanwhile, a lead
// ahead, so that the click keeps its length.
(function () {
  if (globalThis.pcWebSpeaker) return;
  var LEAD = 0.05;           // seconds between a change's time and its sound
  var LATEST = 0.25;         // a change placed further ahead means the clocks parted
  var LEVEL = 6000 / 32768;  // the desktop's loudness, at volume 50
  var QUIET_MS = 1000;       // silence this long after the last change suspends

  var speaker = {
    context: null,
    oscillator: null,
    gate: null,    // on and off, at the scheduled times
    master: null,  // volume and the page's sound switch
    hertz: 0,
    level: LEVEL,
    muted: false,
    paused: false,
    anchorAudio: 0,
    anchorPc: -1,
    asleep: false,  // suspended here for the silence, not by the browser
    quietTimer: 0,

    unlock: function () {
      var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (!Context) return;
      if (!speaker.context) {
        speaker.context = new Context();
        speaker.oscillator = speaker.context.createOscillator();
        speaker.oscillator.type = 'square';
        speaker.gate = speaker.context.createGain();
        speaker.gate.gain.value = 0;
        speaker.master = speaker.context.createGain();
        speaker.oscillator.connect(speaker.gate);
        speaker.gate.connect(speaker.master);
        speaker.master.connect(speaker.context.destination);
        speaker.oscillator.start();
        speaker.applyLevel();
        speaker.sleepAfter(0);  // silent until the program's first sound
      }
      if (speaker.context.state === 'suspended' && !speaker.asleep) speaker.context.resume();
    },

    // Sound can be placed on the context's clock: it runs, or it sleeps
    // through a silence and wakes at the next change.
    running: function () {
      return speaker.context !== null &&
          (speaker.context.state === 'running' || speaker.asleep);
    },

    wake: function () {
      clearTimeout(speaker.quietTimer);
      if (!speaker.asleep) return;
      speaker.asleep = false;
      speaker.context.resume();
    },

    // Suspends the context once the silence from `at` (its clock) has
    // lasted QUIET_MS, unless a sound comes first. Its clock stops there,
    // so the next sound's line starts afresh.
    sleepAfter: function (at) {
      clearTimeout(speaker.quietTimer);
      var wait = Math.max(0, at - speaker.context.currentTime) * 1000 + QUIET_MS;
      speaker.quietTimer = setTimeout(function () {
        if (speaker.asleep || speaker.context.state !== 'running') return;
        if (speaker.hertz > 0 && !speaker.paused) return;
        speaker.asleep = true;
        speaker.anchorPc = -1;
        speaker.context.suspend();
      }, wait);
    },

    // A change to `hertz` (0: silence) at `seconds` of the program's clock.
    tone: function (hertz, seconds) {
      // A program may silence a silent speaker at every frame: no change.
      if (hertz === 0 && speaker.hertz === 0) return;
      speaker.hertz = hertz;
      if (!speaker.running() || speaker.paused) return;
      if (hertz > 0) speaker.wake();
      var now = speaker.context.currentTime;
      var at = speaker.anchorAudio + (seconds - speaker.anchorPc);
      if (speaker.anchorPc < 0 || seconds < speaker.anchorPc || at < now || at > now + LATEST) {
        // A new program (its clock starts at 0), the first sound, or a page
        // that stalled: the line starts again a lead ahead of now.
        speaker.anchorAudio = now + LEAD;
        speaker.anchorPc = seconds;
        at = speaker.anchorAudio;
      }
      if (hertz > 0) speaker.oscillator.frequency.setValueAtTime(hertz, at);
      speaker.gate.gain.setValueAtTime(hertz > 0 ? 1 : 0, at);
      if (hertz === 0) speaker.sleepAfter(at);
    },

    // The PC stopped (the page hidden): silent at once, and the line starts
    // afresh when it goes on, with the tone it had.
    pause: function (paused) {
      speaker.paused = paused;
      if (!speaker.running()) return;
      var sounding = !paused && speaker.hertz > 0;
      if (sounding) speaker.wake();
      var now = speaker.context.currentTime;
      speaker.gate.gain.cancelScheduledValues(now);
      speaker.gate.gain.setValueAtTime(0, now);
      speaker.anchorPc = -1;
      if (sounding) {
        speaker.oscillator.frequency.setValueAtTime(speaker.hertz, now);
        speaker.gate.gain.setValueAtTime(1, now);
      } else {
        speaker.sleepAfter(now);
      }
    },

    volume: function (volume) {
      speaker.level = (LEVEL * volume) / 50;
      speaker.applyLevel();
    },

    setMuted: function (muted) {
      speaker.muted = muted;
      speaker.applyLevel();
    },

    applyLevel: function () {
      if (speaker.master) speaker.master.gain.value = speaker.muted ? 0 : speaker.level;
    },
  };

  globalThis.pcWebSpeaker = speaker;
  if (typeof window !== 'undefined') {
    window.addEventListener('keydown', speaker.unlock, true);
    window.addEventListener('pointerdown', speaker.unlock, true);
  }
})();

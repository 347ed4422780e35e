// SPDX-License-Identifier: MIT
// The web backend's side in the page: the waits that hand the thread back to
// the browser, the canvas, the text screen, the speaker on Web Audio and the
// program's folder in the browser's storage. Linked into each program with
// --js-library; the page passes its canvas as Module.canvas, and what to draw
// on as Module.drawing (the canvas's OffscreenCanvas) where it has one.
mergeInto(LibraryManager.library, {
  $PcPage: {
    channel: null,
    resume: null, // the program's continuation while it waits
    timer: 0,
    turn: 0, // counts the waits, so that a late message wakes no later one
    context: null,
    image: null,
    textFont: null,
    mounted: null, // the folder kept in the browser's storage
    activity: '', // what the program last said it waits for
    screen: '', // the kind and size of screen the page was last told of

    // The program goes on from a wait. Its normal end (exit) unwinds the
    // stack by throwing ExitStatus, which is no failure: the page hears of
    // the end through onExit. Anything else thrown is the runtime's own
    // failure (a trap, an exception) and goes to the page as an abort.
    resumeProgram: function (wakeUp) {
      try {
        wakeUp();
      } catch (error) {
        if (error instanceof ExitStatus) return;
        if (Module['onAbort']) Module['onAbort'](error);
      }
    },

    // The program goes on from the wait numbered `turn`, unless a later
    // wait has begun or it has gone on already.
    goOn: function (turn) {
      if (turn !== PcPage.turn || !PcPage.resume) return;
      var resume = PcPage.resume;
      PcPage.resume = null;
      clearTimeout(PcPage.timer);
      PcPage.resumeProgram(resume);
    },

    // Timers started from timers are held to 4 ms at least after a few
    // rounds, which would stretch every shorter wait: those end through a
    // message, which starts a fresh round. A wait of 4 ms or more ends
    // through its timer alone, a task fewer than a timer and a message.
    wait: function (milliseconds, wakeUp) {
      if (!PcPage.channel) {
        PcPage.channel = new MessageChannel();
        PcPage.channel.port1.onmessage = function (message) {
          PcPage.goOn(message.data);
        };
      }
      var turn = ++PcPage.turn;
      PcPage.resume = wakeUp;
      var post = function () {
        PcPage.channel.port2.postMessage(turn);
      };
      if (milliseconds >= 4) {
        PcPage.timer = setTimeout(function () {
          PcPage.goOn(turn);
        }, milliseconds);
      } else if (milliseconds > 0) {
        PcPage.timer = setTimeout(post, milliseconds);
      } else {
        post();
      }
    },

    canvasContext: function (width, height) {
      // The page's OffscreenCanvas where it has one (Module.drawing), or
      // the canvas element itself.
      var canvas = Module['drawing'] || Module['canvas'];
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (!PcPage.context) PcPage.context = canvas.getContext('2d', {alpha: false});
      return PcPage.context;
    },

    // The page hears of a new kind or size of screen, not of every picture.
    shown: function (kind, width, height) {
      var now = kind + ' ' + width + ' ' + height;
      if (now === PcPage.screen) return;
      PcPage.screen = now;
      var canvas = Module['canvas'];
      canvas.dataset.screen = kind;
      if (Module['onScreen']) Module['onScreen'](kind, width, height);
    },
  },

  pc_web_wait__deps: ['$PcPage'],
  pc_web_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      PcPage.wait(milliseconds, wakeUp);
    });
  },

  pc_web_wake__deps: ['$PcPage'],
  pc_web_wake: function () {
    // From inside a key event: the program goes on after the event is done.
    if (PcPage.resume) PcPage.channel.port2.postMessage(PcPage.turn);
  },

  pc_web_show_picture__deps: ['$PcPage'],
  pc_web_show_picture: function (rgba, width, height, x, y, w, h) {
    var context = PcPage.canvasContext(width, height);
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    if (globalThis.pcDirtyLog) globalThis.pcDirtyLog.push(w * h);
    // Only the changed rectangle: the canvas marks no more than that as
    // damaged, and the compositor draws no more again.
    context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    PcPage.shown('picture', width, height);
  },

  // The 80 x 25 screen in 9 x 16 cells (720 x 400, the VGA's own text
  // picture), drawn at twice that size so that the page's scaling keeps the
  // glyphs sharp; each character is the code page 437 glyph the layer names.
  pc_web_show_text__deps: ['$PcPage'],
  pc_web_show_text: function (cells, glyphs, colours, cursorColumn, cursorRow) {
    var scale = 2;
    var context = PcPage.canvasContext(720 * scale, 400 * scale);
    var colour = function (index) {
      var at = colours + index * 3;
      return 'rgb(' + HEAPU8[at] + ',' + HEAPU8[at + 1] + ',' + HEAPU8[at + 2] + ')';
    };
    context.setTransform(scale, 0, 0, scale, 0, 0);
    context.fillStyle = colour(0);
    context.fillRect(0, 0, 720, 400);
    context.font = '16px monospace';
    context.textBaseline = 'top';
    var advance = context.measureText('M').width || 9;
    for (var row = 0; row < 25; ++row) {
      for (var column = 0; column < 80; ++column) {
        var at = cells + (row * 80 + column) * 2;
        var attribute = HEAPU8[at + 1];
        var background = (attribute >> 4) & 15;
        if (background !== 0) {
          context.fillStyle = colour(background);
          context.fillRect(column * 9, row * 16, 9, 16);
        }
        var glyph = HEAPU16[(glyphs >> 1) + HEAPU8[at]];
        if (glyph === 0x20 || glyph === 0xa0) continue;
        context.fillStyle = colour(attribute & 15);
        // Squeezed into the cell whatever the width of the page's font.
        context.setTransform((scale * 9) / advance, 0, 0, scale, scale * column * 9,
                             scale * row * 16);
        context.fillText(String.fromCharCode(glyph), 0, 0);
        context.setTransform(scale, 0, 0, scale, 0, 0);
      }
    }
    // The cursor, an underline in the cell's colour.
    var cell = cells + (cursorRow * 80 + cursorColumn) * 2;
    context.fillStyle = colour(HEAPU8[cell + 1] & 15);
    context.fillRect(cursorColumn * 9, cursorRow * 16 + 14, 9, 2);
    context.setTransform(1, 0, 0, 1, 0, 0);
    PcPage.shown('text', 720, 400);
  },

  pc_web_tone: function (hertz, seconds) {
    globalThis.pcWebSpeaker.tone(hertz, seconds);
  },
  pc_web_speaker_pause: function (paused) {
    globalThis.pcWebSpeaker.pause(paused !== 0);
  },
  pc_web_speaker_volume: function (volume) {
    globalThis.pcWebSpeaker.volume(volume);
  },

  pc_web_toggle_fullscreen: function () {
    if (Module['toggleFullscreen']) Module['toggleFullscreen']();
  },

  // What the program waits for now (its screen, or the keys it takes):
  // the page's key line and touch controls follow it.
  pc_web_activity__deps: ['$PcPage'],
  pc_web_activity: function (text, length) {
    PcPage.activity = UTF8ToString(text, length);
    if (Module['onActivity']) Module['onActivity'](PcPage.activity);
  },

  pc_web_note_retrace: function () {
    // Only where a measurement asked for it (the pacing benchmark).
    if (globalThis.pcPacingLog) globalThis.pcPacingLog.push(performance.now());
  },

  // Where the browser keeps no storage (a private window that refuses it)
  // the folder is simply not kept, as a disk that cannot be written.
  pc_web_open_storage__deps: ['$PcPage', '$FS', '$IDBFS'],
  pc_web_open_storage: function (folder) {
    var path = UTF8ToString(folder);
    return Asyncify.handleSleep(function (wakeUp) {
      try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
      } catch (error) {
        wakeUp();
        return;
      }
      PcPage.mounted = path;
      FS.syncfs(true, function () {
        PcPage.resumeProgram(wakeUp);
      });
    });
  },

  pc_web_save_storage__deps: ['$PcPage', '$FS'],
  pc_web_save_storage: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      if (!PcPage.mounted) {
        wakeUp();
        return;
      }
      FS.syncfs(false, function () {
        PcPage.resumeProgram(wakeUp);
      });
    });
  },
});

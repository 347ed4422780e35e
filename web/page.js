// SPDX-License-Identifier: MIT
// The page: the shell around the programs. It plays the part of the menu's
// shell script (KW's configured copy shows the menu picture, its exit code
// starts the game or ends the menu) and of DOS: each program gets its path,
// its arguments, its folder and its environment, and runs until it exits.
//
// The address sets what makes sense in a page: ?volume=0..100,
// ?fullscreen=1 (full screen from the first key or click, as browsers only
// allow it then), ?focus_pause=0; ?run=vorblix starts the game alone.
// ?record=1 records each program's run and offers the recordings for
// download when the page ends; ?play=NAME plays the recording NAME, served
// beside the page, in the first run of the program it was recorded from.
(function () {
  'use strict';

  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var ended = document.getElementById('ended');
  var endedText = document.getElementById('ended-text');
  var again = document.getElementById('again');
  var recordingsList = document.getElementById('recordings');
  var keys = document.getElementById('keys');
  var soundButton = document.getElementById('sound');
  var fullscreenButton = document.getElementById('fullscreen');
  var address = new URLSearchParams(location.search);

  var KEYS = {
    menu: '1 VORBLIX \u00b7 3 keyboard test \u00b7 Esc leave \u00b7 needs a keyboard',
    game:
      '\u2190 \u2192 move \u00b7 Space drop \u00b7 P pause \u00b7 Esc end the game \u00b7 ' +
      'Alt+Enter full screen \u00b7 needs a keyboard',
    test: 'the keyboard test, then the picture \u00b7 Esc goes back \u00b7 needs a keyboard',
  };

  // The settings of the address, as the PC layer's environment.
  var environment = {};
  [['volume', 'PCHOST_VOLUME'], ['fullscreen', 'PCHOST_FULLSCREEN'],
   ['focus_pause', 'PCHOST_FOCUS_PAUSE']].forEach(function (pair) {
    if (address.has(pair[0])) environment[pair[1]] = address.get(pair[0]);
  });

  // Where a run's recording lies in its file system (a fresh one each run,
  // outside the folder kept in the browser's storage).
  var RECORDINGS = '/recordings';
  var recording = address.get('record') === '1';
  var recordings = [];  // this start's, {name, url}, offered at the end
  var playing = null;   // {name, text, program}, until the run that plays it

  // A value the page did not make, shown as the layer shows one: quoted,
  // its bytes outside printable ASCII as \xHH, at most 80 of them.
  function quotedValue(value) {
    var bytes = new TextEncoder().encode(value);
    var out = '"';
    for (var i = 0; i < Math.min(bytes.length, 80); ++i) {
      var byte = bytes[i];
      out += byte < 0x20 || byte >= 0x7f ?
          '\\x' + (byte < 16 ? '0' : '') + byte.toString(16).toUpperCase() :
          String.fromCharCode(byte);
    }
    return out + (bytes.length > 80 ? '...' : '') + '"';
  }

  // A recording is fetched from beside the page only by a plain file name:
  // no folder, no way up, no other origin.
  function plainFileName(name) {
    return /^[A-Za-z0-9_][A-Za-z0-9._-]*$/.test(name) && name.indexOf('..') < 0;
  }

  // The recording ?play= names, and the program its head names (any run's
  // first program when it names none).
  function loadPlayed(name) {
    if (!plainFileName(name)) {
      return Promise.reject(new Error('?play=' + quotedValue(name) +
          ' is not the plain file name of a recording beside the page'));
    }
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.arrayBuffer();
    }).then(function (data) {
      var text = new Uint8Array(data);
      var head = /^# recorded in [^\n]*: program "([^"\n]*)"/m.exec(new TextDecoder().decode(text));
      var program = null;
      if (head) {
        program = Object.keys(PROGRAMS).find(function (key) {
          return PROGRAMS[key].path.split('/').pop() === head[1];
        });
        if (!program) {
          throw new Error(name + ' is a recording of ' + quotedValue(head[1]) +
              ', which this page does not run');
        }
      }
      playing = {name: name, text: text, program: program};
    });
  }

  // The download's name: the program and the time its run started.
  function recordingName(program, started) {
    var two = function (n) {
      return (n < 10 ? '0' : '') + n;
    };
    var name = program + '-' + started.getFullYear() + two(started.getMonth() + 1) +
        two(started.getDate()) + '-' + two(started.getHours()) + two(started.getMinutes()) +
        two(started.getSeconds());
    var taken = function (candidate) {
      return recordings.some(function (r) {
        return r.name === candidate + '.keys';
      });
    };
    var unique = name;
    for (var n = 2; taken(unique); ++n) unique = name + '-' + n;
    return unique + '.keys';
  }

  // What the run recorded, kept for the end: its download's name, or ''.
  function keepRecording(module, program, started) {
    var text;
    try {
      text = module.FS.readFile(RECORDINGS + '/run.keys');
    } catch (error) {
      return '';  // refused, or the program never started
    }
    if (text.length === 0) return '';
    var name = recordingName(program, started);
    recordings.push({name: name, url: URL.createObjectURL(new Blob([text], {type: 'text/plain'}))});
    return name;
  }

  var pictures = {};
  function loadPicture(name) {
    if (pictures[name]) return Promise.resolve(pictures[name]);
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.arrayBuffer();
    }).then(function (data) {
      pictures[name] = new Uint8Array(data);
      return pictures[name];
    });
  }

  // The programs, each at a fixed path: the score file's name follows from
  // the game's path as on DOS (VORBLIX.HIS beside VORBLIX.EXE), and the
  // programs' folder is kept in the browser's storage.
  var PROGRAMS = {
    vorblix: {factory: 'createVorblix', wasm: 'vorblix.wasm', path: '/dos/VORBLIX.EXE', keys: 'game'},
    kw3: {factory: 'createKw', wasm: 'kw3.wasm', path: '/dos/KW3.EXE', keys: 'menu'},
    kw6: {factory: 'createKw', wasm: 'kw6.wasm', path: '/dos/KW6.EXE', keys: 'test'},
  };

  // Runs one program to its end: {code, output} (output: what it wrote on
  // standard output and standard error), or {code: null} if it broke down.
  function run(name, args, picturesNeeded) {
    var program = PROGRAMS[name];
    keys.textContent = KEYS[program.keys];
    document.body.dataset.program = name;
    var played = null;
    if (playing && (playing.program === null || playing.program === name)) {
      played = playing;
      playing = null;
    }
    return Promise.all(picturesNeeded.map(loadPicture)).then(function () {
      return new Promise(function (resolve) {
        var output = '';
        var finished = false;
        var started = new Date();
        var module = null;
        var finish = function (result) {
          if (finished) return;
          finished = true;
          result.output = output;
          var kept = recording && module ? keepRecording(module, name, started) : '';
          window.pcRuns.push(
              {program: name, args: args, code: result.code, output: output, recording: kept});
          resolve(result);
        };
        window[program.factory]({
          canvas: canvas,
          arguments: args,
          thisProgram: program.path,
          locateFile: function (file) {
            return file.endsWith('.wasm') ? program.wasm : file;
          },
          print: function (text) {
            output += text + '\n';
          },
          printErr: function (text) {
            output += text + '\n';
            console.warn(name + ': ' + text);
          },
          preRun: [function (instance) {
            module = instance;
            var FS = module.FS;
            FS.symlink(program.path, '/proc/self/exe');
            FS.mkdir('/pictures');
            picturesNeeded.forEach(function (picture) {
              FS.writeFile('/pictures/' + picture, pictures[picture]);
            });
            FS.mkdirTree(program.path.substring(0, program.path.lastIndexOf('/')));
            FS.chdir(picturesNeeded.length ? '/pictures' : '/dos');
            Object.assign(module.ENV, environment);
            FS.mkdir(RECORDINGS);
            if (recording) module.ENV.PCHOST_RECORD = RECORDINGS + '/run.keys';
            if (played) {
              FS.writeFile(RECORDINGS + '/' + played.name, played.text);
              module.ENV.PCHOST_PLAY = RECORDINGS + '/' + played.name;
            }
          }],
          onScreen: function (kind, width, height) {
            canvas.dataset.width = width;
            canvas.dataset.height = height;
            if (kind === 'picture' && !window.pcFirstPicture) {
              window.pcFirstPicture = performance.now();
            }
          },
          toggleFullscreen: toggleFullscreen,
          onExit: function (code) {
            finish({code: code});
          },
          onAbort: function (what) {
            output += String(what) + '\n';
            finish({code: null});
          },
        });
      });
    });
  }

  // KW's exit code 1 is also every error: an error always writes a
  // message, a key never does.
  function failed(result) {
    return result.code === null || (result.code === 1 && result.output.trim() !== '');
  }

  function end(text) {
    document.body.dataset.program = '';
    endedText.textContent = text;
    recordingsList.replaceChildren();
    recordings.forEach(function (kept) {
      var link = document.createElement('a');
      link.href = kept.url;
      link.download = kept.name;
      link.textContent = kept.name;
      recordingsList.append(recordingsList.childElementCount ? ' \u00b7 ' : 'Recorded: ', link);
    });
    recordingsList.hidden = recordings.length === 0;
    ended.hidden = false;
    again.focus();
  }

  function explain(name, result) {
    var said = result.output.trim().split('\n').pop();
    return name + (result.code === null ? ' stopped' : ' ended with exit code ' + result.code) +
        (said ? ': ' + said : '.');
  }

  // menu/menu.sh's loop: the menu, then what its key chose, until Esc. The
  // page's menu has no entry 2 (the script's replay of its last recorded
  // game): kw3 still takes the key, which shows the menu again.
  function menu() {
    return run('kw3', ['menu.gif'], ['menu.gif']).then(function (shown) {
      if (failed(shown)) return end('KW could not show menu.gif: ' + shown.output.trim());
      switch (shown.code) {
        case 0:
          return end('The menu has ended.');
        case 2:
          return menu();
        case 1:
          return run('vorblix', [], []).then(function (game) {
            // The game ends with 0; anything else would only come back.
            if (game.code !== 0) return end(explain('VORBLIX', game));
            return menu();
          });
        case 3:
          return run('kw6', ['&', 'back.gif'], ['back.gif']).then(function (test) {
            // kw6 accepts Esc alone: anything else means it could not run.
            if (test.code !== 0) return end(explain('KW', test));
            return menu();
          });
        default:
          return end(explain('KW', shown));
      }
    });
  }

  function gameAlone() {
    return run('vorblix', [], []).then(function (game) {
      end(game.code === 0 ? 'VORBLIX has ended.' : explain('VORBLIX', game));
    });
  }

  function start() {
    ended.hidden = true;
    recordings.forEach(function (kept) {
      URL.revokeObjectURL(kept.url);
    });
    recordings = [];
    var flow = address.get('run') === 'vorblix' ? gameAlone : menu;
    var ready = address.has('play') ? loadPlayed(address.get('play')) : Promise.resolve();
    ready.then(flow).catch(function (error) {
      end('The page could not start: ' + error.message);
    });
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }

  fullscreenButton.addEventListener('click', function () {
    toggleFullscreen();
    fullscreenButton.blur();
  });
  soundButton.addEventListener('click', function () {
    var on = soundButton.getAttribute('aria-pressed') !== 'true';
    soundButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    soundButton.textContent = on ? 'Sound on' : 'Sound off';
    if (globalThis.pcWebSpeaker) {
      globalThis.pcWebSpeaker.unlock();
      globalThis.pcWebSpeaker.setMuted(!on);
    }
    soundButton.blur();
  });
  again.addEventListener('click', function () {
    again.blur();
    start();
  });
  if (environment.PCHOST_FULLSCREEN === '1') {
    var first = function () {
      window.removeEventListener('keydown', first, true);
      window.removeEventListener('pointerdown', first, true);
      if (!document.fullscreenElement) toggleFullscreen();
    };
    window.addEventListener('keydown', first, true);
    window.addEventListener('pointerdown', first, true);
  }

  window.pcRuns = [];
  start();
})();

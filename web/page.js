// SPDX-License-Identifier: MIT
// The page: the shell around the programs. It plays the part of the menu's
// shell script (KW's configured copy shows the menu picture, its exit code
// starts the game or ends the menu) and of DOS: each program gets its path,
// its arguments, its folder and its environment, and runs until it exits.
//
// The address sets what makes sense in a page: ?volume=0..100,
// ?fullscreen=1 (full screen from the first key or click, as browsers only
// allow it then), ?focus_pause=0; ?run=vorblix starts the game alone.
(function () {
  'use strict';

  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var ended = document.getElementById('ended');
  var endedText = document.getElementById('ended-text');
  var again = document.getElementById('again');
  var keys = document.getElementById('keys');
  var soundButton = document.getElementById('sound');
  var fullscreenButton = document.getElementById('fullscreen');
  var address = new URLSearchParams(location.search);

  var KEYS = {
    menu: '1 VORBLIX \u00b7 2 slow \u00b7 3 keyboard test \u00b7 Esc leave \u00b7 needs a keyboard',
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
    return Promise.all(picturesNeeded.map(loadPicture)).then(function () {
      return new Promise(function (resolve) {
        var output = '';
        var finished = false;
        var finish = function (result) {
          if (finished) return;
          finished = true;
          result.output = output;
          window.pcRuns.push({program: name, args: args, code: result.code, output: output});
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
          preRun: [function (module) {
            var FS = module.FS;
            FS.symlink(program.path, '/proc/self/exe');
            FS.mkdir('/pictures');
            picturesNeeded.forEach(function (picture) {
              FS.writeFile('/pictures/' + picture, pictures[picture]);
            });
            FS.mkdirTree(program.path.substring(0, program.path.lastIndexOf('/')));
            FS.chdir(picturesNeeded.length ? '/pictures' : '/dos');
            Object.assign(module.ENV, environment);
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
    ended.hidden = false;
    again.focus();
  }

  function explain(name, result) {
    var said = result.output.trim().split('\n').pop();
    return name + (result.code === null ? ' stopped' : ' ended with exit code ' + result.code) +
        (said ? ': ' + said : '.');
  }

  // menu/menu.sh's loop: the menu, then what its key chose, until Esc.
  function menu() {
    return run('kw3', ['menu.gif'], ['menu.gif']).then(function (shown) {
      if (failed(shown)) return end('KW could not show menu.gif: ' + shown.output.trim());
      switch (shown.code) {
        case 0:
          return end('The menu has ended.');
        case 1:
        case 2:
          return run('vorblix', shown.code === 2 ? ['-d'] : [], []).then(function (game) {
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
    (address.get('run') === 'vorblix' ? gameAlone : menu)().catch(function (error) {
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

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
// A setting the page cannot use is left out with a notice naming it.
//
// On a device with touch, until a key of a real keyboard is pressed, the
// keys the program waits for (it says which, see onActivity) stand as
// buttons beside or below the picture; they send the same key events a
// keyboard does.
(function () {
  'use strict';

  var canvas = document.getElementById('screen');
  // The programs draw on the canvas's OffscreenCanvas where the browser has
  // one: its pictures go to the compositor as they are drawn, without the
  // page's own frame (style, layout, paint, a commit) at every retrace.
  // window.pcScreen is what to read the picture back from.
  var drawing = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  window.pcScreen = drawing;
  var stage = document.getElementById('stage');
  var ended = document.getElementById('ended');
  var endedText = document.getElementById('ended-text');
  var again = document.getElementById('again');
  var recordingsList = document.getElementById('recordings');
  var keys = document.getElementById('keys');
  var soundButton = document.getElementById('sound');
  var fullscreenButton = document.getElementById('fullscreen');
  var noticesList = document.getElementById('notices');
  var address = new URLSearchParams(location.search);

  // Every line the page shows is at most 80 characters, as the layer's.
  var LONGEST_LINE = 80;
  function line(text) {
    return text.length <= LONGEST_LINE ? text : text.substring(0, LONGEST_LINE - 3) + '...';
  }

  function notice(text) {
    var item = document.createElement('li');
    item.textContent = line(text);
    noticesList.append(item);
    noticesList.hidden = false;
  }

  // The settings of the address (the page column of the layer's settings
  // table, which a test holds this list to), checked as the PC layer checks
  // them in its environment; a value it would refuse is left out (the default
  // stays) with a notice, so that a mistyped address still plays.
  var zeroOrOne = function (value) {
    return value === '0' || value === '1';
  };
  var SETTINGS = [
    {name: 'volume', variable: 'PCHOST_VOLUME', what: 'a volume 0..100',
     valid: function (value) {
       return /^[0-9]{1,9}$/.test(value) && Number(value) <= 100;
     }},
    {name: 'fullscreen', variable: 'PCHOST_FULLSCREEN', what: '0 or 1', valid: zeroOrOne},
    {name: 'focus_pause', variable: 'PCHOST_FOCUS_PAUSE', what: '0 or 1', valid: zeroOrOne},
  ];
  // The address's other names, which the page reads itself.
  var PAGE_NAMES = ['run', 'record', 'play'];
  var environment = {};
  SETTINGS.forEach(function (setting) {
    if (!address.has(setting.name)) return;
    var value = address.get(setting.name);
    if (setting.valid(value)) {
      environment[setting.variable] = value;
    } else {
      notice('?' + setting.name + '=' + quotedValue(value, 24) + ' is not ' + setting.what +
          ': the default is used');
    }
  });
  address.forEach(function (value, name) {
    var known = PAGE_NAMES.indexOf(name) >= 0 || SETTINGS.some(function (setting) {
      return setting.name === name;
    });
    if (!known) notice('?' + quotedValue(name, 24) + ' is not a setting of this page: left out');
  });

  // Where a run's recording lies in its file system (a fresh one each run,
  // outside the folder kept in the browser's storage).
  var RECORDINGS = '/recordings';
  var recording = address.get('record') === '1';
  var recordings = [];  // this start's, {name, url}, offered at the end
  var playing = null;   // {name, text, program}, until the run that plays it

  // A value the page did not make, shown as the layer shows one: quoted,
  // its bytes outside printable ASCII as \xHH, at most `most` of them (80).
  function quotedValue(value, most) {
    most = most || 80;
    var bytes = new TextEncoder().encode(value);
    var out = '"';
    for (var i = 0; i < Math.min(bytes.length, most); ++i) {
      var byte = bytes[i];
      out += byte < 0x20 || byte >= 0x7f ?
          '\\x' + (byte < 16 ? '0' : '') + byte.toString(16).toUpperCase() :
          String.fromCharCode(byte);
    }
    return out + (bytes.length > most ? '...' : '') + '"';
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
      return Promise.reject(new Error('?play=' + quotedValue(name, 16) +
          ': not a plain file name beside the page'));
    }
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(quotedValue(name, 32) + ': ' + response.status);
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
          throw new Error(quotedValue(name, 16) + ' records ' + quotedValue(head[1], 12) +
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
  // programs' folder is kept in the browser's storage. `choices` names what
  // the menu's digits start (menu/menu.sh), `key` the menu's key that
  // starts the program.
  var PROGRAMS = {
    vorblix: {factory: 'createVorblix', wasm: 'vorblix.wasm', path: '/dos/VORBLIX.EXE', key: '1'},
    kw3: {factory: 'createKw', wasm: 'kw3.wasm', path: '/dos/KW3.EXE',
          choices: {'1': 'VORBLIX', '3': 'keyboard test', Esc: 'leave'}},
    kw6: {factory: 'createKw', wasm: 'kw6.wasm', path: '/dos/KW6.EXE', key: '3',
          choices: {Esc: 'goes back'}},
  };

  // The program's wasm file, compiled as it streams in where the server
  // names its type, from its bytes where it does not (application/
  // octet-stream is common): neither is a failure. A failure to fetch or
  // to compile is reported through `failed`.
  function instantiateFrom(file, failed) {
    return function (imports, receive) {
      fetch(file, {credentials: 'same-origin'}).then(function (response) {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        var type = (response.headers.get('content-type') || '').split(';')[0].trim();
        if (type === 'application/wasm' && WebAssembly.instantiateStreaming) {
          return WebAssembly.instantiateStreaming(response, imports);
        }
        return response.arrayBuffer().then(function (bytes) {
          return WebAssembly.instantiate(bytes, imports);
        });
      }).then(function (result) {
        receive(result.instance);
      }, failed);
      return {};
    };
  }

  // Runs one program to its end: {code, output} (output: what it wrote on
  // standard output and standard error), or {code: null, output: why} if
  // the runtime failed (the wasm not loaded, an abort, an exception).
  function run(name, args, picturesNeeded) {
    var program = PROGRAMS[name];
    current = name;
    document.body.dataset.program = name;
    var played = null;
    if (playing && (playing.program === null || playing.program === name)) {
      played = playing;
      playing = null;
    }
    follow('');
    return Promise.all(picturesNeeded.map(loadPicture)).then(function () {
      return new Promise(function (resolve) {
        var output = '';
        var finished = false;
        var started = new Date();
        var module = null;
        var finish = function (result) {
          if (finished) return;
          finished = true;
          result.output = result.code === null ? result.why : output;
          var kept = recording && module ? keepRecording(module, name, started) : '';
          window.pcRuns.push(
              {program: name, args: args, code: result.code, output: output, recording: kept});
          resolve(result);
        };
        var broke = function (what) {
          var why = what instanceof Error ? what.message : String(what);
          console.error(name + ': ' + why);
          finish({code: null, why: why});
        };
        window[program.factory]({
          canvas: canvas,
          drawing: drawing,
          arguments: args,
          thisProgram: program.path,
          instantiateWasm: instantiateFrom(program.wasm, broke),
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
          onActivity: follow,
          toggleFullscreen: toggleFullscreen,
          onExit: function (code) {
            finish({code: code});
          },
          onAbort: broke,
        }).catch(broke);
      });
    });
  }

  // The program's last line, for an end the page did not expect.
  function explain(name, result) {
    if (result.code === null) return name + ' stopped: ' + result.output;
    var said = result.output.trim().split('\n').pop();
    return name + ' ended with exit code ' + result.code + (said ? ': ' + said : '.');
  }

  function end(text) {
    current = '';
    follow('');
    document.body.dataset.program = '';
    endedText.textContent = line(text);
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

  // menu/menu.sh's loop: the menu, then what its key chose, until Esc. The
  // exit code alone says what the menu's key was: a failure to run is the
  // runtime's (code null), never read from what KW wrote. The page's menu
  // has no entry 2 (the script's replay of its last recorded game): kw3
  // still takes the key, which shows the menu again.
  function menu() {
    return run('kw3', ['menu.gif'], ['menu.gif']).then(function (shown) {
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

  var FLOWS = {menu: menu, vorblix: gameAlone};

  function start() {
    ended.hidden = true;
    recordings.forEach(function (kept) {
      URL.revokeObjectURL(kept.url);
    });
    recordings = [];
    var asked = address.get('run');
    var flow = FLOWS[asked] || menu;
    var ready = address.has('play') ? loadPlayed(address.get('play')) : Promise.resolve();
    ready.then(flow).catch(function (error) {
      end('Not started: ' + error.message);
    });
  }

  // --- What the program waits for: the key line and the touch controls.

  var current = '';   // the program running, '' between runs
  var activity = '';  // what it said it waits for (see pc::SetActivityHook)

  // A key of the touch controls: the KeyboardEvent code it sends, its label.
  var KEY = {
    Left: {code: 'ArrowLeft', label: '\u2190'},
    Right: {code: 'ArrowRight', label: '\u2192'},
    Drop: {code: 'Space', label: 'Drop'},
    Space: {code: 'Space', label: 'Space'},
    Pause: {code: 'KeyP', label: 'Pause'},
    Esc: {code: 'Escape', label: 'Esc'},
    Enter: {code: 'Enter', label: 'Enter'},
    Backspace: {code: 'Backspace', label: '\u232b'},
  };
  for (var digit = 1; digit <= 9; ++digit) {
    KEY[String(digit)] = {code: 'Digit' + digit, label: String(digit)};
  }

  // What the game's screens take: the key line, and the touch keys on the
  // left and on the right of the picture (below it in portrait).
  var GAME = {
    startup: {line: '', left: [], right: []},
    instructions: {line: 'any key starts the game', left: [], right: ['Drop']},
    playing: {line: '\u2190 \u2192 move \u00b7 Space drop \u00b7 P pause \u00b7 Esc end the game',
              left: ['Left', 'Right'], right: ['Drop', 'Pause', 'Esc']},
    paused: {line: 'paused: any key goes on', left: [], right: ['Pause', 'Esc']},
    gameover: {line: 'game over: any key goes on', left: [], right: ['Drop']},
    entry: {line: 'type your name \u00b7 Backspace rubs out \u00b7 Enter takes it',
            left: ['Name'], right: ['Backspace', 'Enter']},
    table: {line: 'Esc leaves \u00b7 any other key plays again', left: [], right: ['Space', 'Esc']},
    text: {line: '', left: [], right: []},
  };

  // KW says "choice" and the keys its copy accepts ("choice 1 2 3 Esc");
  // where the page names what its keys start, a key it has no use for (the
  // menu's 2) is not offered.
  function kwKeys(words) {
    var named = PROGRAMS[current].choices;
    var choices = named || {};
    var keysTaken = words.slice(1).filter(function (key) {
      return !named || key in named;
    });
    var said = keysTaken.map(function (key) {
      return choices[key] ? key + ' ' + choices[key] : key;
    }).join(' \u00b7 ');
    var digits = keysTaken.filter(function (key) {
      return /^[1-9]$/.test(key);
    });
    return {line: said, left: digits, right: keysTaken.filter(function (key) {
      return !/^[1-9]$/.test(key);
    })};
  }

  function waitsFor(said) {
    if (!current) return {line: '', left: [], right: []};
    var words = said.split(' ');
    if (current === 'vorblix') return GAME[words[0]] || GAME.startup;
    if (words[0] === 'choice') return kwKeys(words);
    if (words[0] === 'keytest') {
      return {line: 'the keyboard test: any key shows its codes \u00b7 Esc ends it', left: [],
              right: ['Esc']};
    }
    return {line: '', left: [], right: []};
  }

  // The line under the picture: what the keys do now, and a recording
  // that waits for its program.
  function follow(said) {
    activity = said;
    var now = waitsFor(said);
    var text = now.line;
    if (playing && current === 'kw3') {
      text = 'a recording is waiting: press ' + PROGRAMS[playing.program].key;
    } else if (now.line && !touchShown) {
      text += ' \u00b7 Alt+Enter full screen';
    }
    keys.textContent = line(text);
    document.body.dataset.waits = said.split(' ')[0];
    layTouchKeys(now);
  }

  // Touch: the controls stand while the device has touch and no key of a
  // real keyboard has been pressed.
  var touchShown = false;
  var padLeft = document.getElementById('pad-left');
  var padRight = document.getElementById('pad-right');
  var nameField = document.getElementById('name');
  var laidOut = '';

  function showTouch(show) {
    if (show === touchShown) return;
    touchShown = show;
    document.body.classList.toggle('touch', show);
    laidOut = null;
    follow(activity);
  }

  // The key goes in as the keyboard's does: the page's key events, which
  // the program's backend turns into the PC's scan codes, its typematic
  // and its recording.
  function sendKey(code, down) {
    window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup',
        {code: code, key: code, bubbles: true, cancelable: true}));
  }
  // A press shorter than this is stretched to it, so that the program sees
  // it down at one retrace and up at a later one, as a finger's tap means.
  var SHORTEST_PRESS_MS = 60;
  function pressKey(code) {
    sendKey(code, true);
    setTimeout(function () {
      sendKey(code, false);
    }, SHORTEST_PRESS_MS);
  }

  function touchButton(name) {
    var key = KEY[name];
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    button.textContent = key.label;
    button.dataset.code = key.code;
    var downAt = -1;
    var release = function () {
      if (downAt < 0) return;
      var held = performance.now() - downAt;
      downAt = -1;
      button.classList.remove('down');
      setTimeout(function () {
        sendKey(key.code, false);
      }, Math.max(0, SHORTEST_PRESS_MS - held));
    };
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      if (downAt >= 0) return;
      downAt = performance.now();
      if (key.code === 'Backspace' && !nameField.hidden) {
        // The field shows the name as the program has it.
        typed = typed.substring(0, typed.length - 1);
        nameField.value = typed;
      }
      button.classList.add('down');
      if (button.setPointerCapture) {
        try {
          button.setPointerCapture(event.pointerId);
        } catch (error) {
          // a pointer the page does not own any more
        }
      }
      sendKey(key.code, true);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
    button.addEventListener('contextmenu', function (event) {
      event.preventDefault();
    });
    button.release = release;
    return button;
  }

  function layTouchKeys(now) {
    var layout = touchShown ? current + ':' + now.left.join(',') + '|' + now.right.join(',') : '';
    if (layout === laidOut) return;
    laidOut = layout;
    // A key taken away under the finger is let go: it would stay down.
    document.querySelectorAll('.pad .key').forEach(function (button) {
      button.release();
    });
    padLeft.replaceChildren();
    padRight.replaceChildren();
    nameField.hidden = true;
    if (!touchShown) return;
    var place = function (pad, names) {
      names.forEach(function (name) {
        if (name === 'Name') {
          nameField.hidden = false;
          pad.append(nameField);
        } else if (KEY[name]) {
          pad.append(touchButton(name));
        }
      });
    };
    place(padLeft, now.left);
    place(padRight, now.right);
    if (!nameField.hidden) {
      nameField.value = '';
      typed = '';
      nameField.focus({preventScroll: true});
    }
  }

  // The name entry with the phone's own keyboard: what the field gains is
  // sent as key presses, what it loses as Backspace; Enter as Enter.
  var typed = '';
  function codeOfCharacter(character) {
    if (/^[a-z]$/i.test(character)) return 'Key' + character.toUpperCase();
    if (/^[0-9]$/.test(character)) return 'Digit' + character;
    if (character === ' ') return 'Space';
    return '';
  }
  nameField.addEventListener('input', function () {
    var value = Array.from(nameField.value).filter(function (character) {
      return codeOfCharacter(character) !== '';
    }).join('');
    var same = 0;
    while (same < value.length && same < typed.length && value[same] === typed[same]) ++same;
    var delay = 0;
    var later = function (code) {
      setTimeout(function () {
        pressKey(code);
      }, delay);
      delay += 2 * SHORTEST_PRESS_MS;
    };
    for (var gone = typed.length - same; gone > 0; --gone) later('Backspace');
    for (var i = same; i < value.length; ++i) later(codeOfCharacter(value[i]));
    typed = value;
    if (nameField.value !== value) nameField.value = value;
  });
  nameField.addEventListener('keydown', function (event) {
    // The field's own keys never reach the program directly: a phone's
    // keyboard sends them without a key code, a real one through `input`.
    event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
      pressKey('Enter');
    } else if (event.key === 'Backspace' && nameField.value === '') {
      // Nothing left in the field to take away: the name may still hold
      // what the buttons or a key typed.
      pressKey('Backspace');
    }
  });
  nameField.addEventListener('keyup', function (event) {
    event.stopPropagation();
  });

  if (navigator.maxTouchPoints > 0) showTouch(true);
  window.addEventListener('pointerdown', function (event) {
    if (event.pointerType === 'touch') showTouch(true);
  }, true);
  window.addEventListener('keydown', function (event) {
    if (event.isTrusted && event.target !== nameField) showTouch(false);
  }, true);

  // --- The page's own controls.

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
  if (location.protocol === 'file:') {
    // Browsers refuse a page from disk its own files (the programs).
    end('Opened from disk: serve this folder (make web-run, or any static server).');
    again.hidden = true;
    return;
  }
  if (address.has('run') && !FLOWS[address.get('run')]) {
    notice('?run=' + quotedValue(address.get('run'), 24) +
        ' is not a program of this page (vorblix): the menu is shown');
  }
  // Installable (the manifest, named only here: from disk the browser
  // would refuse to read it), kept for offline use, an update picked up
  // (sw.js).
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  if (navigator.serviceWorker) {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('no offline copy: ' + error.message);
    });
  }
  start();
})();

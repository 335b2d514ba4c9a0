// The page's worker: runs the program, one fresh module instance per run,
// and is its driver (the Module.stervolrHost of src/host/web_host.js).
//
// build_site.js puts this file into stervolr-worker.js after the program's
// own JavaScript (createStervolr) and its WebAssembly as base64
// (STERVOLR_WASM), all inside one function that the page starts as a
// worker from a Blob: a page opened from file:// may start no worker from a
// file, nor fetch() one.
//
// Messages from the page:
//   { type: 'run', batch: ArrayBuffer | null, environment: ['87=Y'], typed: bool }
//       typed: the console panel is the input (a terminal: each line typed
//       comes as a line, and the report is a device that shows each line
//       at its line end); otherwise the batch's bytes, as a file
//   { type: 'line', bytes: Uint8Array }   a line typed, with its LF
//   { type: 'end' }                       the end of the batch (Ctrl-Z)
//   { type: 'stop' }                      the user interrupt (Ctrl-C)
// Messages to the page:
//   { type: 'output', pieces: [{ handle, bytes }] }  1 the report, 2 standard
//       error, 5 the console; in the order the program wrote them
//   { type: 'progress', consumed, total }  bytes of the batch read so far
//   { type: 'waiting' }                    the program waits for a line
//   { type: 'exit', code }
//   { type: 'failed', message }            the module could not run

var CONSOLE = 5;
// How often a batch run lets the worker's messages in (the Stop) and tells
// the page how far it is, in milliseconds.
var PAUSE_EVERY = 50;
// Output goes to the page in pieces of about this size, and at every pause.
var POST_SIZE = 1 << 18;

var compiled = null;

// Compiled once per worker; each run instantiates it anew, so nothing of a
// run (its memory, the streams, the pending error) outlives it.
function compiledModule() {
  if (!compiled) {
    var text = atob(STERVOLR_WASM);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    compiled = WebAssembly.compile(bytes);
  }
  return compiled;
}

var run = null;

function startRun(message) {
  var state = {
    batch: message.batch ? new Uint8Array(message.batch) : null,
    position: 0,
    typed: message.typed,
    lines: [],
    ended: false,
    waiter: null,
    environment: message.environment || [],
    takingInterrupts: false,
    stopAsked: false,
    lastPause: performance.now(),
    pieces: [],
    // The output not yet in a piece: bytes of one handle, gathered in place.
    gathered: new Uint8Array(POST_SIZE),
    gatheredCount: 0,
    gatheredHandle: -1,
    posted: false,
    finished: false,
  };
  run = state;

  function closePiece() {
    if (state.gatheredCount === 0) return;
    state.pieces.push({ handle: state.gatheredHandle, bytes: state.gathered.slice(0, state.gatheredCount) });
    state.gatheredCount = 0;
  }

  function post() {
    closePiece();
    if (state.pieces.length === 0) return;
    var transfer = state.pieces.map(function (piece) { return piece.bytes.buffer; });
    self.postMessage({ type: 'output', pieces: state.pieces }, transfer);
    state.pieces = [];
    state.posted = true;
  }

  function progress() {
    if (state.batch) self.postMessage({ type: 'progress', consumed: state.position, total: state.batch.length });
  }

  function interrupted() { return state.stopAsked && state.takingInterrupts; }

  // The answer to a read of up to `size` bytes, now.
  function takeInput(size) {
    if (interrupted()) return 'INTERRUPTED';
    if (state.batch) {
      var count = Math.min(size, state.batch.length - state.position);
      var bytes = state.batch.subarray(state.position, state.position + count);
      state.position += count;
      return bytes;
    }
    if (state.lines.length > 0) {
      var line = state.lines[0];
      var part = line.subarray(0, size);
      if (part.length === line.length) state.lines.shift();
      else state.lines[0] = line.subarray(size);
      return part;
    }
    return state.ended ? 0 : null;
  }

  var host = {
    read: function (handle, view) {
      if (handle !== 0) return 'EBADF';
      var now = performance.now();
      var answer = null;
      if (!state.batch || now - state.lastPause < PAUSE_EVERY) answer = takeInput(view.length);
      if (answer !== null) {
        if (typeof answer !== 'object') return answer;
        view.set(answer);
        return answer.length;
      }
      // A pause, or typed input that is not there yet: the program waits,
      // and the worker takes its messages meanwhile.
      post();
      progress();
      if (!state.batch) self.postMessage({ type: 'waiting' });
      return new Promise(function (resolve) {
        state.waiter = function () {
          var later = takeInput(view.length);
          if (later === null) return false;
          state.waiter = null;
          state.lastPause = performance.now();
          resolve(typeof later === 'object' ? { bytes: later } : later);
          return true;
        };
        if (state.batch) setTimeout(state.waiter, 0);
      });
    },
    write: function (handle, bytes) {
      if (handle !== 1 && handle !== 2 && handle !== CONSOLE) return 'EBADF';
      if (interrupted()) return 'INTERRUPTED';
      if (handle !== state.gatheredHandle || state.gatheredCount + bytes.length > POST_SIZE) {
        closePiece();
        state.gatheredHandle = handle;
      }
      if (bytes.length > POST_SIZE) {
        state.pieces.push({ handle: handle, bytes: bytes.slice() });
      } else {
        state.gathered.set(bytes, state.gatheredCount);
        state.gatheredCount += bytes.length;
      }
      // The first output goes at once: the page shows the report's first
      // lines while the rest is computed. Then a piece at a time.
      if (!state.posted || state.pieces.length > 0 || state.typed) post();
      return bytes.length;
    },
    openConsole: function () { return CONSOLE; },
    close: function () { return 0; },
    kind: function (handle) {
      if (handle === 0) return { device: state.typed, terminal: state.typed };
      if (handle === 1) return { device: state.typed, terminal: state.typed };
      return { device: true, terminal: true };
    },
    environment: function () { return state.environment; },
    takeInterrupts: function (taken) { state.takingInterrupts = taken; },
    exit: function (code) {
      state.finished = true;
      post();
      progress();
      self.postMessage({ type: 'exit', code: code });
      if (run === state) run = null;
    },
  };

  compiledModule().then(function (module) {
    return createStervolr({
      stervolrHost: host,
      arguments: [],
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); }, fail);
        return {};
      },
      onAbort: function (what) { fail(what); },
      print: function () {},
      printErr: function () {},
    });
  }).catch(fail);

  function fail(what) {
    if (state.finished) return;
    state.finished = true;
    if (run === state) run = null;
    self.postMessage({ type: 'failed', message: String(what && what.message ? what.message : what) });
  }
}

self.onmessage = function (event) {
  var message = event.data;
  if (message.type === 'run') {
    if (!run) startRun(message);
    return;
  }
  if (!run) return;
  if (message.type === 'line') run.lines.push(new Uint8Array(message.bytes));
  else if (message.type === 'end') run.ended = true;
  else if (message.type === 'stop') run.stopAsked = true;
  if (run.waiter) run.waiter();
};

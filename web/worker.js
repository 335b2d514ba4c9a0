// The page's worker: runs the program, one fresh module instance per run,
// through run.js's run(), the same one the npm package exports.
//
// build_site.js puts this file into stervolr-worker.js after the program's
// own JavaScript (createStervolr), run.js and the program's WebAssembly as
// base64 (STERVOLR_WASM), all inside one function that the page starts as a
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

// How often a batch run lets the worker's messages in (the Stop) and tells
// the page how far it is, in milliseconds.
var PAUSE_EVERY = 50;
// Output goes to the page in pieces of about this size, and at every pause.
var POST_SIZE = 1 << 18;

var compiled = null;

// Compiled once per worker; each run instantiates it anew.
function compiledModule() {
  if (!compiled) {
    var text = atob(STERVOLR_WASM);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    compiled = WebAssembly.compile(bytes);
  }
  return compiled;
}

var runProgram = stervolrRunner(createStervolr, compiledModule);
var current = null;

function startRun(message) {
  var batch = !message.typed && message.batch ? new Uint8Array(message.batch) : null;
  var state = {
    input: batch ? null : stervolrTypedInput(),
    stop: new AbortController(),
    pieces: [],
    // The output not yet in a piece: bytes of one handle, gathered in place.
    gathered: new Uint8Array(POST_SIZE),
    gatheredCount: 0,
    gatheredHandle: -1,
    posted: false,
  };
  current = state;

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

  function progress(consumed) {
    if (batch) self.postMessage({ type: 'progress', consumed: consumed, total: batch.length });
  }

  function output(handle, bytes) {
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
    if (!state.posted || state.pieces.length > 0 || !batch) post();
  }

  var variable = (message.environment || []).filter(function (entry) { return entry.indexOf('87=') === 0; })[0];
  runProgram(batch, {
    env87: variable === undefined ? undefined : variable.slice(3),
    input: state.input,
    signal: state.stop.signal,
    pauseEvery: PAUSE_EVERY,
    onOutput: output,
    onPause: function (consumed) {
      post();
      progress(consumed);
    },
    onWait: function () {
      post();
      self.postMessage({ type: 'waiting' });
    },
  }).then(function (result) {
    post();
    if (batch) progress(batch.length);
    if (current === state) current = null;
    self.postMessage({ type: 'exit', code: result.exitCode });
  }, function (what) {
    if (current === state) current = null;
    self.postMessage({ type: 'failed', message: String(what && what.message ? what.message : what) });
  });
}

self.onmessage = function (event) {
  var message = event.data;
  if (message.type === 'run') {
    if (!current) startRun(message);
    return;
  }
  if (!current) return;
  if (message.type === 'line') current.input && current.input.line(message.bytes);
  else if (message.type === 'end') current.input && current.input.end();
  else if (message.type === 'stop') current.stop.abort();
};

// The program run on bytes in memory, and its driver (the
// Module.stervolrHost of src/host/web_host.js): the batch is bytes handed
// over as a file's are, or lines typed one by one as at a terminal; the
// report and standard error go back to the caller. The npm package's run()
// and the page's worker (worker.js) both run the program through this one
// driver.
//
//   var run = stervolrRunner(createStervolr, compiledModule);
//   run(batch, { env87, quiet, strict }) -> a Promise of
//       { report: Uint8Array, exitCode, diagnostics: string }
//
// createStervolr is the program's module factory (stervolr.js);
// compiledModule() gives a Promise of its compiled WebAssembly, made once
// by the caller, so each run only instantiates it: a fresh instance per
// run, so nothing of a run (its memory, the streams, the pending error)
// outlives it.
//
// More options, for callers that show a run as it goes (the page's worker):
//   signal     an AbortSignal: its abort is the user interrupt (Ctrl-C),
//              taken once, at the program's next read or write; the run
//              ends with 255 and its report so far
//   input      stervolrTypedInput(): the batch is typed, line by line, at a
//              terminal (batch is then null)
//   onOutput(handle, bytes)  every write as it comes, 1 the report, 2
//              standard error, 5 the console; `bytes` is valid only during
//              the call. The result then holds no report nor diagnostics
//   onPause(consumed, total) a pause of a run from bytes: the caller's
//              events are let in (the Stop), and consumed bytes of the
//              batch's total are read
//   onWait()   the program waits for a typed line
//   pauseEvery how often a run from bytes pauses, in milliseconds (50)

var STERVOLR_CONSOLE = 5;

// Lines typed at a terminal, as they come: line(bytes) with the line's LF,
// end() for the end of the batch (Ctrl-Z).
function stervolrTypedInput() {
  var input = {
    lines: [],
    ended: false,
    wake: null,
    line: function (bytes) {
      input.lines.push(new Uint8Array(bytes));
      if (input.wake) input.wake();
    },
    end: function () {
      input.ended = true;
      if (input.wake) input.wake();
    },
  };
  return input;
}

function stervolrRunner(createStervolr, compiledModule) {
  var clock = typeof performance === 'object' ? function () { return performance.now(); } : Date.now;

  // Bytes of one stream gathered in one buffer that doubles as it fills.
  function collector() {
    var buffer = new Uint8Array(1 << 16);
    var length = 0;
    return {
      push: function (bytes) {
        if (length + bytes.length > buffer.length) {
          var larger = new Uint8Array(Math.max(buffer.length * 2, length + bytes.length));
          larger.set(buffer.subarray(0, length));
          buffer = larger;
        }
        buffer.set(bytes, length);
        length += bytes.length;
      },
      bytes: function () { return buffer.slice(0, length); },
    };
  }

  return function run(batch, options) {
    options = options || {};
    var input = options.input || null;
    // Bytes only: text has no one encoding the batch's bytes would be.
    if (batch instanceof ArrayBuffer) batch = new Uint8Array(batch);
    else if (ArrayBuffer.isView(batch)) batch = new Uint8Array(batch.buffer, batch.byteOffset, batch.byteLength);
    else if (!(batch === null && input)) {
      return Promise.reject(new TypeError('run: the batch is bytes (a Uint8Array, a Buffer or an ArrayBuffer), ' +
                                          'or null with options.input'));
    }
    var pauseEvery = options.pauseEvery === undefined ? 50 : options.pauseEvery;
    var environment = options.env87 === undefined || options.env87 === null ? [] : ['87=' + options.env87];
    var args = [];
    if (options.quiet) args.push('--quiet');
    if (options.strict) args.push('--strict');

    var report = collector();
    var standardError = collector();
    var output = options.onOutput || function (handle, bytes) {
      if (handle === 1) report.push(bytes);
      else if (handle === 2) standardError.push(bytes);
    };

    var position = 0;
    var waiter = null;
    var takingInterrupts = false;
    var stopAsked = false;
    var lastPause = clock();
    var finished = false;
    var signal = options.signal || null;

    // The interrupt is taken once, as a signal is: the read or write that
    // answers it is the one left, and termination's own hand-over of the
    // report's last block after it goes through.
    function claimInterrupt() {
      if (!stopAsked || !takingInterrupts) return false;
      stopAsked = false;
      return true;
    }
    function onAbort() {
      stopAsked = true;
      if (waiter) waiter();
    }

    // The answer to a read of up to `size` bytes now, or null: nothing yet.
    function takeInput(size) {
      if (claimInterrupt()) return 'INTERRUPTED';
      if (batch) {
        var count = Math.min(size, batch.length - position);
        var bytes = batch.subarray(position, position + count);
        position += count;
        return bytes;
      }
      if (input.lines.length > 0) {
        var line = input.lines[0];
        var part = line.subarray(0, size);
        if (part.length === line.length) input.lines.shift();
        else input.lines[0] = line.subarray(size);
        return part;
      }
      return input.ended ? 0 : null;
    }

    return new Promise(function (resolve, reject) {
      function settle() {
        finished = true;
        if (signal) signal.removeEventListener('abort', onAbort);
        if (input) input.wake = null;
      }
      function fail(what) {
        if (finished) return;
        settle();
        reject(what instanceof Error ? what : new Error(String(what)));
      }

      var host = {
        read: function (handle, view) {
          if (handle !== 0) return 'EBADF';
          var answer = null;
          if (!batch || clock() - lastPause < pauseEvery) answer = takeInput(view.length);
          if (answer !== null) {
            if (typeof answer !== 'object') return answer;
            view.set(answer);
            return answer.length;
          }
          // A pause, or typed input that is not there yet: the program
          // waits, and the caller's events come in meanwhile.
          if (batch) {
            if (options.onPause) options.onPause(position, batch.length);
          } else if (options.onWait) {
            options.onWait();
          }
          return new Promise(function (wakeUp) {
            var answered = false;
            waiter = function () {
              if (answered) return;
              var later = takeInput(view.length);
              if (later === null) return;
              answered = true;
              waiter = null;
              if (input) input.wake = null;
              lastPause = clock();
              // The bytes themselves: the view may belong to a memory
              // that has grown meanwhile.
              wakeUp(typeof later === 'object' ? { bytes: later } : later);
            };
            if (input) input.wake = waiter;
            if (batch) setTimeout(waiter, 0);
          });
        },
        write: function (handle, bytes) {
          if (handle !== 1 && handle !== 2 && handle !== STERVOLR_CONSOLE) return 'EBADF';
          if (claimInterrupt()) return 'INTERRUPTED';
          output(handle, bytes);
          return bytes.length;
        },
        openConsole: function () { return STERVOLR_CONSOLE; },
        close: function () { return 0; },
        // Typed input is a terminal, and so is the report then: each line
        // shows at its line end. Standard error and the console are the
        // screen.
        kind: function (handle) {
          var typed = !batch;
          if (handle === 0 || handle === 1) return { device: typed, terminal: typed };
          return { device: true, terminal: true };
        },
        environment: function () { return environment; },
        takeInterrupts: function (taken) { takingInterrupts = taken; },
        exit: function (code) {
          if (finished) return;
          settle();
          var result = { exitCode: code, report: new Uint8Array(0), diagnostics: '' };
          if (!options.onOutput) {
            result.report = report.bytes();
            result.diagnostics = new TextDecoder().decode(standardError.bytes());
          }
          resolve(result);
        },
      };

      if (signal) {
        if (signal.aborted) stopAsked = true;
        signal.addEventListener('abort', onAbort);
      }
      Promise.resolve(compiledModule()).then(function (module) {
        return createStervolr({
          stervolrHost: host,
          arguments: args,
          instantiateWasm: function (imports, receive) {
            WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); }, fail);
            return {};
          },
          onAbort: fail,
          print: function () {},
          printErr: function () {},
        });
      }).catch(fail);
    });
  };
}

if (typeof module === 'object' && module && module.exports) {
  module.exports = { stervolrRunner: stervolrRunner, stervolrTypedInput: stervolrTypedInput };
}

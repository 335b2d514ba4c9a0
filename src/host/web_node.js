// stervolr.js started by Node.js is the program itself, as the native one
// runs: `node stervolr.js < batch.txt > report.txt`. Standard input and
// output are bytes, the console (the banner) is standard error, the
// variable "87" comes from the environment, and the process ends with the
// program's exit code. Loaded any other way (the page's worker, require()),
// the file only defines createStervolr.
//
// Node.js keeps its own handling of signals: Ctrl-C ends it at once, with
// no hand-over of the buffered report, and an interrupt ignored at the
// start is not kept ignored (Node.js resets the signals' handling as it
// starts). The README says so to its users.
if (typeof require === 'function' && typeof module === 'object' && require.main === module) {
  (function () {
    var fs = require('fs');
    var path = require('path');
    var tty = require('tty');

    // The console: the handle the program opens by the name "con". With no
    // DOS console to hand, standard error stands in, as it does for the
    // native program without a terminal.
    var CONSOLE = 5;
    // The files opened by path (the FILE argument), by handle from 6 on.
    var files = {};
    var nextFile = CONSOLE + 1;
    var descriptor = function (handle) {
      if (handle === CONSOLE) return 2;
      return handle in files ? files[handle] : handle;
    };
    // A short sleep while a descriptor set non-blocking has nothing ready.
    var pause = new Int32Array(new SharedArrayBuffer(4));
    var wait = function () { Atomics.wait(pause, 0, 0, 5); };

    var host = {
      read: function (handle, bytes) {
        for (;;) {
          try {
            return fs.readSync(descriptor(handle), bytes, 0, bytes.length, null);
          } catch (error) {
            if (error.code === 'EAGAIN') wait();
            else if (error.code === 'EOF') return 0;
            else return error.code;
          }
        }
      },
      write: function (handle, bytes) {
        for (;;) {
          try {
            return fs.writeSync(descriptor(handle), bytes, 0, bytes.length);
          } catch (error) {
            if (error.code === 'EAGAIN') wait();
            else return error.code;
          }
        }
      },
      openConsole: function () {
        try {
          fs.fstatSync(2);
          return CONSOLE;
        } catch (error) {
          return error.code;
        }
      },
      // The path's bytes as they are: Node.js takes a Buffer for a path.
      openFile: function (bytes) {
        try {
          files[nextFile] = fs.openSync(Buffer.from(bytes), 'r');
          return nextFile++;
        } catch (error) {
          return error.code;
        }
      },
      close: function (handle) {
        if (!(handle in files)) return 0;
        try {
          fs.closeSync(files[handle]);
          return 0;
        } catch (error) {
          return error.code;
        } finally {
          delete files[handle];
        }
      },
      kind: function (handle) {
        try {
          return { device: fs.fstatSync(descriptor(handle)).isCharacterDevice(), terminal: tty.isatty(descriptor(handle)) };
        } catch (error) {
          return { device: false, terminal: false };
        }
      },
      // Node.js lists a variable whose name is a number, such as "87",
      // among process.env's names but gives no value for it. Linux shows
      // the process's environment, byte for byte, in /proc/self/environ;
      // elsewhere (macOS, Windows) Node.js's diagnostic report holds the
      // environment with every value, as text (UTF-8 bytes here).
      environment: function () {
        var entries;
        try {
          entries = fs.readFileSync('/proc/self/environ', 'latin1').split('\0');
        } catch (error) {
          var variables = (process.report && process.report.getReport().environmentVariables) || {};
          entries = Object.keys(variables).map(function (name) {
            return Buffer.from(name + '=' + variables[name], 'utf8').toString('latin1');
          });
        }
        return entries.filter(function (entry) { return entry.indexOf('87=') === 0; });
      },
      takeInterrupts: function () {},
      // Every write went straight to its descriptor: nothing is left to
      // hand over.
      exit: function (code) { process.exit(code); },
    };

    // The .wasm beside this file, read here: emscripten's own loader would
    // fetch() it, which takes no file path.
    createStervolr({
      stervolrHost: host,
      wasmBinary: fs.readFileSync(path.join(__dirname, 'stervolr.wasm')),
      arguments: process.argv.slice(2),
    });
  })();
}

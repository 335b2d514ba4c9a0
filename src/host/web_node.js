// stervolr.js started by Node.js is the program itself, as the native one
// runs: `node stervolr.js < batch.txt > report.txt`. Standard input and
// output are bytes, the console (the banner) is standard error, the
// variable "87" comes from the environment, and the process ends with the
// program's exit code. Loaded any other way (the page's worker, require()),
// the file only defines createStervolr.
//
// The user interrupt (Ctrl-C: SIGINT, or SIGQUIT) is taken at the
// program's waits, as the native program takes it in its reads: a read
// of a pipe or a terminal is made while Node.js's event loop runs, so its
// signal handler can cut that read short, and a long run from a file lets
// the loop run every PAUSE_EVERY milliseconds. The program then ends with
// 255 and hands over its report so far. An interrupt ignored at the start
// is not kept ignored: Node.js resets the signals' handling as it starts,
// and the program cannot learn it; a write that waits for room is not cut
// short; and a read that must block outside the event loop (a socket, or
// no /proc) leaves the signal to Node.js meanwhile, which ends at once.
// The README says so to its users.
if (typeof require === 'function' && typeof module === 'object' && require.main === module) {
  (function () {
    var fs = require('fs');
    var net = require('net');
    var path = require('path');
    var tty = require('tty');
    var util = require('util');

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

    // The interrupt: taken while the program takes interrupts (its reads
    // and writes may then answer INTERRUPTED), and once for each signal.
    var PAUSE_EVERY = 50;
    var WAIT_STEP = 10;
    var interrupt = { taken: false, arrived: false, listening: false, wakeWaiter: null };
    var claimInterrupt = function () {
      if (!interrupt.taken || !interrupt.arrived) return false;
      interrupt.arrived = false;
      return true;
    };
    var onInterrupt = function () {
      interrupt.arrived = true;
      if (interrupt.wakeWaiter) interrupt.wakeWaiter();
    };
    var lastPause = Date.now();

    // The descriptor a read waits on: a pipe or a terminal opened anew,
    // non-blocking, where Linux allows it (/proc/self/fd), so that a read
    // with nothing ready comes back and the event loop can run meanwhile.
    // A read that blocked in Node.js's own threads would keep the process
    // from ending. It reads the same pipe or terminal; the descriptor the
    // program was given keeps its own mode.
    var waitable = {};
    var waitableDescriptor = function (fd) {
      if (!(fd in waitable)) {
        waitable[fd] = -1;
        try {
          var status = fs.fstatSync(fd);
          if (status.isFIFO() || status.isCharacterDevice()) {
            waitable[fd] = fs.openSync('/proc/self/fd/' + fd, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
          }
        } catch (error) {
          waitable[fd] = -1;
        }
      }
      return waitable[fd];
    };

    var blocking = {};
    var mayBlock = function (fd) {
      if (!(fd in blocking)) {
        try {
          blocking[fd] = !fs.fstatSync(fd).isFile();
        } catch (error) {
          blocking[fd] = false;
        }
      }
      return blocking[fd];
    };

    var listen = function (on) {
      if (on === interrupt.listening) return;
      interrupt.listening = on;
      var signals = process.platform === 'win32' ? ['SIGINT'] : ['SIGINT', 'SIGQUIT'];
      signals.forEach(function (name) {
        if (on) process.on(name, onInterrupt);
        else process.removeListener(name, onInterrupt);
      });
    };

    var readNow = function (fd, bytes) {
      for (;;) {
        try {
          return fs.readSync(fd, bytes, 0, bytes.length, null);
        } catch (error) {
          if (error.code === 'EAGAIN') wait();
          else if (error.code === 'EOF') return 0;
          else return error.code;
        }
      }
    };

    // A read of a non-blocking descriptor that waits in the event loop:
    // the bytes, or INTERRUPTED when the interrupt comes first.
    var readWaiting = function (fd, bytes) {
      var attempt = function () {
        if (claimInterrupt()) return 'INTERRUPTED';
        try {
          return fs.readSync(fd, bytes, 0, bytes.length, null);
        } catch (error) {
          if (error.code === 'EAGAIN') return null;
          return error.code === 'EOF' ? 0 : error.code;
        }
      };
      var now = attempt();
      if (now !== null) return now;
      return new Promise(function (resolve) {
        var timer = null;
        var again = function () {
          clearTimeout(timer);
          var later = attempt();
          if (later === null) {
            timer = setTimeout(again, WAIT_STEP);
            return;
          }
          interrupt.wakeWaiter = null;
          lastPause = Date.now();
          resolve(later);
        };
        interrupt.wakeWaiter = again;
        timer = setTimeout(again, WAIT_STEP);
      });
    };

    // A FIFO opened by its path: opened without waiting for a writer (a
    // blocking open would wait where no signal handler runs), then read
    // through the event loop, which waits, as the native program's poll
    // does, until a writer has written or has come and gone. Its bytes are
    // read as the program asks for them.
    var fifos = {};
    var fifoReader = function (fd) {
      var reader = { socket: new net.Socket({ fd: fd, readable: true, writable: false }), rest: null,
                     ended: false, error: null, wake: null };
      var wake = function () { if (reader.wake) reader.wake(); };
      reader.socket.on('readable', wake);
      reader.socket.on('end', function () { reader.ended = true; wake(); });
      reader.socket.on('error', function (error) { reader.error = error.code || 'EIO'; wake(); });
      return reader;
    };
    // Up to `size` bytes now, the end (0), an error, or null: nothing yet.
    var takeFromFifo = function (reader, size) {
      if (!reader.rest || reader.rest.length === 0) reader.rest = reader.socket.read();
      if (reader.rest && reader.rest.length > 0) {
        var part = reader.rest.subarray(0, size);
        reader.rest = reader.rest.subarray(part.length);
        return part;
      }
      if (reader.error) return reader.error;
      return reader.ended ? 0 : null;
    };
    var readFifo = function (reader, bytes) {
      var attempt = function () {
        if (claimInterrupt()) return 'INTERRUPTED';
        var part = takeFromFifo(reader, bytes.length);
        return part !== null && typeof part === 'object' ? { bytes: part } : part;
      };
      var now = attempt();
      if (now !== null) {
        if (typeof now !== 'object') return now;
        bytes.set(now.bytes);
        return now.bytes.length;
      }
      return new Promise(function (resolve) {
        var again = function () {
          var later = attempt();
          if (later === null) return;
          reader.wake = null;
          interrupt.wakeWaiter = null;
          lastPause = Date.now();
          resolve(later);
        };
        reader.wake = again;
        interrupt.wakeWaiter = again;
      });
    };

    var host = {
      read: function (handle, bytes) {
        if (claimInterrupt()) return 'INTERRUPTED';
        if (handle in fifos) return readFifo(fifos[handle], bytes);
        var fd = descriptor(handle);
        if (!interrupt.taken) return readNow(fd, bytes);
        var waitOn = waitableDescriptor(fd);
        var readOnce = function () {
          if (waitOn >= 0) return readWaiting(waitOn, bytes);
          if (!mayBlock(fd)) return readNow(fd, bytes);
          // A read that may block where no signal handler can run (a
          // socket, or a system without /proc): Node.js's own handling
          // meanwhile, which ends the process at once.
          listen(false);
          try {
            return readNow(fd, bytes);
          } finally {
            listen(true);
          }
        };
        if (Date.now() - lastPause < PAUSE_EVERY) return readOnce();
        // A pause: the signal handler may run, then the read goes on.
        return new Promise(function (resolve) {
          setImmediate(function () {
            lastPause = Date.now();
            resolve(claimInterrupt() ? 'INTERRUPTED' : readOnce());
          });
        });
      },
      write: function (handle, bytes) {
        if (claimInterrupt()) return 'INTERRUPTED';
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
      // A FIFO is opened without waiting (see fifoReader); a device other
      // than a FIFO is opened again as before, to be read blocking. A folder
      // opens, but no batch can come from it: refused at the open, as the
      // native build refuses it.
      openFile: function (bytes) {
        var name = Buffer.from(bytes);
        var fd;
        try {
          fd = fs.openSync(name, fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK || 0));
          var status = fs.fstatSync(fd);
          if (status.isDirectory()) {
            fs.closeSync(fd);
            return 'EISDIR';
          }
          if (status.isFIFO()) {
            fifos[nextFile] = fifoReader(fd);
          } else if (!status.isFile()) {
            fs.closeSync(fd);
            fd = -1;
            fd = fs.openSync(name, 'r');
          }
        } catch (error) {
          if (fd >= 0) fs.closeSync(fd);
          return error.code;
        }
        files[nextFile] = fd;
        return nextFile++;
      },
      // -o FILE: the file takes standard output's place, as > FILE would.
      redirectOutput: function (bytes) {
        try {
          files[1] = fs.openSync(Buffer.from(bytes), 'w');
          return 0;
        } catch (error) {
          return error.code;
        }
      },
      close: function (handle) {
        if (!(handle in files)) return 0;
        try {
          if (handle in fifos) fifos[handle].socket.destroy();
          else fs.closeSync(files[handle]);
          return 0;
        } catch (error) {
          return error.code;
        } finally {
          delete files[handle];
          delete fifos[handle];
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
      // From the first time on, the signals stay with this handler: an
      // interrupt while they are not taken (the program's last words) is
      // dropped, and the process ends with the program's exit code.
      takeInterrupts: function (taken) {
        interrupt.taken = taken;
        interrupt.arrived = false;
        if (taken) listen(true);
      },
      // Every write went straight to its descriptor: nothing is left to
      // hand over.
      exit: function (code) { process.exit(code); },
    };

    // The .wasm beside this file, read here: emscripten's own loader would
    // fetch() it, which takes no file path. Without it the program cannot
    // run at all: one line says why, and the exit code is 1, as for a
    // mistake in the arguments.
    var wasmPath = path.join(__dirname, 'stervolr.wasm');
    var wasmBinary;
    try {
      wasmBinary = fs.readFileSync(wasmPath);
    } catch (error) {
      var words = error.code;
      try {
        words = util.getSystemErrorMap().get(error.errno)[1];
      } catch (ignored) {
        // An older Node.js: its error's code says it.
      }
      try {
        fs.writeSync(2, 'stervolr: cannot load the program: ' + wasmPath + ': ' + words + '\n');
      } catch (ignored) {
        // No standard error: the exit code alone says it.
      }
      process.exit(1);
    }
    createStervolr({
      stervolrHost: host,
      wasmBinary: wasmBinary,
      arguments: process.argv.slice(2),
    });
  })();
}

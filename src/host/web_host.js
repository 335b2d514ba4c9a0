// The system calls of the WebAssembly build (web.cpp), as an emscripten
// JavaScript library. Each one asks the driver that started the module,
// Module.stervolrHost (web/worker.js in the page, web_node.js under
// Node.js):
//
//   read(handle, bytes)   fills the Uint8Array `bytes` from its start
//   write(handle, bytes)  takes the Uint8Array's bytes
//       -> a count of bytes, INTERRUPTED, or an error: a Node.js error code
//          such as 'EIO' or 'ENOSPC'; read may answer with a Promise of
//          one of those (typed input, or a pause that lets the page's Stop
//          in), and the program then waits for it
//   openConsole()         -> a handle from 5 on, or an error code
//   openFile(path)        the path's bytes as a Uint8Array -> a handle from
//                         5 on, or an error code; a driver without files
//                         leaves it out, and every path is ENOENT
//   redirectOutput(path)  the path's bytes as a Uint8Array: the file,
//                         created or cut to length 0, takes standard
//                         output's place (-o FILE) -> 0, or an error code;
//                         a driver without files leaves it out (ENOENT)
//   close(handle)         -> 0, or an error code
//   kind(handle)          -> { device: bool, terminal: bool }
//   environment()         -> [ 'NAME=value', ... ]
//   takeInterrupts(bool)  whether reads and writes may answer INTERRUPTED
//   exit(code)            the program has ended with that exit code
//
// An error code becomes the C library's errno value, which the host layer's
// error table (posix_errors.cpp) turns into the program's error number.

mergeInto(LibraryManager.library, {
  $stervolrStatus__deps: ['$ERRNO_CODES'],
  $stervolrStatus: function (answer, status) {
    // -1 stands for the user interrupt, as web.cpp's STATUS_INTERRUPTED.
    if (answer === 'INTERRUPTED') {
      HEAP32[status >> 2] = -1;
      return 0;
    }
    if (typeof answer === 'number' && answer >= 0) {
      HEAP32[status >> 2] = 0;
      return answer;
    }
    var errno = ERRNO_CODES[answer];
    HEAP32[status >> 2] = errno === undefined ? ERRNO_CODES.EIO : errno;
    return 0;
  },

  stervolr_host_read__deps: ['$stervolrStatus', '$Asyncify'],
  stervolr_host_read: function (handle, buffer, size, status) {
    return Asyncify.handleSleep(function (wakeUp) {
      var answer = Module['stervolrHost'].read(handle, HEAPU8.subarray(buffer, buffer + size));
      if (answer && typeof answer.then === 'function') {
        answer.then(function (later) {
          // The Promise may hand its bytes over itself, so the view is
          // made again: an earlier one may belong to a memory since grown.
          if (later && later.bytes) {
            HEAPU8.set(later.bytes.subarray(0, size), buffer);
            later = Math.min(later.bytes.length, size);
          }
          try {
            wakeUp(stervolrStatus(later, status));
          } catch (thrown) {
            // The program ended while it ran on from here: its exit leaves
            // the stack by 'unwind', which needs no one to catch it.
            if (thrown !== 'unwind') throw thrown;
          }
        });
      } else {
        wakeUp(stervolrStatus(answer, status));
      }
    });
  },

  stervolr_host_write__deps: ['$stervolrStatus'],
  stervolr_host_write: function (handle, bytes, size, status) {
    return stervolrStatus(Module['stervolrHost'].write(handle, HEAPU8.subarray(bytes, bytes + size)), status);
  },

  stervolr_host_open_console__deps: ['$stervolrStatus'],
  stervolr_host_open_console: function (status) {
    var answer = Module['stervolrHost'].openConsole();
    var handle = stervolrStatus(answer, status);
    return HEAP32[status >> 2] === 0 ? handle : -1;
  },

  stervolr_host_open_file__deps: ['$stervolrStatus'],
  stervolr_host_open_file: function (path, status) {
    var end = path;
    while (HEAPU8[end] !== 0) end++;
    var driver = Module['stervolrHost'];
    var answer = driver.openFile ? driver.openFile(HEAPU8.slice(path, end)) : 'ENOENT';
    var handle = stervolrStatus(answer, status);
    return HEAP32[status >> 2] === 0 ? handle : -1;
  },

  stervolr_host_redirect_output__deps: ['$ERRNO_CODES'],
  stervolr_host_redirect_output: function (path) {
    var end = path;
    while (HEAPU8[end] !== 0) end++;
    var driver = Module['stervolrHost'];
    var answer = driver.redirectOutput ? driver.redirectOutput(HEAPU8.slice(path, end)) : 'ENOENT';
    if (answer === 0) return 0;
    var errno = ERRNO_CODES[answer];
    return errno === undefined ? ERRNO_CODES.EIO : errno;
  },

  stervolr_host_close__deps: ['$ERRNO_CODES'],
  stervolr_host_close: function (handle) {
    var answer = Module['stervolrHost'].close(handle);
    if (answer === 0) return 0;
    var errno = ERRNO_CODES[answer];
    return errno === undefined ? ERRNO_CODES.EIO : errno;
  },

  stervolr_host_kind: function (handle) {
    var kind = Module['stervolrHost'].kind(handle);
    return (kind.device ? 1 : 0) | (kind.terminal ? 2 : 0);
  },

  stervolr_host_environment: function (text, size) {
    var at = 0;
    var entries = Module['stervolrHost'].environment();
    for (var i = 0; i < entries.length; i++) {
      var entry = entries[i];
      // Room for the entry, its zero byte and the table's closing one.
      if (at + entry.length + 2 > size) break;
      for (var j = 0; j < entry.length; j++) HEAPU8[text + at++] = entry.charCodeAt(j) & 0xff;
      HEAPU8[text + at++] = 0;
    }
    HEAPU8[text + at] = 0;
  },

  stervolr_host_take_interrupts: function (taken) {
    Module['stervolrHost'].takeInterrupts(taken !== 0);
  },

  // The driver learns the exit code; the throw leaves the module's stack,
  // and 'unwind' is the value emscripten's own callers let pass quietly.
  stervolr_host_exit: function (code) {
    Module['stervolrHost'].exit(code);
    throw 'unwind';
  },
});

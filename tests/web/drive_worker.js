// The page's worker (stervolr-worker.js of the site) driven under Node.js
// as the page drives it, by its messages:
//
//   node drive_worker.js WORKER_JS BATCH REPORT [PAUSE]
//
// runs BATCH's bytes, writes the report the worker sent to REPORT, and
// prints { "code": EXIT_CODE, "consumed": BYTES } as JSON. With PAUSE (1 for
// the first), the page's Stop is sent at that pause of the run, when the
// worker says how much of the batch it has read; "consumed" is that count.
'use strict';
var fs = require('fs');
var vm = require('vm');

var args = process.argv.slice(2);
var report = [];
var consumed = -1;
var stopAt = args[3] ? Number(args[3]) : 0;
var pauses = 0;
var context = {
  atob: atob,
  AbortController: AbortController,
  TextDecoder: TextDecoder,
  WebAssembly: WebAssembly,
  performance: performance,
  setTimeout: setTimeout,
  clearTimeout: clearTimeout,
  importScripts: function () {},
  console: console,
};
context.self = {
  location: { href: 'blob:stervolr' },
  postMessage: function (message) {
    if (message.type === 'output') {
      message.pieces.forEach(function (piece) { if (piece.handle === 1) report.push(Buffer.from(piece.bytes)); });
    } else if (message.type === 'progress') {
      if (message.consumed < message.total && ++pauses === stopAt) {
        consumed = message.consumed;
        context.self.onmessage({ data: { type: 'stop' } });
      }
    } else if (message.type === 'exit') {
      fs.writeFileSync(args[2], Buffer.concat(report));
      process.stdout.write(JSON.stringify({ code: message.code, consumed: consumed }) + '\n');
    } else if (message.type === 'failed') {
      process.stderr.write('drive_worker: the worker failed: ' + message.message + '\n');
      process.exitCode = 1;
    }
  },
};
vm.createContext(context);
vm.runInContext(fs.readFileSync(args[0], 'utf8') + '\nstervolrWorker();', context, { filename: args[0] });
var batch = new Uint8Array(fs.readFileSync(args[1]));
context.self.onmessage({ data: { type: 'run', batch: batch.buffer, environment: [], typed: false } });

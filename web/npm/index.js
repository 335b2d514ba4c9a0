// StervolR for other programs: the program run on a batch's bytes, its
// report and exit code those of the command-line program.
//
//   const { run } = require('stervolr');
//   const { report, exitCode, diagnostics } = await run(fs.readFileSync('batch.txt'), { env87: 'Y' });
//
// index.d.ts describes the options. The WebAssembly (stervolr.wasm, beside
// this file) is compiled at the first run and kept; each run gets a fresh
// instance of it.
'use strict';
var fs = require('fs');
var path = require('path');
var createStervolr = require('./stervolr.js');
var runner = require('./run.js');

var compiled = null;
function compiledModule() {
  if (!compiled) compiled = WebAssembly.compile(fs.readFileSync(path.join(__dirname, 'stervolr.wasm')));
  return compiled;
}

// The module, made under Node.js, adds handlers of its own for uncaught
// exceptions and unhandled rejections to the process, made for a process
// that is the program; the calling program keeps its own.
function createModule(settings) {
  var kept = {};
  ['uncaughtException', 'unhandledRejection'].forEach(function (name) { kept[name] = process.listeners(name); });
  try {
    return createStervolr(settings);
  } finally {
    Object.keys(kept).forEach(function (name) {
      process.listeners(name).forEach(function (listener) {
        if (kept[name].indexOf(listener) < 0) process.removeListener(name, listener);
      });
    });
  }
}

exports.run = runner.stervolrRunner(createModule, compiledModule);
exports.typedInput = runner.stervolrTypedInput;

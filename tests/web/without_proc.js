// Loaded before stervolr.js (NODE_OPTIONS=--require=...): /proc is not
// there, as on macOS or Windows, so the program finds its environment
// without /proc/self/environ.
'use strict';
var fs = require('fs');
var readFileSync = fs.readFileSync;
fs.readFileSync = function (file) {
  if (String(file).indexOf('/proc/') === 0) {
    var error = new Error("ENOENT: no such file or directory, open '" + file + "'");
    error.code = 'ENOENT';
    throw error;
  }
  return readFileSync.apply(this, arguments);
};

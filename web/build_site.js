// Builds the page's site:
//
//   node build_site.js WEB_DIR PROGRAM_DIR SITE_DIR VERSION [EXAMPLE.txt ...]
//
// SITE_DIR receives index.html, style.css and page.js from WEB_DIR (the
// version put in where the page says {{VERSION}}); stervolr-worker.js, the
// worker's code: the program's JavaScript (PROGRAM_DIR/stervolr.js), its
// WebAssembly as base64 and worker.js, inside one function that the page
// starts from a Blob; and examples.js, the example batches' bytes as
// base64. Every file is the page's own: it loads nothing else.
'use strict';
var fs = require('fs');
var path = require('path');

var args = process.argv.slice(2);
if (args.length < 4) {
  process.stderr.write('usage: node build_site.js WEB_DIR PROGRAM_DIR SITE_DIR VERSION [EXAMPLE.txt ...]\n');
  process.exit(2);
}
var webDir = args[0];
var programDir = args[1];
var siteDir = args[2];
var version = args[3];
var examples = args.slice(4).sort();

fs.mkdirSync(siteDir, { recursive: true });
// Nothing from an earlier build stays behind.
fs.readdirSync(siteDir).forEach(function (name) { fs.rmSync(path.join(siteDir, name), { recursive: true }); });

function text(name) { return fs.readFileSync(path.join(webDir, name), 'utf8'); }

['index.html', 'style.css', 'page.js'].forEach(function (name) {
  fs.writeFileSync(path.join(siteDir, name), text(name).split('{{VERSION}}').join(version));
});

var program = fs.readFileSync(path.join(programDir, 'stervolr.js'), 'utf8');
var wasm = fs.readFileSync(path.join(programDir, 'stervolr.wasm')).toString('base64');
fs.writeFileSync(path.join(siteDir, 'stervolr-worker.js'),
  '// StervolR ' + version + ': the program and the page\'s worker (web/worker.js).\n' +
  'function stervolrWorker() {\n' +
  'var STERVOLR_WASM = "' + wasm + '";\n' +
  program + '\n' +
  text('worker.js') + '\n' +
  '}\n');

var entries = examples.map(function (file) {
  return { name: path.basename(file), bytes: fs.readFileSync(file).toString('base64') };
});
fs.writeFileSync(path.join(siteDir, 'examples.js'),
  '// The example batches (examples/), their bytes as base64.\n' +
  'var STERVOLR_EXAMPLES = ' + JSON.stringify(entries, null, 1) + ';\n');

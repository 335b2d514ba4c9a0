// Builds the page's site:
//
//   node build_site.js WEB_DIR PROGRAM_DIR SITE_DIR VERSION LICENSE LICENCES_DIR PAGE_TABLES [EXAMPLE.txt ...]
//
// SITE_DIR receives index.html, style.css, page.js, service-worker.js,
// manifest.webmanifest and icon.svg from WEB_DIR (the version put in where
// they say {{VERSION}}); page-tables.js, the program's tables as the page
// reads them (PAGE_TABLES, written by page_tables.cpp); stervolr-worker.js, the
// worker's code: the program's JavaScript (PROGRAM_DIR/stervolr.js), its
// WebAssembly as base64, run.js and worker.js, inside one function that the page
// starts from a Blob; examples.js, the example batches' bytes as base64
// (one for each solid, then the EXAMPLE files: batches of every kind);
// LICENSE.txt, the project's licence (LICENSE); and licences/, the
// licences of GMP and MPFR, which the WebAssembly contains, from
// LICENCES_DIR (the libraries' build: their licence texts, Debian's
// copyright files and sources.txt, the source packages and versions built)
// with a README.txt that says which is which. Every file is the page's
// own: it loads nothing else.
'use strict';
var fs = require('fs');
var path = require('path');

var args = process.argv.slice(2);
if (args.length < 7) {
  process.stderr.write('usage: node build_site.js WEB_DIR PROGRAM_DIR SITE_DIR VERSION LICENSE LICENCES_DIR PAGE_TABLES [EXAMPLE.txt ...]\n');
  process.exit(2);
}
var webDir = args[0];
var programDir = args[1];
var siteDir = args[2];
var version = args[3];
var licence = args[4];
var licencesDir = args[5];
var pageTables = args[6];
var examples = args.slice(7).sort();

fs.mkdirSync(siteDir, { recursive: true });
// Nothing from an earlier build stays behind.
fs.readdirSync(siteDir).forEach(function (name) { fs.rmSync(path.join(siteDir, name), { recursive: true }); });

function text(name) { return fs.readFileSync(path.join(webDir, name), 'utf8'); }

['index.html', 'style.css', 'page.js', 'manifest.webmanifest', 'icon.svg'].forEach(function (name) {
  fs.writeFileSync(path.join(siteDir, name), text(name).split('{{VERSION}}').join(version));
});
fs.copyFileSync(pageTables, path.join(siteDir, 'page-tables.js'));

var program = fs.readFileSync(path.join(programDir, 'stervolr.js'), 'utf8');
var wasm = fs.readFileSync(path.join(programDir, 'stervolr.wasm')).toString('base64');
fs.writeFileSync(path.join(siteDir, 'stervolr-worker.js'),
  '// StervolR ' + version + ': the program and the page\'s worker (web/worker.js).\n' +
  'function stervolrWorker() {\n' +
  'var STERVOLR_WASM = "' + wasm + '";\n' +
  program + '\n' +
  text('run.js') + '\n' +
  text('worker.js') + '\n' +
  '}\n');

// One batch for each solid: its commands with measurements of a size the
// drawings show well, then code 12.
var SOLIDS = [
  ['triangular prism', ['1', '3', '4', '10', '5', '7', '3', '4', '10']],
  ['rectangular prism', ['2', '2', '3', '4', '8', '4', '3', '2']],
  ['cylinder', ['3', '2', '5', '9', '2', '5']],
  ['cone', ['4', '3', '5', '5', '3', '4', '10', '3', '4']],
  ['sphere', ['6', '1.5', '11', '1.5']],
  ['regular pyramid', ['13', '2', '6', '3', '15', '2', '6', '3']],
  ['regular prism', ['14', '2', '6', '3', '16', '2', '6', '3']],
];
var entries = SOLIDS.map(function (solid) {
  var lines = solid[1].concat(['12']);
  return { name: solid[0], bytes: Buffer.from(lines.join('\r\n') + '\r\n', 'latin1').toString('base64') };
}).concat(examples.map(function (file) {
  return { name: path.basename(file) + ' (every command)', bytes: fs.readFileSync(file).toString('base64') };
}));
fs.writeFileSync(path.join(siteDir, 'examples.js'),
  '// The example batches (examples/), their bytes as base64.\n' +
  'var STERVOLR_EXAMPLES = ' + JSON.stringify(entries, null, 1) + ';\n');

fs.copyFileSync(licence, path.join(siteDir, 'LICENSE.txt'));

// The service worker keeps every file the page needs for a visit with the
// network gone; its cache is named by a digest of them, so that a new
// build replaces the old files at once.
var offline = ['index.html', 'style.css', 'page.js', 'page-tables.js', 'examples.js', 'stervolr-worker.js',
  'manifest.webmanifest', 'icon.svg'];
var digest = require('crypto').createHash('sha256');
offline.forEach(function (name) { digest.update(fs.readFileSync(path.join(siteDir, name))); });
fs.writeFileSync(path.join(siteDir, 'service-worker.js'),
  text('service-worker.js').split('{{CACHE}}').join('stervolr-' + version + '-' + digest.digest('hex').slice(0, 12))
    .split('{{FILES}}').join(JSON.stringify(['./'].concat(offline))));

// "gmp 6.2.1+dfsg1-1.1": a Debian source package and its version.
require('./licences.js').writeLicences(licencesDir, path.join(siteDir, 'licences'), {
  holder: 'this site',
  intro: ['StervolR ' + version + ', the page and the program in stervolr-worker.js, is free',
    'software under the MIT licence: ../LICENSE.txt.'],
  program: ['The program (WebAssembly, as base64 in stervolr-worker.js) is linked with',
    'two libraries, built for wasm32 from Debian\'s source packages:'],
  builds: 'this site',
});

// Builds the page's site:
//
//   node build_site.js WEB_DIR PROGRAM_DIR SITE_DIR VERSION LICENSE LICENCES_DIR [EXAMPLE.txt ...]
//
// SITE_DIR receives index.html, style.css and page.js from WEB_DIR (the
// version put in where the page says {{VERSION}}); stervolr-worker.js, the
// worker's code: the program's JavaScript (PROGRAM_DIR/stervolr.js), its
// WebAssembly as base64, run.js and worker.js, inside one function that the page
// starts from a Blob; examples.js, the example batches' bytes as base64;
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
if (args.length < 6) {
  process.stderr.write('usage: node build_site.js WEB_DIR PROGRAM_DIR SITE_DIR VERSION LICENSE LICENCES_DIR [EXAMPLE.txt ...]\n');
  process.exit(2);
}
var webDir = args[0];
var programDir = args[1];
var siteDir = args[2];
var version = args[3];
var licence = args[4];
var licencesDir = args[5];
var examples = args.slice(6).sort();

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
  text('run.js') + '\n' +
  text('worker.js') + '\n' +
  '}\n');

var entries = examples.map(function (file) {
  return { name: path.basename(file), bytes: fs.readFileSync(file).toString('base64') };
});
fs.writeFileSync(path.join(siteDir, 'examples.js'),
  '// The example batches (examples/), their bytes as base64.\n' +
  'var STERVOLR_EXAMPLES = ' + JSON.stringify(entries, null, 1) + ';\n');

fs.copyFileSync(licence, path.join(siteDir, 'LICENSE.txt'));

// "gmp 6.2.1+dfsg1-1.1": a Debian source package and its version.
var built = {};
fs.readFileSync(path.join(licencesDir, 'sources.txt'), 'utf8').split('\n').forEach(function (line) {
  var words = line.trim().split(' ');
  if (words.length === 2) built[words[0]] = words[1];
});
['gmp', 'mpfr4'].forEach(function (name) {
  if (!built[name]) throw new Error(path.join(licencesDir, 'sources.txt') + ' names no version of ' + name);
});
var licencesSite = path.join(siteDir, 'licences');
fs.mkdirSync(licencesSite);
['LGPL-3.txt', 'GPL-3.txt', 'gmp-copyright.txt', 'mpfr-copyright.txt'].forEach(function (name) {
  fs.copyFileSync(path.join(licencesDir, name), path.join(licencesSite, name));
});
fs.writeFileSync(path.join(licencesSite, 'README.txt'), [
  'The licences of what this site holds',
  '',
  'StervolR ' + version + ', the page and the program in stervolr-worker.js, is free',
  'software under the MIT licence: ../LICENSE.txt.',
  '',
  'The program (WebAssembly, as base64 in stervolr-worker.js) is linked with',
  'two libraries, built for wasm32 from Debian\'s source packages:',
  '',
  '  GNU MP (GMP)   Debian source package gmp, version ' + built.gmp,
  '  GNU MPFR       Debian source package mpfr4, version ' + built.mpfr4,
  '',
  'GNU MPFR is free software under the GNU Lesser General Public License,',
  'version 3 or (at your option) any later version; GNU MP under that licence',
  'or the GNU General Public License, version 2 or later, and it is used here',
  'under the first. LGPL-3.txt is that licence; it adds to the GNU General',
  'Public License, version 3: GPL-3.txt. The libraries\' copyright notices,',
  'as Debian states them: gmp-copyright.txt and mpfr-copyright.txt.',
  '',
  'Their sources are Debian\'s source packages of those versions, from the',
  'Debian archive:',
  '',
  '  apt-get source gmp=' + built.gmp + ' mpfr4=' + built.mpfr4,
  '',
  'StervolR\'s own source holds what builds this site from them',
  '(scripts/build-wasm-libraries.sh and `make web`), so the program can be',
  'built again, and linked with changed versions of the libraries.',
  '',
].join('\n'));

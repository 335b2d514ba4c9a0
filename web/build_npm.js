// Builds the npm package's folder:
//
//   node build_npm.js WEB_DIR PROGRAM_DIR PACKAGE_DIR VERSION LICENSE LICENCES_DIR
//
// PACKAGE_DIR receives package.json; stervolr.js, the program
// (PROGRAM_DIR/stervolr.js) as the package's command, with a shebang and
// its run bit; stervolr.wasm beside it; run.js (WEB_DIR/run.js), and
// index.js, index.d.ts and README.md from WEB_DIR/npm, the function for
// other programs; LICENSE, the project's licence; and licences/, those of
// GMP and MPFR, which the WebAssembly contains, from LICENCES_DIR.
// `npm pack` in PACKAGE_DIR then makes stervolr-VERSION.tgz.
'use strict';
var fs = require('fs');
var path = require('path');

var args = process.argv.slice(2);
if (args.length !== 6) {
  process.stderr.write('usage: node build_npm.js WEB_DIR PROGRAM_DIR PACKAGE_DIR VERSION LICENSE LICENCES_DIR\n');
  process.exit(2);
}
var webDir = args[0];
var programDir = args[1];
var packageDir = args[2];
// npm takes three numbers: 1.1 is 1.1.0.
var version = args[3].split('.').concat(['0', '0']).slice(0, 3).join('.');
var licence = args[4];
var licencesDir = args[5];

fs.rmSync(packageDir, { recursive: true, force: true });
fs.mkdirSync(path.join(packageDir, 'licences'), { recursive: true });

var command = path.join(packageDir, 'stervolr.js');
fs.writeFileSync(command, '#!/usr/bin/env node\n' + fs.readFileSync(path.join(programDir, 'stervolr.js'), 'utf8'));
fs.chmodSync(command, 0o755);
fs.copyFileSync(path.join(programDir, 'stervolr.wasm'), path.join(packageDir, 'stervolr.wasm'));
fs.copyFileSync(path.join(webDir, 'run.js'), path.join(packageDir, 'run.js'));
['index.js', 'index.d.ts'].forEach(function (name) {
  fs.copyFileSync(path.join(webDir, 'npm', name), path.join(packageDir, name));
});
fs.writeFileSync(path.join(packageDir, 'README.md'),
  fs.readFileSync(path.join(webDir, 'npm', 'README.md'), 'utf8').split('{{VERSION}}').join(version));
fs.copyFileSync(licence, path.join(packageDir, 'LICENSE'));

require('./licences.js').writeLicences(licencesDir, path.join(packageDir, 'licences'), {
  holder: 'this package',
  intro: ['StervolR ' + version + ' is free software under the MIT licence: ../LICENSE.'],
  program: ['The program\'s WebAssembly (stervolr.wasm) is linked with two libraries,',
    'built for wasm32 from Debian\'s source packages:'],
  builds: 'the WebAssembly',
});

fs.writeFileSync(path.join(packageDir, 'package.json'), JSON.stringify({
  name: 'stervolr',
  version: version,
  description: 'Surface area and volume of simple solids, in batches: the DOS program\'s report, byte for byte',
  license: 'MIT AND LGPL-3.0-or-later',
  bin: { stervolr: 'stervolr.js' },
  main: 'index.js',
  types: 'index.d.ts',
  files: ['stervolr.js', 'stervolr.wasm', 'run.js', 'index.js', 'index.d.ts', 'LICENSE', 'licences/'],
  engines: { node: '>=16' },
}, null, 2) + '\n');

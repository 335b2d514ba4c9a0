// The licences of GMP and MPFR, which the program's WebAssembly contains,
// put beside it with a README.txt that names the Debian source packages and
// versions they were built from: the same for the site and for the npm
// package, which differ only in how they name themselves.
//
//   writeLicences(LICENCES_DIR, TARGET_DIR, { holder, intro, program, builds })
//
// LICENCES_DIR is the libraries' build (scripts/build-wasm-libraries.sh):
// their licence texts, Debian's copyright files, and sources.txt with one
// "PACKAGE VERSION" a line.
'use strict';

var fs = require('fs');
var path = require('path');

function builtVersions(licencesDir) {
  var built = {};
  var sources = path.join(licencesDir, 'sources.txt');
  fs.readFileSync(sources, 'utf8').split('\n').forEach(function (line) {
    var words = line.trim().split(' ');
    if (words.length === 2) built[words[0]] = words[1];
  });
  ['gmp', 'mpfr4'].forEach(function (name) {
    if (!built[name]) throw new Error(sources + ' names no version of ' + name);
  });
  return built;
}

// what.holder: 'this site' or 'this package'; what.intro: the lines that
// say what StervolR itself is there and where its licence lies;
// what.program: the lines that say where the WebAssembly is and that it
// is linked with the two libraries; what.builds: what the build
// scripts make of the libraries.
function writeLicences(licencesDir, targetDir, what) {
  var built = builtVersions(licencesDir);
  fs.mkdirSync(targetDir, { recursive: true });
  ['LGPL-3.txt', 'GPL-3.txt', 'gmp-copyright.txt', 'mpfr-copyright.txt'].forEach(function (name) {
    fs.copyFileSync(path.join(licencesDir, name), path.join(targetDir, name));
  });
  fs.writeFileSync(path.join(targetDir, 'README.txt'), [
    'The licences of what ' + what.holder + ' holds',
    '',
  ].concat(what.intro, [
    '',
  ], what.program, [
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
    'StervolR\'s own source holds what builds ' + what.builds + ' from them',
    '(scripts/build-wasm-libraries.sh and `make web`), so the program can be',
    'built again, and linked with changed versions of the libraries.',
    '',
  ]).join('\n'));
}

module.exports = { writeLicences: writeLicences };

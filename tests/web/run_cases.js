// The npm package's run() on a list of cases, for npm_package.py:
//
//   node run_cases.js PACKAGE_DIR < CASES.json
//
// CASES.json: [{ "input": PATH, "report": PATH, "env87": VALUE or null,
// "quiet": bool, "strict": bool }]. Each report is written to its path;
// the exit codes and diagnostics are printed as JSON, in the cases' order.
'use strict';
var fs = require('fs');
var stervolr = require(process.argv[2]);

var cases = JSON.parse(fs.readFileSync(0, 'utf8'));
(async function () {
  var results = [];
  for (var i = 0; i < cases.length; i++) {
    var one = cases[i];
    var options = { quiet: one.quiet, strict: one.strict };
    if (one.env87 !== null) options.env87 = one.env87;
    var result = await stervolr.run(fs.readFileSync(one.input), options);
    fs.writeFileSync(one.report, result.report);
    results.push({ exitCode: result.exitCode, diagnostics: result.diagnostics });
  }
  process.stdout.write(JSON.stringify(results) + '\n');
})().catch(function (error) {
  process.stderr.write('run_cases: ' + (error && error.stack ? error.stack : error) + '\n');
  process.exit(1);
});

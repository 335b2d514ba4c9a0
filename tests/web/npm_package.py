#!/usr/bin/env python3
"""The npm package as a user gets it: packed from the build's npm folder,
installed with `npm install -g` into a temporary prefix (offline, from the
local .tgz), its `stervolr` command runs every golden case as the native
program does, `npx` runs it, and the package's run() gives the same report
bytes and exit codes, standard error's diagnostics, and --quiet and
--strict as the command has them.

    npm_package.py NPM NODE NPM_DIR GOLDEN_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

WAIT = 300
HERE = os.path.dirname(os.path.abspath(__file__))
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('npm_package: ' + what, file=sys.stderr)


def golden_cases(golden):
    """(name, input path, expected report path, exit code, value of "87" or None)."""
    cases = []
    for name in sorted(os.listdir(golden)):
        if not name.endswith('.in'):
            continue
        case = os.path.join(golden, name[:-3])
        # The WebAssembly computes over MPFR, whose tangent is the rounded one.
        expected = case + '.rounded.out' if os.path.exists(case + '.rounded.out') else case + '.out'
        with open(case + '.code') as code_file:
            code = int(code_file.read().strip())
        variable = None
        if os.path.exists(case + '.env'):
            with open(case + '.env', 'rb') as env_file:
                for line in env_file.read().decode('latin1').splitlines():
                    if line.startswith('87='):
                        variable = line[3:]
        cases.append((name[:-3], case + '.in', expected, code, variable))
    return cases


def environment(variable):
    env = {k: v for k, v in os.environ.items() if k != '87'}
    if variable is not None:
        env['87'] = variable
    return env


def main():
    npm, node, npm_dir, golden = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as work:
        npm_env = dict(os.environ, npm_config_cache=os.path.join(work, 'cache'), npm_config_update_notifier='false',
                       npm_config_fund='false', npm_config_audit='false')
        packed = subprocess.run([npm, 'pack', '--offline', '--ignore-scripts', '--silent', '--pack-destination', work],
                                cwd=npm_dir, env=npm_env, stdout=subprocess.PIPE, check=True, timeout=WAIT)
        tgz = os.path.join(work, packed.stdout.decode().strip().splitlines()[-1])
        prefix = os.path.join(work, 'prefix')
        subprocess.run([npm, 'install', '-g', '--offline', '--prefix', prefix, tgz], env=npm_env,
                       stdout=subprocess.DEVNULL, check=True, timeout=WAIT)
        command = os.path.join(prefix, 'bin', 'stervolr')
        check(os.access(command, os.X_OK), 'no stervolr command in the prefix\'s bin')
        with open(os.path.realpath(command), 'rb') as launcher:
            check(launcher.readline() == b'#!/usr/bin/env node\n', 'the command has no shebang for node')

        cases = golden_cases(golden)
        command_stderr = {}
        for name, input_path, expected_path, code, variable in cases:
            with open(input_path, 'rb') as batch, open(expected_path, 'rb') as expected:
                run = subprocess.run([command], stdin=batch, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=environment(variable), timeout=WAIT)
                check(run.stdout == expected.read(), '%s: the command\'s report differs' % name)
            check(run.returncode == code, '%s: the command exits with %d, expected %d' % (name, run.returncode, code))
            command_stderr[name] = run.stderr.decode('utf-8', 'replace')

        first = cases[0]
        with open(first[1], 'rb') as batch, open(first[2], 'rb') as expected:
            run = subprocess.run([npx_of(npm), '--offline', '--yes', '--package', tgz, 'stervolr'], stdin=batch,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=dict(npm_env, **environment(
                                     first[4])), timeout=WAIT)
            check(run.stdout == expected.read() and run.returncode == first[3], 'npx: not the native report')

        # run(): every case, then each case with a diagnostic once more with
        # --quiet and with --strict, against the command given those options.
        package = os.path.join(prefix, 'lib', 'node_modules', 'stervolr')
        table = []
        for name, input_path, expected_path, code, variable in cases:
            table.append(dict(name=name, input=input_path, expected=expected_path, code=code, env87=variable,
                              quiet=False, strict=False))
        diagnosed = [row for row in table if 'line ' in command_stderr[row['name']]][:3]
        check(diagnosed, 'no golden case gives a diagnostic')
        for row in diagnosed:
            for option in ('quiet', 'strict'):
                table.append(dict(row, **{option: True}))
        for i, row in enumerate(table):
            row['report'] = os.path.join(work, 'report-%d' % i)
        answer = subprocess.run([node, os.path.join(HERE, 'run_cases.js'), package], input=json.dumps(table).encode(),
                                stdout=subprocess.PIPE, check=True, timeout=WAIT)
        for row, result in zip(table, json.loads(answer.stdout)):
            what = '%s%s%s' % (row['name'], ' --quiet' if row['quiet'] else '', ' --strict' if row['strict'] else '')
            options = (['--quiet'] if row['quiet'] else []) + (['--strict'] if row['strict'] else [])
            if options:
                with open(row['input'], 'rb') as batch:
                    native = subprocess.run([command] + options, stdin=batch, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE, env=environment(row['env87']), timeout=WAIT)
                expected_code, expected_stderr = native.returncode, native.stderr.decode('utf-8', 'replace')
                with open(row['expected'], 'rb') as expected:
                    expected_report = native.stdout if row['strict'] else expected.read()
            else:
                expected_code, expected_stderr = row['code'], command_stderr[row['name']]
                with open(row['expected'], 'rb') as expected:
                    expected_report = expected.read()
            with open(row['report'], 'rb') as report:
                check(report.read() == expected_report, 'run() %s: the report differs' % what)
            check(result['exitCode'] == expected_code,
                  'run() %s: exit code %d, expected %d' % (what, result['exitCode'], expected_code))
            # Standard error without a terminal: the console's banner, then
            # the diagnostics, which run() gives without the banner.
            check(expected_stderr.endswith(result['diagnostics']) and
                  (result['diagnostics'] != '') == ('line ' in expected_stderr or 'stervolr:' in expected_stderr),
                  'run() %s: diagnostics %r, the command\'s standard error %r' %
                  (what, result['diagnostics'][:200], expected_stderr[:300]))
    if failures:
        sys.exit(1)
    print('npm_package: the installed package runs as the native program does')


def npx_of(npm):
    return os.path.join(os.path.dirname(npm), 'npx')


if __name__ == '__main__':
    main()

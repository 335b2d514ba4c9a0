#!/usr/bin/env python3
"""Node.js at the program's seams, as the native program behaves there:

- a FIFO as FILE with no writer: the program waits for one and Ctrl-C
  ends the wait (exit 255, the report so far), and once a writer comes,
  the batch it writes is run as from standard input;
- stervolr.wasm missing beside stervolr.js: one line on standard error,
  exit code 1, nothing on standard output.

    node_seams.py PROGRAM NATIVE NODE STERVOLR_JS

PROGRAM runs the WebAssembly build under Node.js; NATIVE is the Linux
program; STERVOLR_JS is the build's stervolr.js, run by NODE without its
stervolr.wasm.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WAIT = 60
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != '87'}
BATCH = b'3\r\n2\r\n5\r\n13\r\n2\r\n6\r\n3\r\n17\r\n'
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('node_seams: ' + what, file=sys.stderr)


def opened(pid, path):
    """Whether the process holds `path` open."""
    folder = '/proc/%d/fd' % pid
    try:
        for name in os.listdir(folder):
            try:
                if os.readlink(os.path.join(folder, name)) == path:
                    return True
            except OSError:
                pass
    except OSError:
        pass
    return False


def on_fifo(program, work, writer):
    """The exit code and report of `program FIFO`: `writer` None for a
    SIGINT while no writer has come, else the bytes a writer writes."""
    fifo = os.path.join(work, 'fifo')
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen([program, fifo], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                                 env=ENVIRONMENT)
        deadline = time.monotonic() + WAIT
        while not opened(child.pid, fifo):
            if child.poll() is not None or time.monotonic() > deadline:
                child.kill()
                child.wait()
                return None, b''
            time.sleep(0.01)
        if writer is None:
            time.sleep(0.2)
            child.send_signal(signal.SIGINT)
        else:
            with open(fifo, 'wb') as pipe:
                pipe.write(writer)
        try:
            code = child.wait(WAIT)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            return 'a hang', b''
        out.seek(0)
        return code, out.read()


def fifo_cases(program, native):
    with tempfile.TemporaryDirectory() as work:
        for writer, what in ((None, 'Ctrl-C while no writer has come'), (BATCH, 'a writer writes the batch')):
            code, report = on_fifo(program, work, writer)
            if code is None:
                check(False, 'a FIFO as FILE (%s): the program never opened it' % what)
                continue
            expected_code, expected = on_fifo(native, work, writer)
            check(code == expected_code, 'a FIFO as FILE (%s): exit code %s, natively %s' % (what, code, expected_code))
            check(report == expected, 'a FIFO as FILE (%s): the report differs from the native one' % what)


def missing_wasm(node, stervolr_js):
    with tempfile.TemporaryDirectory() as work:
        alone = os.path.join(work, 'stervolr.js')
        shutil.copy(stervolr_js, alone)
        run = subprocess.run([node, alone], input=BATCH, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=ENVIRONMENT, timeout=WAIT)
    lines = run.stderr.decode('utf-8', 'replace').splitlines()
    check(run.returncode == 1, 'stervolr.wasm missing: exit code %d, expected 1' % run.returncode)
    check(run.stdout == b'', 'stervolr.wasm missing: something on standard output')
    check(len(lines) == 1 and lines[0].startswith('stervolr: ') and 'stervolr.wasm' in lines[0],
          'stervolr.wasm missing: standard error is not one line that names it: %r' % run.stderr[:300])


def main():
    program, native, node, stervolr_js = sys.argv[1:5]
    fifo_cases(program, native)
    missing_wasm(node, stervolr_js)
    if failures:
        sys.exit(1)
    print('node_seams: Node.js keeps the native behaviour at its seams')


if __name__ == '__main__':
    main()

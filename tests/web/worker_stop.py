#!/usr/bin/env python3
"""The page's Stop against the native program's Ctrl-C: the page's worker,
driven under Node.js by its messages (drive_worker.js), is stopped at a
pause of a long run, after it has read some of the batch; the native
program reads the same bytes from a pipe that stays open and gets SIGINT
while it waits for more. Both end with 255, and the worker's report is
the native one byte for byte: every byte the program had written, the
block still buffered included.

    worker_stop.py NODE WORKER_JS NATIVE GENERATOR
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

WAIT = 120
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != '87'}
DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'drive_worker.js')
# What /proc/PID/syscall shows while the program waits for its input:
# read, poll, pselect6, ppoll (x86-64 and aarch64 numbers).
WAITING_CALLS = {'0', '7', '270', '271', '63', '72', '73'}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('worker_stop: ' + what, file=sys.stderr)


def native_interrupted_after(native, consumed_bytes):
    """The native report when SIGINT comes once it has read these bytes and waits."""
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen([native], stdin=read_end, stdout=out, stderr=subprocess.DEVNULL, env=ENVIRONMENT)
        os.close(read_end)
        with os.fdopen(write_end, 'wb', buffering=0) as pipe:
            pipe.write(consumed_bytes)
            deadline = time.monotonic() + WAIT
            while True:
                try:
                    with open('/proc/%d/syscall' % child.pid) as call:
                        if call.read().split(' ')[0] in WAITING_CALLS:
                            break
                except OSError:
                    pass
                if child.poll() is not None or time.monotonic() > deadline:
                    raise SystemExit('worker_stop: the native program never waited for more input')
                time.sleep(0.01)
            child.send_signal(signal.SIGINT)
            code = child.wait(WAIT)
        out.seek(0)
        return code, out.read()


def main():
    node, worker, native, generator = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as work:
        batch_path = os.path.join(work, 'batch.txt')
        with open(batch_path, 'wb') as batch_file:
            subprocess.run([generator, '--seed', '5', '--commands', '200000', '--mix', 'realistic'],
                           stdout=batch_file, check=True, timeout=WAIT)
        with open(batch_path, 'rb') as batch_file:
            batch = batch_file.read()
        # The first pause and a later one: the report's buffered block is
        # partly filled at almost any point.
        for pause in (1, 3):
            report_path = os.path.join(work, 'report-%d.txt' % pause)
            answer = subprocess.run([node, DRIVER, worker, batch_path, report_path, str(pause)],
                                    stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout
            outcome = json.loads(answer)
            with open(report_path, 'rb') as report_file:
                report = report_file.read()
            if outcome['consumed'] < 0:
                check(False, 'Stop at pause %d: the run ended before that pause' % pause)
                continue
            code, expected = native_interrupted_after(native, batch[:outcome['consumed']])
            check(code == 255, 'the native program ended with %d, expected 255' % code)
            check(outcome['code'] == 255, 'Stop at pause %d: exit code %d, expected 255' % (pause, outcome['code']))
            check(report == expected, 'Stop at pause %d after %d bytes of the batch: a report of %d bytes, natively %d'
                  % (pause, outcome['consumed'], len(report), len(expected)))
    if failures:
        sys.exit(1)
    print('worker_stop: the page\'s Stop keeps the report as Ctrl-C does natively')


if __name__ == '__main__':
    main()

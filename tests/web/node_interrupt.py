#!/usr/bin/env python3
"""The user interrupt under Node.js, as the native program takes it: SIGINT
or SIGQUIT while the program waits on a pipe that stays open, and SIGINT
in a long run read from a file, end the run with exit code 255, no
message, and the report so far handed over.

    node_interrupt.py PROGRAM NATIVE GENERATOR

PROGRAM runs the WebAssembly build under Node.js; NATIVE is the Linux
program whose report the interrupted one must begin; GENERATOR writes the
long batch.
"""
import fcntl
import os
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

# Generous: a hang fails, a slow machine does not.
WAIT = 120
COMPLETION = b'** Batch completed. **\r\nMeasure twice, cut once. Good night.\r\n'
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != '87'}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('node_interrupt: ' + what, file=sys.stderr)


def until(condition, what):
    deadline = time.monotonic() + WAIT
    while not condition():
        if time.monotonic() > deadline:
            raise SystemExit('node_interrupt: gave up waiting until ' + what)
        time.sleep(0.01)


def unread(fd):
    """The bytes still in the pipe."""
    return struct.unpack('i', fcntl.ioctl(fd, termios.FIONREAD, b'\0\0\0\0'))[0]


def interrupted_on_a_pipe(program, signal_number):
    commands = b'0\r\n8\r\n3\r\n2\r\n1\r\n17\r\n'
    complete = subprocess.run([program], input=commands, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              env=ENVIRONMENT, timeout=WAIT)
    check(complete.returncode == 0 and complete.stdout.endswith(COMPLETION), 'the reference run did not complete')
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen([program], stdin=read_end, stdout=out, stderr=subprocess.DEVNULL, env=ENVIRONMENT)
        os.close(read_end)
        # The pipe stays open: once the program has read these, it waits.
        os.write(write_end, commands)
        until(lambda: unread(write_end) == 0 or child.poll() is not None, 'the program read its input')
        child.send_signal(signal_number)
        code = child.wait(WAIT)
        os.close(write_end)
        out.seek(0)
        report = out.read()
    name = signal.Signals(signal_number).name
    check(code == 255, '%s while waiting on a pipe: exit code %d, expected 255' % (name, code))
    check(report == complete.stdout[:-len(COMPLETION)],
          '%s while waiting on a pipe: the report is not the complete one but its completion lines' % name)


def interrupted_in_a_long_run(program, native, generator):
    batch = subprocess.run([generator, '--seed', '3', '--commands', '1000000', '--mix', 'realistic'],
                           stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout
    with tempfile.TemporaryFile() as batch_file, tempfile.NamedTemporaryFile() as out:
        batch_file.write(batch)
        batch_file.seek(0)
        child = subprocess.Popen([program], stdin=batch_file, stdout=out, stderr=subprocess.DEVNULL, env=ENVIRONMENT)
        until(lambda: os.path.getsize(out.name) > 0 or child.poll() is not None, 'the report began')
        child.send_signal(signal.SIGINT)
        code = child.wait(WAIT)
        out.seek(0)
        report = out.read()
    full = subprocess.run([native], input=batch, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          env=ENVIRONMENT, timeout=WAIT).stdout
    check(code == 255, 'SIGINT in a long run: exit code %d, expected 255' % code)
    check(0 < len(report) < len(full) and full.startswith(report),
          'SIGINT in a long run: the report (%d bytes) is not a beginning of the native one' % len(report))
    check(b'Runtime error' not in report, 'SIGINT in a long run: a run-time error message')


def main():
    program, native, generator = sys.argv[1:4]
    for signal_number in (signal.SIGINT, signal.SIGQUIT):
        interrupted_on_a_pipe(program, signal_number)
    interrupted_in_a_long_run(program, native, generator)
    if failures:
        sys.exit(1)
    print('node_interrupt: the interrupt is taken as natively')


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""The page's worker against the native program, side by side.

    web_page.py --site DIR --native PROGRAM --generator GENERATOR
                --chromium PATH --chromedriver PATH [--commands N] [--pairs P]
                [--first-bytes-commands M]

In headless Chromium, on the site served on 127.0.0.1, the page's worker
(stervolr-worker.js, started from a Blob as the page starts it) runs
`generate_batch --seed 1 --commands N --mix realistic` P times, and the
native program P times, in alternation; it prints both medians and their
ratio. The worker's time runs from the batch handed to it (a fresh
instance of the program, the run, the report sent back in pieces) to its
exit message; the native one is the process's wall time with the report
to a file. Then, for the M-command batch, the time from the batch handed
over to the first report bytes back, and the whole run. Last, the site's
size: every file, licences included.

The worker is driven by its messages, not through the page's controls, so
the figures are the program's and the worker's, whatever the page shows
around them.
"""
import argparse
import functools
import http.server
import os
import pathlib
import shutil
import statistics
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

WAIT = 600

# Starts the worker once, then each call runs the batch at arguments[0] in
# it and answers [milliseconds to the first report bytes, to the exit
# message, exit code, report bytes].
RUN_IN_WORKER = r'''
var url = arguments[0], done = arguments[arguments.length - 1];
function start() {
  if (window.benchWorker) return Promise.resolve(window.benchWorker);
  return fetch('stervolr-worker.js').then(function (answer) { return answer.text(); }).then(function (text) {
    var source = text + '\nstervolrWorker();\n';
    window.benchWorker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    return window.benchWorker;
  });
}
Promise.all([start(), fetch(url).then(function (answer) { return answer.arrayBuffer(); })]).then(function (both) {
  var worker = both[0], batch = both[1];
  var first = -1, bytes = 0, begun = performance.now();
  worker.onmessage = function (event) {
    var message = event.data;
    if (message.type === 'output') {
      message.pieces.forEach(function (piece) {
        if (piece.handle !== 1) return;
        if (first < 0) first = performance.now() - begun;
        bytes += piece.bytes.length;
      });
    } else if (message.type === 'exit') {
      done([first, performance.now() - begun, message.code, bytes]);
    } else if (message.type === 'failed') {
      done(['failed', message.message]);
    }
  };
  begun = performance.now();
  worker.postMessage({ type: 'run', batch: batch, environment: [], typed: false }, [batch]);
}, function (error) { done(['failed', String(error)]); });
'''


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def site_size(site):
    total = 0
    rows = []
    for folder, _, names in sorted(os.walk(site)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            size = os.path.getsize(path)
            total += size
            rows.append((os.path.relpath(path, site), size))
    return total, rows


def main():
    parser = argparse.ArgumentParser()
    for option in ('--site', '--native', '--generator', '--chromium', '--chromedriver'):
        parser.add_argument(option, required=True)
    parser.add_argument('--commands', type=int, default=200000)
    parser.add_argument('--pairs', type=int, default=5)
    parser.add_argument('--first-bytes-commands', type=int, default=1000000)
    args = parser.parse_args()

    work = pathlib.Path(tempfile.mkdtemp(prefix='stervolr-web-bench-'))
    served = work / 'served'
    shutil.copytree(args.site, served)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=served))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=%s' % (work / 'profile')):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(service=Service(args.chromedriver), options=options)
    driver.set_script_timeout(WAIT)
    env = {k: v for k, v in os.environ.items() if k != '87'}
    try:
        driver.get('http://127.0.0.1:%d/LICENSE.txt' % server.server_address[1])

        def batch_file(commands):
            name = 'batch-%d.txt' % commands
            with open(served / name, 'wb') as out:
                subprocess.run([args.generator, '--seed', '1', '--commands', str(commands), '--mix', 'realistic'],
                               stdout=out, check=True)
            return name

        def native_report(name):
            with open(served / name, 'rb') as batch:
                return subprocess.run([args.native], stdin=batch, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                      env=env, check=True).stdout

        def worker_run(name, expected_bytes):
            answer = driver.execute_async_script(RUN_IN_WORKER, name)
            if answer[0] == 'failed':
                raise SystemExit('web_page: the worker failed: %s' % answer[1])
            first, elapsed, code, size = answer
            if code != 0 or size != expected_bytes:
                raise SystemExit('web_page: the worker ended with %d and %d report bytes, natively 0 and %d' %
                                 (code, size, expected_bytes))
            return first / 1000, elapsed / 1000

        def native_run(name):
            with open(served / name, 'rb') as batch, open(work / 'native-report.txt', 'wb') as report:
                start = time.perf_counter()
                subprocess.run([args.native], stdin=batch, stdout=report, stderr=subprocess.DEVNULL, env=env,
                               check=True, start_new_session=True)
                return time.perf_counter() - start

        name = batch_file(args.commands)
        size = len(native_report(name))
        worker_run(name, size)  # the worker started and compiled, as after the page's first run
        worker_times, native_times = [], []
        for _ in range(args.pairs):
            worker_times.append(worker_run(name, size)[1])
            native_times.append(native_run(name))
        worker_median = statistics.median(worker_times)
        native_median = statistics.median(native_times)
        ratio = worker_median / native_median
        print('%d commands, %d pairs: worker %.3f s, native %.3f s (medians); ratio %.2f (%s 3)' %
              (args.commands, args.pairs, worker_median, native_median, ratio, 'within' if ratio <= 3 else 'over'))

        if args.first_bytes_commands:
            long_name = batch_file(args.first_bytes_commands)
            first, elapsed = worker_run(long_name, len(native_report(long_name)))
            print('%d commands: the first report bytes back after %.0f ms (%s 100 ms); the whole run %.2f s' %
                  (args.first_bytes_commands, first * 1000, 'under' if first < 0.1 else 'over', elapsed))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    total, rows = site_size(args.site)
    for path, size in rows:
        print('  %-28s %9d bytes' % (path, size))
    print('site: %d bytes (%.1f KiB, %s 1 MiB)' % (total, total / 1024, 'under' if total < (1 << 20) else 'over'))


if __name__ == '__main__':
    main()

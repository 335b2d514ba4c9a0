#!/usr/bin/env python3
"""The page's worker against the native program, side by side.

    web_page.py --site DIR --native PROGRAM --generator GENERATOR
                --chromium PATH --chromedriver PATH [--commands N] [--pairs P]
                [--first-line-commands M]

Runs `generate_batch --seed 1 --commands N --mix realistic` P times in the
page (served on 127.0.0.1, in headless Chromium) and P times with the
native program, in alternation, and prints both medians and their ratio:
the page's time runs from the Run button to the exit code shown (the batch
handed to the worker, a fresh instance, the run, the report sent back to
the page), the native one is the process's wall time with the report to a
file. Then, for the M-command batch, the time from Run to the first report
bytes on the page. Also the site's size, file by file.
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
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WAIT = 600


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    for option in ('--site', '--native', '--generator', '--chromium', '--chromedriver'):
        parser.add_argument(option, required=True)
    parser.add_argument('--commands', type=int, default=200000)
    parser.add_argument('--pairs', type=int, default=5)
    parser.add_argument('--first-line-commands', type=int, default=1000000)
    args = parser.parse_args()

    work = pathlib.Path(tempfile.mkdtemp(prefix='stervolr-web-bench-'))
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=args.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = args.chromium
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=%s' % (work / 'profile')):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(service=Service(args.chromedriver), options=options)
    try:
        driver.get('http://127.0.0.1:%d/index.html' % server.server_address[1])
        element = lambda name: driver.find_element(By.ID, name)

        def batch_file(commands):
            path = work / ('batch-%d.txt' % commands)
            with open(path, 'wb') as out:
                subprocess.run([args.generator, '--seed', '1', '--commands', str(commands), '--mix', 'realistic'],
                               stdout=out, check=True)
            return path

        def page_run(path):
            field = element('batch-file')
            driver.execute_script('arguments[0].value = "";', field)
            field.send_keys(str(path))
            WebDriverWait(driver, WAIT).until(lambda d: path.name in element('batch-source').text)
            element('run').click()
            WebDriverWait(driver, WAIT).until(lambda d: element('exit-code').text != '')
            status = element('status')
            return float(status.get_attribute('data-elapsed-ms')) / 1000, float(
                status.get_attribute('data-first-output-ms')) / 1000

        def native_run(path):
            env = {k: v for k, v in os.environ.items() if k != '87'}
            with open(path, 'rb') as batch, open(work / 'native-report.txt', 'wb') as report:
                start = time.perf_counter()
                subprocess.run([args.native], stdin=batch, stdout=report, stderr=subprocess.DEVNULL, env=env,
                               check=True, start_new_session=True)
                return time.perf_counter() - start

        path = batch_file(args.commands)
        page_run(path)  # the worker compiled and warm, as after the first run
        page_times, native_times = [], []
        for _ in range(args.pairs):
            page_times.append(page_run(path)[0])
            native_times.append(native_run(path))
        page_median = statistics.median(page_times)
        native_median = statistics.median(native_times)
        print('%d commands, %d pairs: page %.3f s, native %.3f s (medians); ratio %.2f' %
              (args.commands, args.pairs, page_median, native_median, page_median / native_median))

        if args.first_line_commands:
            long_path = batch_file(args.first_line_commands)
            elapsed, first = page_run(long_path)
            print('%d commands: first report bytes on the page after %.3f s; the whole run %.2f s' %
                  (args.first_line_commands, first, elapsed))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    total = 0
    for name in sorted(os.listdir(args.site)):
        size = os.path.getsize(os.path.join(args.site, name))
        total += size
        print('  %-20s %9d bytes' % (name, size))
    print('site: %d bytes (%.1f KiB)' % (total, total / 1024))


if __name__ == '__main__':
    main()

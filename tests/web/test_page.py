#!/usr/bin/env python3
"""The page in a real browser: Debian's headless Chromium, driven through
chromedriver by Selenium.

The site is served on 127.0.0.1 by a static server that this test starts
and stops, and opened once from file:// as well. Each case gives the page a
batch, runs it and compares what the page hands out (the downloaded
report.txt, the exit code shown) with the golden case or with the native
program's report of the same bytes. At the end the browser's log must show
no request for anything but the site's own files, and a screenshot of the
page is saved.

    test_page.py --site DIR --native PROGRAM --generator GENERATOR
                 --golden DIR --chromium PATH --chromedriver PATH
                 --axe AXE.MIN.JS [--screenshot FILE]
"""
import base64
import hashlib
import re
import argparse
import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

ARGS = None
# Generous: a hang fails, a slow machine does not.
WAIT = 120

# A cylinder (command 3: radius, height) and the end of the batch.
CYLINDER_LINES = ['3', '2', '5']

# Batch lines, the variable "87", and what the page must say of the run:
# the exit code, words of its meaning and of the run-time error line's
# explanation (None: no such line). The program writes the refusal and the
# run-time error line a byte at a time.
ENDINGS = [
    ('complete', CYLINDER_LINES + ['12'], None, 0, 'the batch is complete', None),
    ('refused', CYLINDER_LINES + ['12'], 'N', 255, 'no coprocessor', None),
    ('run-time error', CYLINDER_LINES + ['3', 'x'], None, 106, 'a measurement is not a number',
     'The last line, "Runtime error 106 at 0000:0236.", is how the program ends on an error: error 106, '
     'a measurement is not a number.'),
]
STOPPED = 'stopped by the user interrupt (Ctrl-C)'
# Serious and critical: what keeps someone from using the page.
AXE_IMPACTS = ('serious', 'critical')


def crlf(lines):
    return ''.join(line + '\r\n' for line in lines).encode()


def native_report(batch, environment=None):
    """The native program's report and exit code for these batch bytes."""
    env = {k: v for k, v in os.environ.items() if k != '87'}
    env.update(environment or {})
    done = subprocess.run([ARGS.native], input=batch, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          env=env, timeout=WAIT, start_new_session=True)
    return done.stdout, done.returncode


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    """A static server of the folder on 127.0.0.1 and its base address."""
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix='stervolr-page-'))
        cls.downloads = cls.work / 'downloads'
        cls.downloads.mkdir()
        cls.server, cls.base = serve(ARGS.site)
        cls.offline_base = None

        options = webdriver.ChromeOptions()
        options.binary_location = ARGS.chromium
        for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--window-size=1200,1400', '--user-data-dir=%s' % (cls.work / 'profile')):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')  # Chromium's sandbox refuses to run as root
        options.add_experimental_option('prefs', {
            'download.default_directory': str(cls.downloads),
            'download.prompt_for_download': False,
        })
        options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
        cls.driver = webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)
        cls.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                   {'behavior': 'allow', 'downloadPath': str(cls.downloads)})
        # What the browser loaded for itself before the page (its start page)
        # is left out.
        cls.driver.get_log('performance')
        cls.requests = []
        cls.open(cls.base + 'index.html')

    @classmethod
    def tearDownClass(cls):
        try:
            cls.collect_requests()
            allowed = (cls.base, pathlib.Path(ARGS.site).resolve().as_uri() + '/', 'blob:', 'data:') + \
                ((cls.offline_base,) if cls.offline_base else ())
            foreign = [url for url in cls.requests if not url.startswith(allowed)]
            if foreign:
                raise AssertionError('requests beyond the site: %s' % foreign)
        finally:
            cls.driver.quit()
            cls.server.shutdown()
            cls.server.server_close()
            shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def open(cls, url):
        cls.driver.get(url)
        WebDriverWait(cls.driver, WAIT).until(lambda d: d.execute_script('return document.readyState') == 'complete')

    @classmethod
    def collect_requests(cls):
        for entry in cls.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] == 'Network.requestWillBeSent':
                cls.requests.append(message['params']['request']['url'])

    def setUp(self):
        self.set_coprocessor(None)

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def set_coprocessor(self, value):
        """value: None for unset, or the variable's value."""
        choice = Select(self.element('coprocessor'))
        if value is None:
            choice.select_by_value('unset')
        elif value == 'Y':
            choice.select_by_value('Y')
        else:
            choice.select_by_value('other')
            field = self.element('coprocessor-value')
            field.clear()
            field.send_keys(value)

    def open_batch(self, batch):
        path = self.work / ('batch-%d.txt' % time.monotonic_ns())
        path.write_bytes(batch)
        field = self.element('batch-file')
        self.driver.execute_script('arguments[0].value = "";', field)
        field.send_keys(str(path))
        WebDriverWait(self.driver, WAIT).until(
            lambda d: path.name in self.element('batch-source').text)

    def use_editor(self):
        """The editor's text as the batch: a file opened before is left."""
        edit = self.element('edit-text')
        if edit.is_displayed():
            edit.click()
        editor = self.element('batch-text')
        self.assertIsNone(editor.get_attribute('readonly'))
        return editor

    def text_of(self, element_id):
        """The element's text as it is, line ends as LF."""
        return self.driver.execute_script('return arguments[0].textContent;', self.element(element_id))

    def type_batch(self, lines):
        """Types the lines in the console panel, then ends the batch (if
        the program has not ended it) and waits for the exit code."""
        self.element('console-start').click()
        field = self.element('console-input')
        for line in lines:
            WebDriverWait(self.driver, WAIT).until(lambda d: field.is_enabled())
            field.send_keys(line + Keys.ENTER)
        if lines:
            # The program may have ended already: a disabled button ignores the click.
            self.element('end-batch').click()
        return self.wait_for_exit()

    def wait_for_exit(self):
        WebDriverWait(self.driver, WAIT).until(lambda d: self.element('exit-code').text != '')
        return int(self.element('exit-code').text)

    def run_batch(self):
        self.element('run').click()
        return self.wait_for_exit()

    def download(self, button_id, name):
        for old in self.downloads.iterdir():
            old.unlink()
        self.element(button_id).click()
        target = self.downloads / name
        WebDriverWait(self.driver, WAIT).until(
            lambda d: target.exists() and not any(p.suffix == '.crdownload' for p in self.downloads.iterdir()))
        return target.read_bytes()

    def check_run(self, batch, expected_report, expected_code, label):
        code = self.run_batch()
        self.assertEqual(code, expected_code, label)
        self.assertEqual(self.download('download-report', 'report.txt'), expected_report, label)

    def test_golden_cases_through_the_file_input(self):
        # Every golden case in turn, in one page and one worker: a run that
        # left anything behind would change the next one's report.
        cases = sorted(pathlib.Path(ARGS.golden).glob('*.in'))
        self.assertTrue(cases)
        for case in cases:
            stem = case.with_suffix('')
            environment = {}
            env_file = stem.with_suffix('.env')
            if env_file.exists():
                for line in env_file.read_text().splitlines():
                    if line:
                        name, _, value = line.partition('=')
                        environment[name] = value
            with self.subTest(case=stem.name):
                self.set_coprocessor(environment.get('87'))
                self.open_batch(case.read_bytes())
                # The mpfr build's tangent is the rounded one: a case that
                # differs by the tangent has its report for each.
                expected_file = stem.with_suffix('.out')
                if not expected_file.exists():
                    expected_file = stem.with_suffix('.rounded.out')
                expected = expected_file.read_bytes()
                self.check_run(case.read_bytes(), expected, int(stem.with_suffix('.code').read_text()), stem.name)
        self.set_coprocessor(None)

    def test_report_shown_in_code_page_437_and_as_utf8(self):
        batch = '\r\n'.join(CYLINDER_LINES + ['12', '']).encode()
        expected, _ = native_report(batch)
        self.assertIn(b'\xe3', expected)  # the cylinder's report has its π lines
        self.open_batch(batch)
        self.assertEqual(self.run_batch(), 0)
        shown = self.element('report').text
        self.assertIn('π', shown)
        self.assertEqual(self.download('download-utf8', 'report-utf8.txt'),
                         expected.decode('cp437').encode('utf-8'))

    def test_pasted_text_with_lf_line_ends_runs_as_cr_lf(self):
        text = '\n'.join(CYLINDER_LINES + ['6', '3', '4', '5', '2', '12']) + '\n'
        editor = self.use_editor()
        editor.clear()
        editor.send_keys(text)
        self.assertIn('the text above', self.element('batch-source').text)
        expected, code = native_report(text.replace('\n', '\r\n').encode())
        self.check_run(None, expected, code, 'pasted text')

    def test_exit_code_explained_after_run_and_at_the_console(self):
        for name, lines, coprocessor, code, meaning, explained in ENDINGS:
            batch = ''.join(line + '\r\n' for line in lines).encode()
            expected, native_code = native_report(batch, {'87': coprocessor} if coprocessor else None)
            self.assertEqual(native_code, code, name)
            self.set_coprocessor(coprocessor)
            for typed in (False, True):
                with self.subTest(case=name, typed=typed):
                    if typed:
                        # The refusal comes before any line is read.
                        self.assertEqual(self.type_batch(lines if code != 255 else []), code)
                    else:
                        self.open_batch(batch)
                        self.assertEqual(self.run_batch(), code)
                    self.assertEqual(self.download('download-report', 'report.txt'), expected)
                    self.assertIn(meaning, self.element('exit-meaning').text)
                    self.assertNotIn(STOPPED, self.element('exit-meaning').text)
                    if explained:
                        self.assertIn(explained, self.element('error-line').text)
                    else:
                        self.assertEqual(self.element('error-line').text, '')
        self.set_coprocessor(None)

    def test_diagnostics_shown_with_their_line_numbers(self):
        cases = sorted((pathlib.Path(ARGS.golden).parent / 'diagnostics').glob('*.in'))
        self.assertTrue(cases)
        for case in cases:
            with self.subTest(case=case.stem):
                self.open_batch(case.read_bytes())
                self.run_batch()
                self.assertEqual(self.text_of('diagnostics'), case.with_suffix('.err').read_text())

    def test_a_long_file_stays_the_batch_whole(self):
        # Past the editor's preview: the editor shows the file's beginning
        # and takes no typing, and the run reads the whole file.
        batch = subprocess.run([ARGS.generator, '--seed', '2', '--commands', '20000', '--mix', 'realistic'],
                               stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout
        self.assertGreater(len(batch), 1 << 16)
        expected, code = native_report(batch)
        self.open_batch(batch)
        editor = self.element('batch-text')
        self.assertIsNotNone(editor.get_attribute('readonly'))
        self.assertIn('first 65536 bytes', self.element('batch-source').text)
        editor.send_keys('1')
        self.check_run(batch, expected, code, 'a long file')
        # Edited as text, the editor holds the whole file.
        self.use_editor()
        self.assertIn('edited as text', self.element('batch-source').text)
        self.assertEqual(len(self.driver.execute_script('return arguments[0].value;', editor)),
                         len(batch.replace(b'\r\n', b'\n')))
        self.check_run(None, expected, code, 'a long file as text')
        # Past what the editor takes at once, a file is not offered for
        # editing, says why, and runs as it is.
        batch = subprocess.run([ARGS.generator, '--seed', '2', '--commands', '40000', '--mix', 'realistic'],
                               stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout
        self.assertGreater(len(batch), 1 << 19)
        self.open_batch(batch)
        self.assertFalse(self.element('edit-text').is_displayed())
        self.assertIn('too large to edit here', self.element('batch-source').text)
        expected, code = native_report(batch)
        self.check_run(batch, expected, code, 'a file too large to edit')

    def test_copy_without_the_clipboard_interface(self):
        # As on a page served by plain http from another host: no
        # navigator.clipboard. The page copies another way or says it cannot.
        self.open_batch('\r\n'.join(CYLINDER_LINES + ['12', '']).encode())
        self.assertEqual(self.run_batch(), 0)
        self.driver.get_log('browser')
        self.driver.execute_script(
            "Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });")
        try:
            self.element('copy-report').click()
            WebDriverWait(self.driver, WAIT).until(
                lambda d: 'clipboard' in self.element('status').text or 'not available' in self.element('status').text)
            errors = [entry for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']
            self.assertEqual(errors, [])
        finally:
            self.driver.execute_script('delete navigator.clipboard;')

    def test_console_shows_each_report_before_the_end_of_the_batch(self):
        self.element('console-start').click()
        field = self.element('console-input')
        WebDriverWait(self.driver, WAIT).until(lambda d: field.is_enabled())
        for line in CYLINDER_LINES:
            field.send_keys(line + Keys.ENTER)
        # The cylinder's report, its last line with it, while the batch is
        # still open.
        cylinder, _ = native_report('\r\n'.join(CYLINDER_LINES + ['']).encode())
        last_line = cylinder.decode('cp437').split('\r\n')[-4]
        WebDriverWait(self.driver, WAIT).until(lambda d: last_line in self.element('report').text)
        self.assertEqual(self.element('exit-code').text, '')
        # A screen reader hears the command's result, not each line of the
        # screen; then the end.
        self.assertIsNone(self.element('console-screen').get_attribute('aria-live'))
        surface = [line for line in cylinder.decode('cp437').split('\r\n') if line.startswith('  Surface area>')][0]
        self.assertEqual(self.text_of('console-announce'), 'Surface area: ' + surface.split('>')[1].strip())
        self.element('end-batch').click()
        self.assertEqual(self.wait_for_exit(), 0)
        self.assertIn('exit code 0', self.text_of('console-announce'))
        self.assertEqual(self.download('download-report', 'report.txt'), cylinder)
        self.assertIn('StervolR', self.element('console-screen').text)

    def test_console_stop_while_the_program_waits(self):
        self.element('console-start').click()
        field = self.element('console-input')
        WebDriverWait(self.driver, WAIT).until(lambda d: field.is_enabled())
        for line in CYLINDER_LINES[:2]:
            field.send_keys(line + Keys.ENTER)
        WebDriverWait(self.driver, WAIT).until(lambda d: 'Waiting' in self.element('status').text)
        self.element('console-stop').click()
        self.assertEqual(self.wait_for_exit(), 255)
        self.assertIn(STOPPED, self.element('exit-meaning').text)
        # The header, which had reached the screen; nothing of the cylinder.
        cylinder, _ = native_report('\r\n'.join(CYLINDER_LINES + ['']).encode())
        header = b''.join(line + b'\r\n' for line in cylinder.split(b'\r\n')[:2])
        self.assertEqual(self.download('download-report', 'report.txt'), header)

    def test_stop_ends_a_long_batch_as_ctrl_c(self):
        batch = subprocess.run([ARGS.generator, '--seed', '1', '--commands', '1000000', '--mix', 'realistic'],
                               stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout
        self.open_batch(batch)
        self.element('run').click()
        WebDriverWait(self.driver, WAIT).until(
            lambda d: float(self.element('progress').get_attribute('value') or 0) > 0)
        # The Run button, disabled, handed the keyboard's focus to Stop, and
        # Stop hands it back.
        self.assertEqual(self.driver.execute_script('return document.activeElement.id;'), 'stop')
        self.element('stop').click()
        self.assertEqual(self.wait_for_exit(), 255)
        self.assertIn(STOPPED, self.element('exit-meaning').text)
        self.assertEqual(self.driver.execute_script('return document.activeElement.id;'), 'run')
        report = self.download('download-report', 'report.txt')
        self.assertGreater(len(report), 0)
        native_path = self.work / 'native-report.txt'
        with open(native_path, 'wb') as out:
            env = {k: v for k, v in os.environ.items() if k != '87'}
            subprocess.run([ARGS.native], input=batch, stdout=out, stderr=subprocess.DEVNULL, env=env,
                           check=True, timeout=WAIT, start_new_session=True)
        with open(native_path, 'rb') as native:
            self.assertEqual(native.read(len(report)), report)
        self.assertLess(len(report), native_path.stat().st_size)
        self.assertNotIn('did not answer', self.element('status').text)
        # The next run starts afresh.
        small = '\r\n'.join(CYLINDER_LINES + ['']).encode()
        self.open_batch(small)
        expected, code = native_report(small)
        self.check_run(small, expected, code, 'after the Stop')

    def test_readable_at_200_percent_zoom_and_on_a_phone(self):
        # 200% zoom of a 1200-pixel window: 600 CSS pixels at twice the
        # density; a 375-pixel phone. Nothing but the report's own
        # scrolling blocks is wider, even with a long diagnostic line.
        self.set_editor('\n'.join(['6', '2', '1234567890' * 8]))
        self.run_batch()
        for width, density, mobile in ((600, 2, False), (375, 3, True)):
            self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                        {'width': width, 'height': 700, 'deviceScaleFactor': density, 'mobile': mobile})
            try:
                with self.subTest(width=width):
                    page, room = self.driver.execute_script(
                        'return [document.documentElement.scrollWidth, window.innerWidth];')
                    self.assertLessEqual(page, room)
            finally:
                self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def set_editor(self, text, cursor_line=None):
        """The editor's text as typed, the cursor at the start of a line."""
        editor = self.use_editor()
        self.driver.execute_script(
            'var e = arguments[0]; e.value = arguments[1]; e.dispatchEvent(new Event("input"));', editor, text)
        if cursor_line is not None:
            self.put_cursor(cursor_line)
        return editor

    def put_cursor(self, line):
        self.driver.execute_script(
            'var e = arguments[0], at = 0;'
            'for (var n = 1; n < arguments[1]; n++) at = e.value.indexOf("\\n", at) + 1;'
            'e.focus(); e.setSelectionRange(at, at); e.dispatchEvent(new Event("keyup"));',
            self.element('batch-text'), line)

    def cursor_line(self):
        return self.driver.execute_script(
            'var e = arguments[0]; return e.value.slice(0, e.selectionStart).split("\\n").length;',
            self.element('batch-text'))

    def help_commands(self):
        """The program's own command table: its --help, code by code."""
        text = subprocess.run([ARGS.native, '--help'], stdout=subprocess.PIPE, check=True,
                              timeout=WAIT).stdout.decode()
        text = text.split('Command codes', 1)[1].split('\n\n', 1)[0]
        return {int(m.group(1)): (m.group(2), m.group(3).split(', ') if m.group(3) else [])
                for m in re.finditer(r'^ {1,2}(\d{1,2})  ([^:\n]+)(?::\s+(.+))?$', text, re.M)}

    def test_reference_and_a_drawing_for_every_code(self):
        commands = self.help_commands()
        self.assertEqual(sorted(commands), list(range(1, 17)))
        for code, (name, measurements) in sorted(commands.items()):
            with self.subTest(code=code):
                entry = self.driver.find_element(By.CSS_SELECTOR, '#command-reference [data-code="%d"]' % code)
                words = entry.text
                self.assertIn(name, words)
                for place, measurement in enumerate(measurements, 1):
                    self.assertIn('%d. %s' % (place, measurement), words)
                self.assertTrue(entry.find_elements(By.CSS_SELECTOR, 'svg[data-code="%d"]' % code))
                # The drawing at the cursor: the command's solid, each
                # measurement labelled with the value the batch gives it.
                values = ['%d' % (2 + k) for k in range(len(measurements))]
                self.set_editor('\n'.join(['3', '2', '5', str(code)] + values + ['12']), cursor_line=4 + len(values))
                drawing = self.element('solid-drawing')
                self.assertTrue(drawing.find_elements(By.CSS_SELECTOR, 'svg[data-code="%d"]' % code))
                labels = self.driver.execute_script(
                    'return Array.from(arguments[0].querySelectorAll("text.label")).sort(function (a, b) {'
                    '  return a.dataset.measurement - b.dataset.measurement; }).map(function (t) {'
                    '  return t.textContent; });', drawing)
                self.assertEqual(len(labels), len(measurements))
                for label, value in zip(labels, values):
                    self.assertTrue(label.endswith(' ' + value), label)
                self.assertIn(name, self.element('drawing-caption').text)
        self.assertIn('"87"', self.element('command-reference').text)
        # Empty lines before a measurement are passed over, as the program
        # reads them: the command at line 6 is code 9, not a measurement of 3.
        self.set_editor('3\n\n2\n\n5\n9\n1\n \n4\n12', cursor_line=6)
        drawing = self.element('solid-drawing')
        self.assertTrue(drawing.find_elements(By.CSS_SELECTOR, 'svg[data-code="9"]'))
        self.assertIn('Height 4', self.element('drawing-caption').text)
        self.put_cursor(3)
        self.assertIn('Radius 2, Height 5', self.element('drawing-caption').text)

    def test_lf_file_converted_to_cr_lf(self):
        lines = CYLINDER_LINES + ['6', '3', '12']
        self.open_batch('\n'.join(lines).encode() + b'\n')
        convert = self.element('convert-crlf')
        self.assertTrue(convert.is_displayed())
        self.assertEqual(self.run_batch(), 0)
        self.assertIn('line 1', self.element('run-summary').text)
        self.assertIn('CR LF', self.element('run-summary').text)
        self.assertIn('(the batch has LF line ends; it needs CR LF)\n', self.element('run-summary').text)
        convert.click()
        self.assertFalse(self.element('convert-crlf').is_displayed())
        expected, code = native_report(crlf(lines))
        self.check_run(None, expected, code, 'converted to CR LF')

    def test_diagnostic_moves_the_cursor_to_its_line(self):
        # Line 4 holds a code outside 1 to 16, line 6 the measurement that is no number.
        self.set_editor('\n'.join(CYLINDER_LINES + ['61', '9', '2,5', '3', '12']), cursor_line=1)
        self.assertEqual(self.run_batch(), 106)
        for line in (4, 6):
            with self.subTest(line=line):
                self.driver.find_element(By.CSS_SELECTOR, '#diagnostics [data-line="%d"]' % line).click()
                self.assertEqual(self.cursor_line(), line)
                mark = self.element('line-mark')
                self.assertTrue(mark.is_displayed())
        # The cylinder's block in the report and its lines in the batch.
        block = self.driver.find_element(By.CSS_SELECTOR, '#report .block')
        self.assertTrue(block.get_attribute('textContent').startswith('Cylinder'))
        block.click()
        self.assertEqual(self.cursor_line(), 1)
        self.put_cursor(2)
        self.assertIn('linked', block.get_attribute('class'))

    def test_run_summary_names_the_line_of_an_error_106(self):
        self.set_editor('\n'.join(CYLINDER_LINES + ['9', '2,5', '3', '12']))
        self.driver.execute_script('window.scrollTo(0, 0);')
        self.assertEqual(self.run_batch(), 106)
        summary = self.element('run-summary')
        self.assertIn("rror 106 at line 5: '2,5' is not a number", summary.text)
        self.assertIn('Exit code 106', summary.text)
        self.assertNotIn('0000:', summary.text)
        self.assertEqual(summary.get_attribute('aria-live'), 'polite')
        top = self.driver.execute_script('return arguments[0].getBoundingClientRect().top;', summary)
        self.assertTrue(0 <= top < self.driver.execute_script('return window.innerHeight;'), top)
        # A changed batch marks the report as stale.
        self.element('batch-text').send_keys('1')
        self.assertIn('changed', summary.text)

    def test_batch_in_the_address(self):
        batch = crlf(CYLINDER_LINES + ['11', '2', '12'])
        expected, code = native_report(batch)
        link = base64.urlsafe_b64encode(batch).decode().rstrip('=')
        self.open(self.base + 'index.html#batch=' + link)
        self.assertEqual(self.run_batch(), code)
        self.assertEqual(self.download('download-report', 'report.txt'), expected)
        # Its link again, from the batch as typed.
        self.set_editor('\n'.join(CYLINDER_LINES + ['11', '2', '12', '']))
        self.element('share-link').click()
        address = self.driver.execute_script('return location.hash;')
        self.assertEqual(address, '#batch=' + link)

    def test_remembered_batch_and_ctrl_enter(self):
        text = '\n'.join(CYLINDER_LINES + ['10', '3', '4', '12'])
        self.set_editor(text)
        WebDriverWait(self.driver, WAIT).until(
            lambda d: d.execute_script('return localStorage.getItem("stervolr-batch");') == text)
        self.open(self.base + 'index.html')
        editor = self.element('batch-text')
        self.assertEqual(self.driver.execute_script('return arguments[0].value;', editor), text)
        editor.send_keys(Keys.CONTROL, Keys.ENTER)
        expected, code = native_report(crlf(text.split('\n')))
        self.assertEqual(self.wait_for_exit(), code)
        self.assertEqual(self.download('download-report', 'report.txt'), expected)
        self.assertEqual(self.driver.execute_script('return arguments[0].value;', editor), text)

    def test_same_file_and_example_read_again(self):
        path = self.work / 'again.txt'
        field = self.element('batch-file')
        for lines in (CYLINDER_LINES + ['12'], ['6', '2', '12']):
            path.write_bytes(crlf(lines))
            field.send_keys(str(path))
            WebDriverWait(self.driver, WAIT).until(
                lambda d: '%d bytes' % len(crlf(lines)) in self.element('batch-source').text)
            expected, code = native_report(crlf(lines))
            self.check_run(None, expected, code, 'the same file, changed')
        # Typing into the read-only editor says how to edit.
        self.element('batch-text').send_keys('7')
        self.assertIn('Edit as text', self.element('editor-note').text)
        examples = Select(self.element('examples'))
        for _ in range(2):
            examples.select_by_index(3)
            self.assertIn('the example cylinder', self.element('batch-source').text)
            self.assertIsNotNone(self.element('batch-text').get_attribute('readonly'))
            self.element('edit-text').click()
            self.assertIsNone(self.element('batch-text').get_attribute('readonly'))

    def screenshot(self, path):
        """The page from its top, tall enough to show the report's start."""
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': 1200, 'height': 1900, 'deviceScaleFactor': 1, 'mobile': False})
        try:
            self.driver.execute_script('window.scrollTo(0, 0);')
            self.driver.save_screenshot(path)
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def axe_violations(self):
        with open(ARGS.axe, encoding='utf-8') as script:
            self.driver.execute_script(script.read())
        found = self.driver.execute_async_script(
            'var done = arguments[arguments.length - 1];'
            'axe.run(document).then(function (r) { done(r.violations.map(function (v) {'
            '  return { id: v.id, impact: v.impact, nodes: v.nodes.map(function (n) { return n.target.join(" "); }) };'
            '})); }, function (e) { done([{ id: "axe failed", impact: "critical", nodes: [String(e)] }]); });')
        return [v for v in found if v['impact'] in AXE_IMPACTS]

    def set_scheme(self, scheme):
        self.driver.execute_cdp_cmd('Emulation.setEmulatedMedia',
                                    {'features': [{'name': 'prefers-color-scheme', 'value': scheme}]})

    def test_themes_and_accessibility(self):
        self.driver.set_script_timeout(WAIT)
        self.maxDiff = None
        try:
            for scheme in ('light', 'dark'):
                self.set_scheme(scheme)
                self.open(self.base + 'index.html')
                with self.subTest(scheme=scheme):
                    # The page's own colours: a dark page in the dark theme.
                    paper = self.driver.execute_script(
                        'return getComputedStyle(document.body).backgroundColor;')
                    level = sum(int(c) for c in re.findall(r'\d+', paper)[:3]) / 3
                    self.assertTrue(level < 60 if scheme == 'dark' else level > 200, paper)
                    self.assertEqual(self.axe_violations(), [], 'before a run')
                    self.set_editor('\n'.join(CYLINDER_LINES + ['9', '2,5']), cursor_line=1)
                    self.assertEqual(self.run_batch(), 106)
                    self.assertEqual(self.axe_violations(), [], 'after a run')
                    if ARGS.screenshot and scheme == 'dark':
                        self.screenshot(str(pathlib.Path(ARGS.screenshot).with_suffix('')) + '-dark.png')
        finally:
            self.set_scheme('light')

    def test_heap_after_a_million_commands(self):
        # The report (some 260 MB) is kept in Blobs, outside the page's heap,
        # and downloads whole.
        batch = subprocess.run([ARGS.generator, '--seed', '3', '--commands', '1000000', '--mix', 'realistic'],
                               stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout
        self.open_batch(batch)
        self.assertEqual(self.run_batch(), 0)
        self.driver.execute_cdp_cmd('HeapProfiler.enable', {})
        self.driver.execute_cdp_cmd('HeapProfiler.collectGarbage', {})
        used = self.driver.execute_cdp_cmd('Runtime.getHeapUsage', {})['usedSize']
        self.assertLess(used, 100 * 1024 * 1024)
        self.assertIn('bytes not shown', self.text_of('report'))
        env = {k: v for k, v in os.environ.items() if k != '87'}
        native = subprocess.run([ARGS.native], input=batch, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                env=env, check=True, timeout=WAIT).stdout
        downloaded = self.download('download-report', 'report.txt')
        self.assertEqual(len(downloaded), len(native))
        self.assertEqual(hashlib.sha256(downloaded).digest(), hashlib.sha256(native).digest())

    def test_offline_through_the_service_worker(self):
        server, base = serve(ARGS.site)
        type(self).offline_base = base
        try:
            self.open(base + 'index.html')
            WebDriverWait(self.driver, WAIT).until(
                lambda d: d.execute_script('return !!navigator.serviceWorker.controller;'))
        finally:
            server.shutdown()
            server.server_close()
        try:
            # The server is gone: the page, the program and the examples
            # come from the service worker's cache.
            self.open(base + 'index.html')
            self.assertIn('StervolR', self.driver.title)
            Select(self.element('examples')).select_by_index(3)
            expected, code = native_report(crlf(['3', '2', '5', '9', '2', '5', '12']))
            self.check_run(None, expected, code, 'offline')
        finally:
            self.open(self.base + 'index.html')

    def test_zz_from_file_url_and_screenshot(self):
        # Last: the page as opened from the disk, with no server.
        self.collect_requests()
        self.open(pathlib.Path(ARGS.site).resolve().joinpath('index.html').as_uri())
        examples = Select(self.element('examples'))
        every = [option.text for option in examples.options if option.text.endswith('(every command)')]
        self.assertEqual(every, ['batch.txt (every command)'])
        examples.select_by_visible_text(every[0])
        examples_dir = pathlib.Path(__file__).resolve().parents[2] / 'examples'
        expected, code = native_report((examples_dir / 'batch.txt').read_bytes())
        self.check_run(None, expected, code, 'example from file://')
        # Its blocks linked with the batch's lines, the report shown is the report.
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#report .block')), 15)
        self.assertEqual(self.text_of('report'), expected.decode('cp437').replace('\r\n', '\n'))
        if ARGS.screenshot:
            # The report beside a command of the batch and its drawing.
            self.element('edit-text').click()
            self.assertNotIn('changed', self.element('run-summary').text)
            blocks = self.driver.find_elements(By.CSS_SELECTOR, '#report .block')
            [block for block in blocks if block.get_attribute('textContent').startswith('Cylinder (Vol')][0].click()
            self.screenshot(ARGS.screenshot)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ('--site', '--native', '--generator', '--golden', '--chromium', '--chromedriver', '--axe'):
        parser.add_argument(option, required=True)
    parser.add_argument('--screenshot')
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""The page's tables (page-tables.js, written at build time from the C++
ones) against what the program itself shows: the command table of
`stervolr --help`, the labels of each command's report, code page 437 as
Python's codec knows it, and an exit meaning for every code the manual
lists.

    page_tables.py --tables page-tables.js --native PROGRAM --node NODE --manual stervolr.1
"""
import argparse
import codecs
import json
import os
import re
import subprocess
import sys
import unittest

ARGS = None


def tables():
    script = ('var fs = require("fs"); eval(fs.readFileSync(process.argv[1], "utf8") + '
              '"; process.stdout.write(JSON.stringify(STERVOLR_TABLES));");')
    done = subprocess.run([ARGS.node, '-e', script, ARGS.tables], stdout=subprocess.PIPE, check=True, timeout=60)
    return json.loads(done.stdout)


def native(batch=None, arguments=()):
    env = {k: v for k, v in os.environ.items() if k != '87'}
    done = subprocess.run([ARGS.native, *arguments], input=batch, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          env=env, timeout=60)
    return done.stdout


class PageTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = tables()

    def test_commands_as_the_help_lists_them(self):
        # "  3  cylinder, surface area: radius, height", the measurements
        # perhaps on a line of their own.
        help_text = native(arguments=['--help']).decode().split('Command codes', 1)[1].split('\n\n', 1)[0]
        listed = {}
        for match in re.finditer(r'^ {1,2}(\d{1,2})  ([^:\n]+)(?::\s+(.+))?$', help_text, re.M):
            listed[int(match.group(1))] = (match.group(2), match.group(3).split(', ') if match.group(3) else [])
        self.assertEqual(sorted(listed), list(range(1, 17)))
        for command in self.tables['commands']:
            with self.subTest(code=command['code']):
                self.assertEqual((command['name'], command['measurements']), listed[command['code']])
                self.assertEqual(len(command['labels']), len(command['measurements']))

    def test_labels_are_the_reports_own(self):
        for command in self.tables['commands']:
            count = len(command['measurements'])
            if count == 0:
                continue
            values = [str(7 + k) for k in range(count)]  # 7 sides: a polygon of any count is fine
            report = native(('\r\n'.join([str(command['code'])] + values + ['12']) + '\r\n').encode()).decode('cp437')
            with self.subTest(code=command['code']):
                for label, value in zip(command['labels'], values):
                    self.assertRegex(report, r'(?m)^[ x+]*%s> *%s\.0000\r$' % (re.escape(label), value))

    def test_code_page_437(self):
        expected = [ord(codecs.decode(bytes([byte]), 'cp437')) for byte in range(0x80, 0x100)]
        self.assertEqual(self.tables['cp437UpperHalf'], expected)

    def test_every_exit_code_of_the_manual_has_its_meaning(self):
        with open(ARGS.manual, encoding='utf-8') as text:
            manual = text.read()
        section = manual.split('.SH EXIT STATUS', 1)[1].split('.SH ', 1)[0]
        codes = set()
        for first, last in re.findall(r'^\.B (\d+)(?:\\\(en(\d+))?', section, re.M):
            codes.update(range(int(first), int(last or first) + 1))
        for extra in re.findall(r'^\.B ([\d, ]+)$', section, re.M):
            codes.update(int(code) for code in extra.split(', '))
        devices = self.tables['deviceFailures']
        for code in sorted(codes):
            with self.subTest(code=code):
                known = (str(code) in self.tables['exitMeanings'] or code == self.tables['endedWithoutMessage'] or
                         devices['first'] <= code <= devices['last'])
                self.assertTrue(known, 'exit code %d has no meaning in the page' % code)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ('--tables', '--native', '--node', '--manual'):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()

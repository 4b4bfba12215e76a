#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The manual pages name the options and commands the programs' help names,
no more and no fewer.

    man_pages_test.py PROGRAM KVOR_SIM MAN_SOURCE_DIR
"""
import os
import re
import subprocess
import sys

program, sim, man_dir = sys.argv[1:4]
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True, env=env, timeout=60)
    return done.stdout + done.stderr


# An option is defined where a help line starts with it ("  -v, --verbose  ...",
# "  --lower N, --upper N  ...": every option in the line's option column) or
# where a heading introduces it ("Faults (--fault FAULT, repeatable; ...").
OPTION_LINE = re.compile(r"^ {2,6}-")
OPTION = re.compile(r"--?[A-Za-z][\w-]*")
HEADING_OPTION = re.compile(r"^[A-Z][a-z]+ \((--[A-Za-z][\w-]*)")
# A command of the command list: "  identify      identify the sensor".
HELP_COMMAND = re.compile(r"^  ([a-z]+)(?: [A-Z]+)? {2,}\S")


def help_options(text):
    found = set()
    for line in text.splitlines():
        if OPTION_LINE.match(line):
            found.update(OPTION.findall(line[:24]))
        elif m := HEADING_OPTION.match(line):
            found.add(m.group(1))
    return found


def page_entries(name):
    """The options (*-x*, *--name*) and the bold words that start an entry line."""
    options, words = set(), set()
    with open(os.path.join(man_dir, name + ".1.scd"), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("*"):
                continue
            options.update(re.findall(r"\*(--?[A-Za-z][\w-]*)\*", line))
            m = re.match(r"\*([a-z]+)\*", line)
            if m:
                words.add(m.group(1))
    return options, words


failed = False


def compare(what, in_help, in_page):
    global failed
    for name in sorted(in_help - in_page):
        print(f"FAIL: {what}: {name} is in --help, not in the manual page")
        failed = True
    for name in sorted(in_page - in_help):
        print(f"FAIL: {what}: {name} is in the manual page, not in --help")
        failed = True


# The window's options and every command's.
commands = set()
for line in run(program, "help").splitlines():
    m = HELP_COMMAND.match(line)
    if m:
        commands.add(m.group(1))
options = help_options(run(program, "--help"))
for command in commands:
    options |= help_options(run(program, "help", command))
page_options, page_words = page_entries("kvor-mx-reruz")
compare("kvor-mx-reruz options", options, page_options)
compare("kvor-mx-reruz commands", commands, page_words)

sim_options, _ = page_entries("kvor-sim")
compare("kvor-sim options", help_options(run(sim, "--help")), sim_options)

if not commands:
    print("FAIL: kvor-mx-reruz help lists no commands")
    failed = True
if not failed:
    print("the manual pages agree with --help")
sys.exit(1 if failed else 0)

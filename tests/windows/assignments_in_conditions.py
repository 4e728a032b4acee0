#!/usr/bin/env python3
"""Finds the assignments whose value is used as a truth value in every source of src,
tests and bench, which stop MSVC's /W4 /WX build (C4706) while GCC's -Wparentheses
is silenced by a second pair of parentheses.

usage: assignments_in_conditions.py <build dir> <source dir> [jobs]

The build dir is the project configured for Windows with MinGW-w64 (scripts/check-
windows): its compile_commands.json gives each file the definitions and include
folders of the Windows build, with which clang-query reads it. The files are found
by globbing, so a new file is read even before a target holds it; such a file takes
the flags of a file beside it.
"""

import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

SOURCE_FOLDERS = ["src", "tests", "bench"]
TARGET_TRIPLE = "x86_64-w64-mingw32"
# Sources that talk to a Linux service alone and are never built for Windows: the
# AT-SPI check needs Qt's D-Bus module, which Qt for Windows is built without.
LINUX_ONLY = {"tests/tst_atspi.cpp"}

# An assignment whose value decides a branch: the condition of if, while, do, for and
# ?:, or an operand of !, && and ||. Parentheses and implicit conversions around it do
# not change that; a comparison of its value (`(a = b) != 0`) does.
MATCHER = """\
set output diag
let assignment binaryOperator(hasOperatorName("="), unless(isExpansionInSystemHeader()))
let truth expr(ignoringParenImpCasts(assignment))
match stmt(anyOf(ifStmt(hasCondition(truth)), whileStmt(hasCondition(truth)), doStmt(hasCondition(truth)), forStmt(hasCondition(truth)), conditionalOperator(hasCondition(truth)), binaryOperator(hasAnyOperatorName("&&", "||"), hasEitherOperand(truth)), unaryOperator(hasOperatorName("!"), hasUnaryOperand(truth))))
"""


def compile_commands(build_dir):
    commands = {}
    for entry in json.loads((build_dir / "compile_commands.json").read_text()):
        path = pathlib.Path(entry["file"])
        if path.suffix != ".cpp":
            continue
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        flags = []
        skip = False
        for arg in args[1:]:
            if skip:
                skip = False
            elif arg == "-o":
                skip = True
            elif arg == "-c" or arg == entry["file"]:
                continue
            else:
                flags.append(arg)
        commands.setdefault(path.resolve(), []).append((args[0], entry["directory"], flags))
    return commands


def globbed_sources(source_dir):
    files = []
    for folder in SOURCE_FOLDERS:
        files += sorted((source_dir / folder).rglob("*.cpp"))
    return [path.resolve() for path in files if path.relative_to(source_dir).as_posix() not in LINUX_ONLY]


def nearest_flags(path, commands, source_dir):
    """The flags of a file in the same folder, else of one in the same top folder."""
    top = path.relative_to(source_dir).parts[0]
    for other, entries in sorted(commands.items()):
        if other.parent == path.parent:
            return entries[0]
    for other, entries in sorted(commands.items()):
        if source_dir in other.parents and other.relative_to(source_dir).parts[0] == top:
            return entries[0]
    return None


def work_list(build_dir, source_dir):
    commands = compile_commands(build_dir)
    jobs, notes = [], []
    for path in globbed_sources(source_dir):
        entries = commands.get(path)
        if not entries:
            entry = nearest_flags(path, commands, source_dir)
            if entry is None:
                notes.append(f"{path}: no file of its folder is built, so it has no flags")
                jobs.append((path, None, None, None))
                continue
            notes.append(f"{path.relative_to(source_dir)}: in no target of the Windows build; "
                         "read with the flags of a file beside it")
            entries = [entry]
        seen = set()
        for compiler, directory, flags in entries:
            key = tuple(flags)
            if key not in seen:
                seen.add(key)
                jobs.append((path, compiler, directory, flags))
    return jobs, notes


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def standard_library_dirs(compiler):
    """The C++ and C runtime headers that MinGW's g++ searches, without GCC's own
    intrinsics folders, which clang brings in its own form."""
    result = subprocess.run([compiler, "-xc++", "-E", "-v", "-"], input="", capture_output=True, text=True)
    listing = result.stderr.split("#include <...> search starts here:")[1].split("End of search list.")[0]
    dirs = []
    for line in listing.splitlines():
        folder = line.strip()
        if folder and not re.search(r"/lib/gcc/[^/]+/[^/]+/include(-fixed)?$", folder):
            dirs += ["-isystem", os.path.normpath(folder)]
    return dirs


def assignments_in_conditions(jobs, build_dir, workers, source_dir):
    matcher = build_dir / "assignment-in-condition.query"
    matcher.write_text(MATCHER)
    found = {}
    compiler = next(job[1] for job in jobs if job[1])
    system = ["-nostdlibinc", *standard_library_dirs(compiler)]

    def one(job):
        path, compiler, directory, flags = job
        if compiler is None or build_dir.resolve() in path.parents:
            return []
        command = ["clang-query-14", "-f", str(matcher), str(path), "--",
                   f"--target={TARGET_TRIPLE}", *system, *flags, "-Wno-everything"]
        code, output = run(command, directory)
        if code != 0 or re.search(r"^\S+:\d+:\d+: (fatal )?error: ", output, re.MULTILINE):
            return [(str(path), "clang-query could not read the file:\n" + output)]
        hits = []
        for line in output.splitlines():
            match = re.match(r"(.+?):(\d+):(\d+): note: \"root\" binds here", line)
            if match:
                hits.append((f"{match[1]}:{match[2]}:{match[3]}", "assignment used as a condition "
                             "(MSVC C4706: compare its value, or assign before the test)"))
        return hits

    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for hits in pool.map(one, jobs):
            for where, what in hits:
                found.setdefault(where, what)
    for where, what in sorted(found.items()):
        shown = where
        if where.startswith(str(source_dir) + os.sep):
            shown = where[len(str(source_dir)) + 1:]
        print(f"{shown}: {what}")
    return list(found)


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    source_dir = pathlib.Path(sys.argv[2]).resolve()
    workers = int(sys.argv[3]) if len(sys.argv) > 3 else os.cpu_count() or 1
    jobs, notes = work_list(build_dir, source_dir)
    for note in notes:
        print(f"note: {note}")
    missing = [path for path, compiler, *_ in jobs if compiler is None]
    assignments = assignments_in_conditions(jobs, build_dir, workers, source_dir)
    if missing or assignments:
        print(f"FAIL: {len(missing)} files without flags; {len(assignments)} assignments used as conditions")
        return 1
    print(f"PASS: {len({path for path, *_ in jobs})} sources read by clang-query, no assignment used as a condition")
    return 0


if __name__ == "__main__":
    sys.exit(main())

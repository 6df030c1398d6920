#!/usr/bin/env python3
"""Checks the #include lines of the tree against its layers.

    check_includes.py [--root DIR]

Reads every C++ file below the source folders and fails (exit 1), naming file and line, on:

- an arrow against app -> flow -> level -> progress -> framework -> platform: a folder includes one above it
  (tools/ stands with app/; a test folder tests/<layer>/ keeps to its layer's arrows, the other
  test folders and bench/ may include anything of the game);
- a third-party header outside platform/ (tests/ and bench/ may include their test and benchmark
  libraries): game code reaches libraries through platform/ headers;
- a Bullet header outside platform/physics/detail/, tests and benchmarks included (but for the
  benchmark that steps plain Bullet beside the game's physics, in BULLET_BENCHMARKS);
- platform/physics/detail/ included from outside platform/physics/, or from one of its public
  headers (they would hand Bullet on to everyone who includes them).

Exceptions wait in EXCEPTIONS below, each with the reason it is still there; an exception that
no longer matches any include line fails the check too, so it is deleted once its reason is gone.
"""

import argparse
import os
import re
import sys

# Layers from the bottom up; a folder may include its own layer and the ones below.
LAYERS = {"platform": 0, "framework": 1, "progress": 2, "level": 3, "flow": 4, "app": 5, "tools": 5}
TOP_FOLDERS = ("app", "bench", "flow", "framework", "level", "platform", "progress", "tests", "tools")
PROJECT_FOLDERS = set(TOP_FOLDERS)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
DETAIL = "platform/physics/detail/"

# (including file, included header): why the include still stands. Each is to go.
EXCEPTIONS = {}

# Benchmarks that measure plain Bullet to compare the game's physics with; they stay.
BULLET_BENCHMARKS = {"bench/PhysicsBench.cpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

CXX_HEADERS = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list
fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue
random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span
spanstream sstream stack stacktrace stdexcept stop_token streambuf string string_view
strstream syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())
C_HEADERS = set("""
assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h
stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())
# The operating system's own interfaces (not third-party libraries).
POSIX_HEADERS = set("""
arpa/inet.h dirent.h dlfcn.h fcntl.h netdb.h netinet/in.h netinet/tcp.h poll.h pthread.h
sched.h spawn.h strings.h termios.h unistd.h
""".split())


def is_system_header(name):
    return (name in CXX_HEADERS or name in C_HEADERS or name in POSIX_HEADERS
            or name.startswith("sys/"))


def is_bullet_header(name):
    first = name.split("/")[0]
    base = name.split("/")[-1]
    return (first in ("BulletCollision", "BulletDynamics", "BulletSoftBody", "LinearMath", "bullet")
            or re.match(r"^bt[A-Z]\w*\.h$", base) is not None)


def layer_of(path):
    """The layer whose arrows a file keeps to, or None when it may include anything."""
    parts = path.split("/")
    if parts[0] == "tests":
        return parts[1] if len(parts) > 2 and parts[1] in LAYERS else None
    return parts[0] if parts[0] in LAYERS else None


def source_files(root):
    for top in TOP_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "corpus")
            for f in sorted(files):
                if f.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/")


def classify(root, path, quote, name):
    """'project' (with the project path), 'local', 'system' or 'third-party'."""
    first = name.split("/")[0]
    if first in PROJECT_FOLDERS and "/" in name:
        return "project"
    if quote == '"' and os.path.exists(os.path.join(root, os.path.dirname(path), name)):
        return "local"
    if quote == "<" and is_system_header(name):
        return "system"
    return "third-party"


def spelled(quote, name):
    return f"<{name}>" if quote == "<" else f'"{name}"'


def check_line(root, path, quote, name):
    """The faults of one include line (texts without the file and line)."""
    faults = []
    kind = classify(root, path, quote, name)
    top = path.split("/")[0]
    in_tests = top in ("tests", "bench")
    if is_bullet_header(name):
        if not path.startswith(DETAIL) and path not in BULLET_BENCHMARKS:
            faults.append(f"Bullet header <{name}> outside {DETAIL}")
        return faults
    if kind == "third-party" and top != "platform" and not in_tests:
        faults.append(f"third-party header {spelled(quote, name)} outside platform/: use a platform/ header")
    if kind != "project":
        return faults
    target = name.split("/")[0]
    if name.startswith(DETAIL):
        if not path.startswith("platform/physics/"):
            faults.append(f"{name} is private to platform/physics/")
        elif not path.startswith(DETAIL) and path.endswith((".h", ".hpp")):
            faults.append(f"public header includes {name}: it would hand Bullet on")
    mine = layer_of(path)
    if mine is None:
        return faults
    if target in ("tests", "bench"):
        if not in_tests:
            faults.append(f"{name}: game code includes {target}/")
        else:
            theirs = layer_of(name)
            if theirs is not None and LAYERS[theirs] > LAYERS[mine]:
                faults.append(f"{name}: arrow against app -> flow -> level -> progress -> framework -> platform "
                              f"(tests of {mine}/ reach up to {theirs}/)")
        return faults
    if target in LAYERS and LAYERS[target] > LAYERS[mine]:
        faults.append(f"{name}: arrow against app -> flow -> level -> progress -> framework -> platform "
                      f"({mine}/ includes {target}/)")
    return faults


def check(root, exceptions=None):
    """Every fault as 'file:line: text', and the exceptions that matched nothing."""
    exceptions = EXCEPTIONS if exceptions is None else exceptions
    faults, used = [], set()
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, name = m.group(1), m.group(2)
                found = check_line(root, path, quote, name)
                if found and (path, name) in exceptions:
                    used.add((path, name))
                    continue
                faults.extend(f"{path}:{number}: {text}" for text in found)
    stale = [f"{path}: the exception for {name} matches nothing any more: delete it from "
             f"EXCEPTIONS ({why})" for (path, name), why in sorted(exceptions.items())
             if (path, name) not in used]
    return faults, stale


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    args = parser.parse_args(argv)
    faults, stale = check(os.path.abspath(args.root))
    for text in faults + stale:
        print(text)
    if faults or stale:
        print(f"check_includes: {len(faults)} include lines against the layers, {len(stale)} stale exceptions")
        return 1
    print(f"check_includes: every include keeps to the layers ({len(EXCEPTIONS)} exceptions)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

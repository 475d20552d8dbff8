#!/usr/bin/env python3
"""console_run.py KEYS PROGRAM ARGS...: runs PROGRAM on a pseudo-terminal,
where Wine gives a Windows program a console, types each byte of KEYS
(Python escapes: 'c\\r\\r'; an escape sequence such as '\\x1b[1;5S',
Ctrl-F4, goes as one key) a little after the screen last changed, and
writes what the terminal was sent to standard output. Exits with the
program's status."""
import os
import pty
import select
import sys
import time

keys = sys.argv[1].encode().decode("unicode_escape").encode("latin-1")
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[2], sys.argv[2:])

shown = b""


def read_until_quiet(quiet, give_up):
    """Reads until nothing came for `quiet` seconds; False at the end."""
    global shown
    deadline = time.time() + give_up
    last = time.time()
    while time.time() < deadline and time.time() - last < quiet:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        shown += data
        last = time.time()
    return True


def typed(keys):
    """The keys one by one, a CSI sequence whole."""
    at = 0
    while at < len(keys):
        end = at + 1
        if keys[at] == 0x1B and keys[at + 1:at + 2] == b"[":
            end = at + 2
            while end < len(keys) and not 0x40 <= keys[end] <= 0x7E:
                end += 1
            end += 1
        yield keys[at:end]
        at = end


alive = read_until_quiet(1.0, 30)
for key in typed(keys):
    if not alive:
        break
    os.write(fd, key)
    alive = read_until_quiet(0.5, 30)
while alive:
    alive = read_until_quiet(5, 60)
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(shown)
sys.exit(os.waitstatus_to_exitcode(status))

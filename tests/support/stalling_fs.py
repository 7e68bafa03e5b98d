#!/usr/bin/python3
"""A file system whose one file answers every question at once but never gives its bytes.

  stalling_fs.py MOUNTPOINT NAME SIZE [--first FILE] [--unbreakable] [--delay MS] [--unanswered NAME]

mounts, on MOUNTPOINT, a folder holding one plain file NAME of SIZE bytes. Looking at it (its
folder, its size, its opening) answers at once, as a network folder does; reading it waits until the
file system is unmounted or the reader is interrupted, as a network folder whose server has gone
away does. With --first, the file's first bytes are FILE's, and come at once; what lies past them
waits. With --unbreakable, a read that waits ends only with the file system, whatever becomes of
its reader: a reader killed meanwhile cannot end until then. With --delay, each read is answered after
MS milliseconds instead, with bytes "s", as a slow network folder answers. With --unanswered, a second
name, which the folder does not list, is one whose every look (whether it is there, its kind) waits as a
stalled read does, as a name typed into a network folder whose server has gone away. Prints "READY" once
mounted, "READING" each time a read begins to wait and "LOOKING" each time a look does. Runs until it is
unmounted or killed.
"""
import ctypes
import errno
import stat
import sys
import threading
import time

import fusepy
from fusepy import FUSE, FuseOSError, Operations

fusepy._libfuse.fuse_interrupted.restype = ctypes.c_int


class Stalling(Operations):
    def __init__(self, name, size, first, unbreakable, delay, unanswered):
        self.name = "/" + name
        self.unanswered = "/" + unanswered if unanswered else None
        self.size = size
        self.first = first
        self.unbreakable = unbreakable
        self.delay = delay
        self.now = time.time()
        self.gone = threading.Event()

    def init(self, path):
        print("READY", flush=True)

    def destroy(self, path):
        self.gone.set()

    def getattr(self, path, fh=None):
        times = dict(st_atime=self.now, st_mtime=self.now, st_ctime=self.now)
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, **times)
        if path == self.name:
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=self.size, **times)
        if path == self.unanswered:
            print("LOOKING", flush=True)
            self.stall()
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", self.name[1:]]

    def open(self, path, flags):
        if path != self.name:
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        if offset < len(self.first):
            return self.first[offset:offset + size]
        print("READING", flush=True)
        if self.delay is not None:
            if self.gone.wait(self.delay):
                raise FuseOSError(errno.EIO)
            return b"s" * max(0, min(size, self.size - offset))
        self.stall()

    def stall(self):
        # A reader that is ending (a signal, its process killed) is let go, as a network folder lets
        # an interrupted read go; no other is. Unless unbreakable.
        while not self.gone.wait(0.02):
            if not self.unbreakable and fusepy._libfuse.fuse_interrupted():
                raise FuseOSError(errno.EINTR)
        raise FuseOSError(errno.EIO)


def main():
    mountpoint, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    options = sys.argv[4:]
    first = b""
    if "--first" in options:
        with open(options[options.index("--first") + 1], "rb") as given:
            first = given.read()[:size]
    delay = int(options[options.index("--delay") + 1]) / 1000 if "--delay" in options else None
    unanswered = options[options.index("--unanswered") + 1] if "--unanswered" in options else None
    # Threads of its own, so that a read or look that waits holds no other question up; direct I/O, so
    # that no read is answered from the kernel's cache.
    FUSE(Stalling(name, size, first, "--unbreakable" in options, delay, unanswered), mountpoint, foreground=True,
         nothreads=False, direct_io=True, ro=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A throw-away FTP server for the upload tests, on loopback only.

It serves ROOT as the server's whole file system to one user, whose login folder is HOME (not "/"),
listens on 127.0.0.1 and ::1 on one free port, prints "PORT <n>" when it is ready, and runs until it
is killed. Options make it misbehave the ways the tests need.
"""
import argparse
import errno
import os
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.log import logger
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--home", default="/home/ann")
    parser.add_argument("--user", default="ann")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--silent", action="store_true", help="accept connections and never answer")
    parser.add_argument("--stop-after", type=int, default=0,
                        help="end the whole server once this many bytes of one upload have arrived")
    parser.add_argument("--throttle", type=int, default=0, help="bytes a second an upload may take")
    parser.add_argument("--no-rename-over", action="store_true",
                        help="refuse to rename onto a name that exists, as some servers do")
    parser.add_argument("--refuse-rename", action="store_true",
                        help="refuse every rename onto a name, as a server that allows none would")
    parser.add_argument("--hold-after-dele", default="",
                        help="once a DELE has been answered (logged as DELETED), take no further command "
                             "on that connection until this file exists")
    parser.add_argument("--refuse", default="",
                        help="refuse every upload whose name holds this text, as a full disk or a rule would")
    parser.add_argument("--drip", type=float, default=0,
                        help="greet with a reply that never ends, one line every this many seconds; "
                             "each line is logged as DRIP <n>")
    parser.add_argument("--endless", action="store_true",
                        help="greet with a reply that never ends, as fast as the connection takes it")
    parser.add_argument("--never-confirm", action="store_true",
                        help="take an upload's bytes and never confirm them: from then on the server "
                             "says nothing on that connection and greets no new one (each logged as SILENT)")
    parser.add_argument("--no-goodbye", action="store_true", help="never answer QUIT")
    parser.add_argument("--silent-after-greeting", action="store_true",
                        help="greet, then never answer a command (the first logged as SILENT)")
    parser.add_argument("--silent-at-pasv", action="store_true",
                        help="fall silent when asked for a data connection, and greet no connection "
                             "after that (each logged as SILENT)")
    args = parser.parse_args()

    if args.silent:
        serve_silently()
        return

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    home = args.home
    authorizer_ = authorizer
    gone_silent = [False]

    def silent():
        print("SILENT", file=sys.stderr, flush=True)

    class HomeFS(AbstractedFS):
        def __init__(self, root, cmd_channel):
            super().__init__(root, cmd_channel)
            self.cwd = home

    class Handler(FTPHandler):
        abstracted_fs = HomeFS
        authorizer = authorizer_
        auth_failed_timeout = 0.2
        banner = "Tessary test server ready."

        muted = False

        def handle(self):
            if gone_silent[0]:
                silent()
            elif args.drip:
                self.push("220-Tessary test server, talking slowly.\r\n")
                self.drip(1)
            elif args.endless:
                self.push_with_producer(Endless())
            else:
                super().handle()

        def drip(self, n):
            if not self.connected:
                return
            self.push("220-still here %d\r\n" % n)
            print("DRIP %d" % n, file=sys.stderr, flush=True)
            self.ioloop.call_later(args.drip, self.drip, n + 1)

        held = None  # the commands that wait for --hold-after-dele's file

        def pre_process_command(self, line, cmd, arg):
            # Each command is logged by its name alone (a password never is).
            print("COMMAND %s" % cmd, file=sys.stderr, flush=True)
            if self.held is not None:
                self.held.append((line, cmd, arg))
                return
            if args.no_goodbye and cmd == "QUIT":
                return
            if args.silent_after_greeting:
                if not self.muted:
                    self.muted = True
                    silent()
                return
            if args.silent_at_pasv and cmd in ("PASV", "EPSV"):
                gone_silent[0] = True
                self.muted = True
                silent()
                return
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, logfun=logger.debug):
            if self.muted:
                return
            if args.never_confirm and resp.startswith("226"):
                gone_silent[0] = True
                self.muted = True
                silent()
                return
            return super().respond(resp, logfun)

        def ftp_STOR(self, file, mode="w"):
            if args.refuse and args.refuse in os.path.basename(file):
                self.respond("553 Refused: not allowed here.")
                return
            return super().ftp_STOR(file, mode)

        def ftp_DELE(self, path):
            result = super().ftp_DELE(path)
            if args.hold_after_dele:
                print("DELETED", file=sys.stderr, flush=True)
                self.held = []
                self.hold()
            return result

        def hold(self):
            if not self.connected:
                return
            if not os.path.exists(args.hold_after_dele):
                self.ioloop.call_later(0.02, self.hold)
                return
            waiting, self.held = self.held, None
            for line, cmd, arg in waiting:
                super().pre_process_command(line, cmd, arg)

        def ftp_RNTO(self, path):
            if args.refuse_rename:
                self.respond("553 Rename refused: not allowed here.")
                return
            if args.no_rename_over and os.path.exists(path):
                self.respond("553 Rename refused: the name exists.")
                return
            return super().ftp_RNTO(path)

    base = ThrottledDTPHandler if args.throttle else DTPHandler

    class Data(base):
        received = 0
        if args.throttle:
            read_limit = args.throttle

        def handle_read(self):
            super().handle_read()
            if args.stop_after:
                Data.received = self.tot_bytes_received
                if self.tot_bytes_received >= args.stop_after:
                    sys.stdout.flush()
                    os._exit(0)

        handle_read_event = handle_read  # the base class calls this name

    Handler.dtp_handler = Data

    ioloop = IOLoop()
    port, servers = bind_both(lambda address: FTPServer(address, Handler, ioloop=ioloop))
    print("PORT %d" % port, flush=True)
    try:
        ioloop.loop()
    finally:
        for s in servers:
            s.close_all()


class Endless:
    """A reply whose lines never end."""
    line = b"220-" + b"x" * 1000 + b"\r\n"

    def more(self):
        return self.line * 64


def bind_both(make):
    # One free port on both loopback addresses: take one for IPv4, then the same for IPv6.
    for _ in range(50):
        first = make(("127.0.0.1", 0))
        port = first.socket.getsockname()[1]
        try:
            second = make(("::1", port))
        except OSError as e:
            first.close()
            if e.errno in (errno.EADDRINUSE,):
                continue
            if e.errno in (errno.EADDRNOTAVAIL, errno.EAFNOSUPPORT):
                return port, [first]  # no IPv6 on this machine
            raise
        return port, [first, second]
    raise SystemExit("no free port")


def serve_silently():
    listeners = []
    s4 = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s4.bind(("127.0.0.1", 0))
    s4.listen(8)
    listeners.append(s4)
    port = s4.getsockname()[1]
    try:
        s6 = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
        s6.bind(("::1", port))
        s6.listen(8)
        listeners.append(s6)
    except OSError:
        pass
    print("PORT %d" % port, flush=True)
    # Connections are taken and held, and nothing is ever said.
    held = []
    import select
    while True:
        ready, _, _ = select.select(listeners, [], [])
        for l in ready:
            conn, _ = l.accept()
            held.append(conn)


if __name__ == "__main__":
    main()

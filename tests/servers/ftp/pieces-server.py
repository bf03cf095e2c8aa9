#!/usr/bin/python3
"""A real FTP server (Debian's pyftpdlib) for downloads over several connections.

Usage: pieces-server.py ROOT [--per-address N] [--no-rest] [--later-logins size|stamp]
                        [--stall-from OFFSET]
Serves ROOT to anonymous users on a free loopback port, which it prints on the first line
of its output; it serves until it is killed.
  --per-address N  at most N connections from one address: the next is answered 421.
  --no-rest        no REST command, and FEAT does not list REST STREAM.
  --later-logins   every login after the first sees another version of each file: SIZE one
                   byte more ("size"), or MDTM a day later ("stamp").
  --stall-from     a RETR restarted at OFFSET sends one block, then nothing more on a data
                   connection held open.
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("--per-address", type=int, default=0)
parser.add_argument("--no-rest", action="store_true")
parser.add_argument("--later-logins", choices=("size", "stamp"))
parser.add_argument("--stall-from", type=int, default=-1)
args = parser.parse_args()


class StallingDTPHandler(DTPHandler):
    def stalls(self):
        return getattr(self.cmd_channel, "stalls", False)

    def use_sendfile(self):
        return not self.stalls() and super().use_sendfile()

    def send(self, data):
        sent = super().send(data)
        if self.stalls():
            self.del_channel()
        return sent


class Handler(FTPHandler):
    logins = 0
    later = False

    def on_login(self, username):
        Handler.logins += 1
        self.later = Handler.logins > 1

    def ftp_RETR(self, file):
        self.stalls = self._restart_position == args.stall_from
        return super().ftp_RETR(file)

    def ftp_SIZE(self, path):
        if self.later and args.later_logins == "size":
            self.respond("213 %d" % (self.fs.getsize(path) + 1))
            return
        super().ftp_SIZE(path)

    def ftp_MDTM(self, path):
        if self.later and args.later_logins == "stamp":
            self.respond("213 20010102030405")
            return
        super().ftp_MDTM(path)


authorizer = DummyAuthorizer()
authorizer.add_anonymous(args.root, perm="elr")
Handler.authorizer = authorizer
Handler.dtp_handler = StallingDTPHandler
Handler.banner = "VORNA pieces test server ready."
Handler.permit_foreign_addresses = False
if args.no_rest:
    Handler.proto_cmds = {verb: info for verb, info in FTPHandler.proto_cmds.items() if verb != "REST"}

server = FTPServer(("127.0.0.1", 0), Handler)
server.max_cons = 64
server.max_cons_per_ip = args.per_address
print(server.address[1], flush=True)
server.serve_forever(timeout=0.5)

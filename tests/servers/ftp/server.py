#!/usr/bin/python3
"""A real FTP server (Debian's pyftpdlib) for whole transfers in the tests.

Usage: server.py ROOT PORT USER PASSWORD
The user may read, write, rename and delete in ROOT; anonymous users may read.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
authorizer.add_anonymous(root, perm="elr")

handler = FTPHandler
handler.authorizer = authorizer
handler.banner = "VORNA test server ready."
handler.masquerade_address = None
# Loopback only; the client's PORT address is its control connection's own.
handler.permit_foreign_addresses = False

server = FTPServer(("127.0.0.1", port), handler)
server.max_cons = 64
# The same port on the IPv6 loopback, for EPSV and EPRT; both listeners share one loop.
try:
    server6 = FTPServer(("::1", port), handler)
    server6.max_cons = 64
except OSError as error:
    print("no IPv6 loopback listener:", error, file=sys.stderr)
server.serve_forever(timeout=0.5)

#!/usr/bin/env python3
"""A local FTP server for the network tests, on 127.0.0.1 and a free port.

One account (--user/--password) with full rights on --root. With --cert/--key
the server offers explicit TLS (AUTH TLS) and requires it on control and data
connections; without them it speaks plain FTP only. With --no-mlsd it
answers no machine listings, as older servers do.
Prints "PORT <n>" on stdout once listening."""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

from parent_watch import exit_with_parent


class HandshakingDTPHandler(TLS_DTPHandler):
    """Reads the client's TLS handshake on a data connection before the
    transfer starts (pyftpdlib 1.5.7 closed such connections instead)."""

    def readable(self):
        return self._ssl_accepting or super().readable()


def main():
    exit_with_parent()
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--no-mlsd", action="store_true")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.cert:
        handler = type("Handler", (TLS_FTPHandler,), {})
        handler.certfile = args.cert
        handler.keyfile = args.key
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = HandshakingDTPHandler
    else:
        handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0.1  # no pause after a wrong password in tests
    if args.no_mlsd:
        handler.proto_cmds = {k: v for k, v in handler.proto_cmds.items() if k != "MLSD"}
    handler.masquerade_address = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

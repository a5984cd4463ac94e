#!/usr/bin/env python3
"""A local SMTP server for the mail tests, on 127.0.0.1 and a free port.

Every message received is written to --spool as <n>.eml (the bytes as sent)
and <n>.json (envelope, decoded headers and MIME parts, read back with
Python's own mail parser). Modes (--tls): none, starttls (required before
MAIL), implicit (TLS from the first byte). With --user/--password the server
requires that login (only over TLS). --refuse lists recipients (comma-separated)
the server refuses at RCPT TO, as a mailbox that does not exist; --refuse-once
lists recipients it refuses so at their first attempt only (a mailbox briefly
unavailable), taking them from the second on. --bind listens on another
address of the machine (0.0.0.0: every one).
Prints "PORT <n>" on stdout once listening."""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

from parent_watch import exit_with_parent


def raw_header(raw, name):
    """The header as sent, folded lines included."""
    found = None
    for line in raw.split(b"\r\n\r\n", 1)[0].split(b"\r\n"):
        if found is not None:
            if line[:1] not in (b" ", b"\t"):
                break
            found += b"\r\n" + line
        elif line.lower().startswith(name.lower() + b":"):
            found = line
    return found.decode("ascii", "replace") if found else ""


class SpoolHandler:
    def __init__(self, spool, refused=(), refused_once=()):
        self.spool = spool
        self.count = 0
        self.refused = {r.lower() for r in refused}
        self.refused_once = {r.lower() for r in refused_once}

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 Mailbox unavailable"
        if address.lower() in self.refused_once:
            self.refused_once.discard(address.lower())
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.spool, str(self.count))
        raw = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        message = email.message_from_bytes(raw, policy=email.policy.default)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            parts.append({
                "content_type": part.get_content_type(),
                "filename": part.get_filename(),
                "data": base64.b64encode(payload).decode("ascii"),
            })
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(message["From"]),
            "to": str(message["To"]),
            "subject": str(message["Subject"]),
            "date": str(message["Date"]),
            "message_id": str(message["Message-ID"]),
            "raw_subject": raw_header(raw, b"Subject"),
            "parts": parts,
        }
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(summary, f)
        os.replace(base + ".json.tmp", base + ".json")
        return "250 Message accepted"


def main():
    exit_with_parent()
    parser = argparse.ArgumentParser()
    parser.add_argument("--spool", required=True)
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--refuse", default="")
    parser.add_argument("--refuse-once", default="")
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()

    context = None
    if args.tls != "none":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (args.user is not None and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False)  # "handled" would leave the reply unsent

    handler = SpoolHandler(args.spool, [r for r in args.refuse.split(",") if r],
                           [r for r in args.refuse_once.split(",") if r])

    def factory():
        options = {}
        if args.tls == "starttls":
            options.update(tls_context=context, require_starttls=True)
        if args.user:
            # Implicit TLS is encrypted from the start, which the library
            # does not see: it only knows about STARTTLS.
            options.update(authenticator=authenticator, auth_required=True,
                           auth_require_tls=args.tls == "starttls")
        return SMTP(handler, hostname="localhost", **options)

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            factory, args.bind, 0, ssl=context if args.tls == "implicit" else None)
        print("PORT", server.sockets[0].getsockname()[1], flush=True)
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    sys.exit(main())

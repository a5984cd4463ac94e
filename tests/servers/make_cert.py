#!/usr/bin/env python3
"""Writes a self-signed certificate for localhost and 127.0.0.1 (cert.pem, key.pem)
into the folder given, for the local test servers and the clients that trust them."""
import sys

from cryptography.hazmat.primitives.asymmetric import ec
from OpenSSL import crypto


def main(folder):
    # An elliptic-curve key: made in milliseconds, where RSA takes seconds.
    key = crypto.PKey.from_cryptography_key(ec.generate_private_key(ec.SECP256R1()))
    cert = crypto.X509()
    cert.set_version(2)
    cert.get_subject().CN = "localhost"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(7 * 24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"subjectAltName", False, b"DNS:localhost,IP:127.0.0.1"),
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
    ])
    cert.sign(key, "sha256")
    with open(folder + "/cert.pem", "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(folder + "/key.pem", "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))


if __name__ == "__main__":
    main(sys.argv[1])

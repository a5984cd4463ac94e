"""Ends a test server when the test that started it goes away, even if it
crashed: the test holds the server's standard input open until then."""
import os
import sys
import threading


def exit_with_parent():
    def watch():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()

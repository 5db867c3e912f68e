#!/usr/bin/env python3
"""HTTPS file server for tests: serves a folder over HTTP/1.1 keep-alive on 127.0.0.1.

Prints its port on the first line of standard output, then serves until killed. Answers
"Range: bytes=A-B" with 206, except under /norange/. GET /__stats answers with
"requests=N connections=N body_bytes=N" for the requests served before it (body bytes of
200 and 206 answers only). With --delay-ms N every answer but the statistics waits N ms first,
like a server far away.
"""
import argparse
import http.server
import os
import re
import ssl
import sys
import threading
import time

lock = threading.Lock()
stats = {"requests": 0, "connections": 0, "body_bytes": 0}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    root = "."
    delay = 0.0

    def setup(self):
        super().setup()
        with lock:
            stats["connections"] += 1

    def log_message(self, *args):
        pass

    def send_body(self, status, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        # Counted before the client can have it, so that statistics asked for on another
        # connection once the answer arrived include it.
        if status in (200, 206):
            with lock:
                stats["body_bytes"] += len(body)
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/__stats":
            with lock:
                text = "requests={requests} connections={connections} body_bytes={body_bytes}"
                body = text.format(**stats).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        with lock:
            stats["requests"] += 1
        if self.delay:
            time.sleep(self.delay)
        relative = self.path.split("?", 1)[0].lstrip("/")
        ranges = not relative.startswith("norange/")
        if not ranges:
            relative = relative[len("norange/"):]
        path = os.path.normpath(os.path.join(self.root, relative))
        if not path.startswith(os.path.abspath(self.root) + os.sep) or not os.path.isfile(path):
            self.send_body(404, b"<html><body>404 Not Found: nothing here, as the test wants</body></html>")
            return
        with open(path, "rb") as f:
            data = f.read()
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if ranges and match:
            first = int(match.group(1))
            last = int(match.group(2)) if match.group(2) else len(data) - 1
            last = min(last, len(data) - 1)
            if first > last:
                self.send_body(416, b"", [("Content-Range", "bytes */%d" % len(data))])
                return
            self.send_body(206, data[first:last + 1],
                           [("Content-Range", "bytes %d-%d/%d" % (first, last, len(data)))])
            return
        self.send_body(200, data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that refuse the certificate or hang up are part of the tests


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--delay-ms", type=int, default=0)
    args = parser.parse_args()
    Handler.root = os.path.abspath(args.root)
    Handler.delay = args.delay_ms / 1000.0
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    # The handshake runs in the connection's thread, so one stalled client blocks no other.
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

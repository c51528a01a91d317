#!/usr/bin/python3
"""A local HTTPS stand-in for the maker's server, for tests and for `./dev.sh server`.

Standard library only. Listens on 127.0.0.1: a trusted listener (leaf certificate signed by a
test CA), a second, untrusted one (signed by another CA that nobody trusts), a third whose
leaf the test CA signed but which expired in 2020, and a fourth speaking plain HTTP (to show
that nothing reaches it). On start it prints one line,
"port <trusted> untrusted <untrusted> expired <expired> plain <plain>", then reads commands
from standard input, one JSON object a line, and answers each with one line ("ok", or a JSON
document).
It ends when standard input closes, so it never outlives the test process that started it.

Commands:
  {"cmd": "reply", "path": "/x", "reply": {...}}   the reply for every request to /x (decoded;
                                                   the query is ignored); replaces an earlier one
  {"cmd": "reset"}                                 forgets replies and requests, ends stalls
  {"cmd": "release"}                               ends stalls; a reply with "resume" then sends
                                                   the rest of its body; answered once every
                                                   stall it ended has closed its connection or
                                                   sent its rest
  {"cmd": "requests"}                              the requests received since the last reset
A reply: status (200), headers ({}), body (text) or body_b64, location (a Location header),
  cut (send only this many bytes of the body, then close), stall ("before_headers", or a
  number of body bytes after which it stalls), drip_chunk + drip_ms (send the body in chunks
  with pauses), huge (a body of this many bytes), no_length (no Content-Length; the
  connection closes at the end), next (the reply that replaces this one once it was sent).
A path without a reply gets 404 with a small HTML page.
"""

import argparse
import base64
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
replies = {}
requests = []
stall_release = threading.Event()
# Replies waiting in a stall, or sending what follows one, by the release they wait for;
# "release" answers once those it ended are over.
stalls_open = {}
stalls_ended = threading.Condition(lock)


def make_certificates(folder):
    """A test CA with a leaf for 127.0.0.1, and an unrelated CA with its own leaf."""
    def run(*args):
        subprocess.run(["openssl", *args], check=True, cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    extensions = os.path.join(folder, "leaf.ext")
    with open(extensions, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    for name in ("ca", "untrusted-ca"):
        if os.path.exists(os.path.join(folder, name + ".pem")):
            continue
        leaf = "leaf" if name == "ca" else "untrusted-leaf"
        run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "30",
            "-subj", "/CN=Tarnwick Test " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", leaf + ".key", "-out", leaf + ".csr", "-subj", "/CN=127.0.0.1")
        run("x509", "-req", "-in", leaf + ".csr", "-CA", name + ".pem", "-CAkey", name + ".key",
            "-CAcreateserial", "-out", leaf + ".pem", "-days", "30", "-extfile", "leaf.ext")
    # A leaf of the trusted CA whose time ran out years ago.
    if not os.path.exists(os.path.join(folder, "expired-leaf.pem")):
        with open(os.path.join(folder, "expired.cnf"), "w") as f:
            f.write("[ca]\ndefault_ca = d\n[d]\ndatabase = expired-index.txt\nnew_certs_dir = .\n"
                    "serial = expired-serial\ndefault_md = sha256\npolicy = p\n[p]\ncommonName = supplied\n")
        open(os.path.join(folder, "expired-index.txt"), "w").close()
        with open(os.path.join(folder, "expired-serial"), "w") as f:
            f.write("01\n")
        run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", "expired-leaf.key", "-out", "expired-leaf.csr", "-subj", "/CN=127.0.0.1")
        run("ca", "-batch", "-config", "expired.cnf", "-cert", "ca.pem", "-keyfile", "ca.key",
            "-in", "expired-leaf.csr", "-out", "expired-leaf.pem", "-notext", "-extfile", "leaf.ext",
            "-startdate", "200101000000Z", "-enddate", "200201000000Z")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_one_request(self):
        try:
            super().handle_one_request()
        except (ssl.SSLError, ConnectionError, OSError):
            self.close_connection = True

    def do_GET(self):
        self.answer()

    do_POST = do_PUT = do_DELETE = do_HEAD = do_GET

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        # Replies are looked up by the decoded path ("/a b.pdf" answers "/a%20b.pdf").
        path = urllib.parse.unquote(self.path.split("?", 1)[0])
        with lock:
            requests.append({
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body_b64": base64.b64encode(body).decode(),
                "listener": self.server.name,
            })
            reply = replies.get(path)
            if reply is not None and "next" in reply:
                replies[path] = reply["next"]
            # The release in force when the request came: a release that comes between
            # sending the headers and starting to wait still ends its stall, and waits for
            # the reply to be over.
            release = stall_release
            stalls = reply is not None and "stall" in reply
            if stalls:
                stalls_open[release] = stalls_open.get(release, 0) + 1
        if reply is None:
            reply = {"status": 404, "headers": {"Content-Type": "text/html"},
                     "body": "<html><body><h1>404 Not Found</h1></body></html>"}
        try:
            self.send_reply(reply, release)
        finally:
            if stalls:
                with lock:
                    stalls_open[release] -= 1
                    if not stalls_open[release]:
                        del stalls_open[release]
                    stalls_ended.notify_all()

    def send_reply(self, reply, release):
        if reply.get("stall") == "before_headers":
            release.wait(600)
            self.close_connection = True
            self.close_now()
            return
        if "huge" in reply:
            size = int(reply["huge"])
            body = None
        else:
            body = (base64.b64decode(reply["body_b64"]) if "body_b64" in reply
                    else reply.get("body", "").encode())
            size = len(body)
        self.send_response(int(reply.get("status", 200)))
        for name, value in reply.get("headers", {}).items():
            self.send_header(name, value)
        if "location" in reply:
            self.send_header("Location", reply["location"])
        if reply.get("no_length"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        if self.command == "HEAD":
            return
        limit = size
        if "cut" in reply:
            limit = min(size, int(reply["cut"]))
            self.close_connection = True
        stall_after = reply.get("stall")
        if isinstance(stall_after, int):
            limit = min(limit, stall_after)
        chunk = int(reply.get("drip_chunk", 65536))
        pause = reply.get("drip_ms", 0) / 1000.0
        sent = 0
        pattern = b"0123456789abcdef" * 4096
        while sent < limit:
            count = min(chunk, limit - sent)
            if body is None:
                piece = (pattern * (count // len(pattern) + 1))[:count]
            else:
                piece = body[sent:sent + count]
            self.wfile.write(piece)
            self.wfile.flush()
            sent += count
            if pause and sent < limit:
                time.sleep(pause)
        if isinstance(stall_after, int):
            released = release.wait(600)
            if not (released and reply.get("resume")) or sent >= size:
                self.close_connection = True
                self.close_now()
                return
            rest = body[sent:] if body is not None else (pattern * (size // len(pattern) + 1))[sent:size]
            self.wfile.write(rest)
            self.wfile.flush()

    def close_now(self):
        """Closes the connection before the stall counts as ended, so a release returns only
        once the client can see the close."""
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, name, port, certificate=None, key=None):
        super().__init__(("127.0.0.1", port), Handler)
        self.name = name
        if certificate is None:
            return
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        # The handshake happens in the request's thread, so a client that fails it or hangs
        # in it holds up no one else.
        self.socket = context.wrap_socket(self.socket, server_side=True,
                                          do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        pass


def command(line):
    global stall_release
    order = json.loads(line)
    kind = order.get("cmd")
    with lock:
        if kind == "reply":
            replies[order["path"]] = order["reply"]
        elif kind == "reset":
            replies.clear()
            requests.clear()
            stall_release.set()
            stall_release = threading.Event()
        elif kind == "release":
            released = stall_release
            released.set()
            stall_release = threading.Event()
            stalls_ended.wait_for(lambda: released not in stalls_open, timeout=60)
        elif kind == "requests":
            return json.dumps(requests)
        else:
            return json.dumps({"error": "unknown command"})
    return "ok"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert-dir", required=True, help="where the certificates are made")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--untrusted-port", type=int, default=0)
    parser.add_argument("--replies", help="a JSON file: {path: reply} served from the start")
    parser.add_argument("--forever", action="store_true", help="ignore standard input")
    options = parser.parse_args()

    make_certificates(options.cert_dir)
    folder = options.cert_dir
    trusted = Server("trusted", options.port, os.path.join(folder, "leaf.pem"),
                     os.path.join(folder, "leaf.key"))
    untrusted = Server("untrusted", options.untrusted_port,
                       os.path.join(folder, "untrusted-leaf.pem"),
                       os.path.join(folder, "untrusted-leaf.key"))
    expired = Server("expired", 0, os.path.join(folder, "expired-leaf.pem"),
                     os.path.join(folder, "expired-leaf.key"))
    plain = Server("plain", 0)
    if options.replies:
        with open(options.replies) as f:
            replies.update(json.load(f))
    for server in (trusted, untrusted, expired, plain):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port %d untrusted %d expired %d plain %d" % (trusted.server_address[1], untrusted.server_address[1],
                                                        expired.server_address[1], plain.server_address[1]), flush=True)

    if options.forever:
        threading.Event().wait()
    for line in sys.stdin:
        if line.strip():
            try:
                answer = command(line)
            except (ValueError, KeyError) as error:
                answer = json.dumps({"error": str(error)})
            print(answer, flush=True)
    stall_release.set()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The test server's log on standard error: one line per request with the
session id cut to 6 characters, one line per error with its message, and
--quiet leaving the request lines out. The server is a separate process and
the log is read as its operator would."""
import http.client
import os
import re
import signal
import socket
import subprocess
import sys
import time

BINARY_DIR = os.environ.get("QOR_BINARY_DIR", "build")
EXE = os.path.join(BINARY_DIR, "platform", "web", "qor_web_testapp")
LINE = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 (GET|POST) (\S+) (\d{3}) (\d+) (\d+)ms$")
ERROR = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 error (\S+): (.*)$")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(extra):
    port = free_port()
    # Read as ASCII: a byte of a client that reached the log unescaped fails.
    server = subprocess.Popen([EXE, "--port", str(port), "--host", "127.0.0.1"] + extra,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="ascii")
    try:
        for _ in range(200):
            try:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                c.request("GET", "/")
                first = c.getresponse()
                first.read()
                break
            except OSError:
                time.sleep(0.05)
        else:
            raise SystemExit("server did not start")
        assert first.status == 302, first.status
        session = first.getheader("Location")
        c.request("GET", session)
        page = c.getresponse()
        html = page.read().decode("utf-8")
        assert page.status == 200
        # Posted from the page, in its state.
        state = re.search(r'name="IW_PageState" id="IW_PageState" autocomplete="off" value="([^"]*)"', html).group(1)
        c.request("POST", session + "callback?callback=BOOM.DoAsyncBoom", body="IW_PageState=" + state,
                  headers={"Content-Type": "application/x-www-form-urlencoded"})
        boom = c.getresponse()
        boom.read()
        c.close()
        # A path with a terminal escape and a byte of no UTF-8.
        with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
            raw.sendall(b"GET /esc\x1b[2Jthere\xff HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            while raw.recv(4096):
                pass
        with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
            raw.sendall(b"GET /ff\xff\\x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            while raw.recv(4096):
                pass
    finally:
        server.send_signal(signal.SIGTERM)
        out, err = server.communicate(timeout=30)
    assert server.returncode == 0, (server.returncode, err)
    assert "serving http://127.0.0.1:%d/" % port in out, out
    return session, err.splitlines()


def main():
    failures = []
    session, lines = run([])
    sid = session.strip("/")
    requests = [LINE.match(l) for l in lines if LINE.match(l)]
    seen = [(m.group(1), m.group(2), m.group(3)) for m in requests]
    want = [("GET", "/", "302"), ("GET", "/" + sid[:6] + "/", "200"), ("POST", "/" + sid[:6] + "/callback", "200"),
            ("GET", "/esc\\x1b[2Jthere\\xff", "400"), ("GET", "/ff\\xff\\\\x", "404")]
    # A line is written when its reply has gone out, which may be after the
    # client has read it and opened the next connection: compare without order.
    if sorted(seen) != sorted(want):
        failures.append("request lines: %r, wanted %r" % (seen, want))
    errors = [ERROR.match(l) for l in lines if ERROR.match(l)]
    if [(m.group(1), m.group(2)) for m in errors] != [("/" + sid[:6] + "/callback", "Boom in callback")]:
        failures.append("error lines: %r" % lines)
    if any(sid in l for l in lines):
        failures.append("the whole session id is in the log")
    if len(requests) + len(errors) != len(lines):
        failures.append("unexpected lines: %r" % lines)

    session, lines = run(["--quiet"])
    if any(LINE.match(l) for l in lines):
        failures.append("--quiet still logs requests: %r" % lines)
    if len([l for l in lines if ERROR.match(l)]) != 1:
        failures.append("--quiet dropped the error line: %r" % lines)

    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

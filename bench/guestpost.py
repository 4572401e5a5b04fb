#!/usr/bin/env python3
"""What one guest's POST costs the main server's guest page when many forms
have been used before it: the median round trip of a POST at FEW used form
values and at MANY, in one run against one server, and their ratio.

Every request goes to 127.0.0.1. The used values come from many cards and
many loopback source addresses (127.0.x.y), as many guests' phones would
send them, so that no per-card or per-address limit refuses them.

  guestpost.py SERVER CTL WORK [--few 10] [--many 4000] [--probes 40]
"""
import argparse
import re
import socket
import sqlite3
import statistics
import subprocess
import sys
import time
import urllib.parse

PER_CARD = 5      # requests a card may make a minute
PER_ADDRESS = 10  # requests an address may make a minute


def address(i):
    return "127.0.%d.%d" % (1 + i // 250, 1 + i % 250)


def exchange(port, request, source="127.0.0.1"):
    """The whole answer, read to its Content-Length: a server that lingers
    before closing does not count its linger as the answer's cost."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.settimeout(30)
    s.connect(("127.0.0.1", port))
    s.sendall(request)
    answer = b""
    while True:
        end = answer.find(b"\r\n\r\n")
        if end >= 0:
            m = re.search(rb"Content-Length: (\d+)", answer[:end])
            if m and len(answer) >= end + 4 + int(m.group(1)):
                break
        chunk = s.recv(65536)
        if not chunk:
            break
        answer += chunk
    s.close()
    return answer


def form_value(port, path):
    page = exchange(port, b"GET " + path + b" HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n")
    m = re.search(rb'name="f" value="([^"]+)"', page)
    if not m:
        sys.exit("no form on the page: " + page[:300].decode("utf-8", "replace"))
    return m.group(1)


def post(port, path, value, source):
    body = b"f=" + urllib.parse.quote(value.decode()).encode() + b"&action=request"
    request = (b"POST " + path + b" HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
               b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
               + str(len(body)).encode() + b"\r\n\r\n" + body)
    start = time.perf_counter()
    answer = exchange(port, request, source)
    return time.perf_counter() - start, answer[:12]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("server")
    p.add_argument("ctl")
    p.add_argument("work")
    p.add_argument("--few", type=int, default=10)
    p.add_argument("--many", type=int, default=4000)
    p.add_argument("--probes", type=int, default=40)
    a = p.parse_args()

    posts = a.many + 2 * a.probes
    cards = posts // PER_CARD + 2
    config = a.work + "/sysconf.ini"
    secret = subprocess.run([a.ctl, "encrypt-db-password", "bench-guest-secret"], capture_output=True,
                            text=True, check=True).stdout.split()[-1]
    with open(config, "w") as f:
        f.write("[Database]\nEngine=sqlite\nFile=venue.db\n[GuestPage]\nUrl=http://127.0.0.1/\n"
                "SecretCipher=%s\n" % secret)
    subprocess.run([a.ctl, "--config", config, "init-db"], capture_output=True, check=True)
    db = sqlite3.connect(a.work + "/venue.db")
    db.execute("INSERT INTO OK_SysPara (SP_Name, SP_Value) VALUES ('存酒自助取酒', '1')")
    for c in range(cards):
        no = "%07d" % (c + 1)
        db.execute("INSERT INTO StoredWineMain (SWM_No, SWM_GuestName, SWM_TelNo) VALUES (?, ?, ?)",
                   (no, "客人%d" % c, "139%08d" % c))
        db.execute("INSERT INTO StoredWine (SW_No, SWM_No, SW_FoodName, SW_Quantity, SW_EndDate) "
                   "VALUES (?, ?, '芝华士12年', 2, '2999-12-31')", ("B%07d" % c, no))
    db.commit()
    db.close()

    paths = []
    for c in range(cards):
        link = subprocess.run([a.ctl, "--config", config, "guest-link", "%07d" % (c + 1)], capture_output=True,
                              text=True, check=True).stdout
        paths.append(re.search(r"/GetWine\.aspx\?t=\S+", link).group(0).encode())

    # The log goes to a file: a server that writes a line a request would
    # stop on a full pipe.
    log = open(a.work + "/server.log", "w")
    server = subprocess.Popen([a.server, "--bind", "127.0.0.1", "--udp-port", "0", "--tcp-port", "0",
                               "--http-port", "0", "--guest-page", config],
                              stdout=subprocess.DEVNULL, stderr=log)
    try:
        port = None
        for _ in range(100):
            m = re.search(r"listening on \S+ udp \d+ tcp \d+ http (\d+)", open(a.work + "/server.log").read())
            if m:
                port = int(m.group(1))
                break
            time.sleep(0.1)
        if not port:
            sys.exit("the server did not start")
        used = 0

        def fill(upto):
            nonlocal used
            while used < upto:
                post(port, paths[used // PER_CARD], form_value(port, paths[used // PER_CARD]),
                     address(used // PER_ADDRESS))
                used += 1

        def probe():
            nonlocal used
            times = []
            for _ in range(a.probes):
                value = form_value(port, paths[used // PER_CARD])
                seconds, status = post(port, paths[used // PER_CARD], value, address(used // PER_ADDRESS))
                if not status.startswith(b"HTTP/1.1 400"):
                    sys.exit("a probe was answered %r, not as a form that asks nothing" % status)
                times.append(seconds)
                used += 1
            return statistics.median(times)

        fill(a.few)
        few = probe()
        fill(a.many)
        many = probe()
    finally:
        server.terminate()
        server.wait(10)
    print("POST at %5d used forms: %.2f ms (median of %d)" % (a.few, few * 1000, a.probes))
    print("POST at %5d used forms: %.2f ms (median of %d)" % (a.many, many * 1000, a.probes))
    print("ratio: %.2f" % (many / few))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A hostile client against qmsim: a slow reader sends system status requests as fast as it
can and never reads the answers, while a good client makes round trips on its own connection.
Prints how far the slow reader got, qmsim's peak resident memory, the lines qmsim wrote to
standard error, and the good client's answers and worst round trip."""
import argparse
import os
import re
import socket
import struct
import subprocess
import tempfile
import threading
import time

SSI_TAG = b"\x2b\xa7"
SYSTEM_TCP_PORT = 50204
GET_COMP_INDEX = 0x13


def login(address, port, password, rcvbuf=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.connect((address, port))
    env = (b"\xf1" + SSI_TAG + b"\x00" + struct.pack(">II", 0, 10) +
           b"operator".ljust(16, b"\0") + password.encode().ljust(16, b"\0"))
    s.sendall(env)
    got = b""
    while len(got) < 24:
        chunk = s.recv(24 - len(got))
        if not chunk:
            raise SystemExit("login refused")
        got += chunk
    return s


def request(serial):
    # EnvP: kind, info (request), id, body length, 0, deadline, serial number, destination tag.
    return struct.pack(">BBHHHIII", 0xF0, 0, GET_COMP_INDEX, 4, 0, 0, serial, 0) + b"\0\0\0\0"


def read_frame(s):
    def exactly(n):
        data = b""
        while len(data) < n:
            chunk = s.recv(n - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data
    head = exactly(20)
    kind, body = head[0], struct.unpack(">H", head[4:6])[0]
    extra = {0xF7: 4, 0xF4: 4, 0xF8: 8}.get(kind, 0)
    rest = exactly(extra)
    oda = struct.unpack(">I", rest[:4])[0] if kind in (0xF4, 0xF8) else 0
    exactly((body + 3) & ~3)
    exactly((oda + 3) & ~3)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--qmsim", default="build/tools/qmsim/qmsim")
    ap.add_argument("-n", type=int, default=200000, help="requests of the slow reader")
    ap.add_argument("qmsim_args", nargs="*", help="further qmsim options (after --)")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as data_dir:
        sim = subprocess.Popen([args.qmsim, "-a", "auto", "-d", data_dir] + args.qmsim_args,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        address = None
        for line in sim.stdout:
            m = re.match(r"qmsim: serving (\S+):", line)
            address = m[1] if m else address
            if "ready" in line:
                break
        threading.Thread(target=lambda: [None for _ in sim.stdout], daemon=True).start()
        err_lines = []
        threading.Thread(target=lambda: [err_lines.append(l) for l in sim.stderr],
                         daemon=True).start()
        password = re.search(r'string password="([^"]*)"',
                             open(os.path.join(data_dir, "accounts.cfg")).read())[1]
        peak = [0]

        def sample():
            while sim.poll() is None:
                m = re.search(r"VmHWM:\s+(\d+)", open(f"/proc/{sim.pid}/status").read())
                peak[0] = max(peak[0], int(m[1]) if m else 0)
                time.sleep(0.05)
        threading.Thread(target=sample, daemon=True).start()

        stop = threading.Event()
        good = {"answers": 0, "worst": 0.0}

        def good_client():
            s = login(address, SYSTEM_TCP_PORT, password)
            serial = 0
            while not stop.is_set():
                start = time.perf_counter()
                s.sendall(request(serial))
                read_frame(s)
                good["worst"] = max(good["worst"], time.perf_counter() - start)
                good["answers"] += 1
                serial += 1
        worker = threading.Thread(target=good_client, daemon=True)
        worker.start()

        slow = login(address, SYSTEM_TCP_PORT, password, rcvbuf=4096)
        sent, ended = 0, False
        batch = 500
        try:
            while sent < args.n:
                slow.sendall(b"".join(request(sent + i) for i in range(batch)))
                sent += batch
        except OSError:
            ended = True
        # The requests still in the kernel's buffers are read and answered meanwhile; a server
        # that ended the connection refuses more bytes.
        deadline = time.time() + 5
        while not ended and time.time() < deadline:
            try:
                slow.sendall(request(sent))
                sent += 1
                time.sleep(0.01)
            except OSError:
                ended = True
        time.sleep(2)  # the good client goes on after the flood, as long for every server
        stop.set()
        worker.join(5)
        sim.send_signal(2)
        sim.wait()
    print(f"slow reader: {sent} requests sent, ended by qmsim: {'yes' if ended else 'no'}")
    print(f"qmsim peak resident memory: {peak[0] / 1024:.1f} MB")
    print(f"qmsim standard error: {len(err_lines)} lines")
    for line in err_lines[:3]:
        print("  " + line.rstrip())
    print(f"good client: {good['answers']} answers, worst round trip "
          f"{good['worst'] * 1000:.1f} ms")


if __name__ == "__main__":
    main()

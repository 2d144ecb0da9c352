#!/usr/bin/env python3
"""A small host for a running korvo viewer: announces itself, prints the viewer's window ids
and sets the viewer's size.

    examples/korvo-host.py [--pid PID] [--size WIDTH HEIGHT]

Without --pid it takes the newest viewer of this user.
"""
import argparse
import os
import socket
import struct
import sys
import tempfile

KORVO_MSG = 0x0463
OUR_WINDOW = 0x4B4F52  # a host would pass its own window id here


def connect_to_viewer(pid):
    """A connection to the viewer PID, or to the newest viewer of this user that answers."""
    base = os.environ.get("XDG_RUNTIME_DIR") or tempfile.gettempdir()
    if not os.path.isabs(base):
        base = tempfile.gettempdir()
    folder = os.path.join(base, f"korvo-{os.getuid()}")
    if pid is not None:
        candidates = [os.path.join(folder, str(pid))]
    else:
        try:
            names = [n for n in os.listdir(folder) if n.isdigit()]
        except FileNotFoundError:
            names = []
        candidates = sorted((os.path.join(folder, n) for n in names),
                            key=os.path.getmtime, reverse=True)
    for path in candidates:  # a viewer that ended hard may have left its socket behind
        conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            conn.connect(path)
            return conn
        except OSError:
            conn.close()
    sys.exit(f"no korvo viewer of this user answers in {folder}")


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        part = conn.recv(n - len(data))
        if not part:
            sys.exit("the viewer closed the connection")
        data += part
    return data


def send(conn, w_param, l_param):
    conn.sendall(struct.pack("<qqq", KORVO_MSG, w_param, l_param))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int)
    parser.add_argument("--size", type=int, nargs=2, metavar=("WIDTH", "HEIGHT"))
    args = parser.parse_args()

    with connect_to_viewer(args.pid) as conn:
        conn.settimeout(10)

        # Sub-code 0: the viewer answers with its own message before the result.
        send(conn, 0, OUR_WINDOW)
        number, main_window, panel = struct.unpack("<qqq", read_exact(conn, 24))
        assert number == KORVO_MSG
        conn.sendall(struct.pack("<q", 0))  # accepted; a positive result ends the viewer
        (result,) = struct.unpack("<q", read_exact(conn, 8))
        print(f"main window {main_window}, panel {panel}, result {result}")

        if args.size:
            width, height = args.size
            send(conn, 2, (height & 0xFFFF) << 16 | (width & 0xFFFF))
            (result,) = struct.unpack("<q", read_exact(conn, 8))
            print(f"size {width} x {height}, result {result}")


if __name__ == "__main__":
    main()

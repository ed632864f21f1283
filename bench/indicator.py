#!/usr/bin/env python3
"""The on-screen indicator and the battery in the tray, under Xvfb with the simulated receiver
and keyboard (QV742_SIM=receiver,keyboard):

1. notice to indicator: the simulated mouse's DPI button is pressed (`qv742-msg sim dpi mouse`)
   100 times, each after the indicator hid again; the time from sending the press to the X
   server's MapNotify of the indicator window (watched with `xev -root -event substructure`).
   The press travels the message bus to the program and back through the simulated mouse's
   notice, so the figure is an upper bound of notice to mapped. Median and worst.
2. idle cost: the window minimised, the mouse and keyboard reporting their battery
   (polled every 10 s, tray tip and mark following), the program's CPU over 60 s.

    bench/indicator.py [build folder] [idle seconds]    (after `make build`; prints figures)

BENCH_DISPLAY names the X display to start (:147 unless set).
"""
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
IDLE_SECONDS = int(sys.argv[2]) if len(sys.argv) > 2 else 60
PRESSES = 100


def start_xvfb(work):
    display = os.environ.get("BENCH_DISPLAY", ":147")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24"], stderr=subprocess.DEVNULL)
    socket = "/tmp/.X11-unix/X" + display.lstrip(":")
    for _ in range(100):
        if os.path.exists(socket):
            break
        time.sleep(0.05)
    return xvfb, display


def msg(*args):
    return subprocess.run([os.path.join(BUILD, "qv742-msg"), *args], capture_output=True).returncode


class MapWatch:
    """MapNotify and UnmapNotify of the root's children, as xev prints them."""

    def __init__(self):
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], stdout=subprocess.PIPE, text=True,
                                    bufsize=1)
        self.pending = ""

    def wait(self, kind, window, deadline):
        """The time the event came and its window; window None takes the first override-redirect
        window (the indicator maps itself)."""
        pattern = re.compile(r"window 0x([0-9a-f]+), (override YES|from)")
        current = None  # xev names the event on one line and its window on the next
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.xev.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            line = self.xev.stdout.readline()
            if not line.startswith(" "):
                current = line.split(" ", 1)[0]
                continue
            match = pattern.search(line)
            if current == kind and match and (window is None or int(match.group(1), 16) == window):
                return time.monotonic(), int(match.group(1), 16)
        return None, window

    def drain(self):
        while select.select([self.xev.stdout], [], [], 0)[0]:
            self.xev.stdout.readline()


def main():
    work = tempfile.mkdtemp(prefix="qv742-indicator-bench-")
    for name in ("runtime", "data", "config", "state"):
        os.makedirs(os.path.join(work, name), mode=0o700)
    xvfb, display = start_xvfb(work)
    os.environ.update({"DISPLAY": display, "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
                       "XDG_DATA_HOME": os.path.join(work, "data"), "XDG_CONFIG_HOME": os.path.join(work, "config"),
                       "XDG_STATE_HOME": os.path.join(work, "state"), "QT_QPA_PLATFORM": "xcb"})
    app = subprocess.Popen([os.path.join(BUILD, "qv742-core")], env=dict(os.environ, QV742_SIM="receiver,keyboard"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)
        watch = MapWatch()
        time.sleep(0.5)
        msg("sim", "dpi", "mouse")
        _, window = watch.wait("MapNotify", None, time.monotonic() + 3)
        if window is None:
            print("the indicator window never appeared")
            return 1
        delays = []
        for _ in range(PRESSES):
            # The indicator hid (1.5 s after it showed); what xev said meanwhile is gone.
            time.sleep(1.8)
            watch.drain()
            sent = time.monotonic()
            msg("sim", "dpi", "mouse")
            mapped, _ = watch.wait("MapNotify", window, sent + 2)
            if mapped is None:
                print("a press showed no indicator")
                continue
            delays.append((mapped - sent) * 1000)
        print(f"press to indicator mapped over {len(delays)} presses: median {statistics.median(delays):.1f} ms, "
              f"worst {max(delays):.1f} ms")

        msg("sim", "ui", "click minbtn")
        msg("sim", "battery", "receiver:10:2")
        time.sleep(2)
        ticks = os.sysconf("SC_CLK_TCK")

        def cpu():
            fields = open(f"/proc/{app.pid}/stat").read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])

        before = cpu()
        time.sleep(IDLE_SECONDS)
        used = cpu() - before
        print(f"idle, window minimised, battery polled: {100 * used / ticks / IDLE_SECONDS:.2f} % of a core "
              f"over {IDLE_SECONDS} s")
        watch.xev.kill()
    finally:
        app.terminate()
        app.wait(10)
        xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

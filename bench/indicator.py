#!/usr/bin/env python3
"""The on-screen indicator and the battery in the tray, under Xvfb with the simulated receiver
and keyboard (QV742_SIM=receiver,keyboard):

1. notice to indicator mapped: the simulated mouse's DPI button is pressed
   (`qv742-msg sim dpi mouse`) 100 times, each after the indicator hid again. The notice's time
   is when the program's notice reader reports the report it read (its debug line, QV742_DEBUG);
   the mapped time is when the X server's MapNotify of the indicator window (found by its
   title) reaches `xev -root -event substructure`. Both streams are read raw by threads of their
   own and stamped on arrival, so a line that waits in a reader's buffer is not stamped late.
   Median and worst; press to mapped (through the message bus) is given beside it.
2. back in range: the simulated mouse leaves its receiver's range (`qv742-msg sim unlink
   mouse`) and, once the program reported it gone, comes back (`link mouse`) 20 times; the time
   from the link to the program's "plugged" line on `qv742-ctl watch`. Median and worst.
3. idle cost: a fresh start without debug output, the window minimised, the mouse's battery at
   10 % (the tray's mark on, polled every 10 s), then over 60 s the program's CPU and its
   wake-ups (voluntary and involuntary context switches of all its threads, by thread name).

    bench/indicator.py [build folder] [idle seconds]    (after `make build`; prints figures)

BENCH_DISPLAY names the X display to start (:147 unless set), BENCH_SIM the simulated products
(receiver,keyboard unless set; the keyboard's host-driven lighting streams 30 frames a second).
BENCH_PARTS picks the parts to run (e.g. "idle"; all three unless set). The machine's load average is
printed with the figures: other work on it lengthens both.
"""
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
IDLE_SECONDS = int(sys.argv[2]) if len(sys.argv) > 2 else 60
PRESSES = 100
INDICATOR_TITLE = "QV742-CORE indicator"
NOTICE_LINE = "接收到自动添加设备的同步信息要求  TEST"


class StampedLines:
    """The lines of a pipe, each with the monotonic time its bytes arrived."""

    def __init__(self, fd):
        self.lines = []
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self.read, args=(fd,), daemon=True)
        self.thread.start()

    def read(self, fd):
        pending = b""
        while True:
            chunk = os.read(fd, 65536)
            now = time.monotonic()
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b"\n")
            with self.changed:
                self.lines.extend((now, line.decode("utf-8", "replace")) for line in complete)
                self.changed.notify_all()

    def wait_for(self, start, match, deadline):
        """The first (index, time, line) from index start on for which match(line) holds."""
        with self.changed:
            while True:
                for index in range(start, len(self.lines)):
                    if match(self.lines[index][1]):
                        return index, self.lines[index][0], self.lines[index][1]
                start = len(self.lines)
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return None
                self.changed.wait(remaining)

    def end(self):
        with self.changed:
            return len(self.lines)


class MapEvents:
    """MapNotify and UnmapNotify of the root's children as xev prints them: the event's name
    starts a line, and its window follows on the next, indented one."""

    def __init__(self):
        self.xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                    stdout=subprocess.PIPE)
        self.lines = StampedLines(self.xev.stdout.fileno())
        self.window_of = re.compile(r"^\s+event 0x[0-9a-f]+, window 0x([0-9a-f]+),")

    def wait(self, start, kind, window, deadline):
        """(index after the event, time of its first line) of the next event kind of window."""
        while True:
            found = self.lines.wait_for(start, lambda line: line.startswith(kind + " event"), deadline)
            if not found:
                return None
            index, stamp, _ = found
            detail = self.lines.wait_for(index + 1, lambda line: True, deadline)
            if not detail:
                return None
            start = detail[0] + 1
            match = self.window_of.match(detail[2])
            if match and int(match.group(1), 16) == window:
                return start, stamp

    def stop(self):
        self.xev.kill()
        self.xev.wait()


def start_xvfb():
    display = os.environ.get("BENCH_DISPLAY", ":147")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1600x1000x24", "-noreset"], stderr=subprocess.DEVNULL)
    socket = "/tmp/.X11-unix/X" + display.lstrip(":")
    for _ in range(100):
        if os.path.exists(socket):
            break
        time.sleep(0.05)
    return xvfb, display


def msg(*args):
    return subprocess.run([os.path.join(BUILD, "qv742-msg"), *args], capture_output=True).returncode


def start_program(debug):
    env = dict(os.environ, QV742_SIM=os.environ.get("BENCH_SIM", "receiver,keyboard"))
    env.pop("QV742_DEBUG", None)
    if debug:
        env["QV742_DEBUG"] = "1"
    app = subprocess.Popen([os.path.join(BUILD, "qv742-core")], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE if debug else subprocess.DEVNULL)
    # Ready once the bus answers a simulated action.
    for _ in range(100):
        time.sleep(0.2)
        if msg("sim", "battery", "receiver:80:2") == 0:
            break
    time.sleep(2)  # the products are read
    return app


def stop_program(app):
    app.terminate()
    app.wait(10)


def indicator_window():
    found = subprocess.run(["xdotool", "search", "--name", INDICATOR_TITLE], capture_output=True, text=True)
    ids = found.stdout.split()
    return int(ids[0]) if ids else None


def measure_latency():
    app = start_program(debug=True)
    errors = StampedLines(app.stderr.fileno())
    events = MapEvents()
    try:
        time.sleep(0.5)
        msg("sim", "dpi", "mouse")
        window = None
        for _ in range(30):
            time.sleep(0.1)
            window = indicator_window()
            if window:
                break
        if window is None:
            print("the indicator window never appeared")
            return 1
        notice_to_map, press_to_map = [], []
        position = events.lines.end()
        for _ in range(PRESSES):
            hidden = events.wait(position, "UnmapNotify", window, time.monotonic() + 3)
            if hidden:
                position = hidden[0]
            error_position = errors.end()
            sent = time.monotonic()
            msg("sim", "dpi", "mouse")
            mapped = events.wait(position, "MapNotify", window, sent + 3)
            notice = errors.wait_for(error_position, lambda line: NOTICE_LINE in line, sent + 3)
            if not mapped or not notice:
                print("a press showed no indicator" if not mapped else "a press gave no notice line")
                continue
            position = mapped[0]
            notice_to_map.append((mapped[1] - notice[1]) * 1000)
            press_to_map.append((mapped[1] - sent) * 1000)
        print(f"notice to indicator mapped over {len(notice_to_map)} stage changes: "
              f"median {statistics.median(notice_to_map):.1f} ms, worst {max(notice_to_map):.1f} ms")
        print(f"press (qv742-msg) to indicator mapped: median {statistics.median(press_to_map):.1f} ms, "
              f"worst {max(press_to_map):.1f} ms")
    finally:
        events.stop()
        stop_program(app)
    return 0


def measure_back_in_range(cycles=20):
    app = start_program(debug=False)
    watch = subprocess.Popen([os.path.join(BUILD, "qv742-ctl"), "watch"], stdout=subprocess.PIPE)
    lines = StampedLines(watch.stdout.fileno())
    try:
        time.sleep(0.5)
        delays = []
        for _ in range(cycles):
            start = lines.end()
            msg("sim", "unlink", "mouse")
            if not lines.wait_for(start, lambda line: line.startswith("gone family=mouse"), time.monotonic() + 10):
                print("the mouse never went")
                continue
            start = lines.end()
            linked = time.monotonic()
            msg("sim", "link", "mouse")
            back = lines.wait_for(start, lambda line: line.startswith("plugged family=mouse"), linked + 10)
            if not back:
                print("the mouse never came back")
                continue
            delays.append((back[1] - linked) * 1000)
        print(f"link to the mouse back over {len(delays)} cycles: median {statistics.median(delays):.1f} ms, "
              f"worst {max(delays):.1f} ms")
    finally:
        watch.kill()
        watch.wait()
        stop_program(app)


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def switches_by_thread(pid):
    """Context switches (voluntary + involuntary) of every thread, by thread id: (name, count)."""
    counts = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            status = open(f"/proc/{pid}/task/{tid}/status").read()
        except OSError:
            continue
        values = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        counts[tid] = (values["Name"].strip(),
                       int(values["voluntary_ctxt_switches"]) + int(values["nonvoluntary_ctxt_switches"]))
    return counts


def measure_idle():
    app = start_program(debug=False)
    try:
        msg("sim", "ui", "click minbtn")
        msg("sim", "battery", "receiver:10:2")
        time.sleep(5)
        ticks = os.sysconf("SC_CLK_TCK")
        cpu_before, threads_before = cpu_ticks(app.pid), switches_by_thread(app.pid)
        load_before = os.getloadavg()[0]
        time.sleep(IDLE_SECONDS)
        cpu_used, threads_after = cpu_ticks(app.pid) - cpu_before, switches_by_thread(app.pid)
        load_after = os.getloadavg()[0]
        by_name = collections.Counter()
        for tid, (name, count) in threads_after.items():
            by_name[name] += count - threads_before.get(tid, (name, 0))[1]
        total = sum(by_name.values())
        print(f"idle, window minimised, battery polled: {100 * cpu_used / ticks / IDLE_SECONDS:.2f} % of a core, "
              f"{total / IDLE_SECONDS:.2f} wake-ups/s over {IDLE_SECONDS} s "
              f"(load average {load_before:.2f} to {load_after:.2f} on {os.cpu_count()} cores)")
        for name, count in by_name.most_common():
            if count:
                print(f"  {name:16} {count / IDLE_SECONDS:7.2f} /s")
    finally:
        stop_program(app)


def main():
    work = tempfile.mkdtemp(prefix="qv742-indicator-bench-")
    for name in ("runtime", "data", "config", "state"):
        os.makedirs(os.path.join(work, name), mode=0o700)
    xvfb, display = start_xvfb()
    os.environ.update({"DISPLAY": display, "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
                       "XDG_DATA_HOME": os.path.join(work, "data"), "XDG_CONFIG_HOME": os.path.join(work, "config"),
                       "XDG_STATE_HOME": os.path.join(work, "state"), "QT_QPA_PLATFORM": "xcb",
                       "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
    try:
        parts = os.environ.get("BENCH_PARTS", "latency,range,idle").split(",")
        result = measure_latency() if "latency" in parts else 0
        if result == 0 and "range" in parts:
            measure_back_in_range()
        if result == 0 and "idle" in parts:
            measure_idle()
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return result


if __name__ == "__main__":
    sys.exit(main())

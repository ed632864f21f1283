"""Drives the running program through AT-SPI as a screen reader or a test tool would.

Starts its own Xvfb, session bus and AT-SPI bus launcher, then the program with a simulated
mouse and isolated XDG folders; finds the slider named "DPI stage 1" on the program's
accessibility tree, opens its page with the "Performance" tab's Press action, sets the slider
through the Value interface and waits for the profile file to take the new stage and for the
slider's value-change event. Every process it started is stopped at the end.

usage: atspi_dpi_slider.py BUILD_DIR    (exit 0 passed, 1 failed, 77 skipped)
"""

import glob
import importlib.util
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
PROGRAM_NAME = "qv742-core"
# In English: the program takes its first language from LANG.
SLIDER_NAME = "DPI stage 1"
PAGE_NAME = "Performance"
# Sanitizer builds start several times slower; every wait below is a bound, not a sleep.
WAIT_SECONDS = 90 if os.environ.get("QV742_SANITIZED") else 45


class Failure(Exception):
    pass


def log(message):
    print(message, flush=True)


def wait_for(what, probe, seconds=WAIT_SECONDS, interval=0.2):
    """Polls probe until it answers something true; fails with what after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        answer = probe()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {seconds} s waiting for {what}")
        time.sleep(interval)


class Processes:
    """Starts each helper in a process group of its own and stops the groups at the end, so
    what a helper starts in turn (the accessibility bus, its registry daemon) stops too."""

    def __init__(self, work):
        self.work = work
        self.started = []

    def start(self, name, argv, env, **options):
        with open(os.path.join(self.work, name + ".log"), "wb") as log_file:
            process = subprocess.Popen(argv, env=env, stdout=log_file, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, start_new_session=True, **options)
        self.started.append((name, process))
        return process

    def log_of(self, name):
        try:
            with open(os.path.join(self.work, name + ".log"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def stop_all(self):
        for _, process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
        for _, process in reversed(self.started):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for _, process in self.started:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except (ProcessLookupError, PermissionError):
                pass


def read_pipe_line(fd, what, process, seconds=20):
    """The first line a helper writes to the pipe fd (a display number, a bus address)."""
    os.set_blocking(fd, False)
    data = b""
    deadline = time.monotonic() + seconds
    while b"\n" not in data:
        if process.poll() is not None:
            raise Failure(f"{what} ended with code {process.returncode}")
        if time.monotonic() > deadline:
            raise Failure(f"{what} did not answer within {seconds} s")
        try:
            chunk = os.read(fd, 256)
            data += chunk
        except BlockingIOError:
            time.sleep(0.05)
    os.close(fd)
    return data.split(b"\n")[0].decode().strip()


def start_display(processes, env):
    read_fd, write_fd = os.pipe()
    xvfb = processes.start("xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24",
                                    "-nolisten", "tcp", "-noreset"], env, pass_fds=(write_fd,))
    os.close(write_fd)
    return ":" + read_pipe_line(read_fd, "Xvfb", xvfb)


def start_session_bus(processes, env, work):
    read_fd, write_fd = os.pipe()
    bus = processes.start("session-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                          "--address=unix:path=" + os.path.join(work, "session-bus"),
                                          "--print-address=" + str(write_fd)], env, pass_fds=(write_fd,))
    os.close(write_fd)
    return read_pipe_line(read_fd, "the session bus", bus)


def name_has_owner(env, name):
    answer = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                            env=env, capture_output=True, text=True, timeout=10)
    return "boolean true" in answer.stdout


def find_launcher():
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            return path
    return None


def find_application(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == PROGRAM_NAME:
            return app
    return None


def find_named(app, roles, name):
    """Depth first through the whole tree (hidden pages are on it too, marked not showing):
    the first object of one of the roles with the name, and how many objects were visited.
    An object that goes away while it is read (the window is still being built) is passed over;
    the caller looks again."""
    stack = [app]
    visited = 0
    while stack:
        node = stack.pop()
        visited += 1
        try:
            if node.getRole() in roles and node.name == name:
                return node, visited
            children = [node.getChildAtIndex(i) for i in range(node.childCount - 1, -1, -1)]
        except Exception:  # GLib.Error from libatspi: no such object any more
            continue
        stack.extend(child for child in children if child is not None)
    return None, visited


def press(pyatspi, node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise Failure(f"'{node.name}' offers no Press action, only {names}")
    action.doAction(names.index("Press"))


def showing(pyatspi, node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def stage_one_dpis(data_home):
    """Stage 1's DPI in every mouse profile file, by file."""
    dpis = {}
    for path in glob.glob(os.path.join(data_home, "QV742-CORE", "mouse", "*.[Jj]son")):
        try:
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
            stage = document["Device"][0]["DPIStages"]["StageDPIs"][0]
            dpis[os.path.basename(path)] = (stage["StageDPIX"], stage["StageDPIY"])
        except (OSError, ValueError, KeyError, IndexError, TypeError):
            continue
    return dpis


def run(build, work, processes):
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QV742_DATA_DIR",
                          "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "LANGUAGE", "LC_ALL",
                          "LC_MESSAGES")}
    folders = {name: os.path.join(work, name) for name in ("data", "config", "state", "runtime")}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    env.update(XDG_DATA_HOME=folders["data"], XDG_CONFIG_HOME=folders["config"],
               XDG_STATE_HOME=folders["state"], XDG_RUNTIME_DIR=folders["runtime"], LANG="en_US.UTF-8")

    env["DISPLAY"] = start_display(processes, env)
    env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(processes, env, work)
    processes.start("at-spi-bus-launcher", [find_launcher(), "--launch-immediately"], env)
    wait_for("the AT-SPI bus launcher to own org.a11y.Bus", lambda: name_has_owner(env, "org.a11y.Bus"))

    program_env = dict(env, QV742_SIM="mouse", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    program = processes.start("program", [os.path.join(build, PROGRAM_NAME)], program_env, cwd=work)

    # libatspi finds the accessibility bus through the session bus given in the environment.
    os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"])
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    import pyatspi
    from gi.repository import GLib

    def alive():
        if program.poll() is not None:
            raise Failure(f"the program ended with code {program.returncode}")

    def application():
        alive()
        return find_application(pyatspi)

    app = wait_for(f"'{PROGRAM_NAME}' on the AT-SPI registry", application)
    log(f"found {PROGRAM_NAME} on the registry")
    # Live changes: the program learns of this listener from the registry and reports values.
    value_events = []
    pyatspi.Registry.registerEventListener(
        lambda event: value_events.append(event.source.name if event.source else ""),
        "object:property-change:accessible-value")

    started = time.monotonic()
    found = {}

    def slider():
        alive()
        node, found["visited"] = find_named(app, (pyatspi.ROLE_SLIDER,), SLIDER_NAME)
        return node

    node = wait_for(f"a slider named '{SLIDER_NAME}'", slider, interval=1.0)
    log(f"found '{SLIDER_NAME}' after visiting {found['visited']} objects "
        f"in {time.monotonic() - started:.1f} s")

    # As a user would: open the page the slider is on (a hidden slider takes no value).
    if not showing(pyatspi, node):
        tab, _ = find_named(app, (pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_PAGE_TAB), PAGE_NAME)
        if tab is None:
            raise Failure(f"'{SLIDER_NAME}' is not showing and there is no tab '{PAGE_NAME}' to show it")
        press(pyatspi, tab)
        wait_for(f"'{SLIDER_NAME}' to show after pressing '{PAGE_NAME}'", lambda: showing(pyatspi, node))

    value = node.queryValue()
    before_value = value.currentValue
    log(f"slider value {before_value} in [{value.minimumValue}, {value.maximumValue}]")
    if value.maximumValue <= value.minimumValue:
        raise Failure(f"the slider's range is empty: [{value.minimumValue}, {value.maximumValue}]")
    before = wait_for("a mouse profile file with DPI stages", lambda: stage_one_dpis(folders["data"]))
    target = value.minimumValue + (value.maximumValue - value.minimumValue) // 4
    if target == before_value:
        target += 10
    value.currentValue = target

    def profile_changed():
        alive()
        now = stage_one_dpis(folders["data"])
        changed = {name: dpi for name, dpi in now.items() if before.get(name) != dpi}
        return changed

    changed = wait_for("the profile file to take the new stage 1 DPI", profile_changed)
    log(f"profile stage 1 DPI was {before}, now {changed}")
    if value.currentValue != target:
        raise Failure(f"the slider reads {value.currentValue} after it was set to {target}")

    def value_event():
        while GLib.MainContext.default().iteration(False):
            pass
        return SLIDER_NAME in value_events

    wait_for(f"a value-change event from '{SLIDER_NAME}'", value_event)
    log(f"value-change events from: {sorted(set(value_events))}")

    program.terminate()
    try:
        code = program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within 30 s of SIGTERM")
    if code != 0:
        raise Failure(f"the program ended with code {code} after SIGTERM")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    missing = [tool for tool in ("Xvfb", "dbus-daemon", "dbus-send") if shutil.which(tool) is None]
    if not find_launcher():
        missing.append("at-spi-bus-launcher")
    # Looked for, not imported: it connects to the buses given in the environment when loaded.
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi")
    if missing:
        log("skipped: not installed: " + ", ".join(missing))
        return SKIPPED

    work = tempfile.mkdtemp(prefix="qv742-atspi-")
    processes = Processes(work)
    try:
        run(build, work, processes)
        log("passed: the slider set through AT-SPI changed the profile file")
        return 0
    except Exception as failure:  # a Failure, or a helper or AT-SPI call that broke
        log(f"FAIL: {failure}")
        for name, process in processes.started:
            log(f"--- {name}: pid {process.pid}, {'running' if process.poll() is None else 'ended with ' + str(process.returncode)}")
            text = processes.log_of(name).strip()
            if text:
                log(f"--- {name} log (last lines)")
                log("\n".join(text.splitlines()[-int(os.environ.get("QV742_LOG_LINES", "30")):]))
        return 1
    finally:
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

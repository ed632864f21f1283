#!/usr/bin/env python3
"""The headset's sound effects on PipeWire: what their DSP costs and the delay each chain adds.

Starts a PipeWire of its own (with WirePlumber and a private session bus, in a fresh runtime
folder) with the headset's stand-ins, loads the built libosConfLib.so in this process with a
simulated headset (so the chains run on this process's PipeWire thread), then:
- CPU: plays 48 kHz stereo noise through the playback chain for a while and reads this
  process's CPU time, with the equaliser alone and with every playback effect on; the
  microphone chain likewise with the voice changer; each several rounds, the median printed
  with the range;
- the reference: EasyEffects (Debian's package) doing a ten-band equaliser on the same
  headset output in the same run, round for round beside ours, measured as its own process's
  CPU time; it runs as a GApplication service without a window, but GTK 4 will not start
  without a display, so it gets an Xvfb of its own;
- delay: plays a click through a chain and straight past it in one stream, records both in one
  stream, and finds the click's offset between the two; for the microphone also a sung 150 Hz
  that grows ten times louder, where the voice changer works on the voice's periods;
- an equaliser change: moves the 1 kHz band while a 1 kHz tone plays through the chain, and
  finds how long after the call the tone's level changes (an upper bound: the recording's file
  is read at the call, and lags the sound by the recorder's buffers) and whether the change
  clicks (the largest step from one sample to the next around the change against the largest
  in the steady tone on either side: a click shows as a step above both).

    /usr/bin/python3 bench/sound_effects.py [build folder]
"""
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "osconflib"))
import tones  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
RATE = 48000
SINK, SOURCE = "qv742-headset-output", "qv742-headset-microphone"
EFFECT_SINK, EFFECT_MIC = "qv742-effects-sink", "qv742-effects-microphone"
MIC_INPUT = "qv742-effects-microphone-input"
RUN_SECONDS = 5
ROUNDS = 5
EASYEFFECTS_SINK = "easyeffects_sink"
BANDS = (31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000)


class Server:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="qv742-sound-bench-")
        run = os.path.join(self.folder, "run")
        os.makedirs(run, mode=0o700)
        os.environ.update({"XDG_RUNTIME_DIR": run, "HOME": self.folder,
                           "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + run + "/bus",
                           "XDG_DATA_HOME": os.path.join(self.folder, "data"), "QV742_SIM": "headset"})
        self.processes = [self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      "--address=" + os.environ["DBUS_SESSION_BUS_ADDRESS"]])]
        self.processes.append(self.start(["pipewire"]))
        self.wait(lambda: os.path.exists(os.path.join(run, "pipewire-0")))
        self.processes.append(self.start(["wireplumber"]))
        for name, cls, pos in ((SINK, "Audio/Sink", "FL FR"), (SOURCE, "Audio/Source/Virtual", "MONO")):
            subprocess.run(["pw-cli", "create-node", "adapter",
                            "{ factory.name = support.null-audio-sink node.name = %s media.class = %s "
                            "object.linger = true audio.position = [ %s ] }" % (name, cls, pos)],
                           stdout=subprocess.DEVNULL, check=True)

    def start(self, args):
        return subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @staticmethod
    def wait(done, polls=500):
        for _ in range(polls):
            if done():
                return True
            time.sleep(0.02)
        raise SystemExit("timed out waiting for the server")

    def linked(self, output, input_):
        text = subprocess.run(["pw-link", "-l"], capture_output=True, text=True).stdout
        return ("%s\n  |-> %s\n" % (output, input_)) in text or any(
            block.startswith(output + "\n") and ("  |-> " + input_) in block for block in text.split("\n" + output))

    def stop(self):
        for process in reversed(self.processes):
            process.send_signal(signal.SIGTERM)
            process.wait()


class Record(ctypes.Structure):
    _fields_ = [("word0", ctypes.c_uint32), ("type", ctypes.c_uint32), ("word2", ctypes.c_uint32),
                ("state", ctypes.c_uint32)]


class Library:
    def __init__(self):
        self.lib = ctypes.CDLL(os.path.join(BUILD, "SDK", "libosConfLib.so"))
        # The record travels by value.
        self.lib.PropertyControl.argtypes = [Record, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32]
        if self.lib.ConfLibInit() not in (0,):
            raise SystemExit("ConfLibInit failed")
        self.devices = {}
        for name, index in (("playback", 0), ("capture", 1)):
            record = Record()
            self.lib.GetDeviceById(index, 0, ctypes.byref(record))
            self.devices[name] = record

    def write(self, device, name, value):
        # The library's names are UTF-16: build them by hand, as wchar_t is 32-bit here.
        name16 = (ctypes.c_uint16 * (len(name) + 1))(*[ord(c) for c in name], 0)
        buffer = (ctypes.c_uint8 * 1024)()
        ctypes.memmove(buffer, ctypes.byref(ctypes.c_int32(value)), 4)
        pointer = ctypes.c_void_p(ctypes.addressof(buffer))
        result = self.lib.PropertyControl(self.devices[device], ctypes.addressof(name16),
                                          ctypes.addressof(pointer), None, 1)
        if result != 0:
            raise SystemExit("writing %s failed: %d" % (name, result))


def cpu_seconds(pid="self"):
    with open("/proc/%s/stat" % pid) as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def noise_file(folder, channels):
    path = os.path.join(folder, "noise%d.wav" % channels)
    samples = (np.random.default_rng(1).standard_normal((RUN_SECONDS * RATE, channels)) * 0.05).astype("<f4")
    tones.write_wav(path, samples, RATE)
    return path


def cpu_percent(play, pid="self"):
    before_cpu, before = cpu_seconds(pid), time.monotonic()
    play()
    return 100.0 * (cpu_seconds(pid) - before_cpu) / (time.monotonic() - before)


def rounds(measure):
    """Runs a measure ROUNDS times: the median and the range, as text."""
    figures = sorted(measure() for _ in range(ROUNDS))
    return "%.2f %% of one core (median of %d, %.2f-%.2f)" % (statistics.median(figures), ROUNDS, figures[0],
                                                             figures[-1])


def play_into(target, path, links=None):
    args = ["pw-play", "--target", "0" if links else target, "-P", "{ node.name = qv742-bench-player }", path]
    player = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for output, input_ in links or []:
        for _ in range(200):
            if subprocess.run(["pw-link", output, input_], capture_output=True).returncode == 0:
                break
            time.sleep(0.02)
    player.wait()


def click(folder):
    samples = np.zeros((RATE, 2), dtype="<f4")
    samples[RATE // 4, :] = 0.5
    path = os.path.join(folder, "click.wav")
    tones.write_wav(path, samples, RATE)
    return path


def growing_voice(folder):
    """A sung 150 Hz (a sawtooth, rich in harmonics) that grows ten times louder after half a
    second: the voice changer has its period by then."""
    t = np.arange(RATE) / RATE
    phase = 150.0 * t
    voice = (2.0 * (phase - np.floor(phase)) - 1.0) * np.where(t < 0.5, 0.02, 0.2)
    path = os.path.join(folder, "growing.wav")
    tones.write_wav(path, np.stack([voice, voice], axis=1), RATE)
    return path


def delay_ms(server, folder, play_links, record_links, sound=None):
    """Plays a sound (a click unless told) into the chain and past it, records what the chain
    gives out on FL and what went past it on FR in one stream: the offset between the two of
    the first sample above 30 % of each one's loudest."""
    click_path = sound or click(folder)
    recording = os.path.join(folder, "delay.wav")
    recorder = subprocess.Popen(["pw-record", "--target", "0", "-P", "{ node.name = qv742-bench-recorder }",
                                 "--format", "f32", "--rate", str(RATE), "--channels", "2", recording],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for output, input_ in record_links:
        server.wait(lambda: subprocess.run(["pw-link", output, input_], capture_output=True).returncode == 0
                    or server.linked(output, input_))
    play_into(None, click_path, play_links)
    time.sleep(0.5)
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
    samples, _ = tones.read_samples(recording)
    left, right = np.abs(samples[:, 0]), np.abs(samples[:, 1])
    if left.max() == 0 or right.max() == 0:
        return float("nan")
    first = lambda channel: int(np.argmax(channel > channel.max() * 0.3))
    return 1000.0 * (first(left) - first(right)) / RATE


def dumped(node):
    return subprocess.run(["pw-dump", node], capture_output=True, text=True).stdout


def microphone_cpu_percent(mono):
    """Speaks noise into the microphone's stand-in while a recorder takes what the chain gives."""
    recorder = subprocess.Popen(["pw-record", "--target", EFFECT_MIC, "--channels", "1", os.devnull],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    percent = cpu_percent(lambda: play_into(None, mono, [("qv742-bench-player:output_MONO",
                                                          SOURCE + ":input_MONO")]))
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
    return percent


def data_offset(path):
    with open(path, "rb") as file:
        head = file.read(4096)
    at = head.find(b"data")
    return at + 8 if at >= 0 else 44


def record_headset(server, path):
    """Starts recording what the headset's output plays, once it is linked."""
    recorder = subprocess.Popen(["pw-record", "--target", SINK, "-P",
                                 "{ stream.capture.sink = true node.name = qv742-bench-recorder }",
                                 "--format", "f32", "--rate", str(RATE), "--channels", "2", path],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server.wait(lambda: server.linked(SINK + ":monitor_FL", "qv742-bench-recorder:input_FL"))
    return recorder


def equaliser_changes(server, library, folder, levels=(12, -12, 0)):
    """Plays a 1 kHz tone through the playback chain and moves the 1 kHz band to each level
    while it plays; for each change, the ms from the call to the level's change and the largest
    sample step around it in dB against the steady tone's."""
    tone = os.path.join(folder, "tone.wav")
    tones.write_tones(tone, 2.5 + 1.5 * len(levels), 0.1, [1000])
    recording = os.path.join(folder, "change.wav")
    recorder = record_headset(server, recording)
    player = subprocess.Popen(["pw-play", "--target", EFFECT_SINK, tone], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    time.sleep(2.0)
    calls = []
    for level in levels:
        calls.append(os.path.getsize(recording))
        library.write("playback", "EQ_Slider6", level)
        time.sleep(1.5)
    player.wait()
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
    samples, _ = tones.read_samples(recording)
    signal_ = samples[:, 0]
    offset = data_offset(recording)
    window = RATE // 200
    results = []
    for size in calls:
        call = (size - offset) // 8
        before = signal_[call - RATE // 2:call - RATE // 20]
        base = np.sqrt(np.mean(before ** 2))
        change = None
        for start in range(call - RATE // 20, call + RATE, window):
            rms = np.sqrt(np.mean(signal_[start:start + window] ** 2))
            if abs(20 * np.log10(max(rms, 1e-12) / base)) > 1.0:
                change = start
                break
        if change is None:
            results.append((float("nan"), float("nan")))
            continue
        steps = np.abs(np.diff(signal_))
        around = steps[change - RATE // 20:change + RATE // 20].max()
        steady = max(steps[call - RATE // 2:call - RATE // 10].max(),
                     steps[change + RATE // 5:change + RATE * 7 // 10].max())
        results.append((1000.0 * (change - call) / RATE, 20 * np.log10(around / steady)))
    return results


class EasyEffects:
    """EasyEffects with a ten-band equaliser (the headset's bands, alternately +6 and -6 dB, Q
    1.414) from the headset's output, in a folder of its own: its settings in GLib's keyfile
    backend, an Xvfb for GTK. `why` says why it did not start."""

    def __init__(self, server):
        self.processes, self.why, self.pid = [], None, None
        if not shutil.which("easyeffects") or not shutil.which("Xvfb"):
            self.why = "not installed (Debian's easyeffects and xvfb packages)"
            return
        config = os.path.join(server.folder, "easyeffects-config")
        os.makedirs(os.path.join(config, "glib-2.0", "settings"))
        with open(os.path.join(config, "glib-2.0", "settings", "keyfile"), "w") as file:
            file.write(self.settings())
        read, write = os.pipe()
        self.processes.append(subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                                                "-screen", "0", "640x480x24"], pass_fds=(write,),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        environment = dict(os.environ, DISPLAY=":" + number, XDG_CONFIG_HOME=config, GSETTINGS_BACKEND="keyfile")
        process = subprocess.Popen(["easyeffects", "--gapplication-service"], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        for _ in range(500):
            if process.poll() is not None:
                self.why = "it exited with %d at start" % process.returncode
                return
            if EASYEFFECTS_SINK in dumped(EASYEFFECTS_SINK):
                self.pid = process.pid
                return
            time.sleep(0.02)
        self.why = "its sink did not come within 10 s"

    @staticmethod
    def settings():
        lines = ["[com/github/wwmm/easyeffects]", "process-all-outputs=false", "process-all-inputs=false",
                 "[com/github/wwmm/easyeffects/spectrum]", "show=false",
                 "[com/github/wwmm/easyeffects/streamoutputs]", "plugins=['equalizer']",
                 "use-default-output-device=false", "output-device='%s'" % SINK,
                 "[com/github/wwmm/easyeffects/streamoutputs/equalizer]", "num-bands=10", "mode='IIR'"]
        for channel in ("leftchannel", "rightchannel"):
            lines.append("[com/github/wwmm/easyeffects/streamoutputs/equalizer/%s]" % channel)
            for band, centre in enumerate(BANDS):
                lines += ["band%d-frequency=%.1f" % (band, centre), "band%d-q=1.414" % band,
                          "band%d-gain=%.1f" % (band, 6.0 if band % 2 == 0 else -6.0), "band%d-type='Bell'" % band]
        return "\n".join(lines) + "\n"

    def stop(self):
        for process in reversed(self.processes):
            process.send_signal(signal.SIGTERM)
            process.wait()


def band_change_heard(server, folder, sink):
    """The 1 kHz band's change in dB as heard at the headset's output through a sink."""
    tone = os.path.join(folder, "reference-tone.wav")
    tones.write_tones(tone, 2, 0.1, [1000])
    recording = os.path.join(folder, "reference.wav")
    recorder = record_headset(server, recording)
    play_into(sink, tone)
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
    samples, _ = tones.read_samples(recording)
    level = 20 * np.log10(max(np.max(tones.spectrum(tones.loudest_second(samples[:, 0], RATE))), 1e-12))
    return level - 20 * np.log10(0.1)


def main():
    server = Server()
    library = reference = None
    try:
        library = Library()
        server.wait(lambda: server.linked("qv742-effects-output:output_FL", SINK + ":playback_FL"))
        folder = server.folder
        stereo, mono = noise_file(folder, 2), noise_file(folder, 1)
        idle = cpu_percent(lambda: time.sleep(3))
        print("idle, chains loaded: %.2f %% of one core" % idle)
        for level, (ms, step) in zip((12, -12, 0), equaliser_changes(server, library, folder)):
            print("equaliser: 1 kHz band to %+d dB heard %.1f ms after the call (at most); largest step "
                  "around it %+.2f dB against the steady tone's" % (level, ms, step))
        library.write("playback", "Enable_EQ_GFX", 1)
        for band in range(1, 11):
            library.write("playback", "EQ_Slider%d" % band, 6 if band % 2 else -6)
        time.sleep(0.5)
        print("equaliser: the 1 kHz band at -6 dB heard at %+.2f dB" % band_change_heard(server, folder, EFFECT_SINK))
        reference = EasyEffects(server)
        if reference.pid:
            print("EasyEffects: the 1 kHz band at -6 dB heard at %+.2f dB" %
                  band_change_heard(server, folder, EASYEFFECTS_SINK))
            print("EasyEffects idle: %.2f %% of one core" % cpu_percent(lambda: time.sleep(3), reference.pid))
            ours, theirs = [], []
            for _ in range(ROUNDS):
                ours.append(cpu_percent(lambda: play_into(EFFECT_SINK, stereo)))
                theirs.append(cpu_percent(lambda: play_into(EASYEFFECTS_SINK, stereo), reference.pid))
            for name, figures in (("playback, equaliser alone, 48 kHz stereo", ours),
                                  ("EasyEffects, ten-band equaliser, 48 kHz stereo (its process)", theirs)):
                figures.sort()
                print("%s: %.2f %% of one core (median of %d, %.2f-%.2f)" % (
                    name, statistics.median(figures), ROUNDS, figures[0], figures[-1]))
        else:
            print("EasyEffects not measured: %s" % reference.why)
            print("playback, equaliser alone, 48 kHz stereo: " + rounds(lambda: cpu_percent(
                lambda: play_into(EFFECT_SINK, stereo))))
        library.write("playback", "Enable_RFX_GFX", 1)
        library.write("playback", "RFX_ENVIRONMENT", 2)
        library.write("playback", "RFX_ROOMSIZE", 50)
        server.wait(lambda: "reverb:" in dumped(EFFECT_SINK))
        print("playback, equaliser and room effect, 48 kHz stereo: " + rounds(lambda: cpu_percent(
            lambda: play_into(EFFECT_SINK, stereo))))
        # The microphone's stand-in itself is the reference: the chain starts there.
        mic_delay_args = (server, folder, [("qv742-bench-player:output_FL", SOURCE + ":input_MONO")],
                          [(EFFECT_MIC + ":capture_MONO", "qv742-bench-recorder:input_FL"),
                           (SOURCE + ":capture_MONO", "qv742-bench-recorder:input_FR")])
        voice = growing_voice(folder)
        print("microphone chain delay (every effect off): %.1f ms" % delay_ms(*mic_delay_args))
        library.write("capture", "Enable_MAGICVOICE", 1)
        library.write("capture", "MagicVoice_Selection", 0)
        server.wait(lambda: "voice:" in dumped(MIC_INPUT))
        print("microphone, voice changer, 48 kHz mono: " + rounds(lambda: microphone_cpu_percent(mono)))
        # The playback chain's delay, the left channel through the chain, the right straight past it.
        playback_delay_args = (server, folder, [("qv742-bench-player:output_FL", EFFECT_SINK + ":playback_FL"),
                                                ("qv742-bench-player:output_FR", SINK + ":playback_FR")],
                               [(SINK + ":monitor_FL", "qv742-bench-recorder:input_FL"),
                                (SINK + ":monitor_FR", "qv742-bench-recorder:input_FR")])
        print("playback chain delay: %.1f ms" % delay_ms(*playback_delay_args))
        library.write("capture", "Enable_ENC_LFX", 1)
        server.wait(lambda: "denoise:" in dumped(MIC_INPUT))
        microphone = rounds(lambda: microphone_cpu_percent(mono))
        print("microphone, noise cancelling and voice changer: " + microphone)
        for voice_type, name in enumerate(("deeper", "higher", "giant", "cartoon")):
            library.write("capture", "MagicVoice_Selection", voice_type)
            time.sleep(0.3)
            print("microphone chain delay (noise cancelling and the %s voice): a click %.1f ms, a sung 150 Hz "
                  "%.1f ms" % (name, delay_ms(*mic_delay_args), delay_ms(*mic_delay_args, sound=voice)))
        library.write("capture", "Enable_MAGICVOICE", 0)
        server.wait(lambda: "voice:" not in dumped(MIC_INPUT))
        print("microphone chain delay (noise cancelling alone): %.1f ms" % delay_ms(*mic_delay_args))
        library.write("capture", "Enable_MAGICVOICE", 1)
        server.wait(lambda: "voice:" in dumped(MIC_INPUT))
        library.write("playback", "VirtualSurroundEffectControl", 1)
        server.wait(lambda: EFFECT_SINK + ":playback_RL" in subprocess.run(["pw-link", "-i"], capture_output=True,
                                                                           text=True).stdout)
        server.wait(lambda: server.linked("qv742-effects-output:output_FL", SINK + ":playback_FL"))
        print("playback, surround, equaliser and room effect: " + rounds(lambda: cpu_percent(
            lambda: play_into(EFFECT_SINK, stereo))))
        print("playback chain delay (surround on): %.1f ms" % delay_ms(*playback_delay_args))
        # Both chains at once, as a user with every effect on has them: a call while a game plays.
        recorder = subprocess.Popen(["pw-record", "--target", EFFECT_MIC, "--channels", "1", os.devnull],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def every_effect():
            speaker = subprocess.Popen(["pw-play", "--target", "0", "-P", "{ node.name = qv742-bench-speaker }",
                                        mono], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            server.wait(lambda: subprocess.run(["pw-link", "qv742-bench-speaker:output_MONO", SOURCE + ":input_MONO"],
                                               capture_output=True).returncode == 0)
            percent = cpu_percent(lambda: play_into(EFFECT_SINK, stereo))
            speaker.wait()
            return percent

        print("every effect, both chains at once (surround on): " + rounds(every_effect))
        recorder.send_signal(signal.SIGINT)
        recorder.wait()
    finally:
        if reference:
            reference.stop()
        # The chains' thread goes before the server and the interpreter.
        if library:
            library.lib.ConfLibUnInit()
        server.stop()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The headset's sound effects on PipeWire: what their DSP costs and the delay each chain adds.

Starts a PipeWire of its own (with WirePlumber and a private session bus, in a fresh runtime
folder) with the headset's stand-ins, loads the built libosConfLib.so in this process with a
simulated headset (so the chains run on this process's PipeWire thread), then:
- CPU: plays 48 kHz stereo noise through the playback chain for a while and reads this
  process's CPU time, with the equaliser alone and with every playback effect on; the
  microphone chain likewise with the voice changer;
- delay: plays a click through a chain and straight past it in one stream, records both in one
  stream, and finds the click's offset between the two;
- an equaliser change: moves the 1 kHz band while a 1 kHz tone plays through the chain, and
  finds how long after the call the tone's level changes (an upper bound: the recording's file
  is read at the call, and lags the sound by the recorder's buffers) and whether the change
  clicks (the largest step from one sample to the next around the change against the largest
  in the steady tone on either side: a click shows as a step above both).

    /usr/bin/python3 bench/sound_effects.py [build folder]
"""
import ctypes
import os
import signal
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
RUN_SECONDS = 10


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


def cpu_seconds():
    with open("/proc/self/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def noise_file(folder, channels):
    path = os.path.join(folder, "noise%d.wav" % channels)
    samples = (np.random.default_rng(1).standard_normal((RUN_SECONDS * RATE, channels)) * 0.05).astype("<f4")
    tones.write_wav(path, samples, RATE)
    return path


def cpu_percent(server, play):
    before_cpu, before = cpu_seconds(), time.monotonic()
    play()
    return 100.0 * (cpu_seconds() - before_cpu) / (time.monotonic() - before)


def play_into(target, path, links=None):
    args = ["pw-play", "--target", "0" if links else target, "-P", "{ node.name = qv742-bench-player }", path]
    player = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for output, input_ in links or []:
        for _ in range(200):
            if subprocess.run(["pw-link", output, input_], capture_output=True).returncode == 0:
                break
            time.sleep(0.02)
    player.wait()


def delay_ms(server, folder, play_links, record_links):
    """Plays a click into the chain and past it, records what the chain gives out on FL and
    what went past it on FR in one stream: the click's offset between the two."""
    click = np.zeros((RATE, 2), dtype="<f4")
    click[RATE // 4, :] = 0.5
    click_path = os.path.join(folder, "click.wav")
    tones.write_wav(click_path, click, RATE)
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


def microphone_cpu_percent(server, mono):
    """Speaks noise into the microphone's stand-in while a recorder takes what the chain gives."""
    recorder = subprocess.Popen(["pw-record", "--target", EFFECT_MIC, "--channels", "1", os.devnull],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    percent = cpu_percent(server, lambda: play_into(None, mono, [("qv742-bench-player:output_MONO",
                                                                  SOURCE + ":input_MONO")]))
    recorder.send_signal(signal.SIGINT)
    recorder.wait()
    return percent


def data_offset(path):
    with open(path, "rb") as file:
        head = file.read(4096)
    at = head.find(b"data")
    return at + 8 if at >= 0 else 44


def equaliser_changes(server, library, folder, levels=(12, -12, 0)):
    """Plays a 1 kHz tone through the playback chain and moves the 1 kHz band to each level
    while it plays; for each change, the ms from the call to the level's change and the largest
    sample step around it in dB against the steady tone's."""
    tone = os.path.join(folder, "tone.wav")
    tones.write_tones(tone, 2.5 + 1.5 * len(levels), 0.1, [1000])
    recording = os.path.join(folder, "change.wav")
    recorder = subprocess.Popen(["pw-record", "--target", SINK, "-P",
                                 "{ stream.capture.sink = true node.name = qv742-bench-recorder }",
                                 "--format", "f32", "--rate", str(RATE), "--channels", "2", recording],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server.wait(lambda: server.linked(SINK + ":monitor_FL", "qv742-bench-recorder:input_FL"))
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


def main():
    server = Server()
    library = None
    try:
        library = Library()
        server.wait(lambda: server.linked("qv742-effects-output:output_FL", SINK + ":playback_FL"))
        folder = server.folder
        stereo, mono = noise_file(folder, 2), noise_file(folder, 1)
        idle = cpu_percent(server, lambda: time.sleep(3))
        print("idle, chains loaded: %.2f %% of one core" % idle)
        for level, (ms, step) in zip((12, -12, 0), equaliser_changes(server, library, folder)):
            print("equaliser: 1 kHz band to %+d dB heard %.1f ms after the call (at most); largest step "
                  "around it %+.2f dB against the steady tone's" % (level, ms, step))
        library.write("playback", "Enable_EQ_GFX", 1)
        for band in range(1, 11):
            library.write("playback", "EQ_Slider%d" % band, 6 if band % 2 else -6)
        time.sleep(0.5)
        equaliser = cpu_percent(server, lambda: play_into(EFFECT_SINK, stereo))
        print("playback, equaliser alone, 48 kHz stereo: %.2f %% of one core" % equaliser)
        library.write("playback", "Enable_RFX_GFX", 1)
        library.write("playback", "RFX_ENVIRONMENT", 2)
        library.write("playback", "RFX_ROOMSIZE", 50)
        server.wait(lambda: "reverb:" in subprocess.run(["pw-dump", EFFECT_SINK], capture_output=True,
                                                          text=True).stdout)
        every = cpu_percent(server, lambda: play_into(EFFECT_SINK, stereo))
        print("playback, equaliser and room effect, 48 kHz stereo: %.2f %% of one core" % every)
        # The microphone's stand-in itself is the reference: the chain starts there.
        mic_delay_args = (server, folder, [("qv742-bench-player:output_FL", SOURCE + ":input_MONO")],
                          [(EFFECT_MIC + ":capture_MONO", "qv742-bench-recorder:input_FL"),
                           (SOURCE + ":capture_MONO", "qv742-bench-recorder:input_FR")])
        print("microphone chain delay (voice changer off): %.1f ms" % delay_ms(*mic_delay_args))
        library.write("capture", "Enable_MAGICVOICE", 1)
        library.write("capture", "MagicVoice_Selection", 0)
        server.wait(lambda: "voice:" in dumped(MIC_INPUT))
        voice = microphone_cpu_percent(server, mono)
        print("microphone, voice changer, 48 kHz mono: %.2f %% of one core" % voice)
        print("every effect (playback + microphone): %.2f %% of one core" % (every + voice))
        # The left channel through the chain, the right straight past it.
        playback_delay_args = (server, folder, [("qv742-bench-player:output_FL", EFFECT_SINK + ":playback_FL"),
                                                ("qv742-bench-player:output_FR", SINK + ":playback_FR")],
                               [(SINK + ":monitor_FL", "qv742-bench-recorder:input_FL"),
                                (SINK + ":monitor_FR", "qv742-bench-recorder:input_FR")])
        print("playback chain delay: %.1f ms" % delay_ms(*playback_delay_args))
        print("microphone chain delay (voice changer on): %.1f ms" % delay_ms(*mic_delay_args))
        library.write("capture", "Enable_ENC_LFX", 1)
        server.wait(lambda: "denoise:" in dumped(MIC_INPUT))
        microphone = microphone_cpu_percent(server, mono)
        print("microphone, noise cancelling and voice changer: %.2f %% of one core" % microphone)
        print("microphone chain delay (noise cancelling and voice changer): %.1f ms" % delay_ms(*mic_delay_args))
        library.write("capture", "Enable_MAGICVOICE", 0)
        server.wait(lambda: "voice:" not in dumped(MIC_INPUT))
        print("microphone chain delay (noise cancelling alone): %.1f ms" % delay_ms(*mic_delay_args))
        library.write("playback", "VirtualSurroundEffectControl", 1)
        server.wait(lambda: EFFECT_SINK + ":playback_RL" in subprocess.run(["pw-link", "-i"], capture_output=True,
                                                                           text=True).stdout)
        server.wait(lambda: server.linked("qv742-effects-output:output_FL", SINK + ":playback_FL"))
        surround = cpu_percent(server, lambda: play_into(EFFECT_SINK, stereo))
        print("playback, surround, equaliser and room effect: %.2f %% of one core" % surround)
        print("every effect (playback with surround + microphone): %.2f %% of one core" % (surround + microphone))
        print("playback chain delay (surround on): %.1f ms" % delay_ms(*playback_delay_args))
    finally:
        # The chains' thread goes before the server and the interpreter.
        if library:
            library.lib.ConfLibUnInit()
        server.stop()


if __name__ == "__main__":
    main()

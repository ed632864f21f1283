#!/usr/bin/env python3
"""Makes test tones and measures recordings of them.

tones.py make FILE SECONDS AMPLITUDE FREQ...   a stereo 48 kHz 32-bit float WAV file: the sum of
    sines at the frequencies, each of that amplitude, on both channels
tones.py levels FILE CHANNEL FREQ...           the level in dBFS of each frequency, one a line
tones.py pitch FILE CHANNEL                    the strongest frequency in Hz
tones.py burst FILE SECONDS AMPLITUDE FREQ     a tone of that length, then two seconds of silence
tones.py tail FILE CHANNEL SECONDS             the level in dB, against the tone's, of what is
    heard from 200 to 800 ms after a recorded burst of SECONDS ends
tones.py voice FILE NOISE_SECONDS SECONDS NOISE_RMS AMPLITUDE FREQ   steady white noise of that
    RMS level throughout, and after the first NOISE_SECONDS a tone spoken in syllables (200 ms
    on, 100 ms off) for SECONDS
tones.py noise FILE CHANNEL SECONDS            the level in dBFS of a recorded voice's noise alone:
    from 1.5 s after the sound starts (time for a suppressor to learn the noise) to 0.2 s before
    SECONDS, where the voice starts
tones.py noisy FILE SECONDS                     stereo white noise after 0.1 s of silence
tones.py difference FILE RECORDING             the largest difference of a sample between a file
    and a recording of it played, aligned at their first sound, over all but its last 0.1 s
tones.py click FILE CHANNEL CHANNELS           one click of half full scale on that channel alone
tones.py arrival FILE CHANNEL                  the sample at which a recorded click arrives and
    its peak in dBFS

A recording is measured over its loudest second (the steady part of a tone played into it),
through a Hann window; a tone's level is its spectral peak near the frequency, so a recording
that starts late or carries silence around the tone measures the same.
"""
import sys
import wave

import numpy as np


def read_samples(path):
    # sox and pw-record write 32-bit float WAV (format 3), which the wave module refuses.
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a WAV file: " + path)
    offset, channels, rate, bits, fmt, samples = 12, 1, 48000, 32, 3, None
    while offset + 8 <= len(data):
        tag, size = data[offset:offset + 4], int.from_bytes(data[offset + 4:offset + 8], "little")
        body = data[offset + 8:offset + 8 + size]
        if tag == b"fmt ":
            fmt = int.from_bytes(body[0:2], "little")
            channels = int.from_bytes(body[2:4], "little")
            rate = int.from_bytes(body[4:8], "little")
            bits = int.from_bytes(body[14:16], "little")
            if fmt == 0xFFFE:
                fmt = int.from_bytes(body[24:26], "little")
        elif tag == b"data":
            if fmt == 3 and bits == 32:
                samples = np.frombuffer(body[: len(body) // 4 * 4], dtype="<f4")
            elif fmt == 1 and bits == 16:
                samples = np.frombuffer(body[: len(body) // 2 * 2], dtype="<i2") / 32768.0
            elif fmt == 1 and bits == 32:
                samples = np.frombuffer(body[: len(body) // 4 * 4], dtype="<i4") / 2147483648.0
            else:
                raise SystemExit("unsupported WAV encoding")
        offset += 8 + size + (size & 1)
    if samples is None:
        raise SystemExit("no data in " + path)
    frames = len(samples) // channels
    return samples[: frames * channels].reshape(frames, channels).astype(np.float64), rate


def loudest_second(signal, rate):
    window = rate
    if len(signal) <= window:
        return signal
    step = rate // 10
    energies = [np.sum(signal[i:i + window] ** 2) for i in range(0, len(signal) - window, step)]
    # The middle of the loudest stretch: away from a tone's start and end.
    best = max(range(len(energies)), key=lambda i: energies[i])
    start = best * step
    return signal[start:start + window]


def spectrum(segment):
    window = np.hanning(len(segment))
    # Amplitude of a full-scale sine reads 1.0 (0 dBFS) at its bin.
    return np.abs(np.fft.rfft(segment * window)) * 2.0 / np.sum(window)


def write_wav(path, samples, rate):
    """Writes frames x channels samples as a 32-bit float WAV file."""
    frames = np.asarray(samples, dtype="<f4")
    channels = frames.shape[1]
    data = frames.tobytes()
    fmt = (3).to_bytes(2, "little") + channels.to_bytes(2, "little") + rate.to_bytes(4, "little")
    fmt += (rate * 4 * channels).to_bytes(4, "little") + (4 * channels).to_bytes(2, "little")
    fmt += (32).to_bytes(2, "little")
    body = b"WAVE" + b"fmt " + len(fmt).to_bytes(4, "little") + fmt
    body += b"data" + len(data).to_bytes(4, "little") + data
    with open(path, "wb") as file:
        file.write(b"RIFF" + len(body).to_bytes(4, "little") + body)


def write_tones(path, seconds, amplitude, frequencies, rate=48000):
    t = np.arange(int(seconds * rate)) / rate
    mono = sum(amplitude * np.sin(2 * np.pi * f * t) for f in frequencies)
    write_wav(path, np.stack([mono, mono], axis=1), rate)


def tail_level(signal, rate, seconds):
    peak = np.max(np.abs(signal))
    if peak == 0:
        return -240.0
    # The end is counted from the onset: a ringing room keeps peaks near the tone's past its end.
    end = int(np.argmax(np.abs(signal) > peak * 0.5)) + int(seconds * rate)
    tail = signal[end + rate // 5:end + rate * 4 // 5]
    rms = np.sqrt(np.mean(tail ** 2)) if len(tail) else 0.0
    return 20 * np.log10(max(rms, 1e-12) / (peak / np.sqrt(2)))


def write_voice(path, noise_seconds, seconds, noise_rms, amplitude, frequency, rate=48000):
    noise = np.random.default_rng(7).standard_normal(int((noise_seconds + seconds) * rate)) * noise_rms
    t = np.arange(int(seconds * rate)) / rate
    # Syllables: 200 ms of tone every 300 ms, with 10 ms raised-cosine edges.
    phase = (t % 0.3) / 0.2
    edge = 0.01 / 0.2
    envelope = np.clip(np.minimum(phase, 1.0 - phase) / edge, 0.0, 1.0) * (phase < 1.0)
    envelope = 0.5 - 0.5 * np.cos(np.pi * envelope)
    voice = amplitude * envelope * np.sin(2 * np.pi * frequency * t)
    noise[len(noise) - len(voice):] += voice
    write_wav(path, np.stack([noise, noise], axis=1), rate)


def noise_before_voice(signal, rate, voice_start):
    # The recording holds silence until the sound starts.
    start = int(np.argmax(np.abs(signal) > 1e-4))
    before = signal[start + int(1.5 * rate):start + int((voice_start - 0.2) * rate)]
    if not np.any(np.abs(signal) > 1e-4) or len(before) < rate // 2:
        raise SystemExit("no noise before the voice")
    return 20 * np.log10(max(np.sqrt(np.mean(before ** 2)), 1e-12))


def main():
    command = sys.argv[1]
    if command == "make":
        write_tones(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), [float(f) for f in sys.argv[5:]])
        return
    if command == "burst":
        rate = 48000
        t = np.arange(int(float(sys.argv[3]) * rate)) / rate
        tone = float(sys.argv[4]) * np.sin(2 * np.pi * float(sys.argv[5]) * t)
        mono = np.concatenate([tone, np.zeros(2 * rate)])
        write_wav(sys.argv[2], np.stack([mono, mono], axis=1), rate)
        return
    if command == "voice":
        write_voice(sys.argv[2], *[float(value) for value in sys.argv[3:8]])
        return
    if command == "noisy":
        noise = np.random.default_rng(3).standard_normal((int(float(sys.argv[3]) * 48000), 2)) * 0.1
        noise[:4800] = 0
        write_wav(sys.argv[2], noise, 48000)
        return
    if command == "difference":
        played, _ = read_samples(sys.argv[2])
        heard, rate = read_samples(sys.argv[3])
        first = lambda samples: int(np.argmax(np.any(np.abs(samples) > 0, axis=1)))
        start = first(heard) - first(played)
        length = len(played) - rate // 10
        if start < 0 or start + length > len(heard):
            raise SystemExit("the recording misses part of the file")
        print("%.9g" % np.max(np.abs(heard[start:start + length] - played[:length])))
        return
    if command == "click":
        click = np.zeros((48000, int(sys.argv[4])))
        click[12000, int(sys.argv[3])] = 0.5
        write_wav(sys.argv[2], click, 48000)
        return
    path, channel = sys.argv[2], int(sys.argv[3])
    samples, rate = read_samples(path)
    if command == "noise":
        print("%.3f" % noise_before_voice(samples[:, channel], rate, float(sys.argv[4])))
        return
    if command == "arrival":
        signal = np.abs(samples[:, channel])
        peak = np.max(signal)
        print("%d %.3f" % (int(np.argmax(signal > peak * 0.3)) if peak > 0 else -1, 20 * np.log10(max(peak, 1e-12))))
        return
    if command == "tail":
        print("%.3f" % tail_level(samples[:, channel], rate, float(sys.argv[4])))
        return
    segment = loudest_second(samples[:, channel], rate)
    magnitudes = spectrum(segment)
    hz_per_bin = rate / len(segment)
    if command == "pitch":
        peak = int(np.argmax(magnitudes[1:])) + 1
        # Parabolic interpolation of the log magnitudes around the peak bin.
        a, b, c = np.log(magnitudes[peak - 1:peak + 2] + 1e-20)
        shift = 0.5 * (a - c) / (a - 2 * b + c)
        print("%.3f" % ((peak + shift) * hz_per_bin))
        return
    for text in sys.argv[4:]:
        centre = int(round(float(text) / hz_per_bin))
        near = magnitudes[max(centre - 2, 0):centre + 3]
        print("%.3f" % (20 * np.log10(max(np.max(near), 1e-12))))


if __name__ == "__main__":
    main()

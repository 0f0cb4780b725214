#!/usr/bin/env python3
"""radio-batch --live on the test fixture's sound server.

    live_to_chosen_sink.py RADIO_BATCH WORK_FOLDER

Two tones, 700 Hz and 2000 Hz, play into the null sink "rx_in"; radio-batch
takes its monitor as the receiver, rejects above 1200 Hz and plays to the
non-default sink "rig_out". What the monitors of "rig_out" and of the default
sink "desk_speakers" hear is recorded with parecord: the chosen sink gets the
700 Hz tone with the 2000 Hz one taken down, the default sink gets silence.
"""
import cmath
import math
import os
import signal
import struct
import subprocess
import sys
import time
import wave

RATE = 11025
LOW_HZ, HIGH_HZ = 700, 2000
TONE_AMPLITUDE = 6000


def write_tones(path, seconds):
    frames = bytearray()
    for i in range(int(seconds * RATE)):
        t = i / RATE
        value = TONE_AMPLITUDE * (math.sin(2 * math.pi * LOW_HZ * t) + math.sin(2 * math.pi * HIGH_HZ * t))
        frames += struct.pack("<h", int(value))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


def read_samples(path):
    with wave.open(path, "rb") as recording:
        assert recording.getnchannels() == 1 and recording.getsampwidth() == 2
        data = recording.readframes(recording.getnframes())
    return struct.unpack("<%dh" % (len(data) // 2), data)


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / max(len(samples), 1))


def amplitude(samples, hz, start=0):
    """The amplitude of a steady tone at hz, by its least-squares fit."""
    c = sum(s * math.cos(2 * math.pi * hz * (start + i) / RATE) for i, s in enumerate(samples))
    s_ = sum(s * math.sin(2 * math.pi * hz * (start + i) / RATE) for i, s in enumerate(samples))
    return 2 * math.hypot(c, s_) / max(len(samples), 1)


def clean_share(samples, hz):
    """The share of 50 ms windows that hold the tone and little else, at the
    level most of them have (the server's channel mixing sets the level). A gap
    or a jump in the stream spoils the windows it falls in; the busy test
    machine's server may drop a cycle now and then, so the caller lets a few
    pass."""
    window = RATE // 20
    fits = []
    for at in range(0, len(samples) - window + 1, window):
        part = samples[at:at + window]
        fitted = amplitude(part, hz)
        fits.append((fitted, fitted * fitted / 2 * window > 0.9 * sum(s * s for s in part)))
    if not fits:
        return 0
    level = sorted(f for f, _ in fits)[len(fits) // 2]
    return sum(1 for f, pure in fits if pure and abs(f - level) < 0.15 * level) / len(fits)


def phase_jumps(samples, hz):
    """How often the tone's phase jumps between consecutive 50 ms windows: each
    gap in the stream, however short, is one."""
    window = RATE // 20
    jumps, previous = 0, None
    for at in range(0, len(samples) - window + 1, window):
        z = sum(s * cmath.exp(-2j * math.pi * hz * (at + i) / RATE)
                for i, s in enumerate(samples[at:at + window]))
        if previous is not None and (z == 0 or previous == 0 or
                                     abs(cmath.phase(z / previous)) > math.radians(15)):
            jumps += 1
        previous = z
    return jumps


def wait_until_playing(sink, seconds):
    """True once a stream plays into the sink: PipeWire may leave a sink that
    nothing plays to idle, and its monitor then delivers nothing."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        sinks = subprocess.run(["pactl", "list", "short", "sinks"], capture_output=True, text=True)
        index = [line.split("\t")[0] for line in sinks.stdout.splitlines()
                 if line.split("\t")[1:2] == [sink]]
        inputs = subprocess.run(["pactl", "list", "short", "sink-inputs"],
                                capture_output=True, text=True)
        if index and any(line.split("\t")[1:2] == index for line in inputs.stdout.splitlines()):
            return True
        time.sleep(0.1)
    return False


def record(monitor, path):
    return subprocess.Popen(
        ["parecord", "--device=" + monitor, "--rate=%d" % RATE, "--channels=1",
         "--format=s16le", "--file-format=wav", "--latency-msec=50", path],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def main():
    program, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    tones = os.path.join(work, "live-tones.wav")
    chosen = os.path.join(work, "live-rig-out.wav")
    default = os.path.join(work, "live-desk-speakers.wav")
    write_tones(tones, 8)

    recorders = [record("rig_out.monitor", chosen), record("desk_speakers.monitor", default)]
    player = subprocess.Popen(["paplay", "--device=rx_in", tones],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        if not wait_until_playing("rx_in", 10):
            print("FAIL: paplay did not start playing into rx_in")
            return 1
        time.sleep(0.5)  # past the player's own start
        live = subprocess.run(
            [program, "--live", "--input", "rx_in.monitor", "--output", "rig_out",
             "--seconds", "4", "--rate", str(RATE), "--reject-above", "1200"],
            capture_output=True, text=True, timeout=30)
        time.sleep(1.5)
    finally:
        for process in recorders:
            process.send_signal(signal.SIGINT)
        player.terminate()
        for process in recorders + [player]:
            process.wait(timeout=10)

    failures = []
    print(live.stdout, end="")
    print(live.stderr, end="", file=sys.stderr)
    if live.returncode != 0:
        failures.append("radio-batch exited %d: %s" % (live.returncode, live.stderr.strip()))

    heard = read_samples(chosen)
    # The processed stretch: where the chosen sink's monitor heard sound.
    loud = [i for i, s in enumerate(heard) if abs(s) > 1000]
    if not loud:
        failures.append("the chosen sink rig_out heard nothing")
    else:
        body = heard[loud[0]:loud[-1] + 1]
        low, high = amplitude(body, LOW_HZ), amplitude(body, HIGH_HZ)
        clean = clean_share(body, LOW_HZ)
        jumps = phase_jumps(body, LOW_HZ)
        seconds = len(body) / RATE
        print("rig_out: %.1f s of sound, %d Hz at %.0f, %d Hz at %.0f (%.1f dB down), "
              "%.0f %% of it clean, %d gaps"
              % (seconds, LOW_HZ, low, HIGH_HZ, high,
                 20 * math.log10(max(low, 1e-9) / max(high, 1e-9)), 100 * clean, jumps))
        # Without a block in hand the run left a gap at nearly every block (9
        # in 4 s); with it, none on a quiet machine and up to 4 with two cores
        # loaded tenfold, where the players and the server drop cycles too.
        if jumps > 5:
            failures.append("rig_out's tone has %d gaps" % jumps)
        if seconds < 3.5:
            failures.append("rig_out sounded for only %.1f s of the 4 s run" % seconds)
        if clean < 0.9:
            failures.append("rig_out did not get the %d Hz tone whole" % LOW_HZ)
        if low < 1000:
            failures.append("rig_out got the %d Hz tone faintly (%.0f)" % (LOW_HZ, low))
        if high > low / 10:
            failures.append("the chain did not take the %d Hz tone down by 20 dB" % HIGH_HZ)

    quiet = rms(read_samples(default))
    print("desk_speakers (the default sink): level %.1f" % quiet)
    if quiet > 10:
        failures.append("the default sink desk_speakers heard sound (level %.1f)" % quiet)

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

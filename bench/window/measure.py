#!/usr/bin/env python3
"""Window benchmarks: the game's window against a blank SDL2 window, measured in the same run.

CPU time per second of play in the main scene, time to the first drawn frame of the main scene,
peak resident memory, CPU while the window is hidden; each printed with its ratio to the blank window.
Also the frames the resting main scene draws per second (from the count the game logs at exit).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


class Run:
    """A program started now; stderr lines are watched for its first-frame line."""

    def __init__(self, argv, marker, env):
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, env=env, text=True, errors="replace")
        self.first_frame = None
        self.frames_drawn = None  # "frames drawn: N of M", logged when the game ends
        self.marker = marker
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        for line in self.proc.stderr:
            if self.first_frame is None and self.marker in line:
                self.first_frame = (time.monotonic() - self.t0) * 1000.0
            if "frames drawn: " in line:
                try:
                    self.frames_drawn = int(line.split("frames drawn: ", 1)[1].split()[0])
                except ValueError:
                    pass

    def wait_first_frame(self, timeout=30):
        end = time.monotonic() + timeout
        while self.first_frame is None and time.monotonic() < end and self.proc.poll() is None:
            time.sleep(0.002)
        if self.first_frame is None:
            raise RuntimeError(f"{self.proc.args[0]}: no first frame")
        return self.first_frame

    def cpu_over(self, seconds):
        c0, t0 = cpu_seconds(self.proc.pid), time.monotonic()
        time.sleep(seconds)
        return (cpu_seconds(self.proc.pid) - c0) / (time.monotonic() - t0)

    def stop(self):
        rss = peak_rss_mb(self.proc.pid)
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        time.sleep(0.1)  # the watcher reads the last lines
        return rss


def window_id(pid):
    for _ in range(100):
        out = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "."], capture_output=True,
                             text=True).stdout.split()
        if out:
            return out[-1]
        time.sleep(0.05)
    return None


def measure(argv, marker, env, play_seconds, hidden_seconds):
    run = Run(argv, marker, env)
    first = run.wait_first_frame()
    shown_from = time.monotonic()
    time.sleep(2.0)  # settle: caches warm, first dialogs up
    cpu = run.cpu_over(play_seconds)
    shown = time.monotonic() - shown_from
    hidden = None
    if shutil.which("xdotool"):
        win = window_id(run.proc.pid)
        if win:
            subprocess.run(["xdotool", "windowunmap", "--sync", win], check=False)
            time.sleep(1.0)
            hidden = run.cpu_over(hidden_seconds)
            subprocess.run(["xdotool", "windowmap", "--sync", win], check=False)
    rss = run.stop()
    # Frames per second while shown: nothing is drawn while hidden, and only the main scene is shown.
    fps = run.frames_drawn / shown if run.frames_drawn is not None and shown > 0 else None
    return {"cpu": cpu, "first": first, "rss": rss, "hidden": hidden, "fps": fps}


def median_runs(n, *args):
    results = [measure(*args) for _ in range(n)]
    out = {}
    for k in results[0]:
        vals = sorted(r[k] for r in results if r[k] is not None)
        out[k] = vals[len(vals) // 2] if vals else None
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--blank", required=True)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--hidden-seconds", type=float, default=5.0)
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()

    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    data = tempfile.mkdtemp(prefix="hoglet-bench-")
    try:
        # --verbose: the start-up marker is a debug line; the window's log file goes to the folder too.
        env["XDG_STATE_HOME"] = os.path.join(data, "state")
        game_argv = [a.game, "--verbose", "--data-dir", data, "--set", "window.startScene=default",
                     "--set", "browser.launch=false"]
        blank = median_runs(a.runs, [a.blank], "first frame drawn", env, a.seconds, a.hidden_seconds)
        game = median_runs(a.runs, game_argv, "first frame of the main scene drawn", env, a.seconds,
                           a.hidden_seconds)
        # The worst case: every frame drawn, as when the pet never stands still.
        busy = median_runs(a.runs, game_argv + ["--set", "window.skipUnchangedFrames=false"],
                           "first frame of the main scene drawn", env, a.seconds, 0.1)
    finally:
        shutil.rmtree(data, ignore_errors=True)

    def ratio(x, y):
        return x / y if y else float("inf")

    print(f"{'measure':<38}{'game':>12}{'blank':>12}{'ratio':>9}  target")
    print(f"{'CPU per second of play (% of a core)':<38}{game['cpu'] * 100:>11.1f}%{blank['cpu'] * 100:>11.1f}%"
          f"{ratio(game['cpu'], blank['cpu']):>8.2f}x  <= 1.5x")
    print(f"{'  ... every frame drawn (worst case)':<38}{busy['cpu'] * 100:>11.1f}%{blank['cpu'] * 100:>11.1f}%"
          f"{ratio(busy['cpu'], blank['cpu']):>8.2f}x  <= 1.5x")
    print(f"{'start to first main-scene frame (ms)':<38}{game['first']:>12.0f}{blank['first']:>12.0f}"
          f"{ratio(game['first'], blank['first']):>8.2f}x  < 300 ms")
    print(f"{'peak resident memory (MB)':<38}{game['rss']:>12.1f}{blank['rss']:>12.1f}"
          f"{ratio(game['rss'], blank['rss']):>8.2f}x  <= 1.5x")
    if game["fps"] is not None:
        print(f"{'frames drawn per second at rest':<38}{game['fps']:>12.1f}{'':>12}{'':>9}  <= 10")
        if busy["fps"] is not None:
            print(f"{'  ... every frame drawn':<38}{busy['fps']:>12.1f}")
    else:
        print("frames drawn per second: the game logged no frame count")
    if game["hidden"] is not None:
        bh = blank["hidden"] if blank["hidden"] is not None else float("nan")
        print(f"{'CPU while hidden (% of a core)':<38}{game['hidden'] * 100:>11.2f}%{bh * 100:>11.2f}%"
              f"{'':>9}  < 2%")
    else:
        print("CPU while hidden: skipped (xdotool not installed)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Window benchmarks: the game's window against a blank SDL2 window, measured in the same run.

CPU time per second of play in the main scene (resting, every frame shown, the pet kept walking, and
every frame drawn whole as without the kept canvas), time to the first drawn frame of the main scene,
peak resident memory, CPU while the window is hidden; each printed with its ratio to the blank window.
Ratios more than 20% worse than those recorded in docs/window.md print REGRESSION.
"""
import argparse
import os
import re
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

    def __init__(self, argv, marker, env, script=None):
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE if script else subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True,
                                     errors="replace")
        self.first_frame = None
        self.frames_drawn = None  # "frames drawn: N of M", logged when the game ends
        self.marker = marker
        self.drawn = None  # (frames drawn, frames run) from the game's last log line
        self.stopping = threading.Event()
        self.ended = time.monotonic()
        threading.Thread(target=self._watch, daemon=True).start()
        if script:
            threading.Thread(target=script, args=(self.proc.stdin, self.stopping), daemon=True).start()

    def _watch(self):
        for line in self.proc.stderr:
            if self.first_frame is None and self.marker in line:
                self.first_frame = (time.monotonic() - self.t0) * 1000.0
            m = re.search(r"frames drawn: (\d+) of (\d+)", line)
            if m:
                self.drawn = (int(m.group(1)), int(m.group(2)))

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
        self.stopping.set()
        self.ended = time.monotonic()
        if self.proc.stdin:
            try:
                self.proc.stdin.close()
            except OSError:
                pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        time.sleep(0.05)  # the watcher reads the last lines
        return rss


def walking_script(out, stopping):
    """Keeps the pet on the move: the first dialogs closed, then a pellet dropped every 1.5 s and
    one frame asked for every 1/60 s (script mode draws each frame in the window)."""
    try:
        for _ in range(4):
            out.write("panel-click close\nframes 10\n")
        out.flush()
        period, n = 1 / 60.0, 0
        next_t = time.monotonic()
        while not stopping.is_set():
            if n % 90 == 0:
                out.write("press food\n")
            out.write("frames 1\n")
            out.flush()
            n += 1
            next_t += period
            delay = next_t - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            else:
                next_t = time.monotonic()
    except (BrokenPipeError, ValueError, OSError):
        pass


def window_id(pid):
    for _ in range(100):
        out = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "."], capture_output=True,
                             text=True).stdout.split()
        if out:
            return out[-1]
        time.sleep(0.05)
    return None


def measure(argv, marker, env, play_seconds, hidden_seconds, script=None):
    run = Run(argv, marker, env, script)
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
    # Frames drawn per second while shown (the game's own count; nothing is drawn while hidden).
    fps = run.drawn[0] / shown if run.drawn and shown > 0 else None
    return {"cpu": cpu, "first": first, "rss": rss, "hidden": hidden, "fps": fps}


def medians(results):
    out = {}
    for k in results[0]:
        vals = sorted(r[k] for r in results if r[k] is not None)
        out[k] = vals[len(vals) // 2] if vals else None
    return out


def median_runs(n, *args):
    return medians([measure(*args) for _ in range(n)])


def paired_median_runs(n, argvs, *args):
    """Each argv's median of n starts, the starts taking turns (game, before, game, before...), so both
    meet the same moments of a shared machine's load."""
    results = [[] for _ in argvs]
    for _ in range(n):
        for i, argv in enumerate(argvs):
            results[i].append(measure(argv, *args))
    return [medians(r) for r in results]


RECORDED_HEADING = "Recorded ratios"


def recorded_ratios(doc):
    """The ratios docs/window.md records for the regression guard: the rows `| key | 1.23x | ... |`
    of the table under the heading "Recorded ratios"."""
    ratios = {}
    try:
        with open(doc, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return ratios
    m = re.search(r"^#+ " + re.escape(RECORDED_HEADING) + r"\s*$", text, re.M)
    if not m:
        return ratios
    at = m.start()
    for line in text[at:].splitlines()[1:]:
        if line.startswith("#"):
            break
        m = re.match(r"\|\s*`([a-z-]+)`\s*\|\s*([0-9.]+)x\s*\|", line)
        if m:
            ratios[m.group(1)] = float(m.group(2))
    return ratios


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--blank", required=True)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--hidden-seconds", type=float, default=5.0)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only", choices=["all", "start"], default="all",
                    help="start: only the start-up rows (first frame, peak memory), a quick run")
    ap.add_argument("--doc", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                  "docs", "window.md"))
    ap.add_argument("--before", help="another build's game, measured in the same run, its starts taking "
                                     "turns with the game's: a before/after against the same blank window")
    a = ap.parse_args()

    data = tempfile.mkdtemp(prefix="hoglet-bench-")
    # Rasterised pictures (and Mesa's shaders) are kept in a folder of this run's own: the first start
    # fills it, the others find it, as a player's later starts do.
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"),
               XDG_CACHE_HOME=os.path.join(data, "cache"))
    marker = "first frame of the main scene drawn"
    try:
        # --verbose: the start-up marker is a debug line; the window's log file goes to the folder too.
        env["XDG_STATE_HOME"] = os.path.join(data, "state")
        def argv_of(binary, folder):
            return [binary, "--verbose", "--data-dir", os.path.join(data, folder), "--set",
                    "window.startScene=default", "--set", "browser.launch=false"]

        game_argv = argv_of(a.game, "game")
        argvs = [game_argv] + ([argv_of(a.before, "before")] if a.before else [])
        blank = median_runs(a.runs, [a.blank], "first frame drawn", env, a.seconds, a.hidden_seconds)
        if a.runs < 3:
            # Of three starts the median is a later one; fewer need a start that fills the caches first.
            for argv in argvs:
                measure(argv, marker, env, 0.5, 0)
        games = paired_median_runs(a.runs, argvs, marker, env, a.seconds, a.hidden_seconds)
        if a.only == "start":
            others = [(None, None, None) for _ in argvs]
        else:
            others = other_runs(a, argvs, marker, env)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    (busy, walk, whole) = others[0]
    report(a, games[0], blank, busy, walk, whole)
    if a.before:
        print()
        print(f"== before: {a.before}, measured in the same run against the same blank window")
        (busy_b, walk_b, whole_b) = others[1]
        report(a, games[1], blank, busy_b, walk_b, whole_b, guard=False)
        print()
        print("after / before (CPU, first frame, memory):")
        pairs = [("resting", games[0]["cpu"], games[1]["cpu"]), ("first frame", games[0]["first"], games[1]["first"]),
                 ("memory", games[0]["rss"], games[1]["rss"])]
        if busy:
            pairs[1:1] = [("every frame", busy["cpu"], busy_b["cpu"]), ("walking", walk["cpu"], walk_b["cpu"]),
                          ("drawn whole", whole["cpu"], whole_b["cpu"])]
        for label, g, b in pairs:
            print(f"  {label:<14}{g / b if b else float('inf'):>6.2f}x")
    return 0


def other_runs(a, argvs, marker, env):
    """The play rows besides the resting home, for each game: every frame shown, the pet walking, drawn
    whole. Answers [(busy, walk, whole)] in the order of argvs."""
    # Every frame shown, as when something moves all the time (what changed is still all that is drawn).
    busy = paired_median_runs(a.runs, [g + ["--set", "window.skipUnchangedFrames=false"] for g in argvs], marker,
                              env, a.seconds, 0.1)
    # The pet kept walking to food by script commands, a frame every 1/60 s.
    walk = paired_median_runs(a.runs, [g + ["--script", "-"] for g in argvs], marker, env, a.seconds, 0.1,
                              walking_script)
    # The baseline: every frame drawn whole straight into the window, no kept canvas.
    whole = paired_median_runs(a.runs, [g + ["--set", "window.skipUnchangedFrames=false",
                                             "--set", "window.cacheLayers=false"] for g in argvs], marker, env,
                               a.seconds, 0.1)
    return list(zip(busy, walk, whole))


def report(a, game, blank, busy, walk, whole, guard=True):
    def ratio(x, y):
        return x / y if y else float("inf")

    recorded = recorded_ratios(a.doc) if guard else {}
    regressions = []

    def row(key, label, g, b, unit, target, digits=1):
        r = ratio(g, b)
        suffix = "%" if unit == "%" else ""
        scale = 100 if unit == "%" else 1
        print(f"{label:<44}{g * scale:>11.{digits}f}{suffix or ' '}{b * scale:>11.{digits}f}{suffix or ' '}"
              f"{r:>8.2f}x  {target}")
        if key in recorded and r > recorded[key] * 1.2:
            regressions.append(f"REGRESSION: {key} {r:.2f}x, docs/window.md records {recorded[key]:.2f}x")

    print(f"{'measure':<44}{'game':>12}{'blank':>12}{'ratio':>9}  goal")
    row("resting", "CPU, resting home (unchanged frames skipped)", game["cpu"], blank["cpu"], "%", "<= 0.5x")
    if busy:
        row("every-frame", "CPU, every frame shown", busy["cpu"], blank["cpu"], "%", "<= 1.5x")
        row("walking", "CPU, pet kept walking (script, 60 fps)", walk["cpu"], blank["cpu"], "%", "<= 1.5x")
        row("whole-frames", "CPU, every frame drawn whole (no canvas)", whole["cpu"], blank["cpu"], "%",
            "baseline")
    row("first-frame", "start to first main-scene frame (ms)", game["first"], blank["first"], "", "<= 1.2x", 0)
    row("memory", "peak resident memory (MB)", game["rss"], blank["rss"], "", "<= 1.15x")
    if game["hidden"] is not None:
        bh = blank["hidden"] if blank["hidden"] is not None else float("nan")
        print(f"{'CPU while hidden (% of a core)':<44}{game['hidden'] * 100:>11.2f}%{bh * 100:>11.2f}%"
              f"{'':>9}  keep (< 2%)")
    else:
        print("CPU while hidden: skipped (xdotool not installed)")
    if game["fps"] is not None:
        print(f"{'resting home: frames drawn per second':<44}{game['fps']:>12.1f}{'':>21}  <= ~10")
    if walk and walk["fps"] is not None:
        print(f"{'pet walking: frames drawn per second':<44}{walk['fps']:>12.1f}")
    if guard and not recorded:
        print(f"(no \"{RECORDED_HEADING}\" table in {a.doc}: no regression guard)")
    for line in regressions:
        print(line)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Window benchmarks: the game's window against a blank SDL2 window, measured in the same run.

CPU time per second of play in the main scene (resting, every frame shown, the pet kept walking, and
every frame drawn whole as without the kept canvas), time to the first drawn frame of the main scene
(every counted start from the same warm state; a cold row apart), peak resident memory, CPU while the
window is hidden, and the resting rows again with OpenGL forced (`window.renderer=gl`); each printed
with its ratio to the blank window on SDL's default renderer, measured in the same run, and memory
also against a blank window on SDL's software renderer. Ratios more than 20% worse than those of a
baseline build measured in the same run (--baseline-game), or else than those recorded in
docs/window.md, print REGRESSION.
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


def paired_runs(n, runs, marker, play_seconds, hidden_seconds, script=None):
    """Each of `runs` ([(argv, env)]) started n times, the starts taking turns (game, baseline, game,
    baseline...) so that both meet the same moments of a shared machine's load; their medians."""
    results = [[] for _ in runs]
    for _ in range(n):
        for i, (argv, env) in enumerate(runs):
            results[i].append(measure(argv, marker, env, play_seconds, hidden_seconds, script))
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


def warm_start(argv, marker, env):
    """One start, not counted, so that every counted start finds the same warm state: the pictures
    rasterised on disk, Mesa's shader cache filled (both in the run's XDG_CACHE_HOME), the store
    written, the binaries' pages in the page cache."""
    measure(argv, marker, env, 0.5, 0)


def cold_runs(n, runs, marker, data):
    """Starts each with an empty cache folder of its own (no rasterised pictures, no Mesa shaders):
    the first start after an install or an update. Only the start-up figures; the programs of `runs`
    ([(argv, env)]) take turns."""
    results = [[] for _ in runs]
    for _ in range(n):
        for i, (argv, env) in enumerate(runs):
            cold = dict(env, XDG_CACHE_HOME=tempfile.mkdtemp(prefix="cold-", dir=data))
            results[i].append(measure(argv, marker, cold, 0.5, 0))
    return [{k: sorted(r[k] for r in res)[len(res) // 2] for k in ("first", "rss")} for res in results]


def game_runs(a, games, marker, data):
    """Every row of each build of the game (`games`: [(argv, env)], their starts taking turns):
    resting (the renderer the game chooses: `auto`), with OpenGL forced, cold starts, and (unless
    --only start) every frame shown, walking and drawn whole."""
    gl = [(argv + ["--set", "window.renderer=gl"], env) for argv, env in games]
    for argv, env in games + gl:
        warm_start(argv, marker, env)
    rows = {"rest": paired_runs(a.runs, games, marker, a.seconds, a.hidden_seconds),
            "gl": paired_runs(a.runs, gl, marker, a.seconds, a.hidden_seconds),
            "cold": cold_runs(a.runs, games, marker, data)}
    if a.only != "start":
        # Every frame shown, as when something moves all the time (what changed is still all that is drawn).
        rows["busy"] = paired_runs(a.runs, [(argv + ["--set", "window.skipUnchangedFrames=false"], env)
                                            for argv, env in games], marker, a.seconds, 0.1)
        # The pet kept walking to food by script commands, a frame every 1/60 s.
        rows["walk"] = paired_runs(a.runs, [(argv + ["--script", "-"], env) for argv, env in games], marker,
                                   a.seconds, 0.1, walking_script)
        # The old worst case: every frame drawn whole straight into the window, no kept canvas.
        rows["whole"] = paired_runs(a.runs, [(argv + ["--set", "window.skipUnchangedFrames=false",
                                                      "--set", "window.cacheLayers=false"], env)
                                             for argv, env in games], marker, a.seconds, 0.1)
    return [{k: v[i] for k, v in rows.items()} for i in range(len(games))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--baseline-game", "--before", dest="baseline_game", help="an earlier build's hoglet, measured in the same run: the "
                    "regression guard compares with it instead of the ratios recorded in docs/window.md")
    ap.add_argument("--blank", required=True)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--hidden-seconds", type=float, default=5.0)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only", choices=["all", "start"], default="all",
                    help="start: only the start-up rows (first frame, peak memory), a quick run")
    ap.add_argument("--doc", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                  "docs", "window.md"))
    a = ap.parse_args()

    data = tempfile.mkdtemp(prefix="hoglet-bench-")
    marker = "first frame of the main scene drawn"
    results = {}
    try:
        def env_for(name):
            # Each program keeps its pictures (and Mesa its shaders) in a folder of its own: the warm
            # start fills it, the counted ones find it, as a player's later starts do.
            return dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"),
                        XDG_CACHE_HOME=os.path.join(data, name, "cache"),
                        XDG_STATE_HOME=os.path.join(data, name, "state"))

        for name, soft in (("blank", False), ("blank-software", True)):
            env = env_for(name)
            if soft:
                # SDL's software renderer with the game's set-up for it: its surface shown through
                # X11, not through an OpenGL texture (which would load the GL driver after all).
                env["SDL_RENDER_DRIVER"] = "software"
                env["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
            else:
                env.pop("SDL_RENDER_DRIVER", None)
            warm_start([a.blank], "first frame drawn", env)
            results[name] = median_runs(a.runs, [a.blank], "first frame drawn", env, a.seconds, a.hidden_seconds)
            if not soft:
                results["blank-cold"] = cold_runs(a.runs, [([a.blank], env)], "first frame drawn", data)[0]
        names = ["game"] + (["baseline"] if a.baseline_game else [])
        games = []
        for name, binary in zip(names, [a.game, a.baseline_game]):
            os.makedirs(os.path.join(data, name, "data"), exist_ok=True)
            # --verbose: the start-up marker is a debug line.
            argv = [binary, "--verbose", "--data-dir", os.path.join(data, name, "data"),
                    "--set", "window.startScene=default", "--set", "browser.launch=false"]
            env = env_for(name)
            env.pop("SDL_RENDER_DRIVER", None)
            games.append((argv, env))
        for name, rows in zip(names, game_runs(a, games, marker, data)):
            results[name] = rows
    finally:
        shutil.rmtree(data, ignore_errors=True)
    report(a, results)
    return 0


def report(a, results):
    blank, soft, blank_cold = results["blank"], results["blank-software"], results["blank-cold"]
    names = ["game"] + (["baseline"] if "baseline" in results else [])
    recorded = {} if "baseline" in results else recorded_ratios(a.doc)
    regressions = []

    def ratio(x, y):
        return x / y if x is not None and y else float("nan")

    rows = []  # (key, label, [per game value], base value, unit, goal)

    def row(key, label, pick, base, unit, goal):
        rows.append((key, label, [pick(results[n]) for n in names], base, unit, goal))

    row("resting", "CPU, resting home", lambda g: g["rest"]["cpu"], blank["cpu"], "%", "<= 0.5x")
    if a.only != "start":
        row("every-frame", "CPU, every frame shown", lambda g: g["busy"]["cpu"], blank["cpu"], "%", "<= 0.5x")
        row("walking", "CPU, pet kept walking (script, 60 fps)", lambda g: g["walk"]["cpu"], blank["cpu"], "%",
            "<= 1.0x")
        row("whole-frames", "CPU, every frame drawn whole (no canvas)", lambda g: g["whole"]["cpu"], blank["cpu"],
            "%", "baseline")
    row("first-frame", "first main-scene frame, warm (ms)", lambda g: g["rest"]["first"], blank["first"], "",
        "<= 1.0x")
    row("first-frame-cold", "first frame, empty caches (ms)", lambda g: g["cold"]["first"], blank_cold["first"],
        "", "(cold)")
    row("memory", "peak resident memory (MB)", lambda g: g["rest"]["rss"], blank["rss"], "", "<= 0.6x")
    row("memory-software", "  against the blank software window (MB)", lambda g: g["rest"]["rss"], soft["rss"],
        "", "<= 2.5x")
    row("gl-resting", "GL forced: CPU, resting home", lambda g: g["gl"]["cpu"], blank["cpu"], "%", "")
    row("gl-first-frame", "GL forced: first frame, warm (ms)", lambda g: g["gl"]["first"], blank["first"], "",
        "<= 1.2x")
    row("gl-memory", "GL forced: peak resident memory (MB)", lambda g: g["gl"]["rss"], blank["rss"], "",
        "<= 1.15x")

    def shown(v, unit):
        if v is None:
            return "-"
        return f"{v * 100:.1f}%" if unit == "%" else f"{v:.1f}" if v < 1000 else f"{v:.0f}"

    head = f"{'measure':<42}" + "".join(f"{n:>10}{'ratio':>8}" for n in names) + f"{'blank':>10}  goal"
    print(head)
    for key, label, values, base, unit, goal in rows:
        line = f"{label:<42}"
        for v in values:
            line += f"{shown(v, unit):>10}{ratio(v, base):>7.2f}x"
        line += f"{shown(base, unit):>10}  {goal}"
        print(line)
        r = ratio(values[0], base)
        if "baseline" in results:
            b = ratio(values[1], base)
            if r > b * 1.2:
                regressions.append(f"REGRESSION: {key} {r:.2f}x, the baseline build {b:.2f}x in this run")
        elif key in recorded and r > recorded[key] * 1.2:
            regressions.append(f"REGRESSION: {key} {r:.2f}x, docs/window.md records {recorded[key]:.2f}x")

    def hidden(g):
        return g["rest"]["hidden"]

    if hidden(results["game"]) is not None:
        line = f"{'CPU while hidden (% of a core)':<42}"
        for n in names:
            line += f"{hidden(results[n]) * 100:>9.2f}%{'':>8}"
        print(line + f"{'':>10}  < 1%")
    else:
        print("CPU while hidden: skipped (xdotool not installed)")
    line = f"{'resting home: frames drawn per second':<42}"
    for n in names:
        fps = results[n]["rest"]["fps"]
        line += f"{fps if fps is not None else float('nan'):>10.1f}{'':>8}"
    print(line + f"{'':>10}  <= ~10")
    if a.only != "start":
        line = f"{'pet walking: frames drawn per second':<42}"
        for n in names:
            fps = results[n]["walk"]["fps"]
            line += f"{fps if fps is not None else float('nan'):>10.1f}{'':>8}"
        print(line)
    print(f"blank window, SDL's software renderer: CPU {soft['cpu'] * 100:.1f}%, first frame {soft['first']:.0f} ms, "
          f"peak memory {soft['rss']:.1f} MB")
    if "baseline" not in results and not recorded:
        print(f"(no \"{RECORDED_HEADING}\" table in {a.doc} and no baseline build: no regression guard)")
    elif "baseline" not in results:
        print("(regression guard: against the ratios recorded in docs/window.md; give a baseline build to "
              "compare with one measured in this run)")
    for line in regressions:
        print(line)


if __name__ == "__main__":
    sys.exit(main())

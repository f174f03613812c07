#!/usr/bin/python3
"""Desktop host benchmark: merid-desktop against baselines run side by side (bench/run host).

Prints a table of figures and ratios; it is not a test and never fails because a goal is
missed. See bench/README.md ("Desktop host") for what each row means.

usage: bench.py --bin BUILD/bin --results DIR [--runs N] [--settle SECONDS] [--only PARTS]
"""

import argparse
import datetime
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

from devtools import Session, free_port, memory_kib

# Trace events of a script's top-level compile: on the page's main thread (Blink's events around
# V8's compile, with the code cache consumed and the streaming outcome in their data), and on a
# background thread when the script was streamed while it loaded.
MAIN_THREAD_COMPILE = {"v8.compile", "v8.compileModule"}
BACKGROUND_COMPILE = {"v8.parseOnBackground"}
TRACE_CATEGORIES = "v8,devtools.timeline,disabled-by-default-v8.compile"
# Records failed subresource loads, so a baseline that silently lost a file is reported.
LOAD_PROBE = r"""
window.__failedLoads = [];
window.addEventListener('error', (e) => {
  if (e.target && e.target !== window) window.__failedLoads.push(e.target.src || e.target.href);
}, true);
"""


def progress(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def gzip9_size(data):
    """Size of data as the gzip tool stores it at its best level (no name or time stamp)."""
    return len(subprocess.run(["gzip", "-9", "-n", "-c"], input=data, check=True,
                              capture_output=True).stdout)


def summary(samples):
    ordered = sorted(samples)
    p95 = ordered[min(len(ordered) - 1, max(0, round(0.95 * len(ordered)) - 1))]
    return statistics.median(ordered), p95


class Bench:
    def __init__(self, args):
        self.bin = os.path.abspath(args.bin)
        self.runs = args.runs
        self.settle = args.settle
        self.results = args.results
        self.work = tempfile.mkdtemp(prefix="merid-bench-host-", dir="/dev/shm")
        os.chmod(self.work, 0o755)  # nginx's worker reads the files
        self.logs = os.path.join(self.work, "logs")
        os.makedirs(self.logs)
        self.children = []
        self.rows = []
        self.notes = []
        self.display = None

    def binary(self, name):
        return os.path.join(self.bin, name)

    def table_tool(self, *args):
        return subprocess.run([self.binary("merid-bench-asset-table"), *args], check=True,
                              capture_output=True, text=True).stdout

    def row(self, label, baseline, ours, base, unit, goal_text, met, detail=""):
        ratio = ours / base if base else float("nan")
        self.rows.append((label, baseline, ours, base, unit, ratio, goal_text, met(ratio), detail))

    # ------------------------------------------------------------------ set-up
    def start_xvfb(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24",
             "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        self.children.append(xvfb)
        self.display = ":" + display

    def prepare_files(self):
        """The table's files as the scheme serves them, and a file:// copy of them."""
        self.served = os.path.join(self.work, "served")
        self.table_tool("extract", self.served)
        self.local = os.path.join(self.work, "local")
        shutil.copytree(self.served, self.local)
        # The build refers to its files from the root ("/assets/…"), which under file:// would
        # be the file system's root: the copy refers to them relative to the entry document.
        index = os.path.join(self.local, "index.html")
        with open(index, encoding="utf-8") as f:
            html = f.read()
        html = html.replace('src="/', 'src="./').replace('href="/', 'href="./')
        with open(index, "w", encoding="utf-8") as f:
            f.write(html)
        for name in os.listdir(os.path.join(self.local, "assets")):
            if name.endswith(".css"):
                path = os.path.join(self.local, "assets", name)
                with open(path, encoding="utf-8") as f:
                    css = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(css.replace("url(/assets/", "url(./"))

    def start_nginx(self):
        here = os.path.dirname(os.path.abspath(__file__))
        prefix = os.path.join(self.work, "nginx")
        os.makedirs(os.path.join(prefix, "tmp"))
        port = free_port()
        with open(os.path.join(here, "..", "peers", "nginx.conf"), encoding="utf-8") as f:
            conf = f.read().replace("@LISTEN@", f"127.0.0.1:{port}").replace("@ROOT@", self.served)
        with open(os.path.join(prefix, "nginx.conf"), "w", encoding="utf-8") as f:
            f.write(conf)
        user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
        nginx = subprocess.Popen(["nginx", "-p", prefix + "/",
                                  "-c", os.path.join(prefix, "nginx.conf"),
                                  "-e", os.path.join(prefix, "error.log"), "-g", f"user {user};"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.children.append(nginx)
        self.nginx = f"http://127.0.0.1:{port}"
        for _ in range(100):
            try:
                urllib.request.urlopen(self.nginx + "/index.html", timeout=1).read()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("nginx did not start")

    def host(self, profile, log_name, *extra, url_prefix="merid://app/"):
        return Session(self.display, self.logs, [self.binary("merid-desktop"), *extra],
                       os.path.join(self.work, "profiles", profile), url_prefix, log_name)

    # ------------------------------------------------------------------ 1. load to DOMContentLoaded
    def load(self):
        progress("1/5 loading the entry document through merid:// and from file:// (tmpfs)")
        targets = {"merid": "merid://app/index.html",
                   "file": "file://" + os.path.join(self.local, "index.html")}
        samples = {name: [] for name in targets}
        failed = {name: set() for name in targets}
        unmounted = {name: 0 for name in targets}
        session = self.host("load", "load.log")
        try:
            tools = session.tools
            tools.send("Page.enable")
            tools.send("Page.addScriptToEvaluateOnNewDocument", source=LOAD_PROBE)
            per_round = max(1, self.runs // 3)
            for round_ in range(3):
                order = list(targets) if round_ % 2 == 0 else list(reversed(targets))
                for name in order:
                    for i in range(per_round + 1):  # the first load of a block warms it up
                        tools.send("Page.navigate", url=targets[name])
                        dcl = tools.wait_for(
                            "(() => { const n = performance.getEntriesByType('navigation')[0];"
                            " return document.readyState === 'complete' && n && location.href === "
                            f"{json.dumps(targets[name])} && n.domContentLoadedEventEnd; }})()",
                            f"{name} to load")
                        try:  # the entry unit ran: the interface replaced the boot splash
                            tools.wait_for("!document.getElementById('boot-splash')",
                                           "the interface to mount", timeout=10)
                        except TimeoutError:
                            unmounted[name] += 1
                        failed[name].update(tools.evaluate("window.__failedLoads || []"))
                        if i > 0:
                            samples[name].append(dcl)
                        time.sleep(0.2)  # the interface's lazy units settle before the next load
        finally:
            session.stop()
        ours, base = summary(samples["merid"]), summary(samples["file"])
        detail = f"p95 {ours[1]:.1f} / {base[1]:.1f} ms, {len(samples['merid'])} loads each"
        self.row("load to DOMContentLoaded (median)", "file:// (tmpfs)", ours[0], base[0], "ms",
                 "<= 1.15x", lambda r: r <= 1.15, detail)
        for name, urls in failed.items():
            if urls:
                self.notes.append(f"{name}: failed loads {sorted(urls)}")
            if unmounted[name]:
                self.notes.append(
                    f"!! {name}: the interface did not mount in {unmounted[name]} loads")

    # ------------------------------------------------------------------ 2. Brotli decode
    def decode(self):
        progress("2/5 Brotli decode: the host's read path against brotli -d (brotli -t)")
        streams_dir = os.path.join(self.work, "streams")
        listing = self.table_tool("streams", streams_dir).splitlines()
        files = [line.split()[0] for line in listing]
        decoded = sum(int(line.split()[2]) for line in listing)
        repeat = 10
        ours, theirs = [], []
        for _ in range(5):
            seconds = [float(x) for x in self.table_tool("decode", str(repeat)).split()]
            ours.append(decoded * repeat / sum(seconds) / 1e6)
            start = time.perf_counter()
            subprocess.run(["brotli", "-t", *(files * repeat)], check=True)
            theirs.append(decoded * repeat / (time.perf_counter() - start) / 1e6)
        self.row("Brotli decode rate (median)", "brotli -t (decodes, writes nothing)",
                 statistics.median(ours), statistics.median(theirs),
                 "MB/s", ">= 0.8x", lambda r: r >= 0.8,
                 f"{len(files)} streams, {decoded / 1e6:.2f} MB decoded, x{repeat} per run")

    # ------------------------------------------------------------------ 3. script compile
    def compile_time(self, tools, url, trace_name):
        """Compile time of one load in a fresh renderer (the page's renderer is crashed first)."""
        tools.send("Page.enable")
        tools.send("Tracing.start", categories=TRACE_CATEGORIES, transferMode="ReportEvents")
        tools.post("Page.crash")  # the renderer goes before it could answer
        time.sleep(0.5)
        tools.send("Page.navigate", url=url)
        tools.wait_for("document.readyState === 'complete'", "the load after the crash")
        time.sleep(1.0)
        tools.send("Tracing.end")
        events = []
        while True:
            message = tools.next_event()
            if message["method"] == "Tracing.dataCollected":
                events += message["params"]["value"]
            elif message["method"] == "Tracing.tracingComplete":
                break
        with open(os.path.join(self.logs, trace_name), "w", encoding="utf-8") as f:
            json.dump(events, f)
        return compile_figures(events)

    def compile_second_launch(self):
        progress("3/5 script compile on a second launch: merid:// against nginx on loopback")
        variants = {"merid": ((), "merid://app/", "merid://app/index.html"),
                    "nginx": (("--dev-url", self.nginx + "/index.html"), self.nginx,
                              self.nginx + "/index.html")}
        figures = {}
        for name, (extra, prefix, url) in variants.items():
            profile = "compile-" + name
            first = self.host(profile, f"compile-{name}.log", *extra, url_prefix=prefix)
            try:  # the first launch loads twice, which is when the engine would keep a code cache
                first.tools.wait_for("document.readyState === 'complete'", "first launch")
                first.tools.send("Page.reload")
                time.sleep(0.5)
                first.tools.wait_for("document.readyState === 'complete'", "first launch reload")
                time.sleep(2.0)
            finally:
                first.stop()
            second = self.host(profile, f"compile-{name}.log", *extra, url_prefix=prefix)
            try:
                second.tools.wait_for("document.readyState === 'complete'", "second launch")
                runs = [self.compile_time(second.tools, url, f"trace-{name}-{i}.json")
                        for i in range(3)]
            finally:
                second.stop()
            cache_dir = os.path.join(self.work, "profiles", profile, "cache", "merid-intelligence",
                                     "QtWebEngine", "merid")
            code_cache = any("Code Cache" in dirs for _, dirs, _ in os.walk(cache_dir))
            figures[name] = (runs, code_cache)
        ours, base = figures["merid"][0], figures["nginx"][0]
        for key, label in (("main_ms", "script compile, main thread"),
                           ("cpu_ms", "script compile, CPU all threads")):
            a = statistics.median(r[key] for r in ours)
            b = statistics.median(r[key] for r in base)
            self.row(label, "nginx on loopback (http)", a, b, "ms", "<= 1.2x", lambda r: r <= 1.2,
                     "2nd launch, median of 3 loads in a fresh renderer")
        for name, (runs, code_cache) in figures.items():
            run = runs[-1]
            self.notes.append(
                f"{name}: {run['scripts']} scripts compiled, {run['consumed']} from a code cache, "
                f"{run['streamed']} streamed (not: {', '.join(run['reasons']) or '-'}); "
                f"'Code Cache' folder in the profile: {'yes' if code_cache else 'no'}")

    # ------------------------------------------------------------------ 4. executable growth
    def growth(self):
        progress("4/5 executable growth against gzip -9")
        sizes = dict(line.split() for line in self.table_tool("sizes").splitlines())
        stored = int(sizes["stored_bytes"])
        growth = os.path.getsize(self.binary("merid-desktop")) - \
            os.path.getsize(self.binary("merid-bench-desktop-empty"))
        seen, gz_distinct, gz_all = set(), 0, 0
        for folder, _, names in os.walk(self.served):
            for name in names:
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                size = gzip9_size(data)
                gz_all += size
                if data not in seen:
                    seen.add(data)
                    gz_distinct += size
        self.row("asset table (stored Brotli)", "gzip -9", stored / 1024, gz_distinct / 1024,
                 "KiB", "<= 0.80x", lambda r: r <= 0.80,
                 f"{sizes['records']} files, {sizes['streams']} distinct; gzip -9 of every file: "
                 f"{gz_all / 1024:.0f} KiB; decoded {int(sizes['decoded_bytes']) / 1024:.0f} KiB")
        self.row("executable growth", "gzip -9", growth / 1024, gz_distinct / 1024, "KiB",
                 "<= 0.80x", lambda r: r <= 0.80,
                 "merid-desktop minus the same host with an empty table")
        # Where the difference comes from: text compresses, fonts and images hardly at all.
        kinds = {}
        for line in self.table_tool("streams", os.path.join(self.work, "kinds")).splitlines():
            _, stored_size, _, key = line.split(maxsplit=3)
            with open(self.served + key, "rb") as f:
                gz = gzip9_size(f.read())
            kind = "fonts and images" if key.endswith((".woff2", ".png")) else "text"
            totals = kinds.setdefault(kind, [0, 0])
            totals[0] += int(stored_size)
            totals[1] += gz
        self.notes.append("asset table by kind (Brotli / gzip -9): " + "; ".join(
            f"{kind} {b / 1024:.0f} / {g / 1024:.0f} KiB = {b / g:.2f}x"
            for kind, (b, g) in sorted(kinds.items())))

    # ------------------------------------------------------------------ 5. start-up and memory
    def first_paint(self, session):
        paint = session.tools.wait_for(
            "(() => { const p = performance.getEntriesByType('paint')"
            ".find((e) => e.name === 'first-paint');"
            " return p ? performance.timeOrigin + p.startTime : 0; })()", "first paint")
        return paint - session.started_ms

    def startup_and_memory(self):
        progress("5/5 cold start to first paint, then memory after "
                 f"{self.settle:.0f} s, against a minimal Qt WebEngine window")
        launch = {
            "merid": lambda n: self.host(f"start-{n}", "start-merid.log"),
            "minimal": lambda n: Session(self.display, self.logs,
                                         [self.binary("merid-bench-minimal-window")],
                                         os.path.join(self.work, "profiles", f"minimal-{n}"),
                                         "", "start-minimal.log"),
        }
        paints = {name: [] for name in launch}
        count = max(3, self.runs // 3)
        for n in range(count):
            for name in (launch if n % 2 == 0 else reversed(list(launch))):
                session = launch[name](n)
                try:
                    paints[name].append(self.first_paint(session))
                finally:
                    session.stop()
        memory = {}
        for name in launch:
            session = launch[name](count)
            try:
                session.tools.wait_for("document.readyState === 'complete'", "load")
                session.tools.close()  # nothing talks to the page while it settles
                time.sleep(self.settle)
                memory[name] = memory_kib(session.process.pid)
            finally:
                session.stop()
        ours, base = summary(paints["merid"]), summary(paints["minimal"])
        self.row("cold start to first paint (median)", "minimal window", ours[0], base[0], "ms",
                 "<= 1.5x", lambda r: r <= 1.5,
                 f"p95 {ours[1]:.0f} / {base[1]:.0f} ms, {count} launches each")
        (pss, rss, procs), (bpss, brss, bprocs) = memory["merid"], memory["minimal"]
        self.row(f"memory PSS {self.settle:.0f} s after load", "minimal window", pss / 1024,
                 bpss / 1024, "MiB", "<= 1.3x", lambda r: r <= 1.3,
                 f"RSS {rss / 1024:.0f} / {brss / 1024:.0f} MiB, {procs} / {bprocs} processes")

    # ------------------------------------------------------------------ report
    def report(self):
        commit = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(__file__)),
                                 "rev-parse", "--short", "HEAD"], capture_output=True,
                                text=True).stdout.strip() or "?"
        host_bin = self.binary("merid-desktop")
        built = datetime.datetime.fromtimestamp(os.path.getmtime(host_bin), datetime.timezone.utc)
        with open("/proc/cpuinfo", encoding="ascii", errors="replace") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "?")
        lines = [
            f"merid-desktop benchmark  "
            f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC  commit {commit}",
            f"machine: {os.cpu_count()} cores ({cpu}); load {os.getloadavg()[0]:.2f} at the end",
            f"binary: {host_bin} (built {built:%Y-%m-%d %H:%M} UTC); Qt WebEngine under Xvfb",
            "",
            f"{'':38} {'merid-desktop':>14} {'baseline':>14}  {'ratio':>6}  {'goal':<16} verdict",
        ]
        for label, baseline, ours, base, unit, ratio, goal, met, detail in self.rows:
            lines.append(f"{label:38} {ours:>10.1f} {unit:<3} {base:>10.1f} {unit:<3} "
                         f"{ratio:>5.2f}x  {goal:<16} {'met' if met else 'MISSED'}")
            lines.append(f"{'':40}baseline: {baseline}; {detail}")
        lines += [""] + self.notes
        text = "\n".join(lines) + "\n"
        print(text, end="")
        os.makedirs(self.results, exist_ok=True)
        path = os.path.join(self.results, f"host-{datetime.date.today():%Y-%m-%d}.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        progress(f"figures written to {path}")

    def cleanup(self):
        for child in reversed(self.children):
            child.terminate()
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
        if self.keep_logs():
            return
        shutil.rmtree(self.work, ignore_errors=True)

    def keep_logs(self):
        if not os.environ.get("BENCH_KEEP"):
            return False
        progress(f"kept {self.work}")
        return True


def compile_figures(events):
    """Top-level script compilation in one trace: the time the page's main thread spent in it,
    the CPU time on every thread (background streaming included), and code-cache use."""
    main_us = cpu_us = 0
    scripts, consumed, streamed = 0, 0, 0
    reasons = set()
    for e in events:
        if e.get("ph") != "X":
            continue
        name = e.get("name")
        data = (e.get("args") or {}).get("data") or {}
        if name in MAIN_THREAD_COMPILE:
            main_us += e.get("dur", 0)
            cpu_us += e.get("tdur", e.get("dur", 0))
            scripts += 1
            consumed += 1 if data.get("consumedCacheSize") else 0
            if data.get("streamed"):
                streamed += 1
            elif data.get("notStreamedReason"):
                reasons.add(data["notStreamedReason"])
        elif name in BACKGROUND_COMPILE:
            cpu_us += e.get("tdur", e.get("dur", 0))
    return {"main_ms": main_us / 1000.0, "cpu_ms": cpu_us / 1000.0, "scripts": scripts,
            "consumed": consumed, "streamed": streamed, "reasons": sorted(reasons)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--settle", type=float, default=60.0)
    parser.add_argument("--only", default="load,decode,compile,growth,start",
                        help="comma-separated parts to run")
    args = parser.parse_args()
    parts = set(args.only.split(","))
    bench = Bench(args)
    try:
        bench.start_xvfb()
        bench.prepare_files()
        bench.start_nginx()
        for part, measure in (("load", bench.load), ("decode", bench.decode),
                              ("compile", bench.compile_second_launch), ("growth", bench.growth),
                              ("start", bench.startup_and_memory)):
            if part in parts:
                measure()
    finally:
        bench.cleanup()
    bench.report()
    return 0


if __name__ == "__main__":
    sys.exit(main())

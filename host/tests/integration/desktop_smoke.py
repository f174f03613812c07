#!/usr/bin/python3
"""End-to-end check of merid-desktop on a private X server.

Starts the real executable under Xvfb with the web engine's remote-debugging endpoint, then
through the DevTools protocol checks that a deep link renders the embedded entry document, that
the page bridge answers (host command, scope refusal, a read under the home folder), that links
with target "_blank" go to the system handler while the window stays put, that no second window
can be opened, and that the native window is the one "Merid Intelligence" window of 1400 x 900.
Saves a screenshot of the window's page as a test artefact.

usage: desktop_smoke.py --binary merid-desktop --dist DIST_DIR --results DIR
"""

import argparse
import base64
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

import zlib

import websocket  # Debian: python3-websocket

STATUS_TEXT = "Merid Intelligence v8.7.0 Desktop Engine Online \u2014 Secure Local Storage Active"
START_TIMEOUT_S = 120
STEP_TIMEOUT_S = 60

# Registered before any document script runs: records policy violations and failed loads, and
# the root element's markup as parsed (before deferred and module scripts run), so the test can
# tell the interface mounted.
PROBE = r"""
window.__probe = { violations: [], failedLoads: [], parsedRoot: null };
document.addEventListener('securitypolicyviolation', (e) => {
  window.__probe.violations.push(e.violatedDirective + ' ' + e.blockedURI);
});
window.addEventListener('error', (e) => {
  if (e.target && e.target !== window) window.__probe.failedLoads.push(e.target.src || e.target.href);
}, true);
document.addEventListener('readystatechange', () => {
  if (document.readyState === 'interactive') {
    const root = document.getElementById('root');
    window.__probe.parsedRoot = root ? root.innerHTML : '';
  }
});
"""

BRIDGE_CHECKS = r"""
(async () => {
  const out = {};
  const bridge = window.meridDesktop;
  out.bridge = typeof bridge === 'object' && bridge !== null &&
    ['dialog', 'fs', 'path', 'app', 'shell'].every((name) => typeof bridge[name] === 'object');
  const settle = (promise) => promise.then(
    (value) => ({ ok: true, value }),
    (error) => ({ ok: false, code: error.code, message: error.message }));
  out.status1 = await settle(bridge.invoke('get_desktop_status'));
  out.status2 = await settle(bridge.invoke('get_desktop_status'));
  out.unknownCommand = await settle(bridge.invoke('get_desktop_statuz'));
  out.outside = await settle(bridge.fs.read_file('/etc/hostname'));
  out.escape = await settle(bridge.fs.read_dir(HOME + '/notes/../../..'));
  const inside = await settle(bridge.fs.read_file(HOME + '/notes/case-file.txt'));
  out.inside = inside.ok ? { ok: true, value: new TextDecoder().decode(inside.value) } : inside;
  out.listing = await settle(bridge.fs.read_dir(HOME + '/notes'));
  out.join = await settle(bridge.path.join('cases', '..', 'docs', 'a.pdf'));
  out.version = await settle(bridge.app.version());
  const popup = window.open('https://example.com/popup');
  for (let i = 0; i < 100 && popup && !popup.closed; i += 1) await new Promise((r) => setTimeout(r, 50));
  out.windowOpen = popup === null || popup.closed;
  const violations = window.__probe.violations.length;
  const injected = document.createElement('script');
  injected.textContent = 'window.__injectedScriptRan = true';
  document.head.appendChild(injected);
  for (let i = 0; i < 100 && window.__probe.violations.length === violations; i += 1) {
    await new Promise((r) => setTimeout(r, 50));
  }
  out.inlineBlocked = window.__injectedScriptRan !== true && window.__probe.violations.length > violations;
  return out;
})()
"""


class DevTools:
    """A minimal DevTools-protocol client over one page's websocket."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=STEP_TIMEOUT_S, suppress_origin=True)
        self.next_id = 0

    def send(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        deadline = time.monotonic() + STEP_TIMEOUT_S
        while time.monotonic() < deadline:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]
        raise TimeoutError(method)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"page exception: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what):
        deadline = time.monotonic() + STEP_TIMEOUT_S
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.2)
        raise TimeoutError(f"waiting for {what}")


class Failures:
    def __init__(self):
        self.items = []

    def check(self, condition, what, detail=""):
        print(("ok   " if condition else "FAIL ") + what + (f" ({detail})" if detail and not condition else ""))
        if not condition:
            self.items.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = pipe.readline().strip()
    if not display:
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + display


def host_env(display, port, work, home, extra=None):
    """The desktop host's environment under Xvfb: a private home and XDG folders in `work`,
    the X11 platform, no sandbox (root), remote debugging on `port`, leak checks off (Qt's
    own allocations at exit are not ours)."""
    env = {k: v for k, v in os.environ.items() if k not in ("BROWSER", "WAYLAND_DISPLAY")}
    env.update({
        "DISPLAY": display,
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        "XDG_RUNTIME_DIR": work,
        "QT_QPA_PLATFORM": "xcb",
        "QTWEBENGINE_DISABLE_SANDBOX": "1",
        "QTWEBENGINE_REMOTE_DEBUGGING": f"127.0.0.1:{port}",
        "ASAN_OPTIONS": env.get("ASAN_OPTIONS", "") + ":detect_leaks=0",
    })
    env.update(extra or {})
    return env


def page_target(port):
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline:
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json", timeout=2) as reply:
                pages = [t for t in json.load(reply) if t.get("type") == "page"]
            if pages and pages[0]["url"].startswith("merid://app/"):
                return pages
        except OSError:
            pass
        time.sleep(0.25)
    raise TimeoutError("the window's page never appeared on the debugging endpoint")


def entry_module(dist):
    with open(os.path.join(dist, "index.html"), encoding="utf-8") as f:
        html = f.read()
    match = re.search(r'<script\b[^>]*type="module"[^>]*\bsrc="([^"]+)"', html)
    return match.group(1) if match else None


def window_png(xwd_bytes):
    """PNG of an X window dump (ZPixmap, 24 or 32 bits per pixel, as Xvfb gives)."""
    fields = struct.unpack(">25I", xwd_bytes[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if fields[2] != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported window dump: format {fields[2]}, {bits_per_pixel} bpp")
    pixels = xwd_bytes[header_size + 12 * ncolors:]
    step = bits_per_pixel // 8
    rows = bytearray()
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        rows.append(0)
        for x in range(0, width * step, step):
            b, g, r = (line[x], line[x + 1], line[x + 2]) if byte_order == 0 else \
                (line[x + step - 1], line[x + step - 2], line[x + step - 3])
            rows += bytes((r, g, b))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--results", required=True)
    args = parser.parse_args()
    os.makedirs(args.results, exist_ok=True)

    work = tempfile.mkdtemp(prefix="merid-desktop-smoke-")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "notes"))
    with open(os.path.join(home, "notes", "case-file.txt"), "w", encoding="utf-8") as f:
        f.write("Deposition of the site foreman, page 1")
    stub_bin = os.path.join(work, "bin")
    os.makedirs(stub_bin)
    opened_log = os.path.join(work, "opened.txt")
    with open(os.path.join(stub_bin, "xdg-open"), "w", encoding="utf-8") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened_log}"\n')
    os.chmod(os.path.join(stub_bin, "xdg-open"), 0o755)

    xvfb, display = start_xvfb()
    port = free_port()
    env = host_env(display, port, work, home,
                   {"PATH": stub_bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")})
    log_path = os.path.join(args.results, "merid-desktop.log")
    log = open(log_path, "w", encoding="utf-8")
    host = subprocess.Popen([args.binary], env=env, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)
    failures = Failures()
    try:
        pages = page_target(port)
        failures.check(len(pages) == 1, "one web view", f"{len(pages)} pages")
        tools = DevTools(pages[0]["webSocketDebuggerUrl"])
        tools.send("Page.enable")
        tools.send("Page.addScriptToEvaluateOnNewDocument", source=PROBE)

        # A deep link with a query loads the entry document, whose interface then mounts.
        tools.send("Page.navigate", url="merid://app/cases/12?chat=1")
        tools.wait_for("document.readyState === 'complete' && window.__probe && "
                       "window.__probe.parsedRoot !== null && "
                       "document.getElementById('root').innerHTML !== window.__probe.parsedRoot",
                       "the interface to mount on the deep link")
        where = tools.evaluate("location.pathname + location.search")
        failures.check(where == "/cases/12?chat=1", "deep link kept its address", where)
        module = entry_module(args.dist)
        failures.check(module is not None and tools.evaluate(
            f"document.querySelector('script[type=\"module\"][src=\"{module}\"]') !== null"),
            "deep link rendered the entry document", module or "no module script in index.html")
        probe = tools.evaluate("window.__probe")
        failures.check(not probe["violations"], "no content-policy violation", probe["violations"])
        failures.check(not probe["failedLoads"], "every asset loaded", probe["failedLoads"])
        failures.check(tools.evaluate("document.documentElement.dataset.theme !== undefined"),
                       "the inline pre-paint script ran")

        results = tools.evaluate(BRIDGE_CHECKS.replace("HOME", json.dumps(home)))
        failures.check(results["bridge"] is True, "bridge object with its namespaces")
        failures.check(results["status1"] == {"ok": True, "value": STATUS_TEXT}
                       and results["status2"] == results["status1"],
                       "get_desktop_status answers the same text twice",
                       f"{results['status1']} / {results['status2']}")
        failures.check(results["unknownCommand"].get("code") == "unknown_command",
                       "an unknown command is rejected", results["unknownCommand"])
        failures.check(results["outside"].get("code") == "scope", "/etc/hostname refused by scope",
                       results["outside"])
        failures.check(results["escape"].get("code") == "scope", "'..' cannot leave the scope",
                       results["escape"])
        failures.check(results["inside"] == {"ok": True, "value": "Deposition of the site foreman, page 1"},
                       "a file under the home folder reads", results["inside"])
        names = [e["name"] for e in results["listing"].get("value", [])]
        failures.check(names == ["case-file.txt"], "read_dir lists the folder", results["listing"])
        failures.check(results["join"] == {"ok": True, "value": "docs/a.pdf"}, "path.join",
                       results["join"])
        failures.check(results["version"] == {"ok": True, "value": "8.7.0"}, "app.version",
                       results["version"])
        failures.check(results["windowOpen"] is True, "window.open creates no window")
        failures.check(results["inlineBlocked"] is True, "the content policy blocks an injected inline script")

        # Links: target=_blank to the web goes to the system handler; the page stays.
        before = tools.evaluate("location.href")
        tools.evaluate("""(() => {
            const a = document.createElement('a');
            a.href = 'https://example.com/docket?id=7'; a.target = '_blank'; a.textContent = 'x';
            document.body.appendChild(a); a.click(); a.remove(); })()""")
        deadline = time.monotonic() + STEP_TIMEOUT_S
        while time.monotonic() < deadline and not os.path.exists(opened_log):
            time.sleep(0.2)
        opened = open(opened_log, encoding="utf-8").read().split() if os.path.exists(opened_log) else []
        failures.check(opened == ["https://example.com/docket?id=7"],
                       "target=_blank link opened in the system handler", opened)
        failures.check(tools.evaluate("location.href") == before, "the window stayed on its page")
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json", timeout=5))
        failures.check(len([p for p in pages if p.get("type") == "page"]) == 1,
                       "still exactly one web view")

        tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display],
                              capture_output=True, text=True, timeout=30).stdout
        windows = [line for line in tree.splitlines() if '"Merid Intelligence"' in line]
        failures.check(len(windows) == 1, "exactly one native window titled Merid Intelligence",
                       windows)
        failures.check(bool(windows) and "1400x900+" in windows[0], "window inner size 1400 x 900",
                       windows)

        tools.wait_for("document.fonts.status === 'loaded'", "fonts")
        shot = tools.send("Page.captureScreenshot", format="png")
        shot_path = os.path.join(args.results, "merid-desktop-page.png")
        with open(shot_path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        print(f"screenshot of the page: {shot_path}")
        if windows and shutil.which("xwd"):
            window_id = windows[0].split()[0]
            dump = subprocess.run(["xwd", "-silent", "-id", window_id, "-display", display],
                                  capture_output=True, timeout=30).stdout
            window_path = os.path.join(args.results, "merid-desktop.png")
            with open(window_path, "wb") as f:
                f.write(window_png(dump))
            print(f"screenshot of the window: {window_path}")
        # Last, as it leaves the page: a link without target is the web view's own navigation.
        tools.evaluate("""(() => {
            const a = document.createElement('a');
            a.href = '/settings?from=link'; a.textContent = 'settings';
            document.body.appendChild(a); a.click(); })()""")
        tools.wait_for("location.pathname === '/settings' && document.readyState === 'complete'",
                       "in-view navigation")
        failures.check(open(opened_log, encoding="utf-8").read().split() == opened,
                       "a link without target stayed in the web view")

        # The window never leaves the app for a document of another origin: the navigation is
        # refused and the page, with its bridge, stays.
        app_origin = tools.evaluate("location.origin")
        tools.send("Page.navigate", url="data:text/html,<p>elsewhere</p>")
        time.sleep(1.5)
        failures.check(tools.evaluate("location.origin") == app_origin
                       and tools.evaluate("location.pathname") == "/settings",
                       "a foreign document was refused and the app stayed")
        failures.check(tools.evaluate("typeof window.meridDesktop") != "undefined",
                       "the app kept its bridge")
    except Exception as error:  # noqa: BLE001 - any failure of the run is a test failure
        traceback.print_exc()
        failures.check(False, "the run completed", repr(error))
    finally:
        if host.poll() is None:
            os.killpg(host.pid, signal.SIGTERM)
            try:
                host.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(host.pid, signal.SIGKILL)
                host.wait()
        log.close()
        xvfb.terminate()
        xvfb.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)

    if failures.items:
        print(f"{len(failures.items)} check(s) failed; host log: {log_path}")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

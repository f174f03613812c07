"""Launching Qt WebEngine programs under Xvfb and talking to them over the DevTools protocol,
for the desktop host benchmark (bench.py)."""

import json
import os
import signal
import socket
import subprocess
import time
import urllib.request

import websocket  # Debian: python3-websocket

START_TIMEOUT_S = 90
STEP_TIMEOUT_S = 60


class DevTools:
    """A minimal DevTools-protocol client over one target's websocket."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=STEP_TIMEOUT_S, suppress_origin=True)
        self.next_id = 0
        self.events = []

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
            if "method" in message:
                self.events.append(message)
        raise TimeoutError(method)

    def post(self, method, **params):
        """Sends a command without waiting for its answer."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))

    def next_event(self):
        if self.events:
            return self.events.pop(0)
        while True:
            message = json.loads(self.ws.recv())
            if "method" in message:
                return message

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"page exception: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what, interval=0.05, timeout=STEP_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None  # the page is between documents
            if value:
                return value
            time.sleep(interval)
        raise TimeoutError(f"waiting for {what}")

    def close(self):
        if self.ws.connected:
            self.ws.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def process_tree(pid):
    pids = [pid]
    for task in os.listdir(f"/proc/{pid}/task") if os.path.isdir(f"/proc/{pid}/task") else []:
        try:
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as f:
                for child in f.read().split():
                    pids += process_tree(int(child))
        except OSError:
            pass
    return pids


def memory_kib(pid):
    """(PSS, RSS, process count) summed over a process and all its descendants."""
    pss = rss = count = 0
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup", encoding="ascii") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith("Rss:"):
                        rss += int(line.split()[1])
            count += 1
        except OSError:
            pass
    return pss, rss, count


class Session:
    """One launch of a Qt WebEngine program on an X display, on its own home and XDG folders
    under profile, with the web engine's debugging endpoint; ready once its page is listed with
    an address beginning url_prefix."""

    def __init__(self, display, logs, command, profile, url_prefix, log_name):
        self.port = free_port()
        os.makedirs(profile, exist_ok=True)
        env = {k: v for k, v in os.environ.items() if k not in ("BROWSER", "WAYLAND_DISPLAY")}
        env.update({
            "DISPLAY": display,
            "HOME": profile,
            "XDG_CONFIG_HOME": os.path.join(profile, "config"),
            "XDG_DATA_HOME": os.path.join(profile, "data"),
            "XDG_CACHE_HOME": os.path.join(profile, "cache"),
            "XDG_RUNTIME_DIR": profile,
            "QT_QPA_PLATFORM": "xcb",
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "QTWEBENGINE_REMOTE_DEBUGGING": f"127.0.0.1:{self.port}",
        })
        self.log = open(os.path.join(logs, log_name), "a", encoding="utf-8")
        self.started_ms = time.time() * 1000.0
        self.process = subprocess.Popen(command, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.tools = None
        try:
            self.tools = DevTools(self._page_target(url_prefix)["webSocketDebuggerUrl"])
        except BaseException:
            self.stop()
            raise

    def _page_target(self, url_prefix):
        deadline = time.monotonic() + START_TIMEOUT_S
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"{self.process.args[0]} exited with {self.process.returncode}")
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json",
                                            timeout=2) as reply:
                    pages = [t for t in json.load(reply) if t.get("type") == "page"]
                if pages and pages[0]["url"].startswith(url_prefix):
                    return pages[0]
            except OSError:
                pass
            time.sleep(0.02)
        raise TimeoutError("the page never appeared on the debugging endpoint")

    def stop(self):
        if self.tools is not None:
            self.tools.close()
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()

#!/usr/bin/python3
"""Folder ingest in the desktop window, against the real service.

Starts the service (demo seed) on the desktop build's backend address, 127.0.0.1:8787, and the
scripted host (merid-desktop whose folder dialog answers with MERID_TEST_DIALOG_FOLDER) under
Xvfb. Through the DevTools protocol it signs a demo attorney in, opens a case's Documents tab,
presses "Ingest an entire folder from this computer" and waits for the upload panel's summary.
The folder holds accepted files at three depths, a hidden folder with a PDF, a text file and a
link back up the tree; through the service's API the test checks that exactly the accepted
files reached the case. Screenshots of the page and of the native window are saved.

As root the whole run happens in a private network namespace, so the fixed port never meets
another program's; otherwise the port must be free.

usage: folder_ingest_smoke.py --binary merid-desktop-scripted --server merid-server --results DIR
"""

import argparse
import base64
import fcntl
import importlib.util
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
import desktop_smoke as smoke  # noqa: E402  the window, Xvfb and DevTools helpers


def load_fixtures():
    spec = importlib.util.spec_from_file_location(
        "make_upload_fixtures", os.path.join(ROOT, "e2e", "fixtures", "make_upload_fixtures.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


API = "127.0.0.1:8787"
INGEST_BUTTON = "Ingest an entire folder from this computer"
# What the scan of the prepared folder must send, and what it must leave alone.
ACCEPTED = ["hoist-log.pdf", "crane-photo.PNG", "foreman-statement.docx"]
LEFT_ALONE = ["hidden-memo.pdf", "notes.txt"]


def bring_loopback_up():
    SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        flags = struct.unpack("16sH", fcntl.ioctl(s, SIOCGIFFLAGS, struct.pack("16sH", b"lo", 0)))[1]
        fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sH", b"lo", flags | IFF_UP))


def enter_private_network():
    """Re-runs this script in a new network namespace (root only); returns when already inside."""
    if os.environ.get("MERID_SMOKE_NETNS") == "1":
        bring_loopback_up()
        return
    if os.geteuid() == 0 and shutil.which("unshare"):
        env = dict(os.environ, MERID_SMOKE_NETNS="1")
        os.execvpe("unshare", ["unshare", "--net", sys.executable, os.path.abspath(__file__),
                               *sys.argv[1:]], env)
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", 8787))
        except OSError:
            sys.exit("folder_ingest_smoke: 127.0.0.1:8787 is in use and no private network "
                     "namespace is available (run as root with unshare)")


def api(path, token=None, body=None):
    request = urllib.request.Request(f"http://{API}{path}", method="POST" if body else "GET",
                                     data=json.dumps(body).encode() if body else None)
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", f"Bearer {token}")
    with urllib.request.urlopen(request, timeout=30) as reply:
        return json.load(reply)


def start_service(server, data_dir, log):
    env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    service = subprocess.Popen([server, "--data-dir", data_dir, "--listen", API, "--seed", "demo"],
                               env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.monotonic() + smoke.START_TIMEOUT_S
    while time.monotonic() < deadline:
        if service.poll() is not None:
            raise RuntimeError(f"the service exited with {service.returncode}")
        try:
            api("/api/health")
            return service
        except (OSError, urllib.error.URLError):
            time.sleep(0.2)
    raise TimeoutError("the service never became healthy")


def attorney(data_dir):
    with open(os.path.join(data_dir, "initial-credentials.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            email, password, role = line.rstrip("\n").split("\t")[:3]
            if role.strip() == "attorney" and not email.startswith("new."):
                return email.strip(), password
    raise RuntimeError("no demo attorney")


def prepare_folder(root, fixtures):
    """intake/ with files at three depths, a hidden folder, a text file and a link to its parent."""
    sub = os.path.join(root, "site", "2021")
    os.makedirs(sub)
    os.makedirs(os.path.join(root, ".archive"))
    files = {
        "hoist-log.pdf": fixtures.text_pdf(["HOIST LOG", "The hoist was locked out on March 3."]),
        "site/crane-photo.PNG": fixtures.photograph(),
        "site/2021/foreman-statement.docx": fixtures.docx(fixtures.STATEMENT_LINES),
        ".archive/hidden-memo.pdf": fixtures.text_pdf(["This memo sits in a hidden folder."]),
        "notes.txt": b"plain text is not a document type\n",
    }
    for name, data in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    os.symlink("..", os.path.join(sub, "back-up"))  # site/2021/back-up -> site: a loop


def type_into(tools, selector, text):
    tools.evaluate(f"document.querySelector({json.dumps(selector)}).focus()")
    tools.send("Input.insertText", text=text)


def click_button(tools, text):
    return tools.evaluate(f"""(() => {{
        const b = [...document.querySelectorAll('button')].find(
            (x) => x.textContent.trim() === {json.dumps(text)} && !x.disabled);
        if (b) b.click();
        return Boolean(b); }})()""")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--results", required=True)
    args = parser.parse_args()
    enter_private_network()
    os.makedirs(args.results, exist_ok=True)
    fixtures = load_fixtures()

    work = tempfile.mkdtemp(prefix="merid-folder-ingest-")
    home = os.path.join(work, "home")
    intake = os.path.join(home, "intake")
    data_dir = os.path.join(work, "service")
    os.makedirs(data_dir)
    prepare_folder(intake, fixtures)

    failures = smoke.Failures()
    service_log = open(os.path.join(args.results, "merid-server.log"), "w", encoding="utf-8")
    host_log_path = os.path.join(args.results, "merid-desktop.log")
    host_log = open(host_log_path, "w", encoding="utf-8")
    service = host = xvfb = None
    try:
        service = start_service(args.server, data_dir, service_log)
        email, password = attorney(data_dir)
        token = api("/api/auth/login", body={"email": email, "password": password})["access_token"]
        case_id = api("/api/cases?limit=500", token)["cases"][-1]["id"]
        before = {d["id"] for d in api(f"/api/cases/{case_id}", token)["documents"]}

        xvfb, display = smoke.start_xvfb()
        port = smoke.free_port()
        env = smoke.host_env(display, port, work, home,
                             {"MERID_TEST_DIALOG_FOLDER": intake})
        host = subprocess.Popen([args.binary], env=env, stdout=host_log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        pages = smoke.page_target(port)
        tools = smoke.DevTools(pages[0]["webSocketDebuggerUrl"])
        tools.send("Page.enable")

        # Sign in through the sign-in page, as a person would.
        tools.wait_for("document.querySelector('input[name=email]') !== null", "the sign-in page")
        type_into(tools, "input[name=email]", email)
        type_into(tools, "input[name=password]", password)
        click_button(tools, "Sign in")
        tools.wait_for("Boolean(localStorage.getItem('tarsel_session'))", "the session")

        tools.send("Page.navigate", url=f"merid://app/cases/{case_id}?tab=Documents&docs_view=list")
        tools.wait_for(f"[...document.querySelectorAll('button')].some("
                       f"(b) => b.textContent.trim() === {json.dumps(INGEST_BUTTON)})",
                       "the folder button on the Documents tab")
        failures.check(tools.evaluate(
            "[...document.querySelectorAll('button')].some((b) => b.textContent.includes('Drop files here'))"),
            "the upload panel's drop zone is shown")
        failures.check(click_button(tools, INGEST_BUTTON), "pressed the folder button")

        summary = "document.querySelector('section[aria-label=\"Document upload\"][role=status]')"
        tools.wait_for(f"{summary} !== null", "the upload summary")
        heading = tools.evaluate(f"{summary}.querySelector('h3').textContent")
        lines = tools.evaluate(f"[...{summary}.querySelectorAll('li')].map((li) => li.textContent)")
        print("summary:", heading, lines)
        shot = tools.send("Page.captureScreenshot", format="png")
        with open(os.path.join(args.results, "folder-ingest-page.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display],
                              capture_output=True, text=True, timeout=30).stdout
        windows = [line for line in tree.splitlines() if '"Merid Intelligence"' in line]
        if windows and shutil.which("xwd"):
            dump = subprocess.run(["xwd", "-silent", "-id", windows[0].split()[0], "-display",
                                   display], capture_output=True, timeout=30).stdout
            with open(os.path.join(args.results, "folder-ingest-window.png"), "wb") as f:
                f.write(smoke.window_png(dump))

        failures.check(heading == f"{len(ACCEPTED)} documents uploaded", "the batch summary", heading)
        sent = sorted(line[2:].split(" — ")[0] for line in lines if line.startswith("OK"))
        failures.check(sent == sorted(ACCEPTED), "each accepted file has a line marked OK", lines)

        # The service holds exactly the accepted files as new documents of the case.
        after = api(f"/api/cases/{case_id}", token)["documents"]
        added = sorted(d["filename"] for d in after if d["id"] not in before)
        failures.check(added == sorted(ACCEPTED), "the service received the accepted files only",
                       added)
        failures.check(not any(name in added for name in LEFT_ALONE),
                       "hidden folders and other types stayed behind", added)
        failures.check(tools.evaluate("document.body.innerText.includes('Case intelligence')"),
                       "the case intelligence strip renders")
        failures.check(tools.evaluate(
            f"getComputedStyle({summary}).borderTopStyle === 'solid' && "
            f"getComputedStyle({summary}).backgroundColor !== 'rgba(0, 0, 0, 0)'"),
            "the summary is styled (the interface stylesheet applies in this engine)")
    except Exception as error:  # noqa: BLE001 - any failure of the run is a test failure
        traceback.print_exc()
        failures.check(False, "the run completed", repr(error))
    finally:
        for process in (host, service):
            if process is not None and process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait(timeout=20)
        host_log.close()
        service_log.close()
        shutil.rmtree(work, ignore_errors=True)

    if failures.items:
        print(f"{len(failures.items)} check(s) failed; logs in {args.results}")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

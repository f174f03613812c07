#!/usr/bin/python3
"""Downloads and printing of merid-desktop on a private X server.

Starts the scripted host (the fixture interface, print requests written as a PDF to
MERID_TEST_PRINT_PDF) under Xvfb with a private home folder, then through the DevTools protocol
downloads a file the window serves and a file the page makes, and asks the page to print.
Checks that each download lands in the home's Downloads folder under its suggested name (made
unique against a file already there) with the right bytes, that nothing is written outside that
folder, and that the print request reached the print route. Saves a screenshot of the window.
With --native-binary (the unscripted host), also checks that window.print() there opens the
print dialog.

usage: desktop_downloads.py --binary merid-desktop-fixture-scripted --dist DIST_DIR --results DIR
                            [--native-binary merid-desktop-fixture]
"""

import argparse
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_smoke as smoke  # noqa: E402  the window, Xvfb and DevTools helpers

EXISTING_CSV = b"case,caption\n1,already here\n"
MADE_CSV = "case,caption\n12,Ruiz v. Halden \u2014 \u00a7240\n"


def click_download(href, name):
    return f"""(() => {{
        const a = document.createElement('a');
        a.href = {href}; a.download = {json.dumps(name)}; a.textContent = 'download';
        document.body.appendChild(a); a.click(); a.remove(); }})()"""


def wait_for_file(path, size=None):
    deadline = time.monotonic() + smoke.STEP_TIMEOUT_S
    while time.monotonic() < deadline:
        if os.path.isfile(path) and (size is None or os.path.getsize(path) >= size):
            time.sleep(0.3)  # the engine renames its partial file into place, then closes it
            return True
        time.sleep(0.2)
    return False


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, names in os.walk(root) for f in names)


def stop(process):
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def native_dialog(binary, env, display, failures, results):
    """The unscripted host: window.print() brings up the print dialog as a second window."""
    port = smoke.free_port()
    env = dict(env, QTWEBENGINE_REMOTE_DEBUGGING=f"127.0.0.1:{port}")
    env.pop("MERID_TEST_PRINT_PDF", None)
    with open(os.path.join(results, "merid-desktop-native.log"), "w", encoding="utf-8") as log:
        host = subprocess.Popen([binary], env=env, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            tools = smoke.DevTools(smoke.page_target(port)[0]["webSocketDebuggerUrl"])
            tools.wait_for("document.readyState === 'complete'", "the entry document")
            tools.evaluate("setTimeout(() => window.print(), 0)")
            deadline = time.monotonic() + smoke.STEP_TIMEOUT_S
            dialogs = []
            while time.monotonic() < deadline and not dialogs:
                tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display],
                                      capture_output=True, text=True, timeout=30).stdout
                dialogs = [line for line in tree.splitlines() if '"Print"' in line]
                time.sleep(0.3)
            failures.check(bool(dialogs), "window.print() opens the print dialog")
            if dialogs and shutil.which("xwd"):
                dump = subprocess.run(["xwd", "-silent", "-id", dialogs[0].split()[0], "-display",
                                       display], capture_output=True, timeout=30).stdout
                with open(os.path.join(results, "merid-desktop-print-dialog.png"), "wb") as f:
                    f.write(smoke.window_png(dump))
        finally:
            stop(host)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--native-binary")
    args = parser.parse_args()
    os.makedirs(args.results, exist_ok=True)

    work = tempfile.mkdtemp(prefix="merid-desktop-downloads-")
    home = os.path.join(work, "home")
    downloads = os.path.join(home, "Downloads")
    os.makedirs(downloads)
    with open(os.path.join(downloads, "exhibits.csv"), "wb") as f:
        f.write(EXISTING_CSV)
    pdf_path = os.path.join(work, "printed.pdf")

    xvfb, display = smoke.start_xvfb()
    port = smoke.free_port()
    env = smoke.host_env(display, port, work, home, {"MERID_TEST_PRINT_PDF": pdf_path})
    log_path = os.path.join(args.results, "merid-desktop.log")
    log = open(log_path, "w", encoding="utf-8")
    host = subprocess.Popen([args.binary], env=env, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)
    failures = smoke.Failures()
    try:
        pages = smoke.page_target(port)
        tools = smoke.DevTools(pages[0]["webSocketDebuggerUrl"])
        tools.send("Page.enable")
        tools.wait_for("document.readyState === 'complete'", "the entry document")

        # A file the window serves, saved under the name the page suggests.
        with open(os.path.join(args.dist, "favicon.svg"), "rb") as f:
            served = f.read()
        tools.evaluate(click_download(json.dumps("/favicon.svg"), "case-mark.svg"))
        saved = os.path.join(downloads, "case-mark.svg")
        failures.check(wait_for_file(saved, len(served)), "a served file lands in Downloads",
                       files_under(work))
        failures.check(os.path.isfile(saved) and open(saved, "rb").read() == served,
                       "the served file's bytes are kept")

        # A file the page makes (as the reports' CSV export does), whose name is already taken.
        blob = ("URL.createObjectURL(new Blob([" + json.dumps(MADE_CSV)
                + "], {type: 'text/csv'}))")
        tools.evaluate(click_download(blob, "exhibits.csv"))
        unique = os.path.join(downloads, "exhibits (1).csv")
        made = MADE_CSV.encode("utf-8")
        failures.check(wait_for_file(unique, len(made)), "a taken name is made unique",
                       files_under(downloads))
        failures.check(os.path.isfile(unique) and open(unique, "rb").read() == made,
                       "the made file's bytes are kept")
        failures.check(open(os.path.join(downloads, "exhibits.csv"), "rb").read() == EXISTING_CSV,
                       "the file already there is untouched")

        # A suggested name with a path stays inside the Downloads folder.
        tools.evaluate(click_download(blob, "../../escape.csv"))
        deadline = time.monotonic() + smoke.STEP_TIMEOUT_S
        while time.monotonic() < deadline and len(os.listdir(downloads)) < 4:
            time.sleep(0.2)
        time.sleep(0.5)
        outside = [p for p in files_under(work)
                   if "escape" in p and not p.startswith("home/Downloads/")]
        inside = [p for p in os.listdir(downloads) if "escape" in p]
        failures.check(not outside and len(inside) == 1,
                       "a suggested path cannot leave the Downloads folder", files_under(work))

        # window.print() reaches the print route; the scripted host writes the view as a PDF.
        tools.evaluate("setTimeout(() => window.print(), 0)")
        printed = wait_for_file(pdf_path, 5)
        failures.check(printed and open(pdf_path, "rb").read(5) == b"%PDF-",
                       "window.print() reached the print route", files_under(work))

        tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display],
                              capture_output=True, text=True, timeout=30).stdout
        windows = [line for line in tree.splitlines() if '"Merid Intelligence"' in line]
        failures.check(len(windows) == 1, "still one window after downloads and printing",
                       windows)
        shot = tools.send("Page.captureScreenshot", format="png")
        with open(os.path.join(args.results, "merid-desktop-downloads-page.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        if windows and shutil.which("xwd"):
            dump = subprocess.run(["xwd", "-silent", "-id", windows[0].split()[0], "-display",
                                   display], capture_output=True, timeout=30).stdout
            window_path = os.path.join(args.results, "merid-desktop-downloads.png")
            with open(window_path, "wb") as f:
                f.write(smoke.window_png(dump))
            print(f"screenshot of the window: {window_path}")
        if args.native_binary:
            stop(host)  # one host on the profile at a time
            native_dialog(args.native_binary, env, display, failures, args.results)
    except Exception as error:  # noqa: BLE001 - any failure of the run is a test failure
        traceback.print_exc()
        failures.check(False, "the run completed", repr(error))
    finally:
        stop(host)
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

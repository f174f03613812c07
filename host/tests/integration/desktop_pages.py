#!/usr/bin/python3
"""Screenshots of the interface's pages as the desktop window draws them (its engine is older
than the browsers the interface is otherwise checked in), for looking at beside the same pages
in Chromium. Starts a seeded service and the real desktop executable under Xvfb, signs in as the
first demo user of the given role and saves one PNG per page.

usage: desktop_pages.py --binary merid-desktop --server merid-server --results DIR
                        [--role attorney] [--case N] [PAGE ...]
PAGE is an address inside the interface ("/cases/{case}?tab=Docket"); "{case}" is the case
chosen. Without pages, the portfolio, every case tab, the assistant, the viewer, the pipeline
and the reports are taken.
"""

import argparse
import base64
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_smoke as smoke  # noqa: E402  the window, Xvfb and DevTools helpers
import folder_ingest_smoke as ingest  # noqa: E402  the seeded service and sign-in helpers

DEFAULT_PAGES = [
    "/cases",
    "/cases/{case}?tab=Overview",
    "/cases/{case}?tab=Modules",
    "/cases/{case}?tab=Documents",
    "/cases/{case}?tab=Docket",
    "/cases/{case}?tab=Defense",
    "/cases/{case}?tab=Coverage",
    "/cases/{case}?chat=1",
    "/cases/{case}?sidecar=preview&doc={doc}",
    "/pipeline",
    "/reports",
]


def enter_private_network():
    """Re-runs this script in a new network namespace (root only), so the service may take the
    desktop's fixed address; returns when already inside (or when that is not possible)."""
    if os.environ.get("MERID_SMOKE_NETNS") == "1":
        ingest.bring_loopback_up()
        return
    if os.geteuid() == 0 and shutil.which("unshare"):
        env = dict(os.environ, MERID_SMOKE_NETNS="1")
        os.execvpe("unshare", ["unshare", "--net", sys.executable, os.path.abspath(__file__),
                               *sys.argv[1:]], env)


def demo_user(data_dir, role):
    with open(os.path.join(data_dir, "initial-credentials.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            email, password, user_role = line.rstrip("\n").split("\t")[:3]
            if user_role.strip() == role and not email.startswith("new."):
                return email.strip(), password
    raise RuntimeError(f"no demo {role}")


def file_name(page):
    name = page.strip("/").replace("/", "-").replace("?", "-").replace("&", "-")
    return "desktop-" + "".join(c if c.isalnum() or c in "-_=" else "_" for c in name) + ".png"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--role", default="attorney")
    parser.add_argument("--case", type=int)
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    enter_private_network()
    os.makedirs(args.results, exist_ok=True)

    work = tempfile.mkdtemp(prefix="merid-desktop-pages-")
    data_dir = os.path.join(work, "service")
    os.makedirs(data_dir)
    service_log = open(os.path.join(args.results, "merid-server.log"), "w", encoding="utf-8")
    host_log = open(os.path.join(args.results, "merid-desktop.log"), "w", encoding="utf-8")
    service = host = xvfb = None
    try:
        service = ingest.start_service(args.server, data_dir, service_log)
        email, password = demo_user(data_dir, args.role)
        token = ingest.api("/api/auth/login", body={"email": email, "password": password})[
            "access_token"]
        case_id = args.case or ingest.api("/api/cases?limit=5", token)["cases"][0]["id"]
        docs = ingest.api(f"/api/cases/{case_id}", token).get("documents", [])
        pdf = next((d["id"] for d in docs if d.get("content_type") == "application/pdf"), 0)

        xvfb, display = smoke.start_xvfb()
        port = smoke.free_port()
        env = smoke.host_env(display, port, work, os.path.join(work, "home"))
        os.makedirs(env["HOME"], exist_ok=True)
        host = subprocess.Popen([args.binary], env=env, stdout=host_log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        tools = smoke.DevTools(smoke.page_target(port)[0]["webSocketDebuggerUrl"])
        tools.send("Page.enable")
        tools.wait_for("document.querySelector('input[name=email]') !== null", "the sign-in page")
        ingest.type_into(tools, "input[name=email]", email)
        ingest.type_into(tools, "input[name=password]", password)
        ingest.click_button(tools, "Sign in")
        tools.wait_for("Boolean(localStorage.getItem('tarsel_session'))", "the session")

        for page in args.pages or DEFAULT_PAGES:
            address = page.replace("{case}", str(case_id)).replace("{doc}", str(pdf))
            tools.send("Page.navigate", url=f"merid://app{address}")
            time.sleep(1.0)
            tools.wait_for("document.readyState === 'complete'", address)
            # Let first reads answer and drawing settle before the picture.
            time.sleep(3.0)
            shot = tools.send("Page.captureScreenshot", format="png")
            path = os.path.join(args.results, file_name(page))
            with open(path, "wb") as f:
                f.write(base64.b64decode(shot["data"]))
            print(path)
        return 0
    finally:
        for process in (host, service):
            if process and process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
        if xvfb:
            xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

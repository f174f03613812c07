"""The agent gateway against the service's own paths for the same user.

  list_cases        POST /mcp tools/call list_cases with an attorney's personal key against
                    GET /api/cases with that attorney's JWT. Goal: gateway p50 at most 1.2x.
  search_documents  the gateway tool's run against the assistant's retrieval for the same
                    question, user and case, in process on the service's store
                    (merid-bench-gateway-search). Goal: at most 1.1x.
"""
import json
import os
import subprocess

ATTORNEY = "eleanor.whitcombe@whitcombe.example"
QUERY = "how did the accident happen on the ladder"


def _wrk_post(ctx, url, key, session, body):
    bench = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    env = dict(os.environ, BENCH_BODY=json.dumps(body), BENCH_SESSION=session,
               BENCH_MEASURE_LUA=os.path.join(bench, "wrk", "measure.lua"))
    cpu = os.environ.get("BENCH_CLIENT_CPU", "1")
    conns = os.environ.get("BENCH_CONNECTIONS", "16")
    base = ["taskset", "-c", cpu, "wrk", "-t1", f"-c{conns}", "-H", "Authorization: Bearer " + key,
            "-s", os.path.join(os.path.dirname(os.path.abspath(__file__)), "mcp_post.lua")]
    warmup = os.environ.get("BENCH_WARMUP", "2")
    duration = os.environ.get("BENCH_DURATION", "7")
    subprocess.run(base + [f"-d{warmup}s", url], check=True, env=env, stdout=subprocess.DEVNULL)
    out = subprocess.run(base + [f"-d{duration}s", url], check=True, env=env, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        if line.startswith("RESULT"):
            v = dict(kv.split("=") for kv in line.split()[1:])
            return {"rps": int(v["requests"]) / (int(v["duration_us"]) / 1e6),
                    "p50_ms": int(v["p50_us"]) / 1000, "p99_ms": int(v["p99_us"]) / 1000,
                    "errors": int(v["errors"]) + int(v["non2xx"])}
    raise SystemExit("bench: wrk printed no result")


def _rpc(service, key, session, body):
    import http.client
    c = http.client.HTTPConnection("127.0.0.1", service.port, timeout=60)
    headers = {"Content-Type": "application/json", "Authorization": "Bearer " + key,
               "Accept": "application/json, text/event-stream"}
    if session:
        headers["Mcp-Session-Id"] = session
    c.request("POST", "/mcp", json.dumps(body), headers)
    r = c.getresponse()
    data = r.read()
    sid = r.getheader("Mcp-Session-Id")
    c.close()
    return r.status, json.loads(data) if data else None, sid


def measure(ctx):
    service, say, progress = ctx["service"], ctx["say"], ctx["progress"]
    jwt = service.sign_in(ATTORNEY)
    status, body, _ = service.request("POST", "/api/portal/credentials",
                                      {"label": "Gateway benchmark"}, token=jwt)
    if status != 201:
        raise SystemExit(f"bench: issuing a personal key answered {status}")
    key = json.loads(body)["token"]
    status, _, session = _rpc(service, key, None, {
        "jsonrpc": "2.0", "id": 1, "method": "initialize",
        "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                   "clientInfo": {"name": "bench", "version": "1"}}})
    if status != 200 or not session:
        raise SystemExit(f"bench: initialize answered {status}")
    call = {"jsonrpc": "2.0", "id": 2, "method": "tools/call",
            "params": {"name": "list_cases", "arguments": {}}}
    status, answer, _ = _rpc(service, key, session, call)
    own = json.loads(service.request("GET", "/api/cases", token=jwt)[1])["cases"]
    listed = json.loads(answer["result"]["content"][0]["text"])["cases"]
    if status != 200 or [c["id"] for c in listed] != [c["id"] for c in own]:
        raise SystemExit("bench: the gateway's list_cases and GET /api/cases differ")

    base = f"http://127.0.0.1:{service.port}"
    progress("measuring GET /api/cases with the attorney's JWT")
    a = ctx["wrk"](base + "/api/cases", jwt)
    progress("measuring list_cases through the gateway with the attorney's key")
    b = _wrk_post(ctx, base + "/mcp", key, session, call)
    ratio = b["p50_ms"] / a["p50_ms"] if a["p50_ms"] else 0.0
    say(f"  list_cases via the gateway against GET /api/cases ({len(own)} cases, same user)")
    for name, r in (("GET /api/cases", a), ("gateway list_cases", b)):
        say(f"    {name:19} {r['rps']:8.0f} req/s  p50 {r['p50_ms']:6.2f} ms  "
            f"p99 {r['p99_ms']:6.2f} ms  errors {r['errors']}")
    say(f"    gateway/API p50 {ratio:.2f} (goal: at most 1.2): "
        f"{'met' if ratio <= 1.2 else 'MISSED'}")

    me = json.loads(service.request("GET", "/api/auth/me", token=jwt)[1])
    case_id = next(c["id"] for c in own if c.get("doc_count", 0) > 0)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    tool = os.environ.get("MERID_BENCH_GATEWAY_BIN",
                          os.path.join(root, "build", "bin", "merid-bench-gateway-search"))
    if not os.access(tool, os.X_OK):
        say(f"  search_documents: {tool} is missing; run ./merid build")
        return
    progress("measuring search_documents against the assistant's retrieval")
    out = subprocess.run(
        ["taskset", "-c", ctx.get("server_cpu", os.environ.get("BENCH_SERVER_CPU", "0")), tool,
         os.path.join(service.data, "merid.sqlite3"), str(me["id"]), me["role"],
         str(me.get("org_id") or 0), str(case_id), QUERY, "400"],
        check=True, capture_output=True, text=True).stdout
    v = dict(kv.split("=") for kv in out.split("RESULT", 1)[1].split())
    r = float(v["ratio"])
    say(f"  search_documents against the assistant's retrieval (case {case_id}, in process)")
    say(f"    assistant retrieval p50 {float(v['assistant_p50_ms']):6.2f} ms  "
        f"p95 {float(v['assistant_p95_ms']):6.2f} ms  passages {v['passages_assistant']}")
    say(f"    gateway tool        p50 {float(v['tool_p50_ms']):6.2f} ms  "
        f"p95 {float(v['tool_p95_ms']):6.2f} ms  passages {v['passages_tool']}")
    say(f"    tool/assistant p50 {r:.2f} (goal: at most 1.1): {'met' if r <= 1.1 else 'MISSED'}")

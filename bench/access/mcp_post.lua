-- wrk script: one MCP tools/call over POST in the session BENCH_SESSION, body BENCH_BODY; the
-- result line comes from bench/wrk/measure.lua (BENCH_MEASURE_LUA).
dofile(os.getenv("BENCH_MEASURE_LUA"))
wrk.method = "POST"
wrk.body = os.getenv("BENCH_BODY")
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Accept"] = "application/json, text/event-stream"
wrk.headers["Mcp-Session-Id"] = os.getenv("BENCH_SESSION")

-- wrk script for bench/run.
--   BENCH_THINK_MS  when set and > 0, every connection waits this long before each request
--                   (wrk's delay hook), which paces the load at about
--                   connections * 1000 / BENCH_THINK_MS requests per second. wrk starts its
--                   latency clock when the request is written, so the wait is not counted.
-- At the end it prints one machine-readable line that bench/run parses:
--   RESULT requests=N duration_us=N p50_us=N p90_us=N p99_us=N max_us=N errors=N non2xx=N

local think_ms = tonumber(os.getenv("BENCH_THINK_MS") or "0") or 0

if think_ms > 0 then
  function delay()
    return think_ms
  end
end

function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format(
    "RESULT requests=%d duration_us=%d p50_us=%d p90_us=%d p99_us=%d max_us=%d errors=%d non2xx=%d\n",
    summary.requests, summary.duration,
    latency:percentile(50), latency:percentile(90), latency:percentile(99), latency.max,
    e.connect + e.read + e.write + e.timeout, e.status))
end

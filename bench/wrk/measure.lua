-- wrk script for bench/run.
--   BENCH_RATE  when set and > 0, paces the requests at this many per second (wrk -t1): every
--               request gets a send slot 1/BENCH_RATE after the previous one, and a
--               connection that is ready early waits for its slot (wrk's delay hook). If all
--               connections are busy when a slot comes, the request goes as soon as one is
--               free and the schedule goes on from there, so slow answers lower the rate
--               reached instead of bunching requests up. wrk starts a request's latency clock
--               when it writes the request, so the wait is not counted.
-- At the end it prints one machine-readable line that bench/run parses:
--   RESULT requests=N duration_us=N p50_us=N p90_us=N p99_us=N max_us=N errors=N non2xx=N

local rate = tonumber(os.getenv("BENCH_RATE") or "0") or 0

if rate > 0 then
  local ffi = require("ffi")
  ffi.cdef [[
    typedef struct { long tv_sec; long tv_nsec; } bench_clock_value;
    int clock_gettime(int clk_id, bench_clock_value *tp);
  ]]
  local ts = ffi.new("bench_clock_value")
  local CLOCK_MONOTONIC = 1
  local function now_ms()
    ffi.C.clock_gettime(CLOCK_MONOTONIC, ts)
    return tonumber(ts.tv_sec) * 1000 + tonumber(ts.tv_nsec) / 1e6
  end
  local interval = 1000 / rate
  local next_slot = nil

  function delay()
    local now = now_ms()
    if next_slot == nil or next_slot < now then
      next_slot = now
    end
    local wait = next_slot - now
    next_slot = next_slot + interval
    return math.floor(wait + 0.5)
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

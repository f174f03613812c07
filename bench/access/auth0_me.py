"""The me read with an Auth0 access token against the same read with the service's own JWT."""

ATTORNEY = "eleanor.whitcombe@whitcombe.example"


def measure(ctx):
    service, tenant, say, progress = ctx["service"], ctx["tenant"], ctx["say"], ctx["progress"]
    jwt = service.sign_in(ATTORNEY)
    auth0 = tenant.token(ctx["domain"], ctx["audience"], "google-oauth2|bench-attorney", ATTORNEY)
    # Both tokens name the same account and get the same record (the first Auth0 read links
    # the account to the token's subject, so it goes first).
    theirs = service.request("GET", "/api/auth/me", token=auth0)
    own = service.request("GET", "/api/auth/me", token=jwt)
    if own[0] != 200 or theirs[0] != 200 or own[1] != theirs[1]:
        raise SystemExit(f"bench: the two me reads differ ({own[0]} {own[1][:200]!r} / "
                         f"{theirs[0]} {theirs[1][:200]!r})")
    url = f"http://127.0.0.1:{service.port}/api/auth/me"
    progress("measuring the me read with the service's JWT")
    a = ctx["wrk"](url, jwt)
    progress("measuring the me read with an Auth0 token")
    b = ctx["wrk"](url, auth0)
    ratio = b["rps"] / a["rps"] if a["rps"] else 0.0
    say("  me read (GET /api/auth/me, same user)")
    for name, r in (("own JWT (HS256)", a), ("Auth0 (RS256)", b)):
        say(f"    {name:17} {r['rps']:8.0f} req/s  p50 {r['p50_ms']:6.2f} ms  "
            f"p99 {r['p99_ms']:6.2f} ms  errors {r['errors']}")
    say(f"    Auth0/own throughput {ratio:.2f} (goal: at least 0.8): "
        f"{'met' if ratio >= 0.8 else 'MISSED'}")
    fetches = tenant.key_set_fetches
    say(f"    key-set fetches during the run: {fetches} (goal: 1): "
        f"{'met' if fetches == 1 else 'MISSED'}")

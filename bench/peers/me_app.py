"""The `me` endpoint as a small team would write it in FastAPI: the peer that bench/run
measures merid-server against.

It does the same work per request as the service: verifies the HS256 bearer token with the
service's own signing key (standard library hmac/hashlib), reads the user's row from the
service's SQLite file with the standard sqlite3 module, and answers the same JSON record.

Settings come from the environment:
  MERID_BENCH_DB        path of the service's merid.sqlite3 (opened read-only)
  MERID_BENCH_KEY_FILE  path of the service's jwt-signing.key (first line is the key)

Run: uvicorn --app-dir bench/peers me_app:app --host 127.0.0.1 --port PORT
"""

import base64
import hashlib
import hmac
import json
import os
import sqlite3
import time

from fastapi import Depends, FastAPI, HTTPException, Request

DB_PATH = os.environ["MERID_BENCH_DB"]
with open(os.environ["MERID_BENCH_KEY_FILE"], encoding="utf-8") as _f:
    SIGNING_KEY = _f.readline().rstrip("\n").encode()

# One connection for the single event loop; the service writes the same file in WAL mode,
# so a read-only reader never blocks it.
_db = sqlite3.connect(f"file:{DB_PATH}?mode=ro", uri=True, check_same_thread=False)
_db.execute("PRAGMA query_only = 1")

USER_QUERY = (
    "SELECT id, email, full_name, role, org_id, color, password_hash, google_subject, is_active "
    "FROM users WHERE id = ?"
)

app = FastAPI(openapi_url=None, docs_url=None, redoc_url=None)


def _b64url_decode(part: str) -> bytes:
    return base64.urlsafe_b64decode(part + "=" * (-len(part) % 4))


def _unauthorized() -> HTTPException:
    return HTTPException(status_code=401, detail="Not authenticated.")


def verify_access_token(token: str) -> int:
    """Returns the user id of a valid, unexpired access token; raises 401 otherwise."""
    parts = token.split(".")
    if len(parts) != 3:
        raise _unauthorized()
    try:
        header = json.loads(_b64url_decode(parts[0]))
        payload = json.loads(_b64url_decode(parts[1]))
        signature = _b64url_decode(parts[2])
    except ValueError:
        raise _unauthorized()
    expected = hmac.new(SIGNING_KEY, f"{parts[0]}.{parts[1]}".encode(), hashlib.sha256).digest()
    if not hmac.compare_digest(signature, expected):
        raise _unauthorized()
    if not isinstance(header, dict) or header.get("alg") != "HS256":
        raise _unauthorized()
    if not isinstance(payload, dict) or payload.get("typ") != "access":
        raise _unauthorized()
    sub, exp = payload.get("sub"), payload.get("exp")
    if not isinstance(sub, str) or not sub.isdigit() or not isinstance(exp, int):
        raise _unauthorized()
    if exp <= time.time():
        raise _unauthorized()
    return int(sub)


async def current_user(request: Request) -> tuple:
    auth = request.headers.get("authorization", "")
    scheme, _, token = auth.partition(" ")
    if scheme.lower() != "bearer" or not token:
        raise _unauthorized()
    user_id = verify_access_token(token)
    row = _db.execute(USER_QUERY, (user_id,)).fetchone()
    if row is None or not row[8]:
        raise _unauthorized()
    return row


@app.get("/api/auth/me")
async def me(user: tuple = Depends(current_user)) -> dict:
    uid, email, full_name, role, org_id, color, password_hash, google_subject, _ = user
    return {
        "id": str(uid),
        "role": role,
        "full_name": full_name,
        "email": email,
        "color": color,
        "org_id": org_id,
        "google_login": google_subject is not None,
        "password_login": password_hash is not None,
    }

// A real MCP client (the SDK's Streamable HTTP transport) against the seeded service: tools per
// role, firm boundaries for attorney keys, portfolio reach for operator keys, quotes at their
// cited ranges, revocation mid-session, and the session and origin rules.
//   MERID_SERVER_BIN  the service binary
//   MERID_UI_DIR      the interface folder whose node_modules holds @modelcontextprotocol/sdk
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const uiDir = process.env.MERID_UI_DIR;
const serverBin = process.env.MERID_SERVER_BIN;
assert.ok(uiDir && serverBin, "MERID_UI_DIR and MERID_SERVER_BIN are set");
const require = createRequire(path.join(uiDir, "package.json"));
const { Client } = require("@modelcontextprotocol/sdk/client/index.js");
const {
  StreamableHTTPClientTransport,
} = require("@modelcontextprotocol/sdk/client/streamableHttp.js");

const ELEANOR = "eleanor.whitcombe@whitcombe.example"; // attorney, first firm
const VIEWER = "tom.galloway@whitcombe.example"; // viewer, first firm
const CFO = "priya.nandakumar@whitcombe.example"; // cfo, first firm
const SOFIA = "sofia.castellano@castellanobrandt.example"; // attorney, second firm
const ADMIN = "admin@merid.example";

let proc;
let dataDir;
let base;
const jwt = {};
const keys = {};
const clients = [];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function api(method, target, token, body) {
  const res = await fetch(base + target, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      ...(body === undefined ? {} : { "Content-Type": "application/json" }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, body: text ? JSON.parse(text) : null };
}

async function connect(key) {
  const transport = new StreamableHTTPClientTransport(new URL(base + "/mcp"), {
    requestInit: { headers: { Authorization: `Bearer ${key}` } },
  });
  const client = new Client({ name: "merid-gateway-test", version: "1.0.0" });
  await client.connect(transport);
  clients.push(client);
  return { client, transport };
}

async function call(client, name, args = {}) {
  const r = await client.callTool({ name, arguments: args });
  const text = r.content?.[0]?.text ?? "";
  return { isError: r.isError === true, text, value: r.isError ? null : JSON.parse(text) };
}

before(async () => {
  dataDir = mkdtempSync(path.join(tmpdir(), "merid-mcp-"));
  const portFile = path.join(dataDir, "port");
  proc = spawn(
    serverBin,
    [
      "--data-dir",
      path.join(dataDir, "data"),
      "--listen",
      "127.0.0.1:0",
      "--port-file",
      portFile,
      "--seed",
      "demo",
      "--seed-cases",
      "6",
      "--log-level",
      "warn",
      "--stream-pace-ms",
      "0",
    ],
    { stdio: ["ignore", "inherit", "inherit"], env: { PATH: process.env.PATH } },
  );
  for (let i = 0; i < 600 && !existsSync(portFile); i++) await sleep(100);
  let port = "";
  for (let i = 0; i < 50 && !port; i++) {
    port = readFileSync(portFile, "utf8").trim();
    if (!port) await sleep(100);
  }
  base = `http://127.0.0.1:${port}`;
  const lines = readFileSync(path.join(dataDir, "data", "initial-credentials.txt"), "utf8").split(
    "\n",
  );
  for (const line of lines) {
    const [email, password] = line.split("\t");
    if (!email || email.startsWith("#") || !password) continue;
    const r = await fetch(base + "/api/auth/login", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email, password }),
    });
    if (r.ok) jwt[email] = (await r.json()).access_token;
  }
  // Documents are searchable once the seed's processing has run.
  for (let i = 0; i < 600; i++) {
    const s = await api("GET", "/api/pipeline/queue/stats", jwt[ADMIN]);
    if (s.body.queued === 0 && s.body.active === 0 && s.body.pending_runnable === 0) break;
    await sleep(200);
  }
  for (const email of [ELEANOR, VIEWER, CFO, SOFIA]) {
    const r = await api("POST", "/api/portal/credentials", jwt[email], {
      label: `Gateway test ${email}`,
    });
    assert.equal(r.status, 201);
    keys[email] = r.body.token;
  }
  const op = await api("POST", "/api/admin/mcp/operator-credentials", jwt[ADMIN], {
    name: "Gateway test operator",
  });
  assert.equal(op.status, 201);
  keys.operator = op.body.token;
});

after(async () => {
  for (const c of clients) await c.close().catch(() => {});
  proc?.kill("SIGTERM");
  await new Promise((r) => (proc.exitCode !== null ? r() : proc.once("exit", r)));
  rmSync(dataDir, { recursive: true, force: true });
});

async function caseIds(email) {
  const r = await api("GET", "/api/cases", jwt[email]);
  assert.equal(r.status, 200);
  return new Set(r.body.cases.map((c) => c.id));
}

test("each role's key lists exactly the tools it may call", async () => {
  const want = {
    [ELEANOR]: ["ask_question", "get_case", "list_cases", "read_document", "search_documents"],
    [VIEWER]: ["get_case", "list_cases", "read_document", "search_documents"],
    [CFO]: [],
    operator: ["ask_question", "get_case", "list_cases", "read_document", "search_documents"],
  };
  for (const [who, names] of Object.entries(want)) {
    const { client } = await connect(keys[who]);
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((t) => t.name).sort(), names, who);
    for (const t of tools) assert.equal(t.annotations?.readOnlyHint, true, t.name);
  }
  const { client } = await connect(keys[CFO]);
  await assert.rejects(
    client.callTool({ name: "list_cases", arguments: {} }),
    /-32602|Unknown tool/,
  );
});

test("an attorney's key reaches only its firm's cases and passages", async () => {
  const own = await caseIds(ELEANOR);
  const other = await caseIds(SOFIA);
  assert.ok(own.size > 0 && other.size > 0);
  const foreign = [...other].find((id) => !own.has(id));
  assert.ok(foreign, "the second firm has a case the first does not see");

  const { client } = await connect(keys[ELEANOR]);
  const listed = await call(client, "list_cases");
  assert.deepEqual(new Set(listed.value.cases.map((c) => c.id)), own);

  const hidden = await call(client, "get_case", { case_id: foreign });
  const missing = await call(client, "get_case", { case_id: 987654 });
  assert.equal(hidden.isError, true);
  assert.deepEqual([hidden.text], [missing.text], "another firm's case answers as unknown");

  const scoped = await call(client, "search_documents", {
    query: "accident report",
    case_id: foreign,
  });
  assert.equal(scoped.isError, true);
  assert.equal(scoped.text, hidden.text);

  const everywhere = await call(client, "search_documents", {
    query: "accident fell injury",
    limit: 20,
  });
  assert.ok(everywhere.value.passages.length > 0, "the firm's own documents are found");
  for (const p of everywhere.value.passages)
    assert.ok(own.has(p.case_id), `passage of case ${p.case_id}`);

  // A document of the other firm is unknown too.
  const { client: sofia } = await connect(keys[SOFIA]);
  const theirs = await call(sofia, "search_documents", {
    query: "accident fell injury",
    case_id: foreign,
  });
  assert.ok(theirs.value.passages.length > 0);
  const doc = await call(client, "read_document", {
    document_id: theirs.value.passages[0].document_id,
  });
  assert.equal(doc.isError, true);
  assert.match(doc.text, /not found/i);
});

test("an operator key sees every firm's cases", async () => {
  const all = await caseIds(ADMIN);
  const { client } = await connect(keys.operator);
  const listed = await call(client, "list_cases");
  assert.deepEqual(new Set(listed.value.cases.map((c) => c.id)), all);
  for (const id of [...(await caseIds(ELEANOR)), ...(await caseIds(SOFIA))]) assert.ok(all.has(id));
});

test("ask_question's quotes sit at their cited ranges", async () => {
  const { client } = await connect(keys[ELEANOR]);
  const listed = await call(client, "list_cases");
  const caseId = listed.value.cases.find((c) => c.doc_count > 0).id;
  const asked = await call(client, "ask_question", {
    question: "How did the accident happen?",
    case_id: caseId,
  });
  assert.equal(asked.isError, false, asked.text);
  assert.ok(asked.value.citations.length > 0, "the answer cites its sources");
  assert.equal(asked.value.receipt.case_id, caseId);
  for (const c of asked.value.citations) {
    const loc = c.source_locator;
    const read = await call(client, "read_document", {
      document_id: c.document_id,
      start_page: loc.page_start,
      page_count: 1,
    });
    assert.equal(read.isError, false, read.text);
    const page = read.value.pages[0];
    assert.equal(page.page, loc.page_start);
    assert.ok(
      loc.char_start >= page.char_start && loc.char_end <= page.char_end,
      "the range lies on its page",
    );
    const atRange = page.text.slice(
      loc.char_start - page.char_start,
      loc.char_end - page.char_start,
    );
    assert.equal(atRange, c.quote, `quote of document ${c.document_id}`);
    assert.ok(asked.value.answer.includes(`Doc #${c.document_id}`));
  }
});

test("a key revoked mid-session fails its next call with 401", async () => {
  const issued = await api("POST", "/api/portal/credentials", jwt[ELEANOR], {
    label: "Revoked mid-session",
  });
  const { client } = await connect(issued.body.token);
  assert.ok((await client.listTools()).tools.length > 0);
  const revoked = await api(
    "POST",
    `/api/portal/credentials/${issued.body.credential.id}/revoke`,
    jwt[ELEANOR],
  );
  assert.equal(revoked.status, 200);
  await assert.rejects(client.listTools(), (e) => e.code === 401 || /401/.test(String(e)));
});

test("sessions belong to their key, end on DELETE, and foreign origins are refused", async () => {
  const { transport } = await connect(keys[ELEANOR]);
  const session = transport.sessionId;
  assert.ok(session);
  const raw = (key, headers = {}) =>
    fetch(base + "/mcp", {
      method: "POST",
      headers: {
        Authorization: `Bearer ${key}`,
        "Content-Type": "application/json",
        Accept: "application/json, text/event-stream",
        "Mcp-Session-Id": session,
        ...headers,
      },
      body: JSON.stringify({ jsonrpc: "2.0", id: 9, method: "tools/list" }),
    });
  assert.equal((await raw(keys[ELEANOR])).status, 200);
  assert.equal((await raw(keys[VIEWER])).status, 404, "another key's session is unknown");
  assert.equal((await raw(keys[ELEANOR], { Origin: "https://evil.example" })).status, 403);
  assert.equal(
    (await fetch(base + "/mcp", { headers: { Authorization: `Bearer ${keys[ELEANOR]}` } })).status,
    405,
  );
  await transport.terminateSession();
  assert.equal((await raw(keys[ELEANOR])).status, 404, "an ended session is unknown");
});

// The real service for page tests: a fresh database, a host account, a signed-in host and its socket.
import assert from "node:assert/strict";
import { spawn, spawnSync, execSync } from "node:child_process";
import { mkdtempSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import WebSocket from "ws";

export function chromiumPath() {
  return execSync("command -v chromium").toString().trim();
}

// Chromium refuses its sandbox as root; elsewhere it keeps it.
export function chromiumArgs(extra = []) {
  return [...(process.getuid?.() === 0 ? ["--no-sandbox"] : []), "--disable-gpu", ...extra];
}

export async function startService() {
  const serverPath = process.env.ZADIZO_SERVER;
  const dir = mkdtempSync(join(tmpdir(), "zadizo-page-"));
  const db = join(dir, "db.sqlite");
  const cli = (args, input) => {
    const r = spawnSync(serverPath, [...args, "--database", db], { input, encoding: "utf8" });
    assert.equal(r.status, 0, r.stderr);
    return r.stdout;
  };
  const portFile = join(dir, "port");
  let child;
  const serve = async (listen) => {
    rmSync(portFile, { force: true });
    child = spawn(serverPath, ["serve", "--listen", listen, "--database", db, "--port-file", portFile,
                               "--device-interval", "0"], { stdio: ["ignore", "inherit", "inherit"] });
    for (let i = 0; i < 400 && !existsSync(portFile); i++) await new Promise((r) => setTimeout(r, 25));
    return readFileSync(portFile, "utf8").trim();
  };
  const port = await serve("127.0.0.1:0");
  const base = `http://127.0.0.1:${port}`;
  const request = async (method, path, body, bearer) => {
    const headers = {};
    if (body !== undefined) headers["Content-Type"] = "application/json";
    if (bearer) headers.Authorization = "Bearer " + bearer;
    const r = await fetch(base + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    const text = await r.text();
    let json = {};
    try { json = JSON.parse(text); } catch { /* a page, not JSON */ }
    return { status: r.status, json, text };
  };
  const halt = () => {
    const running = child;
    if (running.exitCode !== null) return Promise.resolve();
    const exited = new Promise((resolve) => running.once("exit", resolve));
    running.kill("SIGTERM");
    return exited;
  };
  // An outage: the service stops for `ms` and starts again on the same port and database.
  const outage = async (ms) => {
    await halt();
    await new Promise((r) => setTimeout(r, ms));
    await serve(`127.0.0.1:${port}`);
  };
  const stop = async () => {
    await halt();
    rmSync(dir, { recursive: true, force: true });
  };
  return { base, cli, request, outage, stop };
}

// Signs a host in as the app does, approving the device code with the approval page's own cookie and header.
export async function signIn(service, email, password) {
  const code = (await service.request("POST", "/api/auth/device/code", { client_id: "zadizo-menubar" })).json;
  const page = await fetch(service.base + "/device");
  const cookie = page.headers.get("set-cookie").split(";")[0];
  const csrf = cookie.split("=")[1];
  const decided = await fetch(service.base + "/device/decide", {
    method: "POST", headers: { "Content-Type": "application/json", Cookie: cookie, "X-Zadizo-Csrf": csrf },
    body: JSON.stringify({ userCode: code.user_code, email, password, decision: "approve" }) });
  assert.equal(decided.status, 200);
  const token = await service.request("POST", "/api/auth/device/token", {
    grant_type: "urn:ietf:params:oauth:grant-type:device_code", device_code: code.device_code,
    client_id: "zadizo-menubar" });
  assert.equal(token.status, 200);
  return token.json.access_token;
}

// The host socket, keeping every text frame in arrival order.
export async function hostSocket(service, token) {
  const ws = new WebSocket(service.base.replace("http", "ws") + "/v3/host/socket",
                           { headers: { Authorization: "Bearer " + token } });
  const frames = [];
  const waiters = new Set();
  ws.on("message", (data, binary) => {
    if (binary) return;
    const text = data.toString();
    frames.push({ text, json: JSON.parse(text) });
    for (const w of waiters) w();
  });
  await new Promise((resolve, reject) => { ws.once("open", resolve); ws.once("error", reject); });
  return {
    frames,
    send: (text) => ws.send(text),
    close: () => ws.close(),
    // Where the frames stand now; `until` looks only at frames from there on.
    mark: () => frames.length,
    until(pred, from = 0, ms = 15000) {
      return new Promise((resolve, reject) => {
        const check = () => {
          const hit = frames.slice(from).find((f) => pred(f.json));
          if (!hit) return false;
          waiters.delete(check);
          clearTimeout(timer);
          resolve(hit.json);
          return true;
        };
        const timer = setTimeout(() => {
          waiters.delete(check);
          reject(new Error("no such frame; last: " + frames.at(-1)?.text));
        }, ms);
        waiters.add(check);
        check();
      });
    },
    snapshot(pred, from) {
      return this.until((f) => f.type === "lineup.snapshot" && pred(f), from);
    },
  };
}

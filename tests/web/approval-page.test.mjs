// The device sign-in approval page, used in headless Chromium as a person would, against the real service.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { execSync } from "node:child_process";
import { chromium } from "playwright-core";
import { shoot, audit } from "./pages.mjs";

const serverPath = process.env.ZADIZO_SERVER;
const dir = mkdtempSync(join(tmpdir(), "zadizo-page-"));
const db = join(dir, "db.sqlite");
let server, base, browser;

function cli(args, input) {
  const r = spawnSync(serverPath, [...args, "--database", db], { input, encoding: "utf8" });
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

async function post(path, body) {
  const r = await fetch(base + path, { method: "POST", headers: { "Content-Type": "application/json" },
                                       body: JSON.stringify(body) });
  return { status: r.status, json: await r.json() };
}

const newCode = async () => (await post("/api/auth/device/code", { client_id: "zadizo-menubar" })).json;
const poll = (code) => post("/api/auth/device/token", {
  grant_type: "urn:ietf:params:oauth:grant-type:device_code", device_code: code.device_code,
  client_id: "zadizo-menubar" });

before(async () => {
  // A name that would run script if the page ever wrote it as markup.
  cli(["host", "add", "ann@example.org", "Ann <img src=x onerror=\"window.pwned=1\">"], "correct horse\n");
  const portFile = join(dir, "port");
  server = spawn(serverPath, ["serve", "--listen", "127.0.0.1:0", "--database", db, "--port-file", portFile,
                              "--device-interval", "0"], { stdio: ["ignore", "inherit", "inherit"] });
  for (let i = 0; i < 400 && !existsSync(portFile); i++) await new Promise((r) => setTimeout(r, 25));
  base = `http://127.0.0.1:${readFileSync(portFile, "utf8").trim()}`;
  browser = await chromium.launch({ executablePath: execSync("command -v chromium").toString().trim(),
                                    args: ["--no-sandbox", "--disable-gpu"] });
});

after(async () => {
  await browser?.close();
  server?.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
});

test("approving in the browser grants the app its token", async () => {
  const code = await newCode();
  const page = await browser.newPage();
  await page.goto(code.verification_uri_complete);
  assert.equal(await page.inputValue("#code"), code.user_code);
  assert.equal((await poll(code)).json.error, "authorization_pending");
  await audit(page);
  await shoot(page, "approval-form");

  await page.fill("#email", "ann@example.org");
  await page.fill("#password", "wrong password");
  await page.click("#approve");
  await page.waitForSelector("#status.error");
  assert.match(await page.textContent("#status"), /not right/);
  await shoot(page, "approval-refused");

  await page.fill("#password", "correct horse");
  await page.click("#approve");
  await page.waitForSelector("#status:has-text('Signed in as')");
  assert.equal(await page.textContent("#status"),
               "Signed in as Ann <img src=x onerror=\"window.pwned=1\">. You can go back to your computer.");
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  assert.equal(await page.locator("img").count(), 0);
  await shoot(page, "approval-signed-in");

  const token = await poll(code);
  assert.equal(token.status, 200);
  const me = await fetch(base + "/v3/me", { headers: { Authorization: "Bearer " + token.json.access_token } });
  assert.equal((await me.json()).user.email, "ann@example.org");
  await page.close();
});

test("a double click on Approve signs in once and says so", async () => {
  const code = await newCode();
  const page = await browser.newPage();
  let decisions = 0;
  page.on("request", (r) => { if (r.url().endsWith("/device/decide")) decisions++; });
  await page.goto(code.verification_uri_complete);
  await page.fill("#email", "ann@example.org");
  await page.fill("#password", "correct horse");
  await page.dblclick("#approve");
  await page.waitForSelector("#status:has-text('Signed in as')");
  // A late second answer would overwrite the success.
  await new Promise((r) => setTimeout(r, 500));
  assert.match(await page.textContent("#status"), /^Signed in as/);
  assert.equal(decisions, 1);
  assert.equal((await poll(code)).status, 200);
  await page.close();
});

test("denying in the browser refuses the app", async () => {
  const code = await newCode();
  const page = await browser.newPage();
  await page.goto(base + "/device");
  await page.fill("#code", code.user_code.toLowerCase());
  await page.click("#deny");
  await page.waitForSelector("#status:has-text('denied')");
  assert.equal((await poll(code)).json.error, "access_denied");
  await page.close();
});

test("another site cannot approve through the page", async () => {
  const code = await newCode();
  const page = await browser.newPage();
  await page.goto(base + "/device");
  // A request without the page's token, as a form posted from another site would be, is refused.
  const forged = await page.evaluate(async ([url, userCode]) => {
    const r = await fetch(url + "/device/decide", { method: "POST", credentials: "include",
      body: JSON.stringify({ userCode, email: "ann@example.org", password: "correct horse", decision: "approve" }) });
    return r.status;
  }, [base, code.user_code]);
  assert.equal(forged, 403);
  assert.equal((await poll(code)).json.error, "authorization_pending");
  await page.close();
});

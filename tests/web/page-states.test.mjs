// The guests' pages in the states their users meet, at phone and laptop size: what each says, the audit of
// its controls, and a screenshot of each state in the test output.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { startService, signIn, hostSocket, chromiumPath, chromiumArgs } from "./service.mjs";
import { sizes, shoot, audit } from "./pages.mjs";

let service, browser, bearer, host;

const api = (method, path, body) => service.request(method, "/v3/host" + path, body, bearer);

before(async () => {
  service = await startService();
  service.cli(["host", "add", "ann@example.org", "Ann"], "correct horse\n");
  bearer = await signIn(service, "ann@example.org", "correct horse");
  host = await hostSocket(service, bearer);
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs() });
});

after(async () => {
  await browser?.close();
  host?.close();
  await service?.stop();
});

// A fresh event for each test; the one before ends first.
async function launch(name, audienceJoining = true) {
  await api("POST", "/event/end");
  const seen = host.mark();
  assert.equal((await api("POST", "/event/launch", { name, audienceJoining })).status, 200);
  return (await host.snapshot((s) => s.event?.name === name, seen)).event;
}

async function invite(email) {
  const seen = host.mark();
  assert.equal((await api("POST", "/presenters", { email })).status, 200);
  const s = await host.snapshot((s) => s.presenters.some((p) => p.email === email), seen);
  return s.presenters.find((p) => p.email === email);
}

async function endEvent() {
  const seen = host.mark();
  assert.equal((await api("POST", "/event/end")).status, 200);
  await host.snapshot((s) => s.event === null, seen);
}

// A presenter invited to the current event, with their page open on a laptop.
async function presenterOnLaptop(email) {
  const me = await invite(email);
  const ctx = await laptop();
  const page = await ctx.newPage();
  await page.goto(me.link);
  return { me, ctx, page };
}

const phone = (options = {}) => browser.newContext({ viewport: sizes.phone, isMobile: true, hasTouch: true, ...options });
const laptop = () => browser.newContext({ viewport: sizes.laptop });

test("the join page: readable while loading, closed on load, waiting, and told when the event ends", async () => {
  const closed = await launch("Closed night", false);
  const ctx = await phone();
  const page = await ctx.newPage();
  await page.goto(closed.joinUrl);
  // Said before anyone types a name.
  await page.waitForSelector("#status:text-is('The host is not taking requests right now.')");
  assert.equal(await page.locator("#form").isHidden(), true);
  await shoot(page, "join-closed");

  const event = await launch("Demo night");
  let release;
  const held = new Promise((r) => { release = r; });
  await page.route("**/v3/join/*", async (route) => { await held; await route.continue(); });
  await page.goto(event.joinUrl);
  await page.waitForSelector("#loading:visible:text-is('Finding the event…')");
  await shoot(page, "join-loading");
  release();
  await page.waitForSelector("#form:visible");
  await page.unroute("**/v3/join/*");
  assert.equal(await page.textContent("#event"), "Demo night");
  await audit(page);
  await shoot(page, "join-form");

  const seen = host.mark();
  await page.fill("#name", "Gus");
  await page.click("#ask");
  await host.snapshot((s) => s.requests.length === 1, seen);
  await page.waitForSelector("#status:has-text('with the host')");
  await shoot(page, "join-waiting");

  await endEvent();
  await page.waitForSelector("#status:text-is('This event has ended.')");
  assert.equal(await page.locator("#form").isHidden(), true);
  await shoot(page, "join-ended");
  // Coming back to the link later says the same.
  await page.reload();
  await page.waitForSelector("#status:text-is('This event has ended.')");
  assert.equal(await page.locator("#form").isHidden(), true);
  await ctx.close();
});

test("the presenter page says on stage in its title and an announced banner, and tells the event's end",
  async () => {
    await launch("Talks");
    await invite("ahead@example.org");
    const { me, ctx, page } = await presenterOnLaptop("bea@example.org");
    await page.waitForSelector("#place:text-is('1 presenter before you.')");
    assert.equal(await page.title(), "Your presentation · Talks");
    assert.equal(await page.textContent("#banner"), "");
    await audit(page);
    await shoot(page, "presenter-in-line");

    let seen = host.mark();
    assert.equal((await api("POST", "/bring-up", { presenterId: me.id })).status, 200);
    await host.snapshot((s) => s.live?.presenterId === me.id, seen);
    await page.waitForFunction(() => document.title === "On stage · Talks");
    assert.equal(await page.getAttribute("#banner", "role"), "alert");
    assert.equal(await page.textContent("#banner"), "You're on stage");
    assert.equal(await page.textContent("#place"), "Share your screen now.");
    await shoot(page, "presenter-on-stage");

    seen = host.mark();
    assert.equal((await api("POST", "/end")).status, 200);
    await page.waitForSelector("#place:text-is('You\\'ve presented. Thank you!')");
    assert.equal(await page.title(), "Your presentation · Talks");
    assert.equal(await page.textContent("#banner"), "");

    await endEvent();
    await page.waitForSelector("#place:text-is('This event has ended.')");
    assert.equal(await page.locator("#share").isHidden(), true);
    await shoot(page, "presenter-ended");
    await ctx.close();
  });

test("a phone that cannot share a screen offers its presenter link for a computer", async () => {
  await launch("Phones");
  const me = await invite("cy@example.org");
  const ctx = await phone({ permissions: ["clipboard-read", "clipboard-write"] });
  await ctx.addInitScript(() => { delete MediaDevices.prototype.getDisplayMedia; });
  const page = await ctx.newPage();
  await page.goto(me.link);
  await page.waitForSelector("#noshare:visible:has-text('can\\'t share a screen')");
  assert.equal(await page.locator("#share").isHidden(), true);
  assert.equal(await page.inputValue("#link"), me.link);
  await page.click("#copy");
  await page.waitForSelector("#copied:text-is('Link copied.')");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), me.link);
  await audit(page);
  await shoot(page, "presenter-no-sharing");
  await ctx.close();
});

// Claims the phone invitation through the page and has the host approve it; `judged` audits and records
// the steps on the way.
async function pairPhone(page, judged = false) {
  const mint = await api("POST", "/remote");
  assert.equal(mint.status, 200);
  await page.goto(mint.json.url);
  if (judged) {
    await audit(page);
    await shoot(page, "remote-claim");
  }
  let seen = host.mark();
  await page.click("#ask");
  const asked = (await host.snapshot((s) => s.remotes.some((r) => r.connected), seen)).remotes[0];
  await page.waitForFunction((code) => document.getElementById("code").textContent === code, asked.code);
  if (judged) await shoot(page, "remote-pairing");
  seen = host.mark();
  const endsBy = new Date(Date.now() + 60 * 60 * 1000).toISOString();
  assert.equal((await api("POST", `/remotes/${asked.id}/approve`, { endsBy })).status, 200);
  await page.waitForSelector("#controls:visible");
  return page.evaluate((k) => sessionStorage.getItem(k), "zadizo-remote-" + mint.json.url.split("/").pop());
}

test("the phone's commands name what they act on, so a double tap brings up one presenter", async () => {
  await launch("Remote night");
  const first = await invite("first@example.org");
  const second = await invite("second@example.org");
  const ctx = await phone();
  const page = await ctx.newPage();
  const token = await pairPhone(page, true);
  await page.waitForSelector("#bringLabel:text-is('Bring up first@example.org')");
  assert.equal(await page.textContent("#bringNote"), "");
  await audit(page);
  await shoot(page, "remote-controls");

  const commands = [];
  page.on("request", (r) => { if (r.url().includes("/v3/remote/next")) commands.push(r.postDataJSON()); });
  let seen = host.mark();
  await page.dblclick("#bring");
  await host.snapshot((s) => s.live?.presenterId === first.id, seen);
  await page.waitForSelector("#live:text-is('first@example.org')");
  // A tap as soon as the new state shows lands on a resting button.
  await page.click("#bring", { force: true });
  await page.tap("#bring", { force: true });
  await page.waitForSelector("#bring:enabled");
  assert.deepEqual(commands, [{ presenterId: first.id }]);
  // Bringing up the next while someone is on stage says so on the button.
  assert.equal(await page.textContent("#bringLabel"), "Bring up second@example.org");
  assert.equal(await page.textContent("#bringNote"), "Ends first@example.org's act");
  await shoot(page, "remote-on-stage");

  // The service holds to the named presenter, whatever the page sends.
  const phoneCall = (action, body) => service.request("POST", "/v3/remote/" + action, body, token);
  const stage = async () => (await service.request("GET", "/v3/remote/state", undefined, token)).json;
  const cases = [
    ["next", { presenterId: first.id }, 200, first.id],
    ["end", { presenterId: second.id }, 200, first.id],
    ["next", {}, 400, first.id],
    ["end", { presenterId: first.id }, 200, null],
    ["end", { presenterId: first.id }, 200, null],
  ];
  for (const [action, body, status, live] of cases) {
    const where = `${action} ${JSON.stringify(body)}`;
    assert.equal((await phoneCall(action, body)).status, status, where);
    assert.equal((await stage()).live?.presenterId ?? null, live, where);
  }
  const s = await stage();
  assert.equal(s.next.id, second.id);
  assert.equal((await service.request("GET", "/v3/remote/state", undefined, "not-a-token")).status, 401);

  seen = host.mark();
  await endEvent();
  await page.waitForSelector("#status:text-is('The event has ended.')");
  assert.equal(await page.locator("#controls").isHidden(), true);
  await shoot(page, "remote-ended");
  await ctx.close();
});

test("the presenter's and the phone's pages say hang tight while the host has no stage", async () => {
  await launch("Stage night");
  const { ctx, page: presenter } = await presenterOnLaptop("dee@example.org");
  await presenter.waitForSelector("#place:text-is('You\\'re next.')");
  const phoneCtx = await phone();
  const remote = await phoneCtx.newPage();
  await pairPhone(remote);

  // The host's computer reports that its venue screen is gone.
  let seen = host.mark();
  host.send(JSON.stringify({ type: "heartbeat", stage: false }));
  await host.snapshot((s) => s.event?.status === "interrupted", seen);
  for (const page of [presenter, remote]) {
    await page.waitForSelector("#banner:has-text('Hang tight')");
    assert.equal(await page.getAttribute("#banner", "role"), "alert");
  }
  await shoot(presenter, "presenter-hang-tight");
  await shoot(remote, "remote-hang-tight");

  seen = host.mark();
  host.send(JSON.stringify({ type: "heartbeat", stage: true }));
  await host.snapshot((s) => s.event?.status === "live", seen);
  for (const page of [presenter, remote]) await page.waitForSelector("#banner:empty", { state: "attached" });
  await ctx.close();
  await phoneCtx.close();
});

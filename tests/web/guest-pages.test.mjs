// The audience's join page, the presenter's page with its screen call, and the phone's controls, each used in
// headless Chromium as a person would, against the real service and a host socket held by the test.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { chromium } from "playwright-core";
import { startService, signIn, hostSocket, chromiumPath, chromiumArgs } from "./service.mjs";
import { shoot } from "./pages.mjs";

// Would run script if any page wrote it as markup.
const markup = "Bo <img src=x onerror=\"window.pwned=1\"><b>ld</b>";
let service, browser, bearer, host, event;

const api = (method, path, body) => service.request(method, "/v3/host" + path, body, bearer);
const presenter = (s, pred) => s.presenters.find(pred);

before(async () => {
  service = await startService();
  service.cli(["host", "add", "ann@example.org", "Ann"], "correct horse\n");
  bearer = await signIn(service, "ann@example.org", "correct horse");
  host = await hostSocket(service, bearer);
  const seen = host.mark();
  assert.equal((await api("POST", "/event/launch", { name: "Demo night", audienceJoining: true })).status, 200);
  event = (await host.snapshot((s) => s.event, seen)).event;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: chromiumArgs(["--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
                        "--auto-select-desktop-capture-source=Entire screen"]),
  });
});

after(async () => {
  await browser?.close();
  host?.close();
  await service?.stop();
});

async function invite(email) {
  const seen = host.mark();
  assert.equal((await api("POST", "/presenters", { email })).status, 200);
  return presenter(await host.snapshot((s) => presenter(s, (p) => p.email === email), seen), (p) => p.email === email);
}

test("a request from the join page reaches the host, asks again after a dismissal, and leads to the presenter page",
  async () => {
    const page = await browser.newPage();
    await page.goto(event.joinUrl);
    await page.waitForSelector("#event:has-text('Demo night')");

    let seen = host.mark();
    await page.fill("#name", markup);
    await page.click("#ask");
    const asked = await host.snapshot((s) => s.requests.length === 1, seen);
    assert.equal(asked.requests[0].name, markup);
    assert.equal(asked.requests[0].askedAgain, undefined);
    await page.waitForSelector("#status:has-text('with the host')");

    seen = host.mark();
    assert.equal((await api("POST", `/requests/${asked.requests[0].id}/dismiss`)).status, 200);
    await host.snapshot((s) => s.dismissed.length === 1, seen);
    seen = host.mark();
    await page.click("#again");
    const again = await host.snapshot((s) => s.requests.length === 1, seen);
    assert.equal(again.requests[0].id, asked.requests[0].id);
    assert.equal(again.requests[0].askedAgain, true);
    assert.equal(again.dismissed.length, 0);
    // Asking again while the request is open changes nothing.
    const token = await page.evaluate((k) => localStorage.getItem(k), "zadizo-request-" + event.joinCode);
    assert.equal((await service.request("POST", `/v3/requests/${token}/ask-again`)).status, 409);

    seen = host.mark();
    assert.equal((await api("POST", `/requests/${asked.requests[0].id}/admit`)).status, 200);
    const admitted = presenter(await host.snapshot((s) => s.presenters.length > 0, seen), (p) => p.name === markup);
    await page.waitForURL(admitted.link);
    await page.waitForSelector("#place:has-text('before you'), #place:has-text('next')");
    assert.equal(await page.textContent("#who"), "Presenting as " + markup);
    assert.equal(await page.locator("img, b").count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    await page.close();
  });

test("the join page tells a code without a running event", async () => {
  const page = await browser.newPage();
  await page.goto(service.base + "/j/NOSUCH");
  await page.waitForSelector("#status:has-text('not running')");
  assert.equal(await page.locator("#form").isHidden(), true);
  await page.close();
});

// Records every text the page's sockets send and receive, to compare with what the host socket saw.
function recordSockets() {
  window.sent = [];
  window.received = [];
  const send = WebSocket.prototype.send;
  WebSocket.prototype.send = function (text) { window.sent.push(text); return send.call(this, text); };
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", (e) => window.received.push(e.data));
    }
  };
}

// The test's receiver page, fed from the host socket and answering through it, as the venue's web view does.
async function openReceiver() {
  const receiver = await browser.newPage();
  const posted = [];
  await receiver.exposeFunction("toHost", (text) => {
    posted.push(text);
    host.send(text);
  });
  await receiver.setContent(readFileSync(new URL("./receiver.html", import.meta.url), "utf8"));
  await receiver.evaluate(() => {
    window.webkit = { messageHandlers: { bridge: { postMessage: (text) => window.toHost(text) } } };
  });
  let delivered = 0;
  const pump = setInterval(async () => {
    const signals = host.frames.slice(delivered).filter((f) => ["ice", "offer", "candidate"].includes(f.json.type));
    delivered = host.frames.length;
    for (const f of signals) await receiver.evaluate((raw) => window.zadizo.handle(raw), f.text).catch(() => {});
  }, 50);
  return { page: receiver, posted, stop: () => clearInterval(pump) };
}

test("a presenter brought up shares a screen that the venue receiver plays, relayed unchanged both ways",
  async () => {
    const carol = await invite("carol@example.org");
    const page = await browser.newPage();
    await page.addInitScript(recordSockets);
    let seen = host.mark();
    await page.goto(carol.link);
    await host.snapshot((s) => presenter(s, (p) => p.id === carol.id)?.status === "joined", seen);
    // The presenter admitted in the first test waits ahead of her.
    await page.waitForSelector("#place:text-is('1 presenter before you.')");

    seen = host.mark();
    await page.click("#share");
    await host.snapshot((s) => presenter(s, (p) => p.id === carol.id)?.status === "ready", seen);

    const receiver = await openReceiver();
    try {
      seen = host.mark();
      assert.equal((await api("POST", "/bring-up", { presenterId: carol.id })).status, 200);
      const up = await host.snapshot((s) => s.live?.screen === "connected", seen);
      assert.deepEqual([up.live.presenterId, up.live.leg], [carol.id, "up"]);
      await page.waitForSelector("#status:has-text('on the venue screen')");

      let decoded = 0;
      for (let i = 0; i < 100 && decoded === 0; i++) {
        decoded = await receiver.page.evaluate(() => window.framesDecoded());
        if (decoded === 0) await new Promise((r) => setTimeout(r, 100));
      }
      assert.ok(decoded > 0, "the receiver decoded no frame");
      await shoot(page, "presenter-sharing");

      // Every signalling text passed through the service character for character, in both directions.
      const sent = await page.evaluate(() => window.sent);
      const received = await page.evaluate(() => window.received);
      const fromPresenter = host.frames.filter((f) => f.json.type === "offer" || f.json.type === "candidate");
      assert.ok(fromPresenter.some((f) => f.json.type === "offer"));
      for (const f of fromPresenter) assert.ok(sent.includes(f.text), "changed on the way: " + f.text);
      assert.ok(receiver.posted.some((t) => JSON.parse(t).type === "answer"));
      for (const t of receiver.posted) assert.ok(received.includes(t), "changed on the way: " + t);

      // Stopping, sharing again on stage, and the page going away: the live act follows each.
      seen = host.mark();
      await page.click("#stop");
      const stopped = await host.snapshot((s) => s.live?.leg === "ended", seen);
      assert.equal(stopped.live.screen, "own");
      seen = host.mark();
      await page.click("#share");
      await host.snapshot((s) => s.live?.leg === "up", seen);
      seen = host.mark();
      await page.close();
      const lost = await host.snapshot((s) => s.live?.leg === "lost", seen);
      assert.equal(lost.live.screen, "lost");
    } finally {
      receiver.stop();
      await receiver.page.close();
    }
    const again = await browser.newPage();
    await again.goto(carol.link);
    await again.waitForSelector("#place:has-text('Share your screen now')");
    seen = host.mark();
    assert.equal((await api("POST", "/end")).status, 200);
    await host.snapshot((s) => s.live === null, seen);
    await again.waitForSelector("#place:has-text('presented')");
    await again.close();
  });

test("a presenter's socket relays only signalling that names that presenter", async () => {
  const dave = await invite("dave@example.org");
  const erin = await invite("erin@example.org");
  const page = await browser.newPage();
  await page.goto(dave.link);
  await page.waitForSelector("#place:has-text('before you'), #place:has-text('next')");
  const seen = host.mark();
  await page.evaluate(([mine, other]) => {
    const ws = new WebSocket(location.href.replace("http", "ws").replace("/p/", "/v3/presenter/socket/"));
    ws.onopen = () => {
      ws.send(JSON.stringify({ type: "offer", presenterId: other, sdp: "forged" }));
      ws.send(`{ "type" : "offer", "presenterId" : "${mine}", "sdp" : "v=0 kept as written" }`);
    };
  }, [dave.id, erin.id]);
  const offer = await host.until((f) => f.type === "offer", seen);
  assert.equal(offer.presenterId, dave.id);
  const texts = host.frames.slice(seen).filter((f) => f.json.type === "offer").map((f) => f.text);
  assert.deepEqual(texts, [`{ "type" : "offer", "presenterId" : "${dave.id}", "sdp" : "v=0 kept as written" }`]);
  await page.close();
});

test("a paired phone runs the queue until the host removes it", async () => {
  const first = await invite("fay@example.org");
  const mint = await api("POST", "/remote");
  assert.equal(mint.status, 200);
  const phone = await browser.newPage({ viewport: { width: 390, height: 800 } });
  await phone.goto(mint.json.url);
  let seen = host.mark();
  await phone.fill("#label", markup);
  await phone.click("#ask");
  const asked = (await host.snapshot((s) => s.remotes.some((r) => r.connected), seen)).remotes[0];
  assert.deepEqual([asked.label, asked.status], [markup, "asked"]);
  await phone.waitForFunction((code) => document.getElementById("code").textContent === code, asked.code);
  assert.equal(await phone.locator("#controls").isHidden(), true);

  seen = host.mark();
  const endsBy = new Date(Date.now() + 60 * 60 * 1000).toISOString();
  assert.equal((await api("POST", `/remotes/${asked.id}/approve`, { endsBy })).status, 200);
  const approved = await host.snapshot((s) => s.remotes[0]?.status === "approved", seen);
  await phone.waitForSelector("#controls:visible");

  // Each control, and what the host socket sees of it. Presenters from earlier tests wait ahead of Fay.
  const waiting = approved.presenters.filter((p) => ["invited", "joined", "ready"].includes(p.status));
  assert.ok(waiting.some((p) => p.id === first.id));
  seen = host.mark();
  await phone.click("#bring");
  assert.equal((await host.snapshot((s) => s.live, seen)).live.presenterId, waiting[0].id);

  seen = host.mark();
  await phone.click("#extend5");
  const extended = await host.snapshot((s) => s.event.endsBy !== approved.event.endsBy, seen);
  assert.equal(Date.parse(extended.event.endsBy) - Date.parse(approved.event.endsBy), 5 * 60 * 1000);
  // The confirmation goes again by itself.
  await phone.waitForSelector("#status:text-is('Done.')");
  await phone.waitForSelector("#status:empty", { timeout: 5000 });

  seen = host.mark();
  await phone.click("#showjoin");
  await host.until((f) => f.type === "show-join", seen);

  await phone.waitForSelector("#end:enabled");
  seen = host.mark();
  await phone.click("#end");
  await host.snapshot((s) => s.live === null, seen);

  const token = await phone.evaluate((k) => sessionStorage.getItem(k), "zadizo-remote-" + mint.json.url.split("/").pop());
  seen = host.mark();
  assert.equal((await api("POST", `/remotes/${asked.id}/remove`)).status, 200);
  await phone.waitForSelector("#status:has-text('taken the controls back')");
  assert.equal(await phone.locator("#controls").isHidden(), true);
  for (const action of ["next", "end", "extend", "show-join"])
    assert.equal((await service.request("POST", "/v3/remote/" + action, { minutes: 5 }, token)).status, 401, action);
  const after = await host.snapshot(() => true, seen);
  assert.equal(after.remotes.length, 0);
  assert.equal(after.live, null);
  assert.equal(await phone.evaluate(() => window.pwned), undefined);
  await phone.close();
});

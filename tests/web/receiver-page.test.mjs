// The venue's receiver page in headless Chromium, its calls stood in for by fake-rtc.js: how it answers and
// shows calls, and how it judges, holds, cuts and recovers a picture by the statistics clock.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { chromium } from "playwright-core";
import { chromiumPath, chromiumArgs } from "./service.mjs";

const html = readFileSync(new URL("../../src/Features/Venue/ReceiverPage.html", import.meta.url), "utf8");
const harness = new URL("./fake-rtc.js", import.meta.url).pathname;
let browser;

before(async () => {
  // The venue's web view lets videos start without a click; so does this browser.
  browser = await chromium.launch({ executablePath: chromiumPath(),
                                    args: chromiumArgs(["--autoplay-policy=no-user-gesture-required"]) });
});

after(async () => {
  await browser?.close();
});

const word = (m) => (m.streaming ? "on" : "off") + (m.stalled ? "+stalled" : "");

async function venue() {
  const page = await browser.newPage({ viewport: { width: 640, height: 360 } });
  await page.addInitScript({ path: harness });
  await page.route("http://venue.test/", (r) => r.fulfill({ contentType: "text/html", body: html }));
  await page.goto("http://venue.test/");
  const posted = () => page.evaluate(() => rtc.posted.map((t) => JSON.parse(t)));
  const v = {
    page,
    posted,
    notes: async () => (await posted()).filter((m) => "__log" in m).map((m) => m.__log),
    states: async () => (await posted()).filter((m) => "__state" in m).map(word),
    handle: (frame) => page.evaluate((raw) => window.zadizo.handle(raw), JSON.stringify(frame)),
    live: (pid) => page.evaluate((p) => window.zadizo.live(p), pid),
    pc: (i, method, ...args) => page.evaluate(([i, m, a]) => rtc.pcs[i][m](...a), [i, method, args]),
    closed: () => page.evaluate(() => rtc.pcs.map((pc) => pc.closed)),
    advance: (ms, opts = {}) => page.evaluate(([ms, o]) => rtc.advance(ms, o), [ms, opts]),
    state: () => page.evaluate(() => {
      const m = rtc.posted.map((t) => JSON.parse(t)).filter((m) => "__state" in m).at(-1);
      return m ? (m.streaming ? "on" : "off") + (m.stalled ? "+stalled" : "") : "";
    }),
    async until(expected) {
      await page.waitForFunction((w) => {
        const m = rtc.posted.map((t) => JSON.parse(t)).filter((m) => "__state" in m).at(-1);
        return m && (m.streaming ? "on" : "off") + (m.stalled ? "+stalled" : "") === w;
      }, expected, { timeout: 5000 });
    },
    async note(pattern) {
      await page.waitForFunction((source) => rtc.posted.some((t) => new RegExp(source).test(JSON.parse(t).__log)),
                                 pattern.source, { timeout: 5000 });
    },
  };
  return v;
}

// A venue showing pid's call as the page's next peer connection (index i), connected and painting.
async function playing(v, pid = "p1", i = 0) {
  await v.handle({ type: "offer", presenterId: pid, sdp: "v=0 " + pid });
  await v.pc(i, "state", "connected");
  await v.live(pid);
  await v.pc(i, "track");
  await v.until("on");
}

test("loading posts only the ready note; an offer is answered, and the live presenter shows once the track is there",
  async () => {
    const v = await venue();
    assert.deepEqual(await v.posted(), [{ __log: "page ready" }]);

    await v.handle({ type: "ice", iceServers: [{ urls: "turn:turn.example.org" }, { urls: ["stun:a.example", "turn:b"] }] });
    await v.handle({ type: "ice", iceServers: [] });
    const servers = [{ urls: "stun:stun.example.org", username: "u", credential: "c" }];
    await v.handle({ type: "ice", iceServers: servers });
    await v.handle({ type: "offer", presenterId: "p1", sdp: "v=0 p1" });
    assert.deepEqual(await v.page.evaluate(() => rtc.pcs[0].config), { iceServers: servers });
    const line = { candidate: "candidate:1 1 udp 1 10.0.0.1 5000 typ host", sdpMid: "0", sdpMLineIndex: 0,
                   usernameFragment: "f" };
    await v.pc(0, "candidate", line);
    await v.pc(0, "candidate", null);
    await v.handle({ type: "candidate", presenterId: "p1", candidate: line });
    await v.handle({ type: "candidate", presenterId: "p2", candidate: line });
    assert.deepEqual(await v.page.evaluate(() => rtc.pcs[0].candidates), [line]);

    const posted = await v.posted();
    assert.deepEqual(posted.slice(1).map((m) => m.__log ?? Object.keys(m).join()),
                     ["ice: turn, stun", "ice: none", "ice: stun", "offer from p1 (1 leg)", "type,presenterId,sdp",
                      "type,presenterId,candidate"]);
    assert.deepEqual(posted[5], { type: "answer", presenterId: "p1", sdp: "answer to v=0 p1" });
    assert.deepEqual(posted[6], { type: "candidate", presenterId: "p1", candidate: line });

    // Live before its track: nothing shows, and nothing is told.
    await v.live("p1");
    await v.note(/^p1 at live: /);
    assert.deepEqual(await v.states(), []);
    await v.pc(0, "track");
    await v.until("on");
    await v.note(/^on screen: p1 64x36$/);
    const notes = await v.notes();
    assert.ok(notes.includes("track from p1"));
    assert.ok(notes.indexOf("showing p1") > notes.indexOf("track from p1"));
    assert.deepEqual(await v.states(), ["on"]);
    await v.page.close();
  });

test("a silent picture is held under the mark, cut after the hold, and back after steady beats", async () => {
  const v = await venue();
  await playing(v);
  await v.advance(2500);
  assert.equal(await v.state(), "on", "a fresh watch waits 3000 ms");
  await v.advance(1000);
  assert.equal(await v.state(), "on+stalled");
  assert.match((await v.notes()).find((n) => n.startsWith("stall:")),
               /^stall: p1 after 3\d\d\d ms of silence \(threshold 3000, rhythm 1500, connected\)$/);

  // One late packet starts a recovery window but does not end the stall, nor, while the window runs, the hold.
  await v.pc(0, "beat");
  await v.advance(1000);
  assert.equal(await v.state(), "on+stalled");
  await v.advance(20000);
  assert.equal(await v.state(), "off+stalled");
  const cut = (await v.notes()).find((n) => n.startsWith("cut:"));
  assert.match(cut, /^cut: p1 held \d+ ms under the mark$/);
  assert.ok(Number(cut.match(/held (\d+)/)[1]) >= 15000, cut);

  await v.advance(2500, { beats: true });
  assert.equal(await v.state(), "off");
  assert.match((await v.notes()).find((n) => n.startsWith("back:")), /^back: p1 after \d+ ms \(steady 1500 ms\)$/);
  await v.pc(0, "paint");
  await v.until("on");
  assert.deepEqual(await v.states(), ["on", "on+stalled", "off+stalled", "off", "on"]);
  await v.page.close();
});

test("a picture whose connection went is stalled at once and cut after the hold", async () => {
  const v = await venue();
  await playing(v);
  await v.advance(500, { beats: true });
  await v.pc(0, "state", "disconnected");
  await v.advance(500);
  assert.equal(await v.state(), "on+stalled");
  await v.advance(15500);
  assert.equal(await v.state(), "off+stalled");
  const notes = await v.notes();
  assert.deepEqual(notes.filter((n) => n.startsWith("stall:")).length, 1, notes.join("\n"));
  assert.match(notes.find((n) => n.startsWith("stall:")), /, disconnected\)$/);
  assert.deepEqual(await v.closed(), [false], "the leg on screen is the watch's to judge");
  await v.page.close();
});

test("a fresh call of the live presenter takes the screen only once it paints, and no older call stays open",
  async () => {
    const v = await venue();
    await playing(v);
    await v.handle({ type: "offer", presenterId: "p1", sdp: "v=0 again" });
    await v.pc(1, "track");
    await v.note(/^showing p1 \(the last frame holds until it paints\)$/);
    await v.note(/^p1: the fresh leg is the picture; the old one closed$/);
    assert.deepEqual(await v.closed(), [true, false]);
    assert.deepEqual(await v.states(), ["on"]);
    const notes = await v.notes();
    assert.ok(notes.includes("offer from p1 (1 leg, replacing the one on screen)"));
    assert.equal(notes.filter((n) => n === "on screen: p1 64x36").length, 2);

    // Two calls made while the picture is frozen, the first of which never painted: after the cut the newest
    // takes the held screen's place, and both older calls end.
    await v.advance(4000);
    assert.equal(await v.state(), "on+stalled");
    await v.handle({ type: "offer", presenterId: "p1", sdp: "v=0 third" });
    await v.handle({ type: "offer", presenterId: "p1", sdp: "v=0 fourth" });
    assert.equal((await v.notes()).filter((n) => n === "offer from p1 (1 leg, replacing the one on screen)").length, 3);
    await v.advance(16000);
    assert.equal(await v.state(), "off+stalled");
    await v.pc(3, "track");
    await v.note(/^p1: the fresh leg takes the held screen's place$/);
    assert.deepEqual(await v.closed(), [true, true, true, false]);
    await v.until("on");
    await v.page.close();
  });

test("a refused offer leaves no call behind, and the call it would have replaced stays", async () => {
  const v = await venue();
  await playing(v);
  await assert.rejects(v.handle({ type: "offer", presenterId: "p1", sdp: "refuse this" }));
  await assert.rejects(v.handle({ type: "offer", presenterId: "p2", sdp: "refuse that" }));
  assert.deepEqual(await v.closed(), [false, true, true]);
  const line = { candidate: "candidate:2", sdpMid: "0", sdpMLineIndex: 0 };
  await v.handle({ type: "candidate", presenterId: "p1", candidate: line });
  await v.handle({ type: "candidate", presenterId: "p2", candidate: line });
  assert.deepEqual(await v.page.evaluate(() => rtc.pcs.map((pc) => pc.candidates.length)), [1, 0, 0]);
  assert.ok(!(await v.posted()).some((m) => m.type === "answer" && m.sdp.includes("refuse")));

  // Still the presenter's call on screen: the next offer replaces it and counts one leg.
  await v.handle({ type: "offer", presenterId: "p1", sdp: "v=0 good" });
  assert.equal((await v.notes()).at(-1), "offer from p1 (1 leg, replacing the one on screen)");
  await v.page.close();
});

test("another presenter going live takes the picture off at once and shows theirs", async () => {
  const v = await venue();
  await playing(v);
  await v.handle({ type: "offer", presenterId: "p2", sdp: "v=0 p2" });
  await v.pc(1, "track");
  assert.equal((await v.notes()).filter((n) => n.startsWith("showing")).length, 1, "p2 waits unseen");
  await v.live("p2");
  await v.until("on");
  const notes = await v.notes();
  const from = notes.indexOf("live: p2");
  assert.deepEqual(notes.slice(from, from + 4), ["live: p2", "off screen", "showing nothing (live: p2)", "showing p2"]);
  assert.deepEqual(await v.states(), ["on", "off", "on"]);
  assert.deepEqual(await v.closed(), [false, false], "a presenter who is not live keeps their call");

  await v.live(null);
  await v.until("off");
  await v.note(/^showing nothing \(live: nobody\)$/);
  assert.ok((await v.notes()).includes("live: nobody"));
  await v.page.close();
});

// A short outage of the service, as the phone holding the controls and a presenter's page live through it:
// both say they are reconnecting, keep what they hold, and come back by themselves.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { startService, signIn, hostSocket, chromiumPath, chromiumArgs } from "./service.mjs";
import { sizes, shoot } from "./pages.mjs";

let service, browser;

before(async () => {
  service = await startService();
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs() });
});

after(async () => {
  await browser?.close();
  await service?.stop();
});

test("the phone keeps the controls and the presenter page reconnects across a 10 s outage", async () => {
  service.cli(["host", "add", "ann@example.org", "Ann"], "correct horse\n");
  const bearer = await signIn(service, "ann@example.org", "correct horse");
  const api = (method, path, body) => service.request(method, "/v3/host" + path, body, bearer);
  let host = await hostSocket(service, bearer);
  assert.equal((await api("POST", "/event/launch", { name: "Outage night", audienceJoining: true })).status, 200);
  await api("POST", "/presenters", { email: "pia@example.org" });
  const pia = (await host.snapshot((s) => s.presenters.length === 1)).presenters[0];

  const presenter = await (await browser.newContext({ viewport: sizes.laptop })).newPage();
  await presenter.goto(pia.link);
  await presenter.waitForSelector("#place:text-is('You\\'re next.')");

  const mint = await api("POST", "/remote");
  const phone = await (await browser.newContext({ viewport: sizes.phone, isMobile: true, hasTouch: true })).newPage();
  await phone.goto(mint.json.url);
  let seen = host.mark();
  await phone.click("#ask");
  const asked = (await host.snapshot((s) => s.remotes.some((r) => r.connected), seen)).remotes[0];
  const endsBy = new Date(Date.now() + 60 * 60 * 1000).toISOString();
  assert.equal((await api("POST", `/remotes/${asked.id}/approve`, { endsBy })).status, 200);
  await phone.waitForSelector("#bring:enabled");
  const key = "zadizo-remote-" + mint.json.url.split("/").pop();
  const token = await phone.evaluate((k) => sessionStorage.getItem(k), key);
  host.close();

  const outage = service.outage(10000);
  await phone.waitForSelector("#net:visible:has-text('Reconnecting')");
  await presenter.waitForSelector("#net:visible:has-text('Reconnecting')");
  // While the service is away nothing can be pressed, and nothing is given up.
  assert.equal(await phone.locator("#bring").isDisabled(), true);
  await shoot(phone, "remote-reconnecting");
  await shoot(presenter, "presenter-reconnecting");
  await outage;

  await phone.waitForSelector("#net", { state: "hidden", timeout: 20000 });
  await presenter.waitForSelector("#net", { state: "hidden", timeout: 20000 });
  assert.equal(await phone.evaluate((k) => sessionStorage.getItem(k), key), token);
  assert.equal(await phone.locator("#controls").isVisible(), true);
  assert.equal(await presenter.textContent("#place"), "You're next.");

  // The controls work again, and the presenter's page is connected for the host to see.
  host = await hostSocket(service, bearer);
  seen = host.mark();
  await phone.click("#bring");
  const up = await host.snapshot((s) => s.live?.presenterId === pia.id, seen);
  assert.equal(up.remotes[0].connected, true);
  await presenter.waitForFunction(() => document.title.startsWith("On stage"));
  host.close();
});

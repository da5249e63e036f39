// A presenter sharing a fake screen from the service's presenter page, for tests of the venue's side. Given a
// presenter link it opens it; given a join link and --ask NAME it asks to present first and waits until the
// host admits it. Prints "asked" once it asked, "sharing" once the screen is chosen, and leaves when its input
// closes.
import { chromium } from "playwright-core";
import { chromiumPath, chromiumArgs } from "./service.mjs";

const [link, option, name] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  args: chromiumArgs(["--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
                      "--auto-select-desktop-capture-source=Entire screen"]),
});
const page = await browser.newPage();
await page.goto(link);
if (option === "--ask") {
  await page.fill("#name", name);
  await page.click("#ask");
  await page.waitForSelector("#status:has-text('with the host')");
  console.log("asked");
  await page.waitForURL(/\/p\//, { timeout: 0 });
}
await page.click("#share");
await page.waitForSelector("#preview:visible");
console.log("sharing");
process.stdin.resume();
process.stdin.on("end", async () => {
  await browser.close();
  process.exit(0);
});

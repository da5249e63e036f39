// A presenter sharing a fake screen from the service's presenter page at the given link, for tests of the
// venue's side. Prints "sharing" once the screen is chosen, and leaves when its input closes.
import { chromium } from "playwright-core";
import { chromiumPath, chromiumArgs } from "./service.mjs";

const browser = await chromium.launch({
  executablePath: chromiumPath(),
  args: chromiumArgs(["--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
                      "--auto-select-desktop-capture-source=Entire screen"]),
});
const page = await browser.newPage();
await page.goto(process.argv[2]);
await page.click("#share");
await page.waitForSelector("#preview:visible");
console.log("sharing");
process.stdin.resume();
process.stdin.on("end", async () => {
  await browser.close();
  process.exit(0);
});

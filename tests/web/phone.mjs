// A phone taking the controls from the service's pairing page at the given link, for tests of the desktop's
// side. Prints "code N" with the number it shows once it asked, "controls" once the host handed them over, and
// leaves when its input closes.
import { chromium } from "playwright-core";
import { chromiumPath, chromiumArgs } from "./service.mjs";

const [link, label] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs() });
const page = await browser.newPage({ viewport: { width: 390, height: 844 } });
await page.goto(link);
await page.fill("#label", label);
await page.click("#ask");
// The page's policy allows no evaluated script: wait on a selector, not a function.
await page.locator("#code").filter({ hasText: /\d/ }).waitFor();
console.log("code " + (await page.textContent("#code")).trim());
await page.waitForSelector("#controls:visible", { timeout: 0 });
console.log("controls");
process.stdin.resume();
process.stdin.on("end", async () => {
  await browser.close();
  process.exit(0);
});

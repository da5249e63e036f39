// What page tests share: the two sizes pages are judged at, screenshots, and the audit of a page's controls.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { tmpdir } from "node:os";

export const sizes = { phone: { width: 390, height: 844 }, laptop: { width: 1280, height: 800 } };

const shots = join(process.env.ZADIZO_TEST_OUTPUT || tmpdir(), "pages");
mkdirSync(shots, { recursive: true });

// Colours ease into a new scheme; what counts is where they end.
function settle(page) {
  return page.evaluate(() => {
    for (const a of document.getAnimations()) if (a instanceof CSSTransition) a.finish();
  });
}

// The page as it stands in the test output: dark at both sizes, and light at phone size. The page is left
// dark at phone size.
export async function shoot(page, name) {
  for (const [scheme, size] of [["light", "phone"], ["dark", "laptop"], ["dark", "phone"]]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.setViewportSize(sizes[size]);
    await settle(page);
    await page.screenshot({ path: join(shots, `${name}-${size}${scheme === "light" ? "-light" : ""}.png`),
                          fullPage: true, animations: "disabled" });
  }
}

// Runs in the page: every visible control with its size, the contrast of its edge against what it stands on,
// of its label against its own fill, and whether it looks different when disabled.
function measureControls() {
  const parse = (text) => {
    const m = text.match(/rgba?\(([^)]+)\)/);
    if (!m) return [0, 0, 0, 0];
    const [r, g, b, a = 1] = m[1].split(/[,\s/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  };
  const over = (top, under) => {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + under[i] * (1 - a)).concat(1);
  };
  const luminance = (c) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      v /= 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  // What shows behind an element: the backgrounds of its ancestors laid over the white canvas.
  const behind = (el) => {
    const chain = [];
    for (let e = el; e; e = e.parentElement) chain.unshift(parse(getComputedStyle(e).backgroundColor));
    return chain.reduce((under, top) => over(top, under), [255, 255, 255, 1]);
  };
  const look = (el) => {
    const s = getComputedStyle(el);
    const ground = behind(el.parentElement);
    const fill = over(parse(s.backgroundColor), ground);
    const border = parseFloat(s.borderTopWidth) > 0 ? parse(s.borderTopColor) : [0, 0, 0, 0];
    // The edge is the border where one shows, else where the fill meets the ground.
    const edge = border[3] > 0 ? contrast(over(border, ground), ground) : contrast(fill, ground);
    return { edge, label: contrast(over(parse(s.color), fill), fill), fill: s.backgroundColor, color: s.color };
  };
  const controls = [...document.querySelectorAll("button, input, a[href], select, textarea")]
    .filter((el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden");
  return controls.map((el) => {
    const r = el.getBoundingClientRect();
    const disabled = el.disabled === true;
    const seen = look(el);
    let enabled = seen;
    // Toggling starts transitions; skip them to compare the two ends.
    const toggle = (value) => {
      el.disabled = value;
      getComputedStyle(el).backgroundColor;
      for (const a of el.getAnimations()) a.finish();
    };
    if (disabled) {
      toggle(false);
      enabled = look(el);
      toggle(true);
    }
    return { id: el.id || el.textContent.trim(), width: r.width, height: r.height, disabled, ...seen,
             looksDisabled: seen.fill !== enabled.fill && seen.color !== enabled.color };
  });
}

// Controls at least 44 px each way, edges at 3:1 and labels at 4.5:1, disabled ones unlike enabled ones, the
// Inter font loaded from the service; in the dark and light schemes at both sizes. Answers what it measured.
export async function audit(page) {
  const all = [];
  for (const scheme of ["dark", "light"]) {
    await page.emulateMedia({ colorScheme: scheme });
    for (const size of ["phone", "laptop"]) {
      await page.setViewportSize(sizes[size]);
      await settle(page);
      const controls = await page.evaluate(measureControls);
      assert.ok(controls.length > 0, "no control to audit");
      for (const c of controls) {
        const where = `${c.id} (${scheme}, ${size})`;
        assert.ok(c.width >= 44 && c.height >= 44, `${where} is ${c.width}x${c.height}`);
        // Disabled controls need not stand out; they must look unlike their enabled selves.
        if (c.disabled) {
          assert.ok(c.looksDisabled, `${where} looks the same disabled`);
          continue;
        }
        assert.ok(c.edge >= 3, `${where} has an edge of ${c.edge.toFixed(2)}:1`);
        assert.ok(c.label >= 4.5, `${where} has a label of ${c.label.toFixed(2)}:1`);
      }
      all.push(...controls);
    }
  }
  await page.emulateMedia({ colorScheme: "dark" });
  await page.setViewportSize(sizes.phone);
  const fonts = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, ""));
  });
  assert.ok(fonts.includes("Inter"), "Inter not loaded: " + fonts);
  return all;
}

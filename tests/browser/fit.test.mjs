// The preview uses the window: fitted at the screen's pixel ratio and reduced by area, zoom and pan with a readout
// of a pixel's values, Before from a cache on a held key, a split line to drag, the difference's gain and the
// ranges' legend; and how fast it follows a drag (figures printed, not asserted).
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {launchBrowser, openEditor, previewPixels, runTool, scratchFolder, settledPreview, startEditor, shownPreview} from "./editor_support.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });


const canvasBox = (page) => page.evaluate(() => {
  const canvas = document.getElementById("preview");
  const rect = canvas.getBoundingClientRect();
  return {width: canvas.width, height: canvas.height, cssWidth: rect.width, cssHeight: rect.height, bottom: rect.bottom,
          region: window.huewright.shown.region};
});

test("the preview fits the window at its pixel ratio, follows resizes and is reduced by area", async () => {
  const folder = scratchFolder();
  // Single-pixel black and white squares: a mean shows grey, a point sample black or white.
  execFileSync("oiiotool", ["--pattern", "checker:width=1:height=1:color1=0,0,0:color2=1,1,1", "1800x1200", "3", "-d", "uint8",
                            "-o", folder + "/checker.png"]);
  const editor = await startEditor(["--background", "checker.png"], folder);
  try {
    const page = await openEditor(browser, editor, {width: 900, height: 600});
    await shownPreview(page);
    let box = await canvasBox(page);
    assert.ok(box.width < 900 && box.bottom <= 600, `fitted: ${JSON.stringify(box)}`);
    assert.ok(Math.abs(box.width / box.height - 1.5) < 0.02);
    const grey = await previewPixels(page);
    assert.ok(grey.bytes.every((v, i) => i % 4 === 3 || (v > 100 && v < 155)), "area means, not point samples");

    await page.setViewportSize({width: 1500, height: 1000});
    await shownPreview(page);
    const wider = await canvasBox(page);
    assert.ok(wider.width > box.width && wider.bottom <= 1000, `follows the window: ${JSON.stringify(wider)}`);
    await page.setViewportSize({width: 2600, height: 1700});
    await shownPreview(page);
    box = await canvasBox(page);
    assert.deepEqual([box.width, box.height], [1800, 1200], "never enlarged past the picture");

    const sharp = await browser.newPage({viewport: {width: 700, height: 500}, deviceScaleFactor: 2});
    await sharp.goto(editor.address.href);
    await sharp.waitForFunction(() => document.body.dataset.ready === "1" && window.huewright.shownGeneration > 0);
    await shownPreview(sharp);
    box = await canvasBox(sharp);
    assert.ok(Math.abs(box.width - 2 * box.cssWidth) <= 1, `two device pixels a CSS pixel: ${JSON.stringify(box)}`);
  } finally {
    await editor.stop();
  }
});

test("zoom, pan and 1:1 with the readout; a held key shows Before from the cache; split line, gain and legend", async () => {
  const folder = scratchFolder();
  runTool(["render", "--size", "800x600", "--quiet", "-o", "background.png"], {cwd: folder});
  const editor = await startEditor(["--background", "background.png", "--set", "inputGamma=1.6"], folder);
  try {
    const page = await openEditor(browser, editor, {width: 1000, height: 700});
    await shownPreview(page);
    assert.ok((await canvasBox(page)).width < 800);

    await page.click("#zoom-one");
    await shownPreview(page);
    let box = await canvasBox(page);
    const [left, top, right, bottom] = box.region;
    assert.equal(box.width, right - left);
    assert.ok(Math.abs(box.cssWidth - box.width) < 0.5, "1:1: a picture pixel a screen pixel");
    assert.ok(right - left < 800, "the zoomed region is a part of the picture");
    assert.match(await page.textContent("#zoom-readout"), /^100 %$/);

    // The readout under the pointer: the picture's pixel there, before and after, as the render has them.
    const rect = await page.locator("#preview").boundingBox();
    await page.mouse.move(rect.x + 10.5, rect.y + 20.5);
    await page.waitForFunction(() => window.huewright.readout);
    const readout = await page.evaluate(() => window.huewright.readout);
    assert.deepEqual([readout.x, readout.y], [left + 10, top + 20]);
    const evaluated = runTool(["eval", "--set", "inputGamma=1.6"], {input: readout.before.join(" ") + "  0 1 0 1  0 0 1 1\n"})
                        .trim().split(/\s+/).map(Number);
    evaluated.forEach((v, c) => assert.equal(Math.fround(v), Math.fround(readout.after[c]), `after, channel ${c}`));
    assert.match(await page.textContent("#readout"), new RegExp(`^pixel ${left + 10}, ${top + 20} `));

    // Dragging the picture pans; the wheel zooms in about the pointer.
    await page.mouse.down();
    await page.mouse.move(rect.x + 110, rect.y + 80, {steps: 5});
    await page.mouse.up();
    await shownPreview(page);
    const panned = (await canvasBox(page)).region;
    assert.ok(panned[0] < left && panned[1] < top, `panned from ${box.region} to ${panned}`);
    await page.mouse.wheel(0, -200);
    await shownPreview(page);
    box = await canvasBox(page);
    assert.ok(box.region[2] - box.region[0] < panned[2] - panned[0], "zoomed in");
    await page.keyboard.press("f");
    await shownPreview(page);
    assert.deepEqual((await canvasBox(page)).region, [0, 0, 800, 600]);

    // Held B: the cached ungraded picture at once, with no request; released, the graded one.
    await page.waitForFunction(() => window.huewright.beforeCache.image &&
                                     window.huewright.beforeCache.image.width === document.getElementById("preview").width);
    const graded = await previewPixels(page);
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    await page.keyboard.down("b");
    const held = await previewPixels(page);
    const cached = await page.evaluate(() => Array.from(window.huewright.beforeCache.image.bytes));
    assert.deepEqual(held.bytes, cached);
    assert.notDeepEqual(held.bytes, graded.bytes);
    await page.keyboard.up("b");
    assert.deepEqual((await previewPixels(page)).bytes, graded.bytes);
    assert.deepEqual(requests.filter((url) => url.includes("/api/preview")), []);

    // The split: before left of the line, after right of it, labelled; dragging the line moves the border.
    await page.click("#view-split");
    await shownPreview(page);
    assert.equal(await page.isVisible(".split-label.before"), true);
    assert.equal(await page.isVisible(".split-label.after"), true);
    const line = await page.locator("#split-line").boundingBox();
    const canvasRect = await page.locator("#preview").boundingBox();
    await page.mouse.move(line.x + 1, line.y + 40);
    await page.mouse.down();
    await page.mouse.move(canvasRect.x + canvasRect.width / 4, line.y + 40, {steps: 4});
    await page.mouse.up();
    const split = await previewPixels(page);
    const at = Math.round(await page.evaluate(() => window.huewright.viewer.split) * split.width);
    assert.ok(Math.abs(at - split.width / 4) <= 2, `line at ${at} of ${split.width}`);
    for (const y of [0, Math.floor(split.height / 2)]) {
      for (const x of [0, at - 1, at, split.width - 1]) {
        const i = (y * split.width + x) * 4;
        const source = x < at ? cached : graded.bytes;
        assert.deepEqual(split.bytes.slice(i, i + 4), source.slice(i, i + 4), `split pixel ${x},${y}`);
      }
    }

    await page.click("#view-difference");
    await shownPreview(page);
    assert.equal(await page.isVisible("#difference-gain"), true);
    const four = await previewPixels(page);
    await page.fill("#difference-gain", "8");
    await shownPreview(page);
    const eight = await previewPixels(page);
    assert.ok(eight.bytes.some((v, i) => v > four.bytes[i]) && eight.bytes.every((v, i) => v >= four.bytes[i]), "a higher gain brightens");

    assert.equal(await page.isVisible("#ranges-legend"), false);
    await page.click("#view-ranges");
    await shownPreview(page);
    assert.equal(await page.isVisible("#ranges-legend"), true);
    assert.match(await page.textContent("#ranges-legend"), /Shadows.*Midtones.*Highlights/);
  } finally {
    await editor.stop();
  }
});

// Drags a spinner for about two seconds and counts the previews drawn.
async function dragFor(page, control, milliseconds) {
  const box = await page.locator(`#control-${control}`).boundingBox();
  await page.evaluate(() => { window.huewright.previewsDrawn = 0; window.huewright.drafts = 0; });
  await page.mouse.move(box.x + box.width / 2, box.y + 2);
  await page.mouse.down();
  const started = Date.now();
  let step = 0;
  while (Date.now() - started < milliseconds) {
    await page.mouse.move(box.x + box.width / 2, box.y + 2 + (++step % 80));
    await page.waitForTimeout(8);
  }
  const drawn = await page.evaluate(() => window.huewright.previewsDrawn);
  const seconds = (Date.now() - started) / 1000;
  await page.mouse.up();
  const released = Date.now();
  await shownPreview(page);
  return {perSecond: drawn / seconds, afterRelease: Date.now() - released};
}

test("a drag at 1 and 8 megapixels: drafts while dragging, the full preview after (figures printed)", async () => {
  for (const size of ["1000x1000", "3840x2160"]) {
    const folder = scratchFolder();
    runTool(["render", "--size", size, "--quiet", "-o", "background.png"], {cwd: folder});
    const editor = await startEditor(["--background", "background.png", "--preset", "demo"], folder);
    try {
      const page = await openEditor(browser, editor, {width: 1500, height: 1000});
      await shownPreview(page);
      const statuses = [];
      page.on("response", (response) => statuses.push(response.status()));
      page.on("console", (message) => { if (message.type() === "error") statuses.push(message.text()); });
      let sawDraft = false;
      await page.exposeFunction("noteDraft", () => { sawDraft = true; });
      await page.evaluate(() => {
        const observer = new MutationObserver(() => { if (window.huewright.shownDraft) window.noteDraft(); });
        observer.observe(document.getElementById("preview-info"), {childList: true, characterData: true, subtree: true});
      });
      const figures = await dragFor(page, 1035, 2500);
      assert.ok(statuses.every((status) => status === 200 || status === 204), `answers: ${[...new Set(statuses)]}`);
      assert.ok(sawDraft, "drafts during the drag");
      assert.equal(await page.evaluate(() => window.huewright.shownDraft), false, "the full preview after it");
      console.log(`${size}: ${figures.perSecond.toFixed(1)} previews a second during a spinner drag, the full preview ` +
                  `${figures.afterRelease} ms after the release (${(await canvasBox(page)).width} px wide canvas)`);
    } finally {
      await editor.stop();
    }
  }
});

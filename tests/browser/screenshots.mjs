// The README's pictures of the editor: node tests/browser/screenshots.mjs (after a build; writes docs/editor.png,
// docs/editor-ranges.png, docs/editor-zoom.png, docs/editor-split.png, docs/editor-animation.png and
// docs/editor-linear.png).
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {launchBrowser, openEditor, scratchFolder, settledPreview, startEditor, shownPreview} from "./editor_support.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const folder = scratchFolder();
fs.copyFileSync(path.join(root, "tests/data/astronaut.png"), path.join(folder, "astronaut.png"));


const browser = await launchBrowser();
let editor = await startEditor(["--background", "astronaut.png", "--preset", "demo"], folder);
try {
  const page = await openEditor(browser, editor, {width: 1240, height: 690});
  await page.fill("#control-1048", "#ffb070");  // a warm pick in the midtones swatch
  await settledPreview(page);
  await shownPreview(page);
  await page.focus("#control-1026");
  await page.screenshot({path: path.join(root, "docs/editor.png")});

  await page.click("#view-split");
  await shownPreview(page);
  await page.waitForFunction(() => window.huewright.beforeCache.image);
  const line = await page.locator("#split-line").boundingBox();
  const canvas = await page.locator("#preview").boundingBox();
  await page.mouse.move(line.x + 1, line.y + 60);
  await page.mouse.down();
  await page.mouse.move(canvas.x + canvas.width * 0.4, line.y + 60, {steps: 5});
  await page.mouse.up();
  await page.screenshot({path: path.join(root, "docs/editor-split.png")});

  await page.click("#view-graded");
  await page.click("#zoom-one");
  await shownPreview(page);
  const zoomed = await page.locator("#preview").boundingBox();
  await page.mouse.move(zoomed.x + zoomed.width * 0.45, zoomed.y + zoomed.height * 0.4);
  await page.mouse.wheel(0, -300);
  await shownPreview(page);
  await page.mouse.move(zoomed.x + zoomed.width * 0.45 + 3, zoomed.y + zoomed.height * 0.4 + 2);
  await page.waitForFunction(() => window.huewright.readout);
  await page.waitForTimeout(200);
  await page.screenshot({path: path.join(root, "docs/editor-zoom.png")});

  await page.click("#zoom-fit");
  await page.click("#view-ranges");
  await shownPreview(page);
  await page.screenshot({path: path.join(root, "docs/editor-ranges.png")});

  // Animation: with Auto key on, saturation keyed to 0.2 at frame 60 (its earlier value kept at frame 0), then the
  // slider back at frame 30, halfway, with the marked parameter.
  await page.click("#view-graded");
  await page.check("#auto-key");
  await page.focus("#time-slider");
  for (let i = 0; i < 6; ++i) await page.keyboard.press("PageUp");
  await page.waitForFunction(() => window.huewright.state.animation.time === 9600);
  await page.fill("#control-1014", "0.2");
  await page.press("#control-1014", "Enter");
  await page.waitForFunction(() => /key set at frame 60/.test(document.getElementById("status").textContent));
  await page.focus("#time-slider");
  for (let i = 0; i < 3; ++i) await page.keyboard.press("PageDown");
  await page.waitForFunction(() => window.huewright.state.animation.time === 4800);
  await settledPreview(page);
  await shownPreview(page);
  await page.screenshot({path: path.join(root, "docs/editor-animation.png")});
  await page.close();
  await editor.stop();

  // A linear half-float plate as a 3D render writes it, highlights up to 4, through the sRGB display.
  execFileSync("oiiotool", [path.join(folder, "astronaut.png"), "--colorconvert", "sRGB", "linear", "--mulc", "4",
                            "-d", "half", "-o", path.join(folder, "plate.exr")]);
  editor = await startEditor(["--background", "plate.exr", "--set", "highlightTint=1,0.923,0.65", "--set",
                              "highlightTintStrength=0.6"], folder);
  const linear = await openEditor(browser, editor, {width: 1240, height: 690});
  await linear.fill("#viewer-exposure", "-1");
  await linear.setChecked("#viewer-clip", true);
  await shownPreview(linear);
  await linear.screenshot({path: path.join(root, "docs/editor-linear.png")});
  console.log("wrote docs/editor.png, editor-split.png, editor-zoom.png, editor-ranges.png, editor-animation.png and editor-linear.png");
} finally {
  await browser.close();
  await editor.stop();
  fs.rmSync(folder, {recursive: true, force: true});
}

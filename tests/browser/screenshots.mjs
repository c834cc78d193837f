// The README's pictures of the editor: node tests/browser/screenshots.mjs (after a build; writes docs/editor.png and
// docs/editor-ranges.png).
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {launchBrowser, openEditor, scratchFolder, settledPreview, startEditor} from "./editor_support.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const folder = scratchFolder();
fs.copyFileSync(path.join(root, "tests/data/astronaut.png"), path.join(folder, "astronaut.png"));
const editor = await startEditor(["--background", "astronaut.png", "--preset", "demo"], folder);
const browser = await launchBrowser();
try {
  const page = await openEditor(browser, editor, {width: 1240, height: 690});
  await page.fill("#control-1048", "#ffb070");  // a warm pick in the midtones swatch
  await settledPreview(page);
  await page.focus("#control-1026");
  await page.screenshot({path: path.join(root, "docs/editor.png")});
  await page.click("#view-ranges");
  await settledPreview(page);
  await page.screenshot({path: path.join(root, "docs/editor-ranges.png")});
  console.log("wrote docs/editor.png and docs/editor-ranges.png");
} finally {
  await browser.close();
  await editor.stop();
  fs.rmSync(folder, {recursive: true, force: true});
}

// The editor as an artist uses it for a day: keyboard nudges and undo in number fields, spinner clicks, saving,
// a clean console during drags, a panel that stays put, a page that says when the editor has gone, and files
// named as they are.
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {launchBrowser, listedValue, openEditor, runTool, scratchFolder, settledPreview, startEditor, editorOnChart} from "./editor_support.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });


const controlText = (page, id) => page.evaluate((id) => window.huewright.state.controls.find((c) => c.id === id).text, id);
const settled = (page) => page.waitForFunction(() => !window.huewright.editsPending());

// Every edit the page sends from now on.
function watchEdits(page) {
  const edits = [];
  page.on("request", (request) => { if (request.url().endsWith("/api/edit")) edits.push(request.postData()); });
  return edits;
}

test("arrow keys nudge from the field's own value, Ctrl+Z there undoes once, right-click puts a spinner back", async () => {
  const {folder, editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    await page.focus("#control-1034");  // input gamma, 1.000, steps of 0.01
    for (let i = 0; i < 30; ++i) await page.keyboard.press("ArrowUp");
    await settled(page);
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1034).text === "1.300");
    assert.equal(await page.inputValue("#control-1034"), "1.300");
    await page.fill("#scene-name", "nudged.hws");
    await page.click("#save-scene");
    await page.waitForFunction(() => document.getElementById("status").textContent === "saved nudged.hws");
    assert.equal(listedValue(runTool(["params", "--scene", "nudged.hws"], {cwd: folder}), "inputGamma"), "1.3");

    await page.fill("#control-1006", "0.25");
    await page.press("#control-1006", "Enter");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "0.250");
    await settled(page);
    const edits = watchEdits(page);
    await page.focus("#control-1006");
    await page.keyboard.press("Control+z");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "1.000");
    await page.keyboard.press("Tab");  // leaving the field sends nothing more
    await page.waitForTimeout(300);
    await settled(page);
    assert.deepEqual(edits, [], "no edit after the undo");
    assert.equal(await controlText(page, 1006), "1.000");

    // The right button on the blend spinner: back to the default, as one undoable edit, never a step.
    await page.fill("#control-1006", "0.5");
    await page.press("#control-1006", "Enter");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "0.500");
    await page.click("#control-1007", {button: "right"});
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "1.000");
    await page.click("#undo");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1006).text === "0.500");

    const tip = await page.getAttribute("#control-1034", "title");
    assert.equal(tip, "inputGamma · 0.01 to 32 · default 1");
  } finally {
    await editor.stop();
  }
});

test("a state read that comes back after later edits does not roll the page back", async () => {
  const {editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    // A busy machine, made on purpose: the page's next periodic read is held until three nudges have been answered.
    let release, heldSeen;
    const held = new Promise((resolve) => { heldSeen = resolve; });
    const released = new Promise((resolve) => { release = resolve; });
    await page.route("**/api/state", async (route) => {
      const response = await route.fetch();
      heldSeen();
      await released;
      await route.fulfill({response});
    });
    await held;
    await page.focus("#control-1034");  // input gamma, 1.000, steps of 0.01
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press("ArrowUp");
      await settled(page);
    }
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1034).text === "1.030");
    const late = page.waitForEvent("requestfinished", (request) => request.url().endsWith("/api/state"));
    release();
    await late;
    await page.unroute("**/api/state");
    // The late answer's state (1.000) is older than the page's; the next nudge builds on 1.030.
    await page.waitForTimeout(300);  // time for a late answer to be (wrongly) taken; too short only ever passes
    assert.equal(await controlText(page, 1034), "1.030");
    await page.keyboard.press("ArrowUp");
    await page.waitForFunction(() => window.huewright.state.controls.find((c) => c.id === 1034).text === "1.040");
  } finally {
    await editor.stop();
  }
});

test("a drag leaves the console clean; saving clears unsaved and asks before replacing; the LUT names real files", async () => {
  const {folder, editor} = await editorOnChart("320x240");
  try {
    const page = await browser.newPage({viewport: {width: 1400, height: 900}});
    const problems = [];
    page.on("console", (message) => { if (message.type() === "error" || message.type() === "warning") problems.push(message.text()); });
    page.on("response", (response) => { if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`); });
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto(editor.address.href);
    await page.waitForFunction(() => document.body.dataset.ready === "1" && window.huewright.shownGeneration > 0);
    const box = await page.locator("#control-1035").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y - 60, {steps: 60});
    await page.mouse.up();
    await settledPreview(page);
    assert.deepEqual(problems, []);
    assert.match(await page.textContent("#preview-info"), /^background\.png · .* · unsaved$/);
    assert.equal(await page.title(), "background.png — Huewright editor (unsaved)");

    await page.fill("#scene-name", "look.hws");
    await page.click("#save-scene");
    await page.waitForFunction(() => document.getElementById("status").textContent === "saved look.hws");
    await page.waitForFunction(() => !document.getElementById("preview-info").textContent.includes("unsaved"));
    const first = fs.readFileSync(path.join(folder, "look.hws"));

    // Saving over it asks; no keeps the file, yes replaces it.
    await page.fill("#control-1006", "0.5");
    await page.press("#control-1006", "Enter");
    await settled(page);
    const answers = [false, true];
    const questions = [];
    page.on("dialog", (dialog) => { questions.push(dialog.message()); answers.shift() ? dialog.accept() : dialog.dismiss(); });
    await page.click("#save-scene");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("not saved"));
    assert.deepEqual(fs.readFileSync(path.join(folder, "look.hws")), first);
    await page.click("#save-scene");
    await page.waitForFunction(() => document.getElementById("status").textContent === "saved look.hws");
    assert.deepEqual(questions, ["look.hws exists. Replace it?", "look.hws exists. Replace it?"]);
    assert.equal(Number(listedValue(runTool(["params", "--scene", "look.hws"], {cwd: folder}), "blend")), 0.5);

    // The tool's lut command samples and fits the whole lattice on one thread: about 7 s on a quiet machine, several
    // times that on a busy one. So the wait is for the export's answer itself, bounded by the suite's time limit
    // rather than by the page's default of 30 s.
    const exported = page.waitForResponse((response) => response.url().endsWith("/api/export-lut"), {timeout: 0});
    await page.click("#export-lut");
    assert.equal((await exported).status(), 200);
    await page.waitForFunction(() => document.getElementById("status").textContent === "saved grade.cube");
    const notes = fs.readFileSync(path.join(folder, "grade.cube"), "utf8").split("\n").find((line) => line.includes("made by huewright"));
    assert.ok(notes, "the LUT carries notes");
    const named = [path.join(folder, "background.png"), path.join(folder, "look.hws")];
    for (const file of named) {
      assert.ok(notes.includes(fs.realpathSync(file)) || notes.includes(file), `${notes} names ${file}`);
      assert.ok(fs.existsSync(file));
    }
    assert.ok(!notes.includes("huewright-edit-"), notes);
    assert.deepEqual(problems, []);
  } finally {
    await editor.stop();
  }
});

test("the panel stays put whatever the status line says, so a message never moves a control from under the pointer", async () => {
  const {editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    const place = () => page.evaluate(() => {
      const r = document.getElementById("control-1035").getBoundingClientRect();
      return [r.left, r.top];
    });
    const start = await place();
    assert.equal(await page.textContent("#status"), "");
    // A short message (the preview's figures), then a long one (a refusal naming its fix).
    await page.fill("#control-1034", "1.5");
    await page.press("#control-1034", "Enter");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("preview "));
    assert.deepEqual(await place(), start, "after " + await page.textContent("#status"));
    await page.fill("#scene-name", "no-such-folder/" + "x".repeat(40) + ".hws");
    await page.click("#save-scene");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("not saved"));
    assert.deepEqual(await place(), start, "after " + await page.textContent("#status"));
    assert.equal(await page.getAttribute("#status", "title"), await page.textContent("#status"), "the tooltip has the whole text");
  } finally {
    await editor.stop();
  }
});

test("when the editor stops the page says so", async () => {
  const {editor} = await editorOnChart("64x48");
  const page = await openEditor(browser, editor);
  assert.equal(await page.isVisible("#stopped"), false);
  await editor.stop();
  await page.waitForSelector("#stopped", {state: "visible", timeout: 5000});
  assert.match(await page.textContent("#status"), /stopped/);
});

test("the panel scales from 100 to 200 % and no list item or group title is cut off", async () => {
  const {editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    const widthAt100 = (await page.locator("#rollout").boundingBox()).width;
    for (const scale of ["1", "1.5", "2"]) {
      await page.selectOption("#panel-scale", scale);
      const width = (await page.locator("#rollout").boundingBox()).width;
      assert.ok(Math.abs(width - widthAt100 * Number(scale)) < 2, `panel at ${scale}: ${width} px`);
      const cut = await page.evaluate(() => {
        const measure = document.createElement("canvas").getContext("2d");
        const fits = (element, text, room) => {
          const style = getComputedStyle(element);
          measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
          return measure.measureText(text).width <= room;
        };
        const problems = [];
        for (const select of document.querySelectorAll("#panel select")) {
          for (const option of select.options) if (!fits(select, option.textContent, select.clientWidth - 20)) problems.push(option.textContent);
        }
        for (const title of document.querySelectorAll("#panel .group > span")) {
          if (!fits(title, title.textContent, title.parentElement.clientWidth - 8)) problems.push(title.textContent);
        }
        return problems;
      });
      assert.deepEqual(cut, [], `at ${scale}`);
    }
    // The choice is kept for the next page.
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === "1");
    assert.equal(await page.inputValue("#panel-scale"), "2");
  } finally {
    await editor.stop();
  }
});

test("the time slider shows keys and values at its time; auto key sets a key, and without it an animated edit is refused", async () => {
  const {folder, editor} = await editorOnChart("64x48");
  try {
    const page = await openEditor(browser, editor);
    const blendText = () => controlText(page, 1006);
    assert.equal(await page.isChecked("#auto-key"), false, "auto key starts off");
    assert.match(await page.textContent("#time-readout"), /^frame 0 · tick 0/);

    // Auto key on at frame 30: the edit keys blend there, and keeps its earlier value at frame 0.
    await page.check("#auto-key");
    await page.focus("#time-slider");
    for (let i = 0; i < 3; ++i) await page.keyboard.press("PageUp");
    await page.waitForFunction(() => window.huewright.state.animation.time === 4800);
    assert.match(await page.textContent("#time-readout"), /^frame 30 · tick 4800/);
    await page.fill("#control-1006", "0.25");
    await page.press("#control-1006", "Enter");
    await page.waitForFunction(() => /key set at frame 30 on blend/.test(document.getElementById("status").textContent));
    await settledPreview(page);
    assert.deepEqual(await page.evaluate(() => window.huewright.state.animation.keys), [0, 4800]);
    assert.equal(await page.locator("#key-ticks span").count(), 2);
    const mark = page.locator('.key-mark[data-parameter="blend"]');
    assert.equal(await mark.isVisible(), true);
    assert.match(await mark.getAttribute("title"), /blend is keyed: 2 keys/);
    const atFrame30 = await page.evaluate(() => window.huewright.shownGeneration);

    // Off: the edit of the animated blend is refused with a note, and the field shows its value again.
    await page.uncheck("#auto-key");
    await page.fill("#control-1006", "0.75");
    await page.press("#control-1006", "Enter");
    await page.waitForFunction(() => /^refused: blend is animated \(2 keys\)/.test(document.getElementById("status").textContent));
    await page.waitForFunction(() => document.getElementById("control-1006").value === "0.250");
    assert.deepEqual(await page.evaluate(() => window.huewright.state.animation.keys), [0, 4800]);

    // Frame 15 lies halfway between the keys: the panel and a new preview show blend there.
    await page.focus("#time-slider");
    await page.keyboard.press("PageDown");
    for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowLeft");
    await page.waitForFunction(() => window.huewright.state.animation.time === 2400);
    assert.equal(await blendText(), "0.625");
    assert.ok(await settledPreview(page) > atFrame30, "the preview was shaded again at the new time");

    // The saved scene holds the keys.
    await page.fill("#scene-name", "keyed.hws");
    await page.click("#save-scene");
    await page.waitForFunction(() => document.getElementById("status").textContent === "saved keyed.hws");
    assert.equal(listedValue(runTool(["params", "--scene", "keyed.hws", "--time", "2400"], {cwd: folder}), "blend"), "0.625");
  } finally {
    await editor.stop();
  }
});

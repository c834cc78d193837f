// The page is a view of the panel the editor holds open: every user action goes to the server as the host's user
// edit of that control, and the page redraws every control from the state the server reads back from the panel.
"use strict";

// The address's token has become this page's cookie by now: keep it out of the address bar and the history.
if (new URLSearchParams(location.search).has("token")) history.replaceState(null, "", location.pathname);

const huewright = {
  layout: null,
  state: null,
  view: "graded",
  shownGeneration: 0,
  latencies: [],       // milliseconds from an edit leaving the page to its preview on screen
  timings: [],
  editSentAt: new Map(),  // generation -> time its edit was sent
};
window.huewright = huewright;

const panel = document.getElementById("panel");
const canvas = document.getElementById("preview");
const statusLine = document.getElementById("status");
const controls = new Map();  // control ID -> {item, element}

function say(text) { statusLine.textContent = text; statusLine.title = text; }

// When the editor has stopped every request fails at the network; the page says so instead of looking alive.
function stopped() {
  document.getElementById("stopped").hidden = false;
  document.body.classList.add("stopped");
  huewright.stopped = true;
  say("the editor has stopped");
}

async function reach(path, options) {
  try {
    return await fetch(path, options);
  } catch (error) {
    stopped();
    throw error;
  }
}

// Answers can cross on their way back: a state read sent before an edit may arrive after the edit's answer. The
// page keeps the newest: an answer older than the state it holds is dropped, and so is a state read overtaken by a
// request sent after it.
let stateAsks = 0;  // requests sent that answer with the state or change it

async function post(path, fields) {
  ++stateAsks;
  const response = await reach(path, {
    method: "POST",
    headers: {"Content-Type": "application/x-www-form-urlencoded"},
    body: new URLSearchParams(fields).toString(),
  });
  if (!response.ok) {
    const error = new Error(await response.text());
    error.status = response.status;
    throw error;
  }
  return response.json();
}

// ---- edits: one in flight; while it is, only the newest edit of each control waits ----
let editInFlight = false;
const waitingEdits = new Map();
// A parameter's value as this page last sent it, while its edits are on their way: nudges build on it, not on
// the older state the server last answered.
const sentValues = new Map();
let gestureCounter = 0;
huewright.editsPending = () => editInFlight || waitingEdits.size > 0;

function sendEdit(control, action, value, gesture = "") {
  const item = controls.get(control)?.item;
  const parameter = item?.parameter?.name;
  if (action === "number" && parameter) sentValues.set(parameter, Number(value));
  waitingEdits.delete(control);
  waitingEdits.set(control, {control, action, value, gesture, parameter, autoKey: document.getElementById("auto-key").checked});
  pumpEdits();
}

async function pumpEdits() {
  if (editInFlight || waitingEdits.size === 0) return;
  const [control, edit] = waitingEdits.entries().next().value;
  waitingEdits.delete(control);
  editInFlight = true;
  const sentAt = performance.now();
  try {
    const state = await post("/api/edit", {control: String(edit.control), action: edit.action, value: edit.value, gesture: edit.gesture,
                                           autokey: edit.autoKey ? "1" : "0"});
    huewright.editSentAt.set(state.generation, sentAt);
    // What the edit did beyond a value (the keys it set) stays on the status line with its preview's figures.
    huewright.note = state.note ? {text: state.note, generation: state.generation} : null;
    if (state.note) say(state.note);
    huewright.editAnsweredAt = performance.now() - sentAt;
    if (![...waitingEdits.values()].some((other) => other.parameter === edit.parameter)) sentValues.delete(edit.parameter);
    applyState(state);
  } catch (error) {
    sentValues.delete(edit.parameter);
    say("refused: " + error.message);
    refreshState().catch(() => {});
  } finally {
    editInFlight = false;
    // The last edit answered: a full preview held back for it (see requestPreview) is asked for now.
    if (waitingEdits.size > 0) pumpEdits();
    else requestPreview();
  }
}

// ---- state ----
function applyState(state) {
  if (huewright.state && state.generation < huewright.state.generation) return;
  huewright.state = state;
  for (const control of state.controls) {
    const entry = controls.get(control.id);
    if (entry) showControl(entry, control);
  }
  document.getElementById("undo").disabled = !state.canUndo;
  document.getElementById("redo").disabled = !state.canRedo;
  huewright.backgroundKey = state.pictures;
  if (state.animation) showAnimation(state.animation);
  const background = (state.inputs || []).find((input) => input.control === 1042)?.file;
  document.title = (background ? background + " — " : "") + "Huewright editor" + (state.unsaved ? " (unsaved)" : "");
  showInfo();
  requestPreview();
}

async function refreshState() {
  const ask = ++stateAsks;
  const response = await reach("/api/state");
  if (!response.ok) return;
  const state = await response.json();
  if (ask === stateAsks) applyState(state);
}

function hexOf(color) {
  const byte = (v) => Math.round(Math.min(1, Math.max(0, v)) * 255).toString(16).padStart(2, "0");
  return "#" + byte(color[0]) + byte(color[1]) + byte(color[2]);
}

function showControl(entry, control) {
  const element = entry.element;
  switch (entry.item.kind) {
    case "edit":
      // While this page's nudges are on their way the field keeps showing the newest of them.
      if ((document.activeElement !== element || !element.dataset.typing) && !(entry.item.parameter && sentValues.has(entry.item.parameter.name))) {
        element.value = control.text;
      }
      element.dataset.value = control.value;
      break;
    case "spinner": element.dataset.value = control.value; break;
    case "swatch":
      element.value = hexOf(control.color);
      element.dataset.color = control.color.join(",");
      break;
    case "list": element.selectedIndex = control.selection; break;
    case "check": element.querySelector("input").checked = control.checked; break;
    case "mapbutton": case "button": {
      const file = (huewright.state.inputs || []).find((input) => input.control === control.id)?.file;
      element.textContent = file && control.text !== "None" ? file : control.text;
      element.title = (file && control.text !== "None" ? `${file} (${control.text})` : control.text) +
                      (entry.item.parameter ? " · " + entry.item.parameter.name : "");
      break;
    }
  }
}

// ---- the panel, built from the dialog template's items ----
function place(element, item) {
  element.style.left = item.x + "px";
  element.style.top = item.y + "px";
  element.style.width = item.width + "px";
  element.style.height = item.height + "px";
  element.dataset.id = item.id;
  element.dataset.kind = item.kind;
  if (item.id > 0) element.id = "control-" + item.id;
  return element;
}

function focusable(element, item) {
  if (!item.tabStop) element.tabIndex = -1;
  return element;
}

function spinnerOf(item) {
  // The spinner that shares the edit field's parameter, for arrow keys in the field.
  return huewright.layout.items.find((other) => other.kind === "spinner" && other.parameter && item.parameter &&
                                               other.parameter.name === item.parameter.name);
}

function currentValue(item) {
  if (item.parameter && sentValues.has(item.parameter.name)) return sentValues.get(item.parameter.name);
  const state = huewright.state && huewright.state.controls.find((c) => c.id === item.id);
  return state && typeof state.value === "number" ? state.value : 0;
}

// One spinner step from a value, rounded to the step so that repeats add exactly (30 steps of 0.01 make 0.30).
function stepped(item, value, steps) {
  const scale = item.parameter ? item.parameter.scale : 0.1;
  const decimals = Math.max(0, Math.min(6, Math.ceil(-Math.log10(scale)) + 1));
  return clampToParameter(item, Number((value + steps * scale).toFixed(decimals)));
}

function shownText(item, value) {
  return item.parameter && item.parameter.integral ? String(Math.round(value)) : value.toFixed(3);
}

// A control's tooltip: its internal name, range and default, as the host's parameter block states them.
function tooltipOf(item) {
  const p = item.parameter;
  if (!p) return "";
  const number = (v) => (p.integral ? String(v) : String(Number(v.toFixed(4))));
  let text = p.name;
  if (p.low !== undefined && item.kind !== "check" && item.kind !== "list") text += ` · ${number(p.low)} to ${number(p.high)}`;
  if (Array.isArray(p.default)) text += ` · default ${p.default.map((v) => Number(v.toFixed(3))).join(", ")}`;
  else if (p.default !== undefined) text += ` · default ${item.kind === "list" ? (item.items || [])[p.default] ?? p.default : number(p.default)}`;
  if (item.kind === "spinner") text += " · right-click: back to the default";
  return text;
}

function clampToParameter(item, value) {
  const p = item.parameter;
  if (!p || p.low === undefined) return value;
  return Math.min(p.high, Math.max(p.low, value));
}

function buildEdit(item) {
  const input = focusable(place(document.createElement("input"), item), item);
  input.type = "text";
  input.className = "edit";
  input.spellcheck = false;
  input.setAttribute("aria-label", item.parameter ? item.parameter.name : "field " + item.id);
  const commit = () => {
    delete input.dataset.typing;
    const value = Number(input.value.trim());
    if (input.value.trim() === "" || !Number.isFinite(value)) { refreshState(); return; }
    sendEdit(item.id, "number", String(value));
  };
  input.addEventListener("input", () => { input.dataset.typing = "1"; });
  input.addEventListener("keydown", (event) => {
    const key = event.key.toLowerCase();
    if ((event.ctrlKey || event.metaKey) && (key === "z" || key === "y")) {
      // The editor's undo, not the field's: the field's own would revert its text and send that as one more edit.
      event.preventDefault();
      event.stopPropagation();
      delete input.dataset.typing;
      stepHistory(key === "y" || event.shiftKey ? "redo" : "undo");
    } else if (event.key === "Enter") { event.preventDefault(); commit(); }
    else if (event.key === "Escape") { delete input.dataset.typing; refreshState(); }
    else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      // A typed value not yet sent is where the nudge starts; else the value this page last sent or was shown.
      const typed = Number(input.value.trim());
      const from = input.dataset.typing && input.value.trim() !== "" && Number.isFinite(typed) ? typed : currentValue(item);
      delete input.dataset.typing;
      const value = stepped(item, from, (event.key === "ArrowUp" ? 1 : -1) * (event.shiftKey ? 10 : 1));
      input.value = shownText(item, value);
      sendEdit(item.id, "number", String(value));
    }
  });
  input.addEventListener("change", () => { if (input.dataset.typing) commit(); });
  return input;
}

function buildSpinner(item) {
  const spinner = place(document.createElement("div"), item);
  spinner.className = "spinner";
  spinner.setAttribute("aria-hidden", "true");
  spinner.innerHTML = '<div class="up"></div><div class="down"></div>';
  const scale = item.parameter ? item.parameter.scale : 0.1;
  let drag = null;
  spinner.addEventListener("contextmenu", (event) => event.preventDefault());
  spinner.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    if (event.button === 2) {
      // As in the host, a right-click puts the spinner back; here to the parameter's default, as one undoable edit.
      if (item.parameter && typeof item.parameter.default === "number") sendEdit(item.id, "number", String(item.parameter.default));
      return;
    }
    if (event.button !== 0) return;
    spinner.setPointerCapture(event.pointerId);
    const up = event.target.classList.contains("up");
    drag = {startY: event.clientY, start: currentValue(item), moved: false, up, gesture: "drag-" + (++gestureCounter)};
    huewright.dragging = true;
  });
  const follow = (event) => {
    const pixels = drag.startY - event.clientY;
    if (Math.abs(pixels) < 1 && !drag.moved) return;
    drag.moved = true;
    sendEdit(item.id, "number", String(stepped(item, drag.start, pixels)), drag.gesture);
  };
  spinner.addEventListener("pointermove", (event) => { if (drag) follow(event); });
  // The release sends where the drag ended, even when the browser has not yet delivered the last move.
  const finish = (event) => {
    if (drag && drag.moved) follow(event);
    if (drag && !drag.moved) sendEdit(item.id, "number", String(stepped(item, drag.start, drag.up ? 1 : -1)));
    drag = null;
    huewright.dragging = false;
    dropDraft();
    requestPreview();  // the full preview, now the drag is over (once the release's edit is answered)
  };
  spinner.addEventListener("pointerup", (event) => { if (drag) finish(event); });
  spinner.addEventListener("pointercancel", () => { drag = null; huewright.dragging = false; requestPreview(); });
  return spinner;
}

function buildList(item) {
  const select = focusable(place(document.createElement("select"), item), item);
  // The template's height is the opened list's; the closed list is one line high.
  select.style.height = Math.min(item.height, Math.round(huewright.layout.baseUnits.height * 1.6)) + "px";
  for (const text of item.items || []) select.add(new Option(text));
  select.setAttribute("aria-label", item.parameter ? item.parameter.name : "list " + item.id);
  select.addEventListener("change", () => sendEdit(item.id, "list", String(select.selectedIndex)));
  return select;
}

function buildSwatch(item) {
  // The template gives swatches no tab stop; here they take one, so the keyboard reaches them too.
  const input = place(document.createElement("input"), item);
  input.type = "color";
  input.className = "swatch";
  input.setAttribute("aria-label", item.parameter ? item.parameter.name : "colour " + item.id);
  let gesture = "";
  const pick = (final) => {
    const hex = input.value;
    const channel = (i) => String(parseInt(hex.substr(1 + 2 * i, 2), 16) / 255);
    const alpha = (input.dataset.color || "0,0,0,1").split(",")[3] || "1";
    if (!gesture) gesture = "pick-" + (++gestureCounter);
    sendEdit(item.id, "color", [channel(0), channel(1), channel(2), alpha].join(","), gesture);
    if (final) gesture = "";
  };
  input.addEventListener("input", () => pick(false));
  input.addEventListener("change", () => pick(true));
  return input;
}

function buildCheck(item) {
  const label = place(document.createElement("label"), item);
  label.className = "check" + (item.textLeft ? " text-left" : "");
  const box = focusable(document.createElement("input"), item);
  box.type = "checkbox";
  box.setAttribute("aria-label", item.text || (item.parameter ? item.parameter.name : "check " + item.id));
  label.append(box);
  if (item.text) label.append(document.createTextNode(item.text));
  box.addEventListener("change", () => sendEdit(item.id, "check", box.checked ? "1" : "0"));
  return label;
}

function buildMapButton(item) {
  const button = focusable(place(document.createElement("button"), item), item);
  button.type = "button";
  button.className = item.kind;
  button.textContent = item.text;
  if (item.kind === "mapbutton") button.addEventListener("click", () => chooseMap(item));
  return button;
}

function buildStatic(item) {
  const text = place(document.createElement("div"), item);
  text.className = "static";
  text.style.textAlign = item.align;
  text.textContent = item.text;
  return text;
}

function buildGroup(item) {
  const group = place(document.createElement("div"), item);
  group.className = "group";
  const title = document.createElement("span");
  title.textContent = item.text;
  group.append(title);
  return group;
}

const builders = {edit: buildEdit, spinner: buildSpinner, list: buildList, swatch: buildSwatch, check: buildCheck,
                  mapbutton: buildMapButton, button: buildMapButton, static: buildStatic, group: buildGroup};

function buildPanel(layout) {
  document.getElementById("rollout-title").textContent = layout.title;
  panel.style.width = layout.width + "px";
  panel.style.height = layout.height + "px";
  // The template's order is the tab order.
  for (const item of layout.items) {
    const build = builders[item.kind];
    if (!build) continue;
    const element = build(item);
    const tip = tooltipOf(item);
    if (tip) element.title = tip;
    panel.append(element);
    controls.set(item.id, {item, element});
  }
}

// ---- the panel's size on screen, and texts that fit their boxes at every size ----
// A list whose longest item (or a group whose title) is wider than the template's box gets a smaller font, so no
// text is cut off; the boxes themselves stay where the template puts them.
function fitTexts() {
  const measure = document.createElement("canvas").getContext("2d");
  const widthOf = (element, text) => {
    const style = getComputedStyle(element);
    measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    return measure.measureText(text).width;
  };
  for (const select of panel.querySelectorAll("select")) {
    select.style.fontSize = "";
    const room = select.clientWidth - 22;  // the drop-down arrow and the padding
    const widest = Math.max(...Array.from(select.options, (option) => widthOf(select, option.textContent)));
    if (widest > room) select.style.fontSize = Math.max(7, Math.floor(parseFloat(getComputedStyle(select).fontSize) * room / widest * 10) / 10) + "px";
  }
  for (const title of panel.querySelectorAll(".group > span")) {
    title.style.fontSize = "";
    const room = title.parentElement.clientWidth - 10;
    const width = widthOf(title, title.textContent);
    if (width > room) title.style.fontSize = Math.max(7, Math.floor(parseFloat(getComputedStyle(title).fontSize) * room / width * 10) / 10) + "px";
  }
}

function scalePanel(scale) {
  document.getElementById("rollout").style.zoom = String(scale);
  try { localStorage.setItem("huewright-panel-scale", String(scale)); } catch {}
  requestPreview();  // the picture's room changed
}
{
  const choice = document.getElementById("panel-scale");
  let saved = null;
  try { saved = localStorage.getItem("huewright-panel-scale"); } catch {}
  if (saved && Array.from(choice.options).some((option) => option.value === saved)) choice.value = saved;
  choice.addEventListener("change", () => scalePanel(Number(choice.value)));
}

// ---- map buttons: a picture from the editor's folder, or none ----
async function chooseMap(item) {
  const chooser = document.getElementById("map-chooser");
  const list = document.getElementById("map-choices");
  list.replaceChildren();
  const names = await (await fetch("/api/files?kind=image")).json();
  for (const name of ["", ...names]) {
    const entry = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = name || "None";
    button.addEventListener("click", () => { chooser.hidden = true; sendEdit(item.id, "map", name); });
    entry.append(button);
    list.append(entry);
  }
  chooser.hidden = false;
  list.querySelector("button").focus();
}
document.getElementById("map-cancel").addEventListener("click", () => { document.getElementById("map-chooser").hidden = true; });
document.getElementById("map-chooser").addEventListener("keydown", (event) => {
  if (event.key === "Escape") document.getElementById("map-chooser").hidden = true;
});

// ---- the viewer: how the values are shown on this screen, never part of the grade or of saved files ----
const viewer = {display: "", displayView: "", exposure: 0, gamma: 1, clip: false, gain: 4, split: 0.5};
huewright.viewer = viewer;

function buildViewer(layout) {
  const select = document.getElementById("viewer-display");
  const space = layout.viewer.space || "untagged";
  select.add(new Option(`As stored (${space})`, JSON.stringify(["", ""])));
  for (const display of layout.viewer.displays) {
    for (const view of display.views) select.add(new Option(view ? `${display.name} · ${view}` : display.name, JSON.stringify([display.name, view])));
  }
  select.value = JSON.stringify([layout.viewer.display, layout.viewer.view]);
  if (select.selectedIndex < 0) select.selectedIndex = 0;
  const read = () => {
    [viewer.display, viewer.displayView] = JSON.parse(select.value);
    const exposure = Number(document.getElementById("viewer-exposure").value);
    const gamma = Number(document.getElementById("viewer-gamma").value);
    const gain = Number(document.getElementById("difference-gain").value);
    viewer.exposure = Number.isFinite(exposure) ? Math.min(20, Math.max(-20, exposure)) : 0;
    viewer.gamma = Number.isFinite(gamma) && gamma >= 0.1 ? Math.min(10, gamma) : 1;
    viewer.gain = Number.isFinite(gain) && gain >= 0.001 ? Math.min(1000, gain) : 4;
    viewer.clip = document.getElementById("viewer-clip").checked;
    requestPreview();
  };
  read();
  for (const id of ["viewer-display", "viewer-exposure", "viewer-gamma", "viewer-clip", "difference-gain"]) {
    document.getElementById(id).addEventListener("input", read);
    document.getElementById(id).addEventListener("change", read);
  }
  if (layout.viewer.problem) say(layout.viewer.problem);
}

// ---- fitting, zoom and pan: the canvas holds the server's pixels exactly; the page only scales them ----
const stage = document.getElementById("stage");
const zoom = {fitted: true, scale: 1, centerX: 0, centerY: 0};  // scale: device pixels per picture pixel
huewright.zoom = zoom;

function stageBox() {
  const ratio = window.devicePixelRatio || 1;
  const top = stage.getBoundingClientRect().top;
  const cssWidth = Math.max(64, stage.parentElement.clientWidth);
  const cssHeight = Math.max(64, window.innerHeight - top - 56);
  return {ratio, cssWidth, cssHeight, width: Math.round(cssWidth * ratio), height: Math.round(cssHeight * ratio)};
}

function fitScale(box) {
  const picture = huewright.layout.picture;
  return Math.min(1, box.width / picture.width, box.height / picture.height);
}

// The picture pixels the stage shows at the current zoom.
function visibleRegion(box) {
  const picture = huewright.layout.picture;
  if (zoom.fitted) return {left: 0, top: 0, right: picture.width, bottom: picture.height, scale: fitScale(box)};
  // Whole picture pixels that fit the stage at this scale, centred where the zoom says.
  const width = Math.max(1, Math.min(picture.width, Math.floor(box.width / zoom.scale)));
  const height = Math.max(1, Math.min(picture.height, Math.floor(box.height / zoom.scale)));
  zoom.centerX = Math.min(picture.width - width / 2, Math.max(width / 2, zoom.centerX));
  zoom.centerY = Math.min(picture.height - height / 2, Math.max(height / 2, zoom.centerY));
  const left = Math.min(picture.width - width, Math.max(0, Math.round(zoom.centerX - width / 2)));
  const top = Math.min(picture.height - height, Math.max(0, Math.round(zoom.centerY - height / 2)));
  const right = left + width, bottom = top + height;
  return {left, top, right, bottom, scale: zoom.scale};
}

function setZoom(scale, aboutX, aboutY) {
  const box = stageBox();
  const picture = huewright.layout.picture;
  const current = visibleRegion(box);
  const fit = fitScale(box);
  const next = Math.min(32, Math.max(fit, scale));
  if (aboutX === undefined) { aboutX = (current.left + current.right) / 2; aboutY = (current.top + current.bottom) / 2; }
  const centerX = zoom.fitted ? picture.width / 2 : zoom.centerX, centerY = zoom.fitted ? picture.height / 2 : zoom.centerY;
  // The picture point under the pointer stays under it.
  zoom.centerX = aboutX + (centerX - aboutX) * (current.scale / next);
  zoom.centerY = aboutY + (centerY - aboutY) * (current.scale / next);
  zoom.scale = next;
  zoom.fitted = next <= fit;
  requestPreview();
}
document.getElementById("zoom-fit").addEventListener("click", () => { zoom.fitted = true; requestPreview(); });
document.getElementById("zoom-one").addEventListener("click", () => setZoom(1));

// Canvas pixels to picture pixels, for the readout, zoom and pan.
function picturePoint(event) {
  const shown = huewright.shown;
  if (!shown) return null;
  const rect = canvas.getBoundingClientRect();
  const fx = (event.clientX - rect.left) / rect.width, fy = (event.clientY - rect.top) / rect.height;
  if (fx < 0 || fy < 0 || fx >= 1 || fy >= 1) return null;
  const [left, top, right, bottom] = shown.region;
  return {x: left + fx * (right - left), y: top + fy * (bottom - top), fx};
}

canvas.addEventListener("wheel", (event) => {
  event.preventDefault();
  const point = picturePoint(event);
  const box = stageBox();
  const scale = visibleRegion(box).scale;
  setZoom(scale * (event.deltaY < 0 ? 1.25 : 0.8), point?.x, point?.y);
}, {passive: false});

let pan = null;
canvas.addEventListener("pointerdown", (event) => {
  if (event.button !== 0 || zoom.fitted) return;
  canvas.setPointerCapture(event.pointerId);
  pan = {x: event.clientX, y: event.clientY, centerX: zoom.centerX, centerY: zoom.centerY};
});
canvas.addEventListener("pointermove", (event) => {
  if (pan) {
    const ratio = window.devicePixelRatio || 1;
    zoom.centerX = pan.centerX - (event.clientX - pan.x) * ratio / zoom.scale;
    zoom.centerY = pan.centerY - (event.clientY - pan.y) * ratio / zoom.scale;
    requestPreview();
  }
  const point = picturePoint(event);
  if (point) readPixel(Math.floor(point.x), Math.floor(point.y));
});
const endPan = () => { pan = null; };
canvas.addEventListener("pointerup", endPan);
canvas.addEventListener("pointercancel", endPan);
window.addEventListener("resize", () => requestPreview());

// ---- the readout: a picture pixel's values before and after the grade, as the render has them ----
let readoutWanted = null, readoutInFlight = false;
async function readPixel(x, y) {
  readoutWanted = {x, y};
  if (readoutInFlight) return;
  readoutInFlight = true;
  try {
    while (readoutWanted) {
      const {x, y} = readoutWanted;
      readoutWanted = null;
      const response = await fetch(`/api/pixel?x=${x}&y=${y}`);
      if (!response.ok) continue;
      const values = await response.json();
      const text = (rgba) => rgba.map((v) => (v === null ? "NaN" : v.toFixed(4))).join(" ");
      huewright.readout = values;
      document.getElementById("readout").textContent = `pixel ${values.x}, ${values.y}   before ${text(values.before)}   after ${text(values.after)}`;
    }
  } finally {
    readoutInFlight = false;
  }
}

// ---- the preview: one request at a time, always for the newest settings and the newest view of them ----
let previewInFlight = false;
let draftInFlight = null;  // the AbortController of a draft on its way, which a release drops
const beforeCache = {key: null, image: null};  // the ungraded picture for the current region and viewer
huewright.beforeCache = beforeCache;
huewright.dragging = false;

// What a picture of `view` needs from the server; the generation is not in it, the server answers the newest.
function previewQuery(view, box) {
  const region = visibleRegion(box);
  const plain = view === "ranges" || view === "difference";  // false colours and gains are shown as stored
  const fields = {view, width: box.width, height: box.height};
  if (!zoom.fitted) fields.region = [region.left, region.top, region.right, region.bottom].join(",");
  if (view === "difference") fields.gain = viewer.gain;
  if (!plain) {
    if (viewer.display) { fields.display = viewer.display; fields.displayView = viewer.displayView; }
    if (viewer.exposure) fields.exposure = viewer.exposure;
    if (viewer.gamma !== 1) fields.gamma = viewer.gamma;
    if (viewer.clip && view === "graded") fields.clip = 1;
  }
  return new URLSearchParams(fields).toString();
}

// The query the preview on screen should answer, for tests that wait until it does.
huewright.wantedQuery = () => previewQuery(huewright.view === "split" ? "graded" : huewright.view, stageBox());

async function fetchPreview(query, draft, signal) {
  const askedAt = performance.now();
  const response = await fetch(`/api/preview?${query}${draft ? "&draft=1" : ""}`, {signal});
  const answeredAt = performance.now();
  if (!response.ok) throw new Error(await response.text());
  const header = (name) => response.headers.get(name);
  const bytes = new Uint8ClampedArray(await response.arrayBuffer());
  return {width: Number(header("X-Preview-Width")), height: Number(header("X-Preview-Height")),
          region: header("X-Preview-Region").split(",").map(Number), generation: Number(header("X-Preview-Generation")),
          draft: header("X-Preview-Draft") === "1", clipped: header("X-Clipped").split(",").map(Number),
          render: Number(header("X-Render-Milliseconds")), bytes, askedAt, answeredAt, receivedAt: performance.now()};
}

function draw(image, before) {
  const box = stageBox();
  if (canvas.width !== image.width || canvas.height !== image.height) { canvas.width = image.width; canvas.height = image.height; }
  const context = canvas.getContext("2d");
  const split = huewright.view === "split" && before && before.width === image.width && before.height === image.height;
  if (huewright.holdingBefore && before) {
    context.putImageData(new ImageData(before.bytes, before.width, before.height), 0, 0);
  } else if (split) {
    const at = Math.round(viewer.split * image.width);
    const mixed = new Uint8ClampedArray(image.bytes);
    for (let y = 0; y < image.height; ++y) mixed.set(before.bytes.subarray(y * image.width * 4, (y * image.width + at) * 4), y * image.width * 4);
    context.putImageData(new ImageData(mixed, image.width, image.height), 0, 0);
  } else {
    context.putImageData(new ImageData(image.bytes, image.width, image.height), 0, 0);
  }
  // Shown at the zoom's scale: pixels of the server's picture, never resampled by the page beyond scaling.
  const [left, top, right, bottom] = image.region;
  const scale = image.draft ? visibleRegion(box).scale : visibleRegion(box).scale;
  canvas.style.width = ((right - left) * scale / box.ratio) + "px";
  canvas.style.height = ((bottom - top) * scale / box.ratio) + "px";
  stage.style.height = Math.min(box.cssHeight, (bottom - top) * scale / box.ratio) + "px";
  const line = document.getElementById("split-line");
  line.hidden = huewright.view !== "split";
  line.style.left = (viewer.split * (right - left) * scale / box.ratio) + "px";
  document.getElementById("ranges-legend").hidden = huewright.view !== "ranges";
  document.getElementById("gain-control").hidden = huewright.view !== "difference";
  document.getElementById("zoom-readout").textContent =
      zoom.fitted ? `fitted, ${Math.round(scale * 100)} %` : `${Math.round(scale * 100)} %`;
  huewright.shown = image;
}

function showInfo() {
  const image = huewright.shown;
  if (!image || !huewright.state) return;
  const view = huewright.view === "graded" ? "after" : huewright.view;
  const clipped = image.clipped[0] || image.clipped[1] ? ` · ${image.clipped[0]} px above 1, ${image.clipped[1]} below 0` : "";
  const background = (huewright.state.inputs || []).find((input) => input.control === 1042)?.file || "the test chart";
  document.getElementById("preview-info").textContent =
      `${background} · ${image.width} × ${image.height}${image.draft ? " (draft)" : ""} · ${view} · edit ${image.generation}${clipped}` +
      (huewright.state.unsaved ? " · unsaved" : "");
}

async function requestPreview() {
  if (previewInFlight || !huewright.state || !huewright.layout) return;
  const box = stageBox();
  const view = huewright.view;
  const shownView = view === "split" ? "graded" : view;
  const query = previewQuery(shownView, box);
  const draft = huewright.dragging;
  const generation = huewright.state.generation;
  const beforeKey = previewQuery("before", box) + "|" + huewright.backgroundKey;
  const needsBefore = (view === "split" || view === "graded") && beforeCache.key !== beforeKey && !draft;
  const fresh = generation === huewright.shownGeneration && view === huewright.shownView && query === huewright.shownQuery &&
                (draft || !huewright.shownDraft);
  if (fresh && !needsBefore) return;
  // After a drag the full preview waits for the edits still on their way (the release sends one): asked before
  // they arrive, the server would first shade the settings they replace, the slowest thing it does, and the edit
  // would wait behind it. The last answer asks again.
  if (!draft && huewright.shownDraft && huewright.editsPending()) return;
  previewInFlight = true;
  try {
    if (!fresh) {
      if (draft) draftInFlight = new AbortController();
      const image = await fetchPreview(query, draft, draftInFlight?.signal);
      draw(image, beforeCache.key === beforeKey ? beforeCache.image : null);
      huewright.shownGeneration = image.generation;
      huewright.shownView = view;
      huewright.shownQuery = query;
      huewright.shownDraft = image.draft;
      huewright.previewsDrawn = (huewright.previewsDrawn || 0) + 1;
      const sentAt = huewright.editSentAt.get(image.generation);
      if (sentAt !== undefined) {
        const latency = performance.now() - sentAt;
        huewright.latencies.push(latency);
        // Where the time went, for the README's figure.
        huewright.timings.push({edit: huewright.editAnsweredAt, asked: image.askedAt - sentAt, render: image.render,
                                previewHeaders: image.answeredAt - image.askedAt,
                                previewBody: image.receivedAt - image.answeredAt, draw: performance.now() - image.receivedAt,
                                total: latency});
        huewright.editSentAt.clear();
        const note = huewright.note && huewright.note.generation === image.generation ? huewright.note.text + " · " : "";
        say(`${note}preview ${Math.round(latency)} ms after the edit (render ${image.render} ms)`);
      }
      showInfo();
    } else {
      // The ungraded picture, fetched while nothing else waits, so a held key or the split shows it at once.
      beforeCache.image = await fetchPreview(previewQuery("before", box), false);
      beforeCache.key = beforeKey;
      if (view === "split") draw(huewright.shown, beforeCache.image);
    }
  } catch (error) {
    // A draft the release dropped is no failure: the full preview is asked for below.
    if (error.name !== "AbortError") {
      say("preview failed: " + error.message);
      // Not asked again until the settings or the view change.
      huewright.shownGeneration = generation;
      huewright.shownView = view;
      huewright.shownQuery = query;
      if (needsBefore) beforeCache.key = beforeKey;
    }
  } finally {
    previewInFlight = false;
    draftInFlight = null;
  }
  requestPreview();
}

// The drag is over: a draft still on its way would only be drawn to be replaced, so the full preview need not
// wait for its transfer and drawing (the server has mostly shaded it already; a draft is small).
function dropDraft() {
  draftInFlight?.abort();
}

function setView(view) {
  huewright.view = view;
  for (const button of document.querySelectorAll("#views .view")) {
    button.setAttribute("aria-pressed", String(button.id === "view-" + view));
  }
  requestPreview();
}
for (const view of ["graded", "before", "split", "difference", "ranges"]) {
  document.getElementById("view-" + view).addEventListener("click", () => setView(view));
}

// The split line follows the pointer; it needs no server trip.
{
  const line = document.getElementById("split-line");
  let dragging = false;
  line.addEventListener("pointerdown", (event) => { if (event.button === 0) { dragging = true; line.setPointerCapture(event.pointerId); event.stopPropagation(); } });
  line.addEventListener("pointermove", (event) => {
    if (!dragging) return;
    const rect = canvas.getBoundingClientRect();
    viewer.split = Math.min(1, Math.max(0, (event.clientX - rect.left) / rect.width));
    if (huewright.shown) draw(huewright.shown, beforeCache.image);
  });
  line.addEventListener("pointerup", () => { dragging = false; });
}

// A held key (B, or the backslash) shows the picture before the grade from the cache, at once.
const holdKeys = new Set(["b", "\\"]);
document.addEventListener("keydown", (event) => {
  if (event.target.matches("input, select, textarea") || event.ctrlKey || event.metaKey || event.altKey) return;
  const key = event.key.toLowerCase();
  if (holdKeys.has(key)) {
    if (!event.repeat && beforeCache.image && huewright.shown) {
      huewright.holdingBefore = true;
      draw(huewright.shown, beforeCache.image);
    }
    event.preventDefault();
  } else if (key === "f") { zoom.fitted = true; requestPreview(); }
  else if (key === "1") setZoom(1);
  else if (key === "+" || key === "=") setZoom(visibleRegion(stageBox()).scale * 1.25);
  else if (key === "-") setZoom(visibleRegion(stageBox()).scale * 0.8);
});
document.addEventListener("keyup", (event) => {
  if (!holdKeys.has(event.key.toLowerCase()) || !huewright.holdingBefore) return;
  huewright.holdingBefore = false;
  if (huewright.shown) draw(huewright.shown, beforeCache.image);
});

// ---- history and saving ----
async function stepHistory(which) {
  try { applyState(await post("/api/" + which, {})); } catch (error) { say(which + " failed: " + error.message); }
}
document.getElementById("undo").addEventListener("click", () => stepHistory("undo"));
document.getElementById("redo").addEventListener("click", () => stepHistory("redo"));
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.target.matches("input[type=text]")) return;
  const key = event.key.toLowerCase();
  if (key === "z" && !event.shiftKey) { event.preventDefault(); stepHistory("undo"); }
  else if (key === "y" || (key === "z" && event.shiftKey)) { event.preventDefault(); stepHistory("redo"); }
});

// Each writes one file inside the editor's folder, named in the field beside its button.
for (const [button, field, request] of [["save-scene", "scene-name", "save-scene"], ["save-grade", "grade-name", "save-grade"],
                                         ["export-lut", "lut-name", "export-lut"]]) {
  document.getElementById(button).addEventListener("click", async () => {
    say("writing…");
    const name = document.getElementById(field).value.trim();
    try {
      let saved = await post("/api/" + request, {name});
      if (saved.exists !== undefined) {
        // The file is there already: replaced only when the user says so.
        if (!window.confirm(`${saved.exists} exists. Replace it?`)) { say("not saved: kept the existing file"); return; }
        saved = await post("/api/" + request, {name, replace: "1"});
      }
      say("saved " + saved.saved + (saved.note ? " · " + saved.note : ""));
      refreshState();
    } catch (error) { say("not saved: " + error.message); }
  });
}

// ---- the scene's time: a slider over every key, and the marks of animated parameters ----
const timeSlider = document.getElementById("time-slider");
const timeLine = {sending: false, waiting: null};

function frameText(ticks, perFrame) {
  const frame = ticks / perFrame;
  return Number.isInteger(frame) ? String(frame) : frame.toFixed(2);
}

function showAnimation(animation) {
  huewright.animation = animation;
  timeSlider.min = String(animation.start);
  timeSlider.max = String(animation.end);
  // While the slider's own time is on its way, the slider shows it.
  const moving = huewright.timeDragging || timeLine.waiting !== null || timeLine.sending;
  if (!moving) timeSlider.value = String(animation.time);
  const shownTime = moving ? Number(timeSlider.value) : animation.time;
  const keyed = animation.keys.includes(shownTime) ? " · on a key" : "";
  document.getElementById("time-readout").textContent =
      `frame ${frameText(shownTime, animation.ticksPerFrame)} · tick ${shownTime}${keyed} · ${animation.keys.length} key times`;
  const ticks = document.getElementById("key-ticks");
  const span = Math.max(1, animation.end - animation.start);
  ticks.replaceChildren(...animation.keys.map((time) => {
    const mark = document.createElement("span");
    mark.style.left = ((time - animation.start) / span * 100) + "%";
    mark.title = `key at frame ${frameText(time, animation.ticksPerFrame)} (tick ${time})`;
    return mark;
  }));
  // One mark a parameter, beside the rightmost of its controls (the spinner of a field).
  for (const old of panel.querySelectorAll(".key-mark")) old.remove();
  for (const element of panel.querySelectorAll(".animated")) element.classList.remove("animated");
  const byParameter = new Map();
  for (const entry of animation.animated) {
    const item = controls.get(entry.control)?.item;
    if (!item) continue;
    const known = byParameter.get(entry.parameter);
    if (!known || item.x + item.width > known.item.x + known.item.width) byParameter.set(entry.parameter, {item, keys: entry.keys});
    if (item.kind === "edit" || item.kind === "swatch") controls.get(entry.control).element.classList.add("animated");
  }
  for (const [parameter, {item, keys}] of byParameter) {
    const mark = document.createElement("div");
    mark.className = "key-mark";
    mark.dataset.parameter = parameter;
    mark.style.left = (item.x + item.width + 3) + "px";
    mark.style.top = (item.y + Math.max(0, item.height / 2 - 4)) + "px";
    mark.title = `${parameter} is keyed: ${keys} ${keys === 1 ? "key" : "keys"}` +
                 (document.getElementById("auto-key").checked ? "; an edit sets a key at this frame" : "; turn on Auto key to edit it");
    mark.setAttribute("role", "img");
    mark.setAttribute("aria-label", mark.title);
    panel.append(mark);
  }
}

// The newest time the slider asks for waits while one is on its way.
async function sendTime(ticks) {
  timeLine.waiting = ticks;
  if (timeLine.sending) return;
  while (timeLine.waiting !== null) {
    const asked = timeLine.waiting;
    timeLine.waiting = null;
    timeLine.sending = true;
    try {
      const state = await post("/api/time", {time: String(asked)});
      if (timeLine.waiting === null) applyState(state);
    } catch (error) {
      say("time not set: " + error.message);
    } finally {
      timeLine.sending = false;
    }
  }
}

// The slider moves by frames, and onto a key when it passes within half a frame of one.
function snappedTime(ticks) {
  const animation = huewright.animation;
  if (!animation) return ticks;
  const half = animation.ticksPerFrame / 2;
  const near = animation.keys.find((time) => Math.abs(time - ticks) <= half);
  return near !== undefined ? near : Math.round(ticks / animation.ticksPerFrame) * animation.ticksPerFrame;
}

timeSlider.addEventListener("input", () => {
  const ticks = snappedTime(Number(timeSlider.value));
  timeSlider.value = String(ticks);
  sendTime(ticks);
  if (huewright.animation) showAnimation(huewright.animation);
});
timeSlider.addEventListener("keydown", (event) => {
  const steps = {ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1, PageDown: -10, PageUp: 10}[event.key];
  if (!steps || !huewright.animation) return;
  // By whole frames: the slider's own step is a tick, which the snapping would take back.
  event.preventDefault();
  const perFrame = huewright.animation.ticksPerFrame;
  const ticks = Math.min(huewright.animation.end, Math.max(huewright.animation.start,
                         (Math.round(Number(timeSlider.value) / perFrame) + steps) * perFrame));
  timeSlider.value = String(ticks);
  sendTime(ticks);
  showAnimation(huewright.animation);
});
timeSlider.addEventListener("pointerdown", () => { huewright.timeDragging = true; huewright.dragging = true; });
const timeReleased = () => {
  if (!huewright.timeDragging) return;
  huewright.timeDragging = false;
  huewright.dragging = false;
  requestPreview();  // the full preview, now the slider has stopped
};
timeSlider.addEventListener("pointerup", timeReleased);
timeSlider.addEventListener("pointercancel", timeReleased);
document.getElementById("auto-key").addEventListener("change", () => {
  if (huewright.animation) showAnimation(huewright.animation);
  say(document.getElementById("auto-key").checked ? "auto key on: edits set keys at this frame" : "auto key off");
});

// ---- start, and follow edits made in other tabs ----
async function start() {
  const layout = await (await fetch("/api/layout")).json();
  huewright.layout = layout;
  buildPanel(layout);
  fitTexts();
  scalePanel(Number(document.getElementById("panel-scale").value));
  buildViewer(layout);
  await refreshState();
  // One read at a time: on a busy machine reads would otherwise pile up behind a slow request.
  let polling = false;
  setInterval(() => {
    if (polling || editInFlight || waitingEdits.size > 0 || huewright.stopped) return;
    polling = true;
    refreshState().catch(() => {}).finally(() => { polling = false; });
  }, 1500);
  document.body.dataset.ready = "1";
}
start().catch((error) => say("the editor could not start: " + error.message));

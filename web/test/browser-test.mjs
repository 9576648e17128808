// Plays the browser build in headless Chromium at a phone's viewport, with
// the touches a player's finger sends: the first level must appear and look
// like the game, an upgrade bought in the shop must cost its price, the level
// must be cleared, and after a reload the level reached and the money left
// must be what they were. Then a landscape browser window: the shop must fit
// and its buttons take a tap.
//   node web/test/browser-test.mjs [BUILD_DIR] [--shots DIR]
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { serve } from "../serve.mjs";
import { PHONE, evaluate, launchPhone, touch } from "./chromium.mjs";

const args = process.argv.slice(2);
const shotsAt = args.indexOf("--shots");
const shots = shotsAt >= 0 ? resolve(args.splice(shotsAt, 2)[1]) : null;
const buildDir = resolve(args[0] || "build/web");
if (shots) mkdirSync(shots, { recursive: true });

const W = PHONE.width;
const H = PHONE.height;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/// Every line the game prints, in order, kept across reloads.
class Console {
  constructor(client) {
    this.lines = [];
    client.Runtime.consoleAPICalled(({ args: values }) => {
      this.lines.push(values.map((v) => (v.value !== undefined ? String(v.value) : v.description || "")).join(" "));
    });
    client.Runtime.exceptionThrown(({ exceptionDetails }) => {
      this.lines.push(`uncaught: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    });
  }
  mark() {
    return this.lines.length;
  }
  /// The first match of `pattern` at or after line `from`, waiting up to `seconds`.
  async waitFor(pattern, from, seconds, what) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      for (let i = from; i < this.lines.length; ++i) {
        const m = pattern.exec(this.lines[i]);
        if (m) return { match: m, line: i };
      }
      if (Date.now() > deadline) throw new Error(`${what} did not happen within ${seconds} s`);
      await sleep(100);
    }
  }
  tail(n = 15) {
    return this.lines.slice(-n).join("\n    ");
  }
}

// What a person sees: the game's picture, not a blank canvas or an error
// page. Decoded in the page itself so the test needs no image library.
async function lookAtScreen(client, name) {
  const { data } = await client.Page.captureScreenshot({ format: "png" });
  if (shots) writeFileSync(join(shots, `${name}.png`), Buffer.from(data, "base64"));
  const page = await evaluate(client, `(() => {
    const status = document.getElementById("status");
    const canvas = document.getElementById("canvas");
    return { error: window.fartgameError || null, status: status.textContent, statusClass: status.className,
             canvas: [canvas.width, canvas.height], ratio: window.devicePixelRatio };
  })()`);
  if (page.error || page.statusClass === "error") throw new Error(`the page shows an error: ${page.error || page.status}`);
  if (page.status) throw new Error(`the page still shows "${page.status}"`);
  const expected = [Math.floor(W * PHONE.deviceScaleFactor), Math.floor(H * PHONE.deviceScaleFactor)];
  if (page.canvas[0] !== expected[0] || page.canvas[1] !== expected[1]) {
    throw new Error(`the canvas is ${page.canvas.join("x")}, not the screen's ${expected.join("x")} device pixels`);
  }
  const colours = await evaluate(client, `new Promise((done, fail) => {
    const image = new Image();
    image.onload = () => {
      const c = document.createElement("canvas");
      c.width = 206; c.height = 457;
      const g = c.getContext("2d");
      g.drawImage(image, 0, 0, c.width, c.height);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const counts = new Map();
      for (let i = 0; i < px.length; i += 4) {
        const key = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4);
        counts.set(key, (counts.get(key) || 0) + 1);
      }
      const top = Math.max(...counts.values());
      done({ distinct: counts.size, dominant: top / (px.length / 4) });
    };
    image.onerror = () => fail(new Error("the screenshot did not decode"));
    image.src = "data:image/png;base64,${data}";
  })`);
  if (colours.distinct < 24 || colours.dominant > 0.85) {
    throw new Error(`the screen looks empty: ${colours.distinct} colours, ${(100 * colours.dominant).toFixed(0)}% one colour`);
  }
  return colours;
}

// Where on the screen a colour shows: the centre of its pixels and their
// box, in CSS pixels of a viewport `w` by `h`, as a person finds a button by its look.
async function findColour(client, hex, w = W, h = H) {
  const { data } = await client.Page.captureScreenshot({ format: "png" });
  return evaluate(client, `new Promise((done, fail) => {
    const want = [1, 3, 5].map((i) => parseInt(${JSON.stringify(hex)}.slice(i, i + 2), 16));
    const image = new Image();
    image.onload = () => {
      const c = document.createElement("canvas");
      c.width = ${w}; c.height = ${h};
      const g = c.getContext("2d");
      g.drawImage(image, 0, 0, c.width, c.height);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      let n = 0, sx = 0, sy = 0, x0 = c.width, y0 = c.height, x1 = -1, y1 = -1;
      for (let i = 0; i < px.length; i += 4) {
        if (Math.abs(px[i] - want[0]) + Math.abs(px[i + 1] - want[1]) + Math.abs(px[i + 2] - want[2]) > 24) continue;
        const p = i / 4, x = p % c.width, y = Math.floor(p / c.width);
        n++; sx += x; sy += y;
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
      done(n ? { x: sx / n, y: sy / n, pixels: n, box: [x0, y0, x1, y1] } : null);
    };
    image.onerror = () => fail(new Error("the screenshot did not decode"));
    image.src = "data:image/png;base64,${data}";
  })`);
}

async function tap(client, x, y) {
  await touch(client, "touchStart", [[x, y]]);
  await sleep(80);
  await touch(client, "touchEnd", []);
}

async function storedProgress(client) {
  const text = await evaluate(client, `(() => {
    try { return FS.readFile("/persist/preferences.json", { encoding: "utf8" }); } catch (e) { return null; }
  })()`);
  if (!text) throw new Error("nothing is stored in the browser");
  const record = JSON.parse(text)["Vexlo.HyperCasual.SystemService.SaveData"];
  if (!record) throw new Error("the kit record is not stored");
  const kit = JSON.parse(record.v);
  const user = JSON.parse(kit.userData);
  const group = (kit.testGroupValues || []).find((v) => v.startsWith("LevelTable_"));
  return { levelIndex: user.levelIndex, money: user.money, forceLevel: user.fartforceLevel,
           levelTable: group ? group.slice("LevelTable_".length) : null };
}

/// Resolves once every save has reached the browser's storage.
async function waitForStorage(client, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    const state = await evaluate(client, `Module.persistState ? { ...Module.persistState } : null`);
    if (state && !state.running && !state.again && state.done > 0) {
      if (state.failed) throw new Error(`${state.failed} copies to the browser's storage failed`);
      return;
    }
    await sleep(100);
  }
  throw new Error("the saves did not reach the browser's storage");
}

// The goal pad as a person sees it: the largest yellow patch on the screen
// (the character is yellow too, but much thinner). Centre in CSS pixels.
async function findGoalPad(client) {
  const { data } = await client.Page.captureScreenshot({ format: "png" });
  return evaluate(client, `new Promise((done, fail) => {
    const image = new Image();
    image.onload = () => {
      const cell = 6, cw = Math.floor(${W} / cell), ch = Math.floor(${H} / cell);
      const c = document.createElement("canvas");
      c.width = cw; c.height = ch;
      const g = c.getContext("2d");
      g.drawImage(image, 0, 0, cw, ch);
      const px = g.getImageData(0, 0, cw, ch).data;
      const yellow = new Uint8Array(cw * ch);
      for (let i = 0; i < yellow.length; ++i) {
        const r = px[4 * i], gr = px[4 * i + 1], b = px[4 * i + 2];
        yellow[i] = r > 200 && gr > 160 && b < 140 && r - b > 110 ? 1 : 0;
      }
      let best = null;
      const seen = new Uint8Array(cw * ch);
      for (let start = 0; start < yellow.length; ++start) {
        if (!yellow[start] || seen[start]) continue;
        const stack = [start];
        seen[start] = 1;
        let n = 0, sx = 0, sy = 0;
        while (stack.length) {
          const i = stack.pop();
          const x = i % cw, y = (i - x) / cw;
          n++; sx += x; sy += y;
          for (const j of [x > 0 ? i - 1 : -1, x < cw - 1 ? i + 1 : -1, i - cw, i + cw]) {
            if (j >= 0 && j < yellow.length && yellow[j] && !seen[j]) { seen[j] = 1; stack.push(j); }
          }
        }
        if (!best || n > best.n) best = { n, x: (sx / n + 0.5) * cell, y: (sy / n + 0.5) * cell };
      }
      done(best && best.n >= 40 ? best : null);
    };
    image.onerror = () => fail(new Error("the screenshot did not decode"));
    image.src = "data:image/png;base64,${data}";
  })`);
}

// Hold-and-drag farts toward the finger: hold a little above the goal pad,
// let go, look, and press again, until the character lands on it.
async function flyToGoal(client, log, from) {
  for (let attempt = 0; attempt < 12; ++attempt) {
    const pad = await findGoalPad(client);
    const aim = pad ? [pad.x, pad.y - 0.08 * H] : [0.75 * W, 0.7 * H];
    await touch(client, "touchStart", [aim]);
    await sleep(400);
    await lookAtScreen(client, attempt === 0 ? "flight" : `flight-${attempt}`);
    await touch(client, "touchMove", [[aim[0] + 2, aim[1] - 2]]);
    await sleep(300);
    await touch(client, "touchEnd", []);
    try {
      return await log.waitFor(/^level (\d+) \(([^)]*)\): cleared/, from, 2.5, "the level's clear");
    } catch {
      // not yet: steer again
    }
  }
  throw new Error(`twelve presses did not clear the level; last lines:\n    ${log.tail()}`);
}

const results = [];
async function check(name, body) {
  const started = Date.now();
  try {
    const detail = await body();
    results.push({ name, ok: true });
    console.log(`ok - ${name}${detail ? ` (${detail})` : ""} [${((Date.now() - started) / 1000).toFixed(1)} s]`);
    return true;
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`not ok - ${name}: ${error.message}`);
    return false;
  }
}

/// The colours the HUD gives its three upgrade buttons.
async function shopColours(client) {
  const scene = JSON.stringify(JSON.parse(await evaluate(client, `FS.readFile("/assets/Scenes/Game.json", { encoding: "utf8" })`)));
  return ["ForceButton", "SpeedButton", "RangeButton"].map((name) => {
    const found = scene.match(new RegExp(`"name":"${name}".*?"color":"(#[0-9a-fA-F]{6})"`));
    if (!found) throw new Error(`the HUD has no coloured ${name}`);
    return [name, found[1]];
  });
}

const server = await serve(buildDir);
// The traces the steps wait for (level start, saves) are information lines.
const url = `http://127.0.0.1:${server.address().port}/?results=1&log=info`;
let browser;
try {
  browser = await launchPhone();
} catch (error) {
  server.close();
  console.log(`not ok - headless Chromium starts: ${error.message}`);
  console.log("0 passed, 1 failed");
  process.exit(1);
}
const { client, close } = browser;
const log = new Console(client);
let before;
try {
  let mark = log.mark();
  let firstLevel;
  const steps = [
    ["the first level appears and looks like the game", async () => {
      await client.Page.navigate({ url });
      firstLevel = await log.waitFor(/currentLevelData(\d+)/, mark, 60, "the game's start");
      await log.waitFor(/LevelStarted/, mark, 30, "the first level");
      await sleep(1500);
      const seen = await lookAtScreen(client, "shop");
      return `level ${firstLevel.match[1]}, ${seen.distinct} colours`;
    }],
    ["a tap on an upgrade in the shop spends its price", async () => {
      const start = await log.waitFor(/SaveMoney : money : (\d+)/, mark, 5, "the start money");
      // The button is found by the colour the HUD gives it.
      const [, colour] = (await shopColours(client))[0];
      const at = await findColour(client, colour);
      if (!at || at.pixels < 500) throw new Error(`no ${colour} upgrade button is on the screen`);
      const from = log.mark();
      await tap(client, at.x, at.y);
      const after = await log.waitFor(/SaveMoney : money : (\d+)/, from, 5, "a purchase");
      const spent = Number(start.match[1]) - Number(after.match[1]);
      if (!(spent > 0)) throw new Error(`money went from ${start.match[1]} to ${after.match[1]}`);
      return `${start.match[1]} -> ${after.match[1]}`;
    }],
    ["touches fly the character to the goal and clear the level", async () => {
      const from = log.mark();
      await tap(client, 0.5 * W, 0.3 * H);
      const cleared = await flyToGoal(client, log, from);
      return `level ${cleared.match[1]} (${cleared.match[2]})`;
    }],
    ["the progress reaches the browser's storage", async () => {
      await log.waitFor(/LevelStarted/, log.mark(), 20, "the next level");
      await waitForStorage(client, 10);
      before = await storedProgress(client);
      if (before.levelIndex !== Number(firstLevel.match[1]) + 1) {
        throw new Error(`the stored level is ${before.levelIndex} after clearing level ${firstLevel.match[1]}`);
      }
      if (before.forceLevel !== 1) throw new Error(`the stored upgrade level is ${before.forceLevel}`);
      return `level ${before.levelIndex}, money ${before.money}, upgrade level ${before.forceLevel}`;
    }],
    ["after a reload the level reached and the money are kept", async () => {
      mark = log.mark();
      await client.Page.reload({ ignoreCache: true });
      const loaded = await log.waitFor(/currentLevelData(\d+)/, mark, 60, "the game's start after the reload");
      await log.waitFor(/LevelStarted/, mark, 30, "the level after the reload");
      const after = await storedProgress(client);
      if (Number(loaded.match[1]) !== before.levelIndex) {
        throw new Error(`the game started at level ${loaded.match[1]}, the stored level was ${before.levelIndex}`);
      }
      // Every start tops money up to the table's default, so only money above it can show unchanged.
      const table = await evaluate(client, `(() => {
        const read = (path) => JSON.parse(FS.readFile("/assets/" + path + ".json", { encoding: "utf8" }));
        return read(read("LevelTables/" + ${JSON.stringify(after.levelTable)}).outGameStates);
      })()`);
      const expected = Math.max(before.money, table.defaultMoney);
      if (after.money !== expected) {
        throw new Error(`money ${after.money} after the reload, ${before.money} before (start money ${table.defaultMoney})`);
      }
      if (after.forceLevel !== before.forceLevel) {
        throw new Error(`the bought upgrade is at level ${after.forceLevel} after the reload, ${before.forceLevel} before`);
      }
      await sleep(1000);
      await lookAtScreen(client, "reloaded");
      return `level ${loaded.match[1]}, money ${before.money} -> ${after.money} (start money ${table.defaultMoney}), upgrade level ${after.forceLevel}`;
    }],
    ["in a landscape browser window the shop fits and takes a tap", async () => {
      const w = 1280, h = 720;
      await client.Emulation.setDeviceMetricsOverride({ width: w, height: h, deviceScaleFactor: 1, mobile: false });
      mark = log.mark();
      await client.Page.reload({ ignoreCache: true });
      await log.waitFor(/LevelStarted/, mark, 60, "the level in landscape");
      await sleep(1500);
      const { data } = await client.Page.captureScreenshot({ format: "png" });
      if (shots) writeFileSync(join(shots, "landscape.png"), Buffer.from(data, "base64"));
      const boxes = [];
      for (const [name, colour] of await shopColours(client)) {
        const at = await findColour(client, colour, w, h);
        if (!at || at.pixels < 400) throw new Error(`${name} is not on the landscape screen`);
        const [x0, y0, x1, y1] = at.box;
        if (x0 <= 0 || y0 <= 0 || x1 >= w - 1 || y1 >= h - 1) throw new Error(`${name} runs off the screen: ${at.box}`);
        if (Math.min(x1 - x0, y1 - y0) < 48) throw new Error(`${name} is ${x1 - x0}x${y1 - y0} px, narrower than a finger`);
        for (const [other, b] of boxes) {
          if (x0 < b[2] && b[0] < x1 && y0 < b[3] && b[1] < y1) throw new Error(`${name} overlaps ${other}`);
        }
        boxes.push([name, at.box, at]);
      }
      const speed = boxes[1][2];
      const from = log.mark();
      await tap(client, speed.x, speed.y);
      await log.waitFor(/SaveFartIntervalSpend : 1/, from, 5, "the speed upgrade bought with a tap");
      return boxes.map(([name, b]) => `${name} ${b[2] - b[0]}x${b[3] - b[1]}`).join(", ");
    }],
  ];
  for (const [name, body] of steps) {
    if (!(await check(name, body))) break;
  }
} finally {
  await close();
  server.close();
}
const passed = results.filter((r) => r.ok).length;
const failed = results.length - passed;
if (failed) console.log(`last lines of the game:\n    ${log.tail(25)}`);
if (shots) console.log(`screenshots in ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

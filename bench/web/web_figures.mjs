// The browser build's figures: download sizes (raw and gzip), time to the
// first frame on localhost, and frame times of a busy level in headless
// Chromium's software WebGL at a phone's viewport.
//   node bench/web/web_figures.mjs [BUILD_DIR] [--table NAME] [--seconds S]
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { serve } from "../../web/serve.mjs";
import { PHONE, evaluate, launchPhone } from "../../web/test/chromium.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
};
const table = option("--table", "showcase");
const seconds = Number(option("--seconds", "10"));
const dir = resolve(args[0] || "build/web");
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;

console.log("download");
let raw = 0;
let packed = 0;
for (const name of readdirSync(dir).sort()) {
  const file = join(dir, name);
  if (!statSync(file).isFile()) continue;
  const bytes = readFileSync(file);
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${name.padEnd(16)} ${kb(bytes.length).padStart(10)}  gzip ${kb(gz).padStart(10)}`);
}
console.log(`  ${"total".padEnd(16)} ${kb(raw).padStart(10)}  gzip ${kb(packed).padStart(10)}`);

const server = await serve(dir);
const base = `http://127.0.0.1:${server.address().port}/`;
const { client, close } = await launchPhone();
const resolutions = [];
client.on("Runtime.consoleAPICalled", ({ args: values }) => {
  const text = values.map((v) => String(v.value)).join(" ");
  if (text.includes("SetReso:")) resolutions.push(text);
});
try {
  // The first frame: the renderer names itself as it draws it.
  const firstFrame = async (url) => {
    let drawnAt = null;
    const listener = ({ args: values, timestamp }) => {
      if (drawnAt === null && values.some((v) => String(v.value).includes("rendering with"))) drawnAt = timestamp;
    };
    client.on("Runtime.consoleAPICalled", listener);
    await client.Page.navigate({ url });
    const deadline = Date.now() + 60000;
    while (drawnAt === null && Date.now() < deadline) await sleep(20);
    client.removeListener("Runtime.consoleAPICalled", listener);
    if (drawnAt === null) throw new Error("no frame was drawn within 60 s");
    const origin = await evaluate(client, "performance.timeOrigin");
    return drawnAt - origin;
  };
  const cold = await firstFrame(`${base}?log=info&t=cold`);
  const warm = await firstFrame(`${base}?log=info&t=warm`);
  console.log(`time to first frame on localhost: ${cold.toFixed(0)} ms (first visit), ${warm.toFixed(0)} ms (again)`);

  await firstFrame(`${base}?log=info&table=${encodeURIComponent(table)}&autoplay=1`);
  await sleep(3000);
  const frames = await evaluate(client, `new Promise((done) => {
    const intervals = [];
    let last = performance.now();
    const end = last + ${seconds * 1000};
    const tick = (now) => {
      intervals.push(now - last);
      last = now;
      if (now < end) requestAnimationFrame(tick); else done(intervals);
    };
    requestAnimationFrame(tick);
  })`);
  frames.sort((a, b) => a - b);
  const mean = frames.reduce((a, b) => a + b, 0) / frames.length;
  const pick = (q) => frames[Math.min(frames.length - 1, Math.floor(q * frames.length))];
  console.log(`frame time, table ${table} with the autoplayer, ${PHONE.width}x${PHONE.height} at ${PHONE.deviceScaleFactor}x, ` +
              `software WebGL: mean ${mean.toFixed(1)} ms, median ${pick(0.5).toFixed(1)} ms, ` +
              `95th ${pick(0.95).toFixed(1)} ms, over ${frames.length} frames`);
  // Resolution control lowers the drawing size when frames are slow.
  if (resolutions.length) console.log(`render resolution: ${resolutions[resolutions.length - 1]}`);
} finally {
  await close();
  server.close();
}

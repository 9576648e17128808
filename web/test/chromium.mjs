// Debian's Chromium, headless, driven over its DevTools protocol, with the
// page emulating a phone: its viewport, pixel ratio and touch screen.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import CDP from "chrome-remote-interface";

export const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625 };

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function devToolsPort(profile, child, deadline) {
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`chromium exited with ${child.exitCode}`);
    try {
      const [port] = readFileSync(join(profile, "DevToolsActivePort"), "utf8").split("\n");
      if (port) return Number(port);
    } catch {
      // not written yet
    }
    await sleep(100);
  }
  throw new Error("chromium did not open its DevTools port");
}

export async function launchPhone({ binary = process.env.CHROMIUM || "/usr/bin/chromium", stderr } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "fartgame-chromium-"));
  const child = spawn(binary, [
    "--headless=new",
    "--no-sandbox",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-gpu-sandbox",
    // WebGL 2 on the CPU: no GPU is assumed anywhere this runs.
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--autoplay-policy=user-gesture-required",
    "--remote-debugging-port=0",
    `--user-data-dir=${profile}`,
    `--window-size=${PHONE.width},${PHONE.height}`,
    "about:blank",
  ], { stdio: ["ignore", "ignore", stderr ? "pipe" : "ignore"], detached: true });
  // Chromium's helper processes share its process group: ending the group ends them all.
  const kill = () => {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // already gone
    }
  };
  const removeProfile = () => rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  if (stderr) child.stderr.on("data", (chunk) => stderr(String(chunk)));
  let client;
  try {
    const deadline = Date.now() + 30000;
    const port = await devToolsPort(profile, child, deadline);
    // The port file can come before the first tab is listed or accepts connections.
    for (;;) {
      try {
        const page = (await CDP.List({ port })).find((t) => t.type === "page");
        if (page) {
          client = await CDP({ port, target: page });
          break;
        }
      } catch (error) {
        if (Date.now() > deadline) throw error;
      }
      if (Date.now() > deadline) throw new Error("chromium opened no page");
      await sleep(100);
    }
    const { Page, Runtime, Emulation } = client;
    await Promise.all([Page.enable(), Runtime.enable()]);
    await Emulation.setDeviceMetricsOverride({ ...PHONE, mobile: true });
    await Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });
  } catch (error) {
    kill();
    removeProfile();
    throw error;
  }
  const close = async () => {
    try {
      await client.close();
    } catch {
      // already gone
    }
    const exited = new Promise((done) => (child.exitCode !== null ? done() : child.once("exit", done)));
    kill();
    await exited;
    removeProfile();
  };
  return { client, close };
}

/// Runs an expression in the page and returns its value (awaiting promises).
export async function evaluate(client, expression) {
  const { result, exceptionDetails } = await client.Runtime.evaluate({
    expression,
    awaitPromise: true,
    returnByValue: true,
  });
  if (exceptionDetails) {
    throw new Error(`page script failed: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
  }
  return result.value;
}

/// Touches at CSS pixels of the viewport, as the touch screen reports them.
export function touch(client, type, points) {
  return client.Input.dispatchTouchEvent({
    type,
    touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 })),
  });
}

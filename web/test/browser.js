'use strict';
// Debian's Chromium, headless, driven by playwright-core: no browser of
// playwright's own is ever downloaded.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

// The one TAVELIN_CHROMIUM names, else the first chromium on PATH (Debian's
// is /usr/bin/chromium, which scripts/deps installs).
function chromiumPath() {
  const named = process.env.TAVELIN_CHROMIUM;
  if (named) return named;
  const dirs = (process.env.PATH || '/usr/bin').split(':').filter(Boolean);
  const found = dirs.map((dir) => path.join(dir, 'chromium')).find((file) => {
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
  if (!found) throw new Error('no chromium on PATH (scripts/deps installs it; TAVELIN_CHROMIUM names another)');
  return found;
}

// A browser with a fresh profile that talks to nothing but the pages it is
// sent to. Its close() also removes the profile.
async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavelin-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--force-device-scale-factor=1', '--hide-scrollbars',
  ];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args,
    viewport: { width: 1000, height: 600 },
  });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return context;
}

module.exports = { chromiumPath, launchBrowser };

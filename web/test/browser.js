'use strict';
// Debian's Chromium, headless, driven by playwright-core: no browser of
// playwright's own is ever downloaded.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const CANDIDATES = ['/usr/bin/chromium', '/usr/bin/chromium-browser'];

function chromiumPath() {
  return CANDIDATES.find((file) => fs.existsSync(file)) || null;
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

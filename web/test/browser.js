'use strict';
// Debian's Chromium, headless, driven by playwright-core: no browser of
// playwright's own is ever downloaded.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

// The system's, or the one scripts/deps unpacked where apt could not install it.
const CANDIDATES = ['/usr/bin/chromium', '/var/cache/tavelin/chromium/usr/lib/chromium/chromium'];

function chromiumPath() {
  const found = CANDIDATES.find((file) => fs.existsSync(file));
  if (!found) throw new Error(`no Chromium at ${CANDIDATES.join(' or ')} (scripts/deps installs it)`);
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

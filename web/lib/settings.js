'use strict';
// The server's settings: defaults, overridden by TAVELIN_WEB_* variables of
// the server's own environment, overridden in turn by command-line flags.
// Every value is checked here, once, so the rest of the server can trust it.

const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');

// name: [flag, environment variable, default, kind, help]
const TABLE = {
  address: ['--address', 'TAVELIN_WEB_ADDRESS', '127.0.0.1', 'address',
    'address to listen on'],
  port: ['--port', 'TAVELIN_WEB_PORT', 8025, [0, 65535], 'port to listen on (0: any free port)'],
  program: ['--program', 'TAVELIN_WEB_PROGRAM', '/usr/bin/tavelin', 'program',
    'the tavelin command each session runs'],
  locale: ['--locale', 'TAVELIN_WEB_LOCALE', 'C.UTF-8', 'locale',
    'UTF-8 locale the program runs in'],
  language: ['--language', 'TAVELIN_WEB_LANGUAGE', 'tr', 'language',
    "language of the program's own messages (LANGUAGE)"],
  maxSessions: ['--max-sessions', 'TAVELIN_WEB_MAX_SESSIONS', 50, [1, 10000],
    'sessions at once, all visitors together'],
  maxPerAddress: ['--max-per-address', 'TAVELIN_WEB_MAX_PER_ADDRESS', 4, [1, 10000],
    'sessions at once from one client address'],
  startsPerMinute: ['--starts-per-minute', 'TAVELIN_WEB_STARTS_PER_MINUTE', 20, [1, 100000],
    'new sessions a minute from one client address (all of them at once may come)'],
  idleSeconds: ['--idle-seconds', 'TAVELIN_WEB_IDLE_SECONDS', 600, [1, 86400],
    'a session with no key for this long is ended'],
  maxFrameBytes: ['--max-frame-bytes', 'TAVELIN_WEB_MAX_FRAME_BYTES', 4096, [64, 1048576],
    'largest websocket message a browser may send'],
  inputBytesPerSecond: ['--input-bytes-per-second', 'TAVELIN_WEB_INPUT_BYTES_PER_SECOND', 4096,
    [16, 1048576], 'steady rate of key bytes per session (bursts of 4 s of it pass)'],
  messagesPerSecond: ['--messages-per-second', 'TAVELIN_WEB_MESSAGES_PER_SECOND', 100,
    [1, 100000], 'steady rate of messages per session (bursts of 4 s of it pass)'],
  origins: ['--origin', 'TAVELIN_WEB_ORIGINS', '', 'origins',
    'the only origins allowed, comma-separated (e.g. https://cars.example); none: the page\'s own host'],
  trustProxy: ['--trust-proxy', 'TAVELIN_WEB_TRUST_PROXY', false, 'flag',
    'take the client address from X-Forwarded-For (only behind a reverse proxy)'],
};

// Locale names passed to the program: a plain name with a UTF-8 codeset in
// any spelling; never anything a shell or the C library could read as more.
const LOCALE = /^[A-Za-z]{1,8}(_[A-Za-z]{2,3})?\.(utf-?8|UTF-?8)(@[A-Za-z0-9]{1,16})?$/;
const LANGUAGE = /^[a-z]{2,3}(_[A-Z]{2})?(:[a-z]{2,3}(_[A-Z]{2})?)*$/;

class SettingsError extends Error {}

function usage() {
  const lines = ['usage: node server.js [options]', ''];
  for (const [flag, variable, fallback, kind, help] of Object.values(TABLE)) {
    const value = kind === 'flag' ? '' : ' VALUE';
    lines.push(`  ${flag}${value}`.padEnd(34) + `${help} (${variable}; default ${fallback === '' ? 'none' : fallback})`);
  }
  return lines.join('\n');
}

function checkInteger(name, text, [low, high]) {
  if (!/^[0-9]{1,9}$/.test(text)) throw new SettingsError(`${name}: not a number: ${text}`);
  const value = Number(text);
  if (value < low || value > high) throw new SettingsError(`${name}: ${value} is outside ${low}–${high}`);
  return value;
}

function checkOrigin(text) {
  let url;
  try {
    url = new URL(text);
  } catch {
    throw new SettingsError(`origin: not an origin: ${text}`);
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.origin !== text.replace(/\/$/, '')) {
    throw new SettingsError(`origin: not an origin (scheme://host[:port]): ${text}`);
  }
  return url.origin;
}

function checkProgram(text) {
  if (!path.isAbsolute(text)) throw new SettingsError(`program: not an absolute path: ${text}`);
  try {
    fs.accessSync(text, fs.constants.X_OK);
    if (!fs.statSync(text).isFile()) throw new Error();
  } catch {
    throw new SettingsError(`program: no executable file at ${text}`);
  }
  return text;
}

function convert(name, text, kind) {
  if (Array.isArray(kind)) return checkInteger(name, text, kind);
  switch (kind) {
    case 'address':
      if (!net.isIP(text)) throw new SettingsError(`address: not an IP address: ${text}`);
      return text;
    case 'program':
      return checkProgram(text);
    case 'locale':
      if (!LOCALE.test(text)) throw new SettingsError(`locale: not a UTF-8 locale name: ${text}`);
      return text;
    case 'language':
      if (!LANGUAGE.test(text)) throw new SettingsError(`language: not a language list: ${text}`);
      return text;
    case 'origins':
      return text.split(',').map((part) => part.trim()).filter(Boolean).map(checkOrigin);
    case 'flag':
      if (!['1', 'true', 'yes', '0', 'false', 'no', ''].includes(text)) {
        throw new SettingsError(`${name}: not yes or no: ${text}`);
      }
      return ['1', 'true', 'yes'].includes(text);
    default:
      throw new Error(`unknown kind ${kind}`);
  }
}

// Settings from an argument list and an environment; throws SettingsError
// with one line that says what is wrong.
function parseSettings(argv, env) {
  const texts = {};
  for (const [name, [, variable]] of Object.entries(TABLE)) {
    if (env[variable] !== undefined) texts[name] = env[variable];
  }
  const byFlag = new Map(Object.entries(TABLE).map(([name, [flag]]) => [flag, name]));
  for (let i = 0; i < argv.length; ++i) {
    const [flag, inline] = argv[i].split(/=(.*)/s, 2);
    if (flag === '--help' || flag === '-h') return { help: usage() };
    const name = byFlag.get(flag);
    if (name === undefined) throw new SettingsError(`unknown option: ${argv[i]}`);
    if (TABLE[name][3] === 'flag' && inline === undefined) {
      texts[name] = 'yes';
    } else if (inline !== undefined) {
      texts[name] = inline;
    } else if (i + 1 < argv.length) {
      texts[name] = argv[++i];
    } else {
      throw new SettingsError(`${flag} needs a value`);
    }
  }
  const settings = {};
  for (const [name, [, , fallback, kind]] of Object.entries(TABLE)) {
    settings[name] = name in texts ? convert(name, texts[name], kind)
      : kind === 'program' || kind === 'origins' ? convert(name, String(fallback), kind) : fallback;
  }
  if (settings.maxPerAddress > settings.maxSessions) settings.maxPerAddress = settings.maxSessions;
  return settings;
}

module.exports = { parseSettings, SettingsError, usage };

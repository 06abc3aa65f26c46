'use strict';
// What the web tests share: a server of their own on 127.0.0.1 (a free
// port), websocket clients that read the program's output into a headless
// xterm.js, and the processes of the sessions the server started.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const WebSocket = require('ws');
const { Terminal } = require('@xterm/headless');

const SERVER = path.join(__dirname, '..', 'server.js');

function programPath() {
  const program = process.env.TAVELIN_WEB_TEST_PROGRAM;
  assert.ok(program, 'TAVELIN_WEB_TEST_PROGRAM names the tavelin to serve');
  return program;
}

// Polls `probe` every 50 ms until it gives something truthy; fails after
// `ms` with `what` in the message.
async function waitFor(what, probe, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Starts `node server.js` with the test program and the flags given; resolves
// once it says where it listens.
async function startServer(flags = []) {
  const child = spawn(process.execPath, [SERVER, '--port', '0', '--program', programPath(), ...flags], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  child.stdout.on('data', (data) => {
    out += data;
  });
  const url = await waitFor('the server to listen', () => /http:\/\/[0-9.]+:[0-9]+\//.exec(out)?.[0], 10000);
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    url,
    origin: url.replace(/\/$/, ''),
    pid: child.pid,
    child,
    exited,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return exited;
    },
  };
}

function readStat(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    // Fields after the command's closing parenthesis: state, ppid, pgrp, session.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { pid: Number(pid), ppid: Number(fields[1]), session: Number(fields[3]), state: fields[0] };
  } catch {
    return null;
  }
}

function allProcesses() {
  return fs.readdirSync('/proc').filter((name) => /^[0-9]+$/.test(name)).map(readStat).filter(Boolean);
}

// The terminal sessions of the programs `serverPid` has started: each
// program leads one, and whatever it starts stays in it.
function sessionsOf(serverPid) {
  return new Set(allProcesses().filter((p) => p.ppid === serverPid).map((p) => p.session));
}

// Processes still alive (not zombies) in any of these sessions.
function processesIn(sessions) {
  return allProcesses().filter((p) => sessions.has(p.session) && p.state !== 'Z');
}

// The one session the server has started since `before`, once it has.
function newSession(server, before) {
  return waitFor('the new session\'s program', () => {
    const fresh = [...sessionsOf(server.pid)].filter((session) => !before.has(session));
    return fresh.length === 1 && new Set(fresh);
  }, 5000);
}

function described(p) {
  let command = '';
  try {
    command = fs.readFileSync(`/proc/${p.pid}/cmdline`, 'utf8').replaceAll('\0', ' ').trim();
  } catch {
    command = '(gone)';
  }
  return `${p.pid} ${p.state} ${command}`;
}

async function expectNoneLeft(sessions, ms = 2000) {
  assert.ok(sessions.size > 0, 'there were sessions to watch');
  try {
    await waitFor(`no process left in sessions ${[...sessions]}`, () => processesIn(sessions).length === 0, ms);
  } catch (error) {
    error.message += `; left: ${processesIn(sessions).map(described).join(', ')}`;
    throw error;
  }
}

// One visitor without a browser: a websocket whose output goes into a
// headless xterm.js of the same size as the page's.
class Visitor {
  constructor(server, { origin = server.origin, headers = {}, columns = 80, rows = 25 } = {}) {
    this.term = new Terminal({ cols: columns, rows, allowProposedApi: true, scrollback: 0 });
    this.ends = [];
    this.bytes = 0;
    // origin null: a client that sends no Origin at all.
    this.socket = new WebSocket(`${server.url.replace(/^http/, 'ws')}session`, {
      ...(origin === null ? {} : { origin }),
      headers,
      perMessageDeflate: false,
    });
    this.opened = new Promise((resolve, reject) => {
      this.socket.once('open', resolve);
      this.socket.once('unexpected-response', (request, response) => reject(new Error(`HTTP ${response.statusCode}`)));
      this.socket.once('error', reject);
    });
    this.opened.catch(() => {});
    this.closed = new Promise((resolve) => this.socket.once('close', (code) => resolve(code)));
    this.socket.on('error', () => {});
    this.socket.on('message', (data, isBinary) => {
      if (isBinary) {
        this.bytes += data.length;
        this.term.write(data);
      } else {
        this.ends.push(JSON.parse(data.toString()).end);
      }
    });
  }

  screen() {
    const buffer = this.term.buffer.active;
    const lines = [];
    for (let row = 0; row < this.term.rows; ++row) lines.push(buffer.getLine(row).translateToString(true));
    return lines.join('\n');
  }

  // Resolves once the brand menu is on the screen (its last brand and the
  // clock both drawn); the title screen before it lasts a few seconds.
  async menu(ms = 30000) {
    await waitFor('the brand menu', () => {
      const screen = this.screen();
      return screen.includes('VOLVO') && screen.includes('Saat:');
    }, ms);
  }

  keys(text) {
    this.socket.send(Buffer.from(text, 'utf8'), { binary: true });
  }

  send(text) {
    this.socket.send(text);
  }

  close() {
    this.socket.close();
    return this.closed;
  }
}

module.exports = { Visitor, expectNoneLeft, newSession, processesIn, sessionsOf, startServer, waitFor };

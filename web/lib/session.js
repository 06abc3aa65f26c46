'use strict';
// One visitor's session: the catalogue in a pseudo-terminal of its own,
// joined to one websocket. The browser sends its keys as binary messages and
// its size as a text message {"resize":[columns,rows]}; the server sends the
// program's output as binary messages and, once, a text message {"end":why}
// before it closes. Whatever the browser sends reaches the program only as
// key bytes or as a terminal size: never its argv or its environment.

const path = require('node:path');
const pty = require('node-pty');
const { TokenBucket } = require('./token_bucket');

// Why a session ended, as the page is told, and the websocket close code.
const ENDINGS = {
  ended: 1000, // the catalogue ended
  idle: 1000, // no key for the idle time
  flood: 1008, // more input than a person types
  protocol: 1008, // a message the page never sends
  shutdown: 1001, // the server is stopping
};

// A killed session's program gets SIGHUP, as from a closed terminal; one
// still there after this long is killed outright. The server goes on
// reading its output, so its hand-back never waits on a stalled terminal
// and takes milliseconds; the rest of the 2 s a session may take to go is
// margin for a loaded machine.
const HANGUP_GRACE_MS = 500;
// Output waiting for a slow browser: past this the program's output is
// paused, so a stalled reader cannot make the server hold without bound.
const OUTPUT_HIGH_WATER = 1 << 20;
// A browser whose connection silently died (no close ever comes) is found
// by a ping each this often that got no answer by the next.
const HEARTBEAT_MS = 30000;
const MIN_SIZE = 1;
const MAX_SIZE = 1000;

function programEnvironment(settings) {
  return {
    TERM: 'xterm-256color',
    COLORTERM: 'truecolor',
    LANG: settings.locale,
    LANGUAGE: settings.language,
    PATH: '/usr/bin:/bin',
  };
}

// A resize request's columns and rows, or null when it is not one the
// terminal may take.
function parseResize(text) {
  let message;
  try {
    message = JSON.parse(text);
  } catch {
    return null;
  }
  const size = message && message.resize;
  if (!Array.isArray(size) || size.length !== 2) return null;
  const [columns, rows] = size;
  const fits = (n) => Number.isInteger(n) && n >= MIN_SIZE && n <= MAX_SIZE;
  return fits(columns) && fits(rows) ? { columns, rows } : null;
}

class Session {
  constructor(socket, settings, onClosed) {
    this.socket = socket;
    this.settings = settings;
    this.onClosed = onClosed;
    this.ending = null;
    this.exited = false;
    this.bytes = new TokenBucket(settings.inputBytesPerSecond, 4 * settings.inputBytesPerSecond);
    this.messages = new TokenBucket(settings.messagesPerSecond, 4 * settings.messagesPerSecond);
    this.terminal = pty.spawn(settings.program, [], {
      name: 'xterm-256color',
      cols: 80,
      rows: 25,
      cwd: path.dirname(settings.program),
      env: programEnvironment(settings),
      encoding: null,
    });
    this.pid = this.terminal.pid;
    this.terminal.onData((data) => this.forward(data));
    this.terminal.onExit(() => this.programExited());
    socket.on('message', (data, isBinary) => this.receive(data, isBinary));
    socket.on('close', () => this.end('closed'));
    socket.on('error', () => this.end('closed'));
    this.idleTimer = null;
    this.touch();
    this.answered = true;
    socket.on('pong', () => {
      this.answered = true;
    });
    this.heartbeat = setInterval(() => this.beat(), HEARTBEAT_MS);
    this.heartbeat.unref();
  }

  beat() {
    if (!this.answered) {
      this.socket.terminate();
      return;
    }
    this.answered = false;
    this.socket.ping();
  }

  touch() {
    clearTimeout(this.idleTimer);
    this.idleTimer = setTimeout(() => this.end('idle'), this.settings.idleSeconds * 1000);
    this.idleTimer.unref();
  }

  forward(data) {
    if (this.ending) return;
    this.socket.send(data, { binary: true });
    if (this.socket.bufferedAmount > OUTPUT_HIGH_WATER && !this.paused) {
      this.paused = true;
      this.terminal.pause();
      this.drainTimer = setInterval(() => this.resumeWhenDrained(), 50);
    }
  }

  resumeWhenDrained() {
    if (this.socket.bufferedAmount > OUTPUT_HIGH_WATER / 4) return;
    clearInterval(this.drainTimer);
    this.paused = false;
    if (!this.ending) this.terminal.resume();
  }

  receive(data, isBinary) {
    if (this.ending) return;
    if (!this.messages.take(1) || !this.bytes.take(data.length)) {
      this.end('flood');
      return;
    }
    if (isBinary) {
      this.touch();
      this.terminal.write(data);
      return;
    }
    const size = parseResize(data.toString('utf8'));
    if (size === null) {
      this.end('protocol');
      return;
    }
    this.terminal.resize(size.columns, size.rows);
  }

  programExited() {
    this.exited = true;
    clearTimeout(this.killTimer);
    this.end('ended');
    this.finish();
  }

  // Ends the session once, for the reason given: tells the page why (unless
  // the page has gone), closes the websocket and hangs up the program.
  end(why) {
    if (this.ending) return;
    this.ending = why;
    clearTimeout(this.idleTimer);
    clearInterval(this.drainTimer);
    clearInterval(this.heartbeat);
    if (why !== 'closed' && this.socket.readyState === this.socket.OPEN) {
      this.socket.send(JSON.stringify({ end: why }));
      this.socket.close(ENDINGS[why], why);
    }
    // A page that does not answer the close handshake is cut off.
    const socket = this.socket;
    setTimeout(() => socket.terminate(), 2000).unref();
    if (!this.exited) this.hangUp();
  }

  hangUp() {
    this.signal('SIGHUP');
    this.killTimer = setTimeout(() => this.signal('SIGKILL'), HANGUP_GRACE_MS);
  }

  // The program leads its own session and process group in the pty, so the
  // group's signal reaches whatever it has started too.
  signal(name) {
    for (const target of [-this.pid, this.pid]) {
      try {
        process.kill(target, name);
      } catch {
        // Already gone.
      }
    }
  }

  finish() {
    if (this.finished) return;
    this.finished = true;
    this.onClosed(this);
  }

  // Resolves when the program has exited.
  exitedPromise() {
    if (this.exited) return Promise.resolve();
    return new Promise((resolve) => this.terminal.onExit(() => resolve()));
  }
}

module.exports = { Session, parseResize, programEnvironment };

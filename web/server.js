'use strict';
// The TAVELIN catalogue on a web page: serves the page's files and, for each
// websocket on /session, runs the catalogue in a pseudo-terminal of its own.
// `node server.js --help` lists the settings.

const http = require('node:http');
const { WebSocketServer } = require('ws');
const { parseSettings, SettingsError } = require('./lib/settings');
const { loadFiles, staticHandler } = require('./lib/static_files');
const { Admission, clientAddress, originAllowed } = require('./lib/admission');
const { Session } = require('./lib/session');

// How long a stopping server waits for its sessions' programs to end.
const SHUTDOWN_WAIT_MS = 1500;
// A browser that has not finished its HTTP request by then is cut off.
const REQUEST_TIMEOUT_MS = 10000;

// The answer is sent in full before the connection goes: destroyed at once,
// it could be lost unsent and the browser would see only a broken socket.
function refuseUpgrade(socket, status, text) {
  socket.once('finish', () => socket.destroy());
  socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
}

// Accepts the websocket only to say why there is no session, so the page can
// tell the visitor; 1013 is "try again later".
function refuseSession(socket, why) {
  socket.send(JSON.stringify({ end: why }));
  socket.close(1013, why);
  setTimeout(() => socket.terminate(), 2000).unref();
}

function startServer(settings) {
  const admission = new Admission(settings);
  const sessions = new Set();
  const server = http.createServer({ requestTimeout: REQUEST_TIMEOUT_MS }, staticHandler(loadFiles()));
  server.headersTimeout = REQUEST_TIMEOUT_MS;
  const sockets = new WebSocketServer({
    noServer: true,
    maxPayload: settings.maxFrameBytes,
    perMessageDeflate: false,
  });

  // One line per session's start and end, and per refusal, for the log.
  const log = (address, what) => console.log(`tavelin-web: ${JSON.stringify(address)} ${what}, ${sessions.size} open`);

  server.on('upgrade', (request, socket, head) => {
    socket.on('error', () => socket.destroy());
    const address = clientAddress(request, settings);
    if (request.url !== '/session') return refuseUpgrade(socket, 404, 'Not Found');
    if (!originAllowed(request, settings)) {
      log(address, `refused: Origin ${JSON.stringify(request.headers.origin ?? null)}`);
      return refuseUpgrade(socket, 403, 'Forbidden');
    }
    sockets.handleUpgrade(request, socket, head, (websocket) => {
      const refusal = admission.admit(address);
      if (refusal) {
        log(address, `refused: ${refusal}`);
        return refuseSession(websocket, refusal);
      }
      let session;
      try {
        session = new Session(websocket, settings, (ended) => {
          sessions.delete(ended);
          admission.release(address);
          log(address, `session ended: ${ended.ending}`);
        });
      } catch (error) {
        admission.release(address);
        console.error(`tavelin-web: cannot start ${settings.program}: ${error.message}`);
        return refuseSession(websocket, 'error');
      }
      sessions.add(session);
      log(address, 'session started');
    });
  });

  const stop = async () => {
    server.close();
    for (const session of sessions) session.end('shutdown');
    const exits = Promise.all([...sessions].map((session) => session.exitedPromise()));
    const timeout = new Promise((resolve) => setTimeout(resolve, SHUTDOWN_WAIT_MS));
    await Promise.race([exits, timeout]);
    for (const session of sessions) session.signal('SIGKILL');
  };
  return { server, stop, sessions };
}

function main() {
  let settings;
  try {
    settings = parseSettings(process.argv.slice(2), process.env);
  } catch (error) {
    if (!(error instanceof SettingsError)) throw error;
    console.error(`tavelin-web: ${error.message} (see --help)`);
    process.exit(2);
  }
  if (settings.help) {
    console.log(settings.help);
    return;
  }
  const { server, stop } = startServer(settings);
  server.on('error', (error) => {
    console.error(`tavelin-web: cannot listen on ${settings.address} port ${settings.port}: ${error.message}`);
    process.exit(1);
  });
  server.listen(settings.port, settings.address, () => {
    const { address, port } = server.address();
    const host = address.includes(':') ? `[${address}]` : address;
    console.log(`tavelin-web: serving the catalogue at http://${host}:${port}/`);
  });
  let stopping = false;
  const shutdown = () => {
    if (stopping) return;
    stopping = true;
    stop().then(() => process.exit(0));
  };
  process.on('SIGTERM', shutdown);
  process.on('SIGINT', shutdown);
  process.on('SIGHUP', shutdown);
}

if (require.main === module) main();

module.exports = { startServer };

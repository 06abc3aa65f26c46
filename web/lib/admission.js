'use strict';
// Who may open a session: a page of this server (its Origin), while there
// is room for one more session overall and from the visitor's address, and
// that address has not started too many sessions in the last minute.

const { TokenBucket } = require('./token_bucket');

// Past this many addresses remembered, those whose starts have all come
// back are forgotten.
const REMEMBERED_ADDRESSES = 10000;

// The client's address: the peer's, or behind a trusted reverse proxy the
// last one the proxy added to X-Forwarded-For.
function clientAddress(request, settings) {
  const peer = request.socket.remoteAddress || '';
  if (!settings.trustProxy) return peer;
  const forwarded = String(request.headers['x-forwarded-for'] || '')
    .split(',')
    .map((part) => part.trim())
    .filter(Boolean);
  return forwarded.length > 0 ? forwarded[forwarded.length - 1] : peer;
}

// True when the request's Origin is one of the allowed origins or, when
// none is set, the page this server served (the host and port the browser
// asked for). A set list also shuts out pages that reach this server
// under another name (DNS rebinding).
function originAllowed(request, settings) {
  const origin = request.headers.origin;
  if (typeof origin !== 'string') return false;
  if (settings.origins.length > 0) return settings.origins.includes(origin);
  let url;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  const host = request.headers.host;
  return (url.protocol === 'http:' || url.protocol === 'https:') && typeof host === 'string' &&
    url.host === host.toLowerCase() && url.origin === origin;
}

class Admission {
  constructor(settings) {
    this.settings = settings;
    this.total = 0;
    this.byAddress = new Map();
    this.starts = new Map();
  }

  startAllowed(address) {
    const perMinute = this.settings.startsPerMinute;
    if (this.starts.size > REMEMBERED_ADDRESSES) {
      for (const [known, bucket] of this.starts) {
        if (bucket.full()) this.starts.delete(known);
      }
    }
    let bucket = this.starts.get(address);
    if (!bucket) {
      bucket = new TokenBucket(perMinute / 60, perMinute);
      this.starts.set(address, bucket);
    }
    return bucket.take(1);
  }

  // null and one more session counted when there is room; else why not.
  admit(address) {
    if (this.total >= this.settings.maxSessions) return 'full';
    const count = this.byAddress.get(address) || 0;
    if (count >= this.settings.maxPerAddress) return 'address-full';
    if (!this.startAllowed(address)) return 'too-fast';
    this.total += 1;
    this.byAddress.set(address, count + 1);
    return null;
  }

  release(address) {
    this.total -= 1;
    const count = this.byAddress.get(address) - 1;
    if (count > 0) this.byAddress.set(address, count);
    else this.byAddress.delete(address);
  }
}

module.exports = { Admission, clientAddress, originAllowed };

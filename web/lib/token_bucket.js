'use strict';
// A token bucket: `rate` tokens a second come in, at most `burst` wait.

class TokenBucket {
  constructor(rate, burst, now = () => performance.now()) {
    this.rate = rate;
    this.burst = burst;
    this.now = now;
    this.tokens = burst;
    this.last = now();
  }

  refill() {
    const now = this.now();
    this.tokens = Math.min(this.burst, this.tokens + ((now - this.last) / 1000) * this.rate);
    this.last = now;
  }

  // True when every token has come back.
  full() {
    this.refill();
    return this.tokens >= this.burst;
  }

  // Takes `count` tokens; false when there are not that many.
  take(count) {
    this.refill();
    if (count > this.tokens) return false;
    this.tokens -= count;
    return true;
  }
}

module.exports = { TokenBucket };

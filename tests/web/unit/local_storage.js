// A stand-in for the page's localStorage under node: the tests read and damage it directly,
// and can make it refuse writes as a disabled store does, or as a full one does: with a quota
// (in characters of keys and values, as browsers count), a write that would pass it is refused.
globalThis.window = globalThis.window || {};
globalThis.testStorage = {
  items: new Map(),
  refuse: false,
  quota: Infinity,
  used() { let n = 0; this.items.forEach((v, k) => { n += k.length + v.length; }); return n; },
  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; },
  setItem(key, value) {
    const text = String(value);
    const old = this.items.has(key) ? key.length + this.items.get(key).length : 0;
    if (this.refuse || this.used() - old + key.length + text.length > this.quota) {
      throw new Error("QuotaExceededError: the quota has been exceeded");
    }
    this.items.set(key, text);
  },
  removeItem(key) { this.items.delete(key); },
};
globalThis.window.localStorage = globalThis.testStorage;

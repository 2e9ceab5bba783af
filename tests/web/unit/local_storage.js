// A stand-in for the page's localStorage under node: the tests read and damage it directly,
// and can make it refuse writes as a full or disabled store does.
globalThis.window = globalThis.window || {};
globalThis.testStorage = {
  items: new Map(),
  refuse: false,
  getItem(key) { return this.items.has(key) ? this.items.get(key) : null; },
  setItem(key, value) {
    if (this.refuse) throw new Error("QuotaExceededError: the quota has been exceeded");
    this.items.set(key, String(value));
  },
};
globalThis.window.localStorage = globalThis.testStorage;

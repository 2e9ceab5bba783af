// The page around the game: loads the assets, sizes the canvas, starts the WebAssembly game and
// feeds it frames, touches, keys and the page's visibility. It also plays the host activity's
// part (the host bridge's nine methods) and the sound player.
//
// Assets come in three stages, in the screen's shape class only: the title screen's pictures
// before the first frame (with a progress bar), the rest of the pictures and the font while the
// title screen plays, the sounds last (the music starts when its file is in). A touch or key
// before the second stage is in waits for it, with a small sign, and then reaches the game.
//
// With "?fixed" in the address the page runs no frame loop of its own: frames of exactly 1/60 s
// are stepped by whoever drives the page (the browser tests), through window.rowshift.frames().
// It then starts once every picture is in, so that stepped frames and touches meet the game as
// they would on the desktop; "&staged" starts it after the first stage, as a player's page does.
"use strict";

(() => {
  const params = new URLSearchParams(location.search);
  const fixedStep = params.has("fixed");
  const staged = !fixedStep || params.has("staged");
  const debugLog = params.has("debug");
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const loadingText = document.getElementById("loading-text");
  const loadingBar = document.getElementById("loading-bar");
  const message = document.getElementById("message");
  const waiting = document.getElementById("waiting");

  let game = null; // the WebAssembly module once it runs

  function showMessage(text) {
    loading.hidden = true;
    message.textContent = text;
    message.hidden = false;
  }

  // --- layout ----------------------------------------------------------------------------------

  // A portrait column: the whole screen when it is portrait already (a phone), else a 9:16
  // column of the full height, centred. The drawing surface is the column at the device's
  // pixel ratio, fixed at start: later size changes rescale the column, not the game.
  function columnSize() {
    const w = window.innerWidth;
    const h = window.innerHeight;
    if (w / h <= 3 / 4) return { width: w, height: h };
    return { width: Math.round((h * 9) / 16), height: h };
  }

  let surface = null; // {width, height} in pixels

  function layout() {
    const column = columnSize();
    if (surface === null) {
      const ratio = window.devicePixelRatio || 1;
      surface = {
        width: Math.max(1, Math.round(column.width * ratio)),
        height: Math.max(1, Math.round(column.height * ratio)),
      };
      canvas.width = surface.width;
      canvas.height = surface.height;
    }
    // Keep the surface's shape inside the column.
    const scale = Math.min(column.width / surface.width, column.height / surface.height);
    canvas.style.width = `${surface.width * scale}px`;
    canvas.style.height = `${surface.height * scale}px`;
  }

  // Page coordinates to surface pixels (origin top left), by the canvas's place and size now.
  function toSurface(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    return [
      ((clientX - r.left) * canvas.width) / r.width,
      ((clientY - r.top) * canvas.height) / r.height,
    ];
  }

  // --- sound -----------------------------------------------------------------------------------

  // Web Audio: each sound is decoded once by the browser. The browser keeps audio locked until
  // the player first touches the page; what plays before that starts when it is unlocked.
  class RowshiftAudio {
    constructor() {
      const Context = window.AudioContext || window.webkitAudioContext;
      this.context = Context ? new Context() : null;
      this.buffers = new Map(); // name -> AudioBuffer | Promise | null (cannot be decoded)
      this.music = null; // {name, loop, source, startedAt, offset, playing}
      this.effects = new Map(); // id -> {name, buffer, loop, pitch, pan, gain, source, startedAt, offset}
      this.effectsPaused = false;
      this.musicFailed = false; // the music asked for last cannot be played: it is stopped
      this.played = []; // effect names actually started, for the tests
    }

    get unlocked() { return this.context !== null && this.context.state === "running"; }

    unlock() {
      if (this.context && this.context.state === "suspended") this.context.resume().catch(() => {});
    }

    suspend() { if (this.context) this.context.suspend().catch(() => {}); }

    // The sound's buffer, a promise of it (its file still coming, or decoding), or null when
    // it cannot be played (its file did not load, which the loader has said, or is damaged).
    decode(name) {
      if (this.buffers.has(name)) return this.buffers.get(name);
      if (!this.context) {
        this.buffers.set(name, null);
        return null;
      }
      const pending = assets.fetch(name).then((bytes) => {
        if (!bytes) return null;
        return this.context.decodeAudioData(bytes.slice().buffer).catch(() => {
          console.error(`E/audio: cannot decode sound "${name}": it stays silent`);
          return null;
        });
      }).then((buffer) => { this.buffers.set(name, buffer); return buffer; });
      this.buffers.set(name, pending);
      return pending;
    }

    // Calls with the buffer once it is decoded; `fresh` says whether it was ready at once.
    // `failed` is called when the sound cannot be played.
    withBuffer(name, use, failed = () => {}) {
      const b = this.decode(name);
      if (b === null) {
        failed();
      } else if (b instanceof Promise) {
        b.then((buffer) => { if (buffer) use(buffer, false); else failed(); });
      } else {
        use(b, true);
      }
    }

    startSource(buffer, loop, offset, rate = 1, pan = 0, gain = 1) {
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.playbackRate.value = rate;
      let node = source;
      if (gain !== 1) {
        const g = this.context.createGain();
        g.gain.value = gain;
        node.connect(g);
        node = g;
      }
      if (pan !== 0 && this.context.createStereoPanner) {
        const p = this.context.createStereoPanner();
        p.pan.value = Math.max(-1, Math.min(1, pan));
        node.connect(p);
        node = p;
      }
      node.connect(this.context.destination);
      source.start(0, offset % buffer.duration);
      return source;
    }

    playMusic(name, _id, loop) {
      this.stopMusic();
      const music = { name, loop, source: null, startedAt: 0, offset: 0, playing: true };
      this.music = music;
      this.musicFailed = false;
      if (!this.context) return;
      this.withBuffer(name, (buffer) => {
        // Still the music wanted, and not paused meanwhile: it starts now.
        if (this.music !== music) return;
        music.buffer = buffer;
        if (music.playing) this.startMusic(music);
      }, () => {
        if (this.music !== music) return;
        this.music = null;
        this.musicFailed = true;
      });
    }

    startMusic(music) {
      music.source = this.startSource(music.buffer, music.loop, music.offset);
      music.startedAt = this.context.currentTime - music.offset;
    }

    pauseMusic() {
      const m = this.music;
      if (!m || !m.playing) return;
      m.playing = false;
      if (m.source) {
        m.offset = (this.context.currentTime - m.startedAt) % m.buffer.duration;
        m.source.stop();
        m.source = null;
      }
    }

    resumeMusic() {
      const m = this.music;
      if (!m || m.playing) return;
      m.playing = true;
      if (m.buffer) this.startMusic(m);
    }

    stopMusic() {
      if (this.music && this.music.source) this.music.source.stop();
      this.music = null;
    }

    // What the page's player is doing, for the tests: "playing", "paused" or "stopped".
    musicState() {
      if (!this.music) return "stopped";
      return this.music.playing ? "playing" : "paused";
    }

    playEffect(name, id, loop, pitch, pan, gain) {
      if (!this.context) return;
      const asked = performance.now();
      this.withBuffer(name, (buffer, ready) => {
        // A sound still decoding when asked for plays if it is ready soon after; a late one
        // would no longer belong to what the player did, and is dropped.
        if (!ready && performance.now() - asked > 250) return;
        const e = { name, buffer, loop, pitch, pan, gain, source: null, startedAt: 0, offset: 0 };
        this.effects.set(id, e);
        if (!this.effectsPaused) this.startEffect(id, e);
      });
    }

    startEffect(id, e) {
      e.source = this.startSource(e.buffer, e.loop, e.offset, e.pitch, e.pan, e.gain);
      e.startedAt = this.context.currentTime - e.offset / e.pitch;
      this.played.push(e.name);
      const source = e.source;
      source.onended = () => {
        if (e.source === source) this.effects.delete(id);
      };
    }

    pauseEffects() {
      this.effectsPaused = true;
      for (const e of this.effects.values()) {
        if (!e.source) continue;
        e.offset = ((this.context.currentTime - e.startedAt) * e.pitch);
        const source = e.source;
        e.source = null;
        source.stop();
      }
    }

    resumeEffects() {
      this.effectsPaused = false;
      for (const [id, e] of this.effects) {
        if (!e.source) this.startEffect(id, e);
      }
    }
  }

  // --- the host ----------------------------------------------------------------------------------

  // The host activity's methods, as a page can answer them.
  function hostMethods() {
    const say = (text) => console.info(`I/host: ${text}`);
    return {
      // No advertising on the web: nothing is ever loaded, nothing is shown.
      isInterstitialAvailable() { return false; },
      showInterstitial() { say("showInterstitial: no full-screen ad on the web; the game goes on"); },
      bannerEnabled() { say("bannerEnabled: no banner on the web"); },
      HideBanner() { say("HideBanner: no banner on the web"); },
      // Saves the game's picture as it is now, as a downloaded PNG.
      SaveImageAndroidJNI(flag) {
        say(`SaveImageAndroidJNI(${flag}): the picture downloads as rowshift.png`);
        canvas.toBlob((blob) => {
          if (!blob) return;
          const link = document.createElement("a");
          link.href = URL.createObjectURL(blob);
          link.download = "rowshift.png";
          link.click();
          setTimeout(() => URL.revokeObjectURL(link.href), 10000);
        }, "image/png");
      },
      // Shares the game's address through the system's share sheet where the browser has one,
      // else copies it.
      shareGame(flag) {
        const data = { title: "Rowshift", text: "A sliding-ball puzzle", url: location.origin + location.pathname };
        if (navigator.share) {
          say(`shareGame(${flag}): the share sheet`);
          navigator.share(data).catch(() => {});
        } else if (navigator.clipboard) {
          say(`shareGame(${flag}): no share sheet; the address is copied`);
          navigator.clipboard.writeText(data.url).catch(() => {});
        } else {
          say(`shareGame(${flag}): this browser can neither share nor copy`);
        }
      },
      OpenMoreGame() { say("OpenMoreGame: there are no other games to show"); },
      openRateGame() { say("openRateGame: there is no store to rate the game in"); },
      // The back key on the title screen: what the browser's own back button would do. A page
      // opened afresh (from the home screen, say) has nowhere to go back to and stays.
      BackButtonClicked() {
        if (window.history.length > 1) {
          say("BackButtonClicked: back to the previous page");
          window.history.back();
        } else {
          say("BackButtonClicked: no previous page; the game stays");
        }
      },
    };
  }

  // --- input -------------------------------------------------------------------------------------

  const fingers = new Map(); // browser touch identifier -> game touch id (1 and up; 0 is the mouse)

  function fingerId(identifier) {
    let id = 1;
    const used = new Set(fingers.values());
    while (used.has(id)) ++id;
    fingers.set(identifier, id);
    return id;
  }

  // Until the game's pictures are in, touches and keys wait here (in order, each at the place
  // it was made) with a small sign; then they reach the game as they came.
  const held = [];
  let inputOpen = false;

  function toGame(deliver) {
    if (inputOpen) {
      deliver();
      return;
    }
    held.push(deliver);
    waiting.hidden = false;
  }

  function openInput() {
    inputOpen = true;
    for (const deliver of held.splice(0)) deliver();
    waiting.hidden = true;
  }

  // The game's name of a key of keyboard play (the desktop script's `press` names), or null.
  // H (the desktop's hint), Escape and Backspace (the back key, on release) are not among them.
  const namedKeys = {
    ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down",
    Enter: "Enter", " ": "Space", Tab: "Tab", Home: "Home", F1: "F1",
  };
  function pressName(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return null;
    let name = namedKeys[e.key] ?? null;
    if (name === null && e.key === "?") return e.repeat ? null : "?";
    if (name === null && /^[a-zA-Z0-9]$/.test(e.key) && e.key.toLowerCase() !== "h") {
      name = e.key.toUpperCase();
    }
    if (name === null) return null;
    // A held arrow walks the ring on; other keys act once.
    if (e.repeat && !["Left", "Right", "Up", "Down"].includes(name)) return null;
    return e.shiftKey ? `Shift+${name}` : name;
  }

  // The game's spoken lines into the polite live region. Lines of one frame are read together;
  // a line said again is changed by an invisible space, so that it is read again.
  const live = document.getElementById("announce");
  let lines = [];
  function announce(text) {
    if (lines.length === 0) {
      queueMicrotask(() => {
        let next = lines.join(" ");
        if (next === live.textContent) next += "\u00a0";
        live.textContent = next;
        lines = [];
      });
    }
    lines.push(text);
  }

  function installInput(audio) {
    const touch = (phase, id, clientX, clientY) => {
      const [x, y] = toSurface(clientX, clientY);
      toGame(() => game._rowshift_touch(phase, id, x, y));
    };
    const onTouch = (phase) => (event) => {
      event.preventDefault(); // no scrolling, zooming, long-press menu or mouse emulation
      audio.unlock();
      for (const t of event.changedTouches) {
        let id = fingers.get(t.identifier);
        if (phase === 0) {
          if (id !== undefined) continue;
          id = fingerId(t.identifier);
        } else if (id === undefined) {
          continue;
        }
        touch(phase, id, t.clientX, t.clientY);
        if (phase >= 2) fingers.delete(t.identifier);
      }
    };
    const options = { passive: false };
    canvas.addEventListener("touchstart", onTouch(0), options);
    canvas.addEventListener("touchmove", onTouch(1), options);
    canvas.addEventListener("touchend", onTouch(2), options);
    canvas.addEventListener("touchcancel", onTouch(3), options);

    let mouseDown = false;
    canvas.addEventListener("mousedown", (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      audio.unlock();
      mouseDown = true;
      touch(0, 0, e.clientX, e.clientY);
    });
    window.addEventListener("mousemove", (e) => {
      if (mouseDown) touch(1, 0, e.clientX, e.clientY);
    });
    window.addEventListener("mouseup", (e) => {
      if (e.button !== 0 || !mouseDown) return;
      mouseDown = false;
      touch(2, 0, e.clientX, e.clientY);
    });
    for (const type of ["contextmenu", "selectstart", "dragstart", "gesturestart", "dblclick"]) {
      document.addEventListener(type, (e) => e.preventDefault(), options);
    }
    // Pinch zoom with the keyboard's Ctrl and the wheel.
    document.addEventListener("wheel", (e) => { if (e.ctrlKey) e.preventDefault(); }, options);

    window.addEventListener("keydown", (e) => {
      audio.unlock();
      // Backspace must not take the browser back behind the game's own back key.
      if (e.key === "Backspace" || e.key === "Escape") e.preventDefault();
      const name = pressName(e);
      if (name === null) return;
      if (!inputOpen) {
        // Held with the touches until the pictures are in; the game's keys are all named ones.
        e.preventDefault();
        toGame(() => game.ccall("rowshift_press", "number", ["string"], [name]));
      } else if (game.ccall("rowshift_press", "number", ["string"], [name])) {
        e.preventDefault(); // the page neither scrolls nor moves its focus on the game's keys
      }
    });
    window.addEventListener("keyup", (e) => {
      if (e.key === "Escape" || e.key === "Backspace") {
        e.preventDefault();
        toGame(() => game._rowshift_key(6));
      }
    });

    document.addEventListener("visibilitychange", () => {
      const hidden = document.visibilityState === "hidden";
      game._rowshift_visibility(hidden ? 1 : 0);
      if (hidden) {
        audio.suspend();
      } else {
        audio.unlock();
        last = null; // no catch-up of the time away
      }
    });
    window.addEventListener("resize", layout);
  }

  // --- the frame loop ----------------------------------------------------------------------------

  let last = null;
  let firstFrameMs = null;

  function frame(now) {
    const dt = last === null ? 1 / 60 : (now - last) / 1000;
    last = now;
    game._rowshift_frame(dt);
    noteFirstFrame();
    requestAnimationFrame(frame);
  }

  function noteFirstFrame() {
    if (firstFrameMs !== null) return;
    firstFrameMs = performance.now();
    loading.hidden = true;
  }

  // --- start -------------------------------------------------------------------------------------

  function hasWebGL2() {
    try {
      return document.createElement("canvas").getContext("webgl2") !== null;
    } catch (e) {
      return false;
    }
  }

  // The shape the base pictures are drawn for, and so the class without a folder of its own
  // (engine/assets.cpp has the same).
  const BASE_SHAPE = "3x4";

  // The class nearest the surface's shape, by ratio as the game chooses it: one of the folders
  // "WxH" of the list, or the base.
  function shapeClassOf(size, folders) {
    const aspect = Math.log(size.width / size.height);
    let best = null;
    let bestDistance = 0;
    for (const name of [BASE_SHAPE, ...folders]) {
      const [w, h] = name.split("x").map(Number);
      const distance = Math.abs(aspect - Math.log(w / h));
      if (best === null || distance < bestDistance) {
        best = name;
        bestDistance = distance;
      }
    }
    return best;
  }

  // Each asset is fetched once, when a stage or the game first wants it; a file that fails
  // gives one warning line and the game goes on without it (a placeholder, a silent sound).
  class Assets {
    constructor() {
      this.entries = new Map(); // name -> entry of assets.json
      this.fetches = new Map(); // name -> Promise of Uint8Array | null
      this.bytes = new Map(); // name -> Uint8Array, until the game has it in its files
      // Sounds wait for the game's pictures: until those are in, only the music can be asked
      // for, and it can start late.
      this.pictures = new Promise((resolve) => { this.gameIn = resolve; });
    }

    async loadList() {
      const response = await fetch("assets.json");
      if (!response.ok) throw new Error(`the asset list did not load (HTTP ${response.status})`);
      const list = await response.json();
      const folders = [...new Set(list.map((a) => a.name.split("/")).filter((p) => p.length > 1).map((p) => p[0]))];
      this.shape = shapeClassOf(surface, folders);
      // The base files, and the one set of the screen's class: its shape is fixed at start.
      for (const a of list) {
        const slash = a.name.indexOf("/");
        if (a.stage === "site" || (slash >= 0 && a.name.slice(0, slash) !== this.shape)) continue;
        this.entries.set(a.name, a);
      }
      const variant = (a) => this.entries.has(`${this.shape}/${a.name}`);
      const all = [...this.entries.values()];
      // The title screen reads its pictures in the class's variant where there is one; the
      // base of such a picture is only sized before it is drawn, so it can come later.
      this.first = all.filter((a) => a.stage === "first" && (a.name.includes("/") || !variant(a)));
      this.later = all.filter((a) => !this.first.includes(a) && a.stage !== "sound");
      this.sounds = all.filter((a) => a.stage === "sound");
    }

    fetch(name) {
      if (this.fetches.has(name)) return this.fetches.get(name);
      const asset = this.entries.get(name);
      const pending = (async () => {
        try {
          if (!asset) throw new Error("not in the asset list");
          if (asset.stage === "sound") await this.pictures;
          const r = await fetch(`assets/${name.split("/").map(encodeURIComponent).join("/")}`);
          if (!r.ok) throw new Error(`HTTP ${r.status}`);
          const bytes = new Uint8Array(await r.arrayBuffer());
          this.bytes.set(name, bytes);
          return bytes;
        } catch (e) {
          console.warn(`W/assets: "${name}" did not load (${e.message}): the game goes on without it`);
          return null;
        } finally {
          if (game) this.give(name);
        }
      })();
      this.fetches.set(name, pending);
      return pending;
    }

    async fetchAll(list, progress = () => {}) {
      const total = list.reduce((n, a) => n + a.bytes, 0) || 1;
      let done = 0;
      await Promise.all(list.map(async (a) => {
        await this.fetch(a.name);
        done += a.bytes;
        progress(done / total);
      }));
    }

    // Puts a file that came into the game's file system and tells the game it is there (or,
    // when it failed, that it is not coming).
    give(name) {
      // (The sounds go to the sound player, which has them from fetch().)
      const bytes = this.bytes.get(name);
      this.bytes.delete(name);
      if (bytes && !name.endsWith(".mp3")) {
        const slash = name.lastIndexOf("/");
        if (slash > 0) game.FS.mkdirTree(`/assets/${name.slice(0, slash)}`);
        game.FS.writeFile(`/assets/${name}`, bytes);
      }
      if (name.endsWith(".png")) game.ccall("rowshift_arrived", null, ["string"], [name]);
    }

    // Everything fetched before the game ran, into its files; the pictures still coming told.
    handOver() {
      game.FS.mkdir("/assets");
      for (const name of [...this.bytes.keys()]) this.give(name);
      for (const a of this.entries.values()) {
        if (a.width && !this.fetches.has(a.name)) {
          game.ccall("rowshift_expect", null, ["string", "number", "number"], [a.name, a.width, a.height]);
        }
      }
    }
  }

  const assets = new Assets();

  // The game's script, loading beside this one.
  function gameScript() {
    if (typeof createRowshift === "function") return Promise.resolve();
    return new Promise((resolve, reject) => {
      const script = document.getElementById("rowshift-js");
      script.addEventListener("load", resolve);
      script.addEventListener("error", () => reject(new Error("rowshift.js did not load")));
    });
  }

  async function start() {
    if (!hasWebGL2()) {
      showMessage("Rowshift needs WebGL 2, which this browser does not offer or has turned off. " +
                  "Try a current Chrome, Firefox, Safari or Edge, or turn hardware acceleration on.");
      return;
    }
    layout();
    const audio = new RowshiftAudio();
    const progress = (f) => {
      loadingBar.style.width = `${Math.round(f * 100)}%`;
      loadingText.textContent = `Loading… ${Math.round(f * 100)}%`;
    };
    try {
      const [module] = await Promise.all([
        gameScript().then(() => createRowshift({ canvas, rowshiftAudio: audio, rowshiftHost: hostMethods(), rowshiftAnnounce: announce })),
        assets.loadList().then(async () => {
          await assets.fetchAll(assets.first, progress);
          if (!staged) await assets.fetchAll(assets.later);
        }),
      ]);
      game = module;
    } catch (e) {
      showMessage(`Rowshift could not load: ${e.message || e}. Reload the page to try again.`);
      return;
    }
    assets.handOver();

    installInput(audio);
    if (!game._rowshift_start(surface.width, surface.height, debugLog ? 1 : 0)) {
      showMessage("Rowshift could not start (the console says why).");
      return;
    }
    if (document.visibilityState === "hidden") game._rowshift_visibility(1);

    window.rowshift.audio = audio;
    window.rowshift.started = true;
    if (fixedStep) {
      game._rowshift_steps(1);
      noteFirstFrame();
    } else {
      requestAnimationFrame(frame);
    }
    // The rest behind the first screen: the game's pictures and font, then the sounds.
    assets.fetchAll(assets.later).then(() => {
      assets.gameIn();
      openInput();
      window.rowshift.complete = true;
      return assets.fetchAll(assets.sounds);
    }).then(() => {
      for (const a of assets.sounds) audio.decode(a.name);
    });
    readyResolve();
  }

  let readyResolve;
  window.rowshift = {
    fixedStep,
    started: false,
    // True once every picture and the font are in and touches reach the game directly.
    complete: false,
    // The screen's shape class, whose one picture set the page fetches.
    shape: () => assets.shape,
    ready: new Promise((resolve) => { readyResolve = resolve; }),
    // The same object as the desktop's `state` line.
    state: () => JSON.parse(game.UTF8ToString(game._rowshift_state())),
    // Fixed-step mode: advance `n` frames of exactly 1/60 s.
    frames: (n = 1) => { game._rowshift_steps(n); },
    // The host's request for a free strip at the bottom, in surface pixels.
    scaleView: (pixels) => game._rowshift_scale_view(pixels),
    surface: () => surface,
    timing: () => ({
      firstFrameMs,
      frames: game._rowshift_frame_count(),
      lastFrameMs: game._rowshift_last_frame_ms(),
      totalFrameMs: game._rowshift_total_frame_ms(),
    }),
  };

  if ("serviceWorker" in navigator && (!fixedStep || params.has("sw"))) {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn(`W/page: no offline copy: ${e.message}`));
  }
  start();
})();

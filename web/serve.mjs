// Serves the built site on 127.0.0.1 only and prints its address.
//   node web/serve.mjs SITE_DIR [PORT]      (PORT 0: any free port)
import { createServer } from "node:http";
import { createReadStream, promises as fs } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".mp3": "audio/mpeg",
  ".otf": "font/otf",
  ".plist": "application/xml",
  ".txt": "text/plain; charset=utf-8",
};

// Code and text go gzipped to a browser that takes it, as any web server would send them; the
// pictures and sounds are compressed already.
const COMPRESSED = new Set([".html", ".js", ".mjs", ".css", ".json", ".webmanifest", ".wasm", ".plist", ".otf", ".txt"]);

export function startServer(root, port = 0, host = "127.0.0.1") {
  const base = path.resolve(root);
  const gzipped = new Map(); // file -> {mtimeMs, bytes}
  const server = createServer(async (req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.resolve(base, "." + name);
    // Nothing outside the site, whatever the address says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    try {
      const stat = await fs.stat(file);
      if (!stat.isFile()) throw new Error("not a file");
      const type = TYPES[path.extname(file)] || "application/octet-stream";
      if (COMPRESSED.has(path.extname(file)) && /\bgzip\b/.test(req.headers["accept-encoding"] ?? "")) {
        let packed = gzipped.get(file);
        if (!packed || packed.mtimeMs !== stat.mtimeMs) {
          packed = { mtimeMs: stat.mtimeMs, bytes: gzipSync(await fs.readFile(file), { level: 9 }) };
          gzipped.set(file, packed);
        }
        res.writeHead(200, {
          "Content-Type": type,
          "Content-Encoding": "gzip",
          "Content-Length": packed.bytes.length,
          "Cache-Control": "no-cache",
          Vary: "Accept-Encoding",
        });
        res.end(req.method === "HEAD" ? undefined : packed.bytes);
        return;
      }
      res.writeHead(200, {
        "Content-Type": type,
        "Content-Length": stat.size,
        "Cache-Control": "no-cache",
        Vary: "Accept-Encoding",
      });
      if (req.method === "HEAD") {
        res.end();
        return;
      }
      createReadStream(file).pipe(res);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2];
  const port = Number(process.argv[3] ?? 8080);
  if (!root) {
    console.error("usage: node web/serve.mjs SITE_DIR [PORT]");
    process.exit(2);
  }
  startServer(root, port).then((server) => {
    const { port: bound } = server.address();
    console.log(`Rowshift is served at http://127.0.0.1:${bound}/ (Ctrl-C stops it)`);
  }, (e) => {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
}

// A small static file server for the page (build/web/page), on 127.0.0.1 only.
//   node tools/web/serve.mjs DIR [PORT]     prints the page's address, serves until stopped
// The browser test imports Serve() to serve the same folder on a free port.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize} from 'node:path';
import {pathToFileURL} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',  // lets the browser compile the module while it downloads
  '.png': 'image/png',
};

// Serves `dir` on `port` (0: any free one); resolves to the server once it listens.
export function Serve(dir, port = 0) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = join(dir, normalize(path === '/' ? '/index.html' : path));
    try {
      const body = await readFile(file);
      response.writeHead(200, {'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
                               'Cache-Control': 'no-store'});
      response.end(body);
    } catch {
      response.writeHead(404).end('not found');
    }
  });
  return new Promise(resolve => server.listen(port, '127.0.0.1', () => resolve(server)));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port = '8080'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node tools/web/serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const server = await Serve(dir, Number(port));
  console.log(`Flarwick in a browser: http://127.0.0.1:${server.address().port}/`);
}

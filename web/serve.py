#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1: python3 web/serve.py DIR [PORT] (PORT 0: any free one).

Prints "serving http://127.0.0.1:PORT/" once it listens. As a web server set up for the game
would:
- a file with a .br or .gz copy beside it goes Brotli- or gzip-encoded to browsers that take
  that (Brotli first), with "Vary: Accept-Encoding";
- every answer has an ETag (one per file and encoding) and a Last-Modified, and a request that
  names what it has (If-None-Match, If-Modified-Since) gets "304 Not Modified" while it is so;
- a versioned URL (pinfall.wasm?v=HASH: its name changes with its content) may be kept for a
  year; everything else is asked about again each time (no-cache), the page and sw.js first.
"""
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".json": "application/json"}
ENCODINGS = ((".br", "br"), (".gz", "gzip"))


def accepted(header):
    """The content codings a request's Accept-Encoding takes (q=0 refuses one)."""
    took = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0
        if name and q > 0:
            took.add(name)
    return took


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        parts = urllib.parse.urlsplit(self.path)
        path = self.translate_path(parts.path)
        if os.path.isdir(path):
            if not parts.path.endswith("/"):
                return super().send_head()  # the redirect to DIR/
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or os.path.basename(path).endswith((".br", ".gz")):
            self.send_error(404, "File not found")
            return None
        took = accepted(self.headers.get("Accept-Encoding"))
        send, coding = path, None
        for ext, name in ENCODINGS:
            if name in took and os.path.isfile(path + ext):
                send, coding = path + ext, name
                break
        st = os.stat(send)
        etag = '"%x-%x%s"' % (st.st_size, st.st_mtime_ns, "-" + coding if coding else "")
        modified = email.utils.formatdate(st.st_mtime, usegmt=True)
        compressible = any(os.path.isfile(path + ext) for ext, _ in ENCODINGS)
        if self.not_modified(etag, st.st_mtime):
            self.send_response(304)
            self.common_headers(etag, modified, compressible, parts.query)
            self.end_headers()
            return None
        f = open(send, "rb")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(st.st_size))
        self.common_headers(etag, modified, compressible, parts.query)
        self.end_headers()
        return f

    def not_modified(self, etag, mtime):
        tags = self.headers.get("If-None-Match")
        if tags is not None:
            return etag in [t.strip() for t in tags.split(",")] or tags.strip() == "*"
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                return False
        return False

    def common_headers(self, etag, modified, compressible, query):
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        versioned = any(q.startswith("v=") for q in query.split("&"))
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if versioned else "no-cache")

    def log_message(self, fmt, *args):
        if os.environ.get("PINFALL_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8018
    handler = lambda *a, **k: Handler(*a, directory=root, **k)
    Handler.extensions_map.update(TYPES)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print("serving http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

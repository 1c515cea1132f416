#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1: python3 web/serve.py DIR [PORT] (PORT 0: any free one).

Prints "serving http://127.0.0.1:PORT/" once it listens. A file with a .gz copy beside it is sent
gzip-encoded to browsers that accept it, as a web server with precompressed files would.
"""
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (accepts and os.path.isfile(gz) and os.path.isfile(path)):
            return super().send_head()
        f = open(gz, "rb")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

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

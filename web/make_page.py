#!/usr/bin/python3
"""Lays out the browser build's page in BUILD_WEB_DIR: web/make_page.py SOURCE_DIR BUILD_WEB_DIR

- the parts the page fetches while the game runs (data/parts/NN-NAME, scripts/web-data.sh), each
  packed as pinfall-NAME.data: its files one after the other, their paths and sizes in the list;
- index.html from web/shell.html and sw.js from web/sw.js, each told this version's files: for
  pinfall.js, pinfall.wasm, pinfall.data (what the splash needs) and each part their size, the
  start of their SHA-256 and a URL that names it (pinfall.wasm?v=HASH), so that a cached or stale
  file of another version is never taken, and the parts in the order they are fetched; the version
  is the hash of those hashes and of the page's own sources;
- manifest.webmanifest, and the icons the asset generator drew (data/icons -> icons/);
- a Brotli (.br, where python3-brotli is there) and a gzip (.gz) copy of each file that shrinks,
  which web/serve.py (and any server set up so) sends to browsers that take them.
"""
import gzip
import hashlib
import json
import os
import shutil
import sys

try:
    import brotli
except ImportError:  # gzip only
    brotli = None

FIRST = ["pinfall.js", "pinfall.wasm", "pinfall.data"]
COMPRESSED = (".js", ".wasm", ".data", ".html", ".webmanifest")


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def put(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def compress(path):
    with open(path, "rb") as f:
        raw = f.read()
    for ext, pack in ((".gz", lambda b: gzip.compress(b, 9, mtime=0)),
                      (".br", (lambda b: brotli.compress(b, quality=11)) if brotli else None)):
        out = path + ext
        if pack is None:
            if os.path.exists(out):
                os.remove(out)
            continue
        packed = pack(raw)
        if len(packed) < len(raw):
            with open(out, "wb") as f:
                f.write(packed)
        elif os.path.exists(out):
            os.remove(out)


def pack(part_dir, out):
    """One part's files in one file (alike ones side by side, which compresses best): their list."""
    listed = []
    for root, _, names in os.walk(part_dir):
        for n in names:
            listed.append(os.path.relpath(os.path.join(root, n), part_dir))
    listed.sort(key=lambda p: (os.path.splitext(p)[1], p))
    with open(out, "wb") as f:
        for rel in listed:
            with open(os.path.join(part_dir, rel), "rb") as g:
                f.write(g.read())
    return [[rel, os.path.getsize(os.path.join(part_dir, rel))] for rel in listed]


def main():
    src, out = sys.argv[1], sys.argv[2]
    web = os.path.join(src, "web")
    parts_dir = os.path.join(out, "data", "parts")
    parts, contents = [], {}
    for d in sorted(os.listdir(parts_dir)):
        name = "pinfall-%s.data" % d.split("-", 1)[1]
        contents[name] = pack(os.path.join(parts_dir, d), os.path.join(out, name))
        parts.append(name)
    for old in os.listdir(out):
        if old.startswith("pinfall-") and old.split(".")[0] + ".data" not in parts:
            os.remove(os.path.join(out, old))  # a part of an earlier layout
    VERSIONED = FIRST + parts
    files = {}
    for name in VERSIONED:
        path = os.path.join(out, name)
        h = digest(path)[:16]
        files[name] = {"url": "%s?v=%s" % (name, h), "size": os.path.getsize(path), "hash": h}
        if name in contents:
            files[name]["files"] = contents[name]
    # The page, the worker and the manifest are part of the version: a changed page must reach
    # a browser whose worker holds the old one.
    sources = "".join(digest(os.path.join(web, n)) for n in ("shell.html", "sw.js", "manifest.webmanifest"))
    version = hashlib.sha256(("".join(files[n]["hash"] for n in VERSIONED) + sources).encode()).hexdigest()[:12]
    build = json.dumps({"version": version, "files": files, "parts": parts})
    marker = '/*PINFALL_BUILD*/{"version": "dev", "files": {}}'
    for page in ("shell.html", "sw.js"):
        with open(os.path.join(web, page), encoding="utf-8") as f:
            text = f.read()
        if marker not in text:
            sys.exit("make_page: %s has no build marker" % page)
        put(os.path.join(out, "index.html" if page == "shell.html" else page), text.replace(marker, build))
    shutil.copyfile(os.path.join(web, "manifest.webmanifest"), os.path.join(out, "manifest.webmanifest"))
    icons = os.path.join(out, "icons")
    shutil.rmtree(icons, ignore_errors=True)
    shutil.copytree(os.path.join(out, "data", "icons"), icons)
    for name in os.listdir(out):
        if name.endswith(COMPRESSED) or name == "sw.js":
            compress(os.path.join(out, name))
    print("make_page: version %s" % version)


if __name__ == "__main__":
    main()

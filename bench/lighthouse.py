#!/usr/bin/python3
"""Lighthouse on the web page, served as a static host serves it (not a test;
see docs/benchmarks.md).

bench/lighthouse.py [--page DIR] [--runs N] [--form-factor mobile|desktop|both]
                    [--json DIR]

The page's folder (the web preset's build) is served from 127.0.0.1 by this
script, which starts and stops the server: each file gzip -9 compressed where
the browser accepts it (Content-Encoding, Vary: Accept-Encoding), with its
Content-Type, an ETag answered by 304, and a host's cache headers (the page
and the service worker revalidated every time, the other files for an hour).
Lighthouse 12.2.3 (pinned in bench/lighthouse/package-lock.json, installed by
npm ci into build/lighthouse/) audits it in Debian's headless Chromium, N
runs for each form factor (mobile: Lighthouse's emulated phone with its
simulated slow 4G and 4x slower CPU; desktop: its desktop preset). Prints the
median run's scores for accessibility, best practices and performance, its
metrics, and every audit of those categories that weighs and is not passed.
Exits 1 when mobile misses accessibility 100, best practices 100 or
performance 95.
"""
import argparse
import email.utils
import gzip
import hashlib
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
}
COMPRESSED = {".html", ".css", ".js", ".json", ".webmanifest", ".wasm", ".svg"}
# Always asked again: the page, whose files must come from one version, and
# the service worker (browsers revalidate it anyway).
REVALIDATED = {"index.html", "sw.js"}
TARGETS = {"accessibility": 100, "best-practices": 100, "performance": 95}


class Files:
    """The page's files in memory, plain and gzipped, with their headers."""

    def __init__(self, folder):
        self.files = {}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as source:
                body = source.read()
            extension = os.path.splitext(name)[1]
            self.files[name] = {
                "body": body,
                "gzip": gzip.compress(body, 9, mtime=0) if extension in COMPRESSED else None,
                "type": TYPES.get(extension, "application/octet-stream"),
                "etag": '"' + hashlib.sha256(body).hexdigest()[:20] + '"',
                "modified": email.utils.formatdate(os.path.getmtime(path), usegmt=True),
                "cache": "no-cache" if name in REVALIDATED else "public, max-age=3600",
            }

    def sizes(self):
        plain = sum(len(f["body"]) for f in self.files.values())
        sent = sum(len(f["gzip"] or f["body"]) for f in self.files.values())
        return plain, sent


def make_handler(files):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_HEAD(self):
            self.answer(head=True)

        def do_GET(self):
            self.answer(head=False)

        def answer(self, head):
            path = self.path.split("?", 1)[0].split("#", 1)[0]
            name = "index.html" if path == "/" else path.lstrip("/")
            entry = files.files.get(name)
            if entry is None:
                body = b"Not found\n"
                self.send_response(404)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if not head:
                    self.wfile.write(body)
                return
            zipped = entry["gzip"] is not None and "gzip" in self.headers.get(
                "Accept-Encoding", "")
            etag = entry["etag"][:-1] + ('-gzip"' if zipped else '"')
            common = [("Cache-Control", entry["cache"]), ("ETag", etag),
                      ("Last-Modified", entry["modified"]),
                      ("X-Content-Type-Options", "nosniff")]
            if entry["gzip"] is not None:
                common.append(("Vary", "Accept-Encoding"))
            if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(304)
                for key, value in common:
                    self.send_header(key, value)
                self.end_headers()
                return
            body = entry["gzip"] if zipped else entry["body"]
            self.send_response(200)
            self.send_header("Content-Type", entry["type"])
            if zipped:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            for key, value in common:
                self.send_header(key, value)
            self.end_headers()
            if not head:
                self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


def install_lighthouse(folder):
    """npm ci of the pinned Lighthouse into folder, unless it is there."""
    lock = os.path.join(HERE, "lighthouse", "package-lock.json")
    os.makedirs(folder, exist_ok=True)
    stamp = os.path.join(folder, "node_modules", ".package-lock.json")
    with open(lock, "rb") as wanted:
        lock_bytes = wanted.read()
    installed = os.path.join(folder, "package-lock.json")
    if os.path.exists(stamp) and os.path.exists(installed):
        with open(installed, "rb") as have:
            if have.read() == lock_bytes:
                return os.path.join(folder, "node_modules", ".bin", "lighthouse")
    for name in ["package.json", "package-lock.json"]:
        shutil.copy(os.path.join(HERE, "lighthouse", name), os.path.join(folder, name))
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts"], cwd=folder,
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "node_modules", ".bin", "lighthouse")


def run_lighthouse(lighthouse, url, form_factor, out, chromium, cores):
    flags = "--headless=new --disable-gpu --disable-dev-shm-usage --no-first-run"
    if os.geteuid() == 0:
        flags += " --no-sandbox"
    command = [lighthouse, url, "--quiet", "--output=json", f"--output-path={out}",
               "--only-categories=accessibility,best-practices,performance",
               f"--chrome-flags={flags}"]
    if form_factor == "desktop":
        command.append("--preset=desktop")
    if cores:
        command = ["taskset", "-c", cores] + command
    subprocess.run(command, check=True, env=dict(os.environ, CHROME_PATH=chromium))
    with open(out, encoding="utf-8") as report:
        return json.load(report)


def scores(report):
    return {key: round(category["score"] * 100) if category["score"] is not None else None
            for key, category in report["categories"].items()}


def failing(report):
    """Audits of the three categories that weigh and are not passed, and the
    number of those that could not run (whatever their weight)."""
    found, errors = [], 0
    for key, category in report["categories"].items():
        for ref in category["auditRefs"]:
            audit = report["audits"][ref["id"]]
            if audit["scoreDisplayMode"] == "error":
                errors += 1
                if ref["weight"] > 0:
                    found.append((key, ref["id"], 0, "could not run", audit["title"]))
            elif ref["weight"] > 0 and audit["score"] is not None and audit["score"] < 1:
                found.append((key, ref["id"], audit["score"], audit.get("displayValue", ""),
                              audit["title"]))
    return found, errors


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default=os.path.join(ROOT, "build", "web", "web", "page"))
    parser.add_argument("--lighthouse-dir", default=os.path.join(ROOT, "build", "lighthouse"))
    parser.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--form-factor", choices=["mobile", "desktop", "both"], default="both")
    parser.add_argument("--cores", default="", help="taskset's list for Lighthouse and Chromium")
    parser.add_argument("--json", help="a folder to keep each run's report in")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.page, "index.html")):
        sys.exit(f"lighthouse: no page in {args.page} (cmake --build --preset web first)")
    lighthouse = install_lighthouse(args.lighthouse_dir)
    version = subprocess.run([lighthouse, "--version"], capture_output=True, text=True,
                             check=True).stdout.strip()
    files = Files(args.page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(files))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    work = tempfile.mkdtemp(prefix="lighthouse-")
    plain, sent = files.sizes()
    chromium = subprocess.run([args.chromium, "--version"], capture_output=True, text=True,
                              check=False).stdout.strip()
    print(f"Lighthouse {version}, {chromium}")
    print(f"page: {len(files.files)} files, {plain / 1000:.0f} kB, {sent / 1000:.0f} kB gzipped, "
          f"served at {url}")
    status = 0
    try:
        factors = ["mobile", "desktop"] if args.form_factor == "both" else [args.form_factor]
        for factor in factors:
            reports = []
            for run in range(args.runs):
                out = os.path.join(args.json or work, f"{factor}-{run + 1}.json")
                if args.json:
                    os.makedirs(args.json, exist_ok=True)
                reports.append(run_lighthouse(lighthouse, url, factor, out, args.chromium,
                                              args.cores))
            performance = [scores(r)["performance"] for r in reports]
            median = reports[performance.index(statistics.median_low(performance))]
            result = scores(median)
            print(f"{factor} ({args.runs} runs, the median's scores): "
                  f"accessibility {result['accessibility']}, "
                  f"best practices {result['best-practices']}, "
                  f"performance {result['performance']} "
                  f"(each run's: {', '.join(map(str, performance))})")
            metrics = median["audits"]
            print("  " + ", ".join(
                f"{name} {metrics[key]['displayValue']}" for name, key in [
                    ("FCP", "first-contentful-paint"), ("LCP", "largest-contentful-paint"),
                    ("TBT", "total-blocking-time"), ("CLS", "cumulative-layout-shift"),
                    ("SI", "speed-index")]))
            not_passed, errors = failing(median)
            for category, audit, score, value, title in not_passed:
                print(f"  not passed: {category} {audit} ({score:.2f}{', ' + value if value else ''}):"
                      f" {title}")
            if errors:
                print(f"  {errors} audits could not run (none of them weighs unless listed above)")
            if factor == "mobile" and any(result[key] is None or result[key] < target
                                          for key, target in TARGETS.items()):
                status = 1
    finally:
        server.shutdown()
        server.server_close()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())

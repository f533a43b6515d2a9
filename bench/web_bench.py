#!/usr/bin/python3
"""The web page's speed in headless Chromium (not a test; see docs/benchmarks.md).

web_bench.py [--page DIR] [--lines N] [--csv-mb MB] [--rounds R] [--starts S]
             [--memory-mb MB]

- start: from navigation to the first possible conversion (the page's core
  loaded and its window built), each time in a fresh browser profile (cold
  cache, no service worker), the page served from 127.0.0.1;
- list: a pasted list of N lines (the mix of bench/stream_bench.sh) through
  the page's own list conversion, beside a plain JavaScript lookup table doing
  the same work (each line's prefix looked up, the bands of lengthened local
  numbers applied, the mix's numbers that today's plan makes ambiguous or of
  a wrong length left as written, the outcomes counted) on the same list in
  the same page; their outputs and counts must be equal;
- csv: a CSV of about MB megabytes through the page's file worker (chosen with
  the file field, as a user does), to the download being ready, beside the
  same lookup table run over the same file in the same browser (both files
  must equal prevod's); and the
  browser's memory (the proportional set size of all its processes, sampled
  every 20 ms) while the page converts it and after, above the idle page,
  beside the file's size, in a conversion of its own before the timed ones;
- memory: with --memory-mb, the same memory on a CSV of about MB megabytes
  (as large as the machine takes: the plain peer cannot read such a file,
  so only the page converts it), its file compared with prevod's.
Best of R rounds, the two alternating.
"""
import argparse
import hashlib
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))

# The list's mix and the plain lookup table, as bench/stream_bench.sh has
# them in awk, here in JavaScript.
PEER = r"""
window.benchList = (lines) => {
  const old = ('088 0867 0935 0936 0938 0937 07 0709 0707 0706 0708 0933 0939 0932 0931 0943 ' +
    '095 0818 0819 0817 0816 0968 092 0964 0963 0969 0827 0822 0825 091 0934 0862 ' +
    '0941 0942 0801 0703 0802 0944 0966 0965 0813 0812 0810 0811').split(' ');
  const fresh = '048 054 02 031 057 055 037 035 052 042 051 046 058 034 053 036'.split(' ');
  const mobile = '0905 0903 0904 0907'.split(' ');
  const unknown = '0999 0800 0123 0600'.split(' ');
  let seed = 20010701;
  const next = () => (seed = (Math.imul(seed, 69069) + 1) >>> 0);
  const out = [];
  for (let i = 0; i < lines; i++) {
    const kind = Math.floor(next() / 268435456);
    const r = Math.floor(next() / 256);
    if (kind < 2) out.push('0814 ' + (20000 + r % 20001));
    else if (kind < 3) out.push('0814 ' + (400000 + r % 100001));
    else if (kind < 4) out.push('087 ' + (30000 + r % 10001));
    else if (kind < 5) out.push('087 ' + (400000 + r % 100001));
    else if (kind < 6) out.push('0814 ' + (500000 + r % 400000));
    else if (kind < 11) out.push(old[r % 44] + ' ' + (100000 + r % 900000));
    else if (kind < 13) out.push(fresh[r % 16] + ' ' + (1000000 + r % 9000000));
    else if (kind < 15) out.push(mobile[r % 4] + ' ' + (100000 + r % 900000));
    else out.push(unknown[r % 4] + ' ' + (10000 + r % 90000));
  }
  return out.join('\n') + '\n';
};

// The conversion as one would write it in JavaScript: a Map from old prefix to
// new, the four bands, a Set each of new and mobile prefixes, and where the
// mix meets today's plan: the old prefixes whose six-digit local numbers are
// also today's numbers (ambiguous, left as written), and today's toll-free
// prefix with the length of its local numbers (another length: unreadable).
// A line that is not "PREFIX LOCAL" with known digits passes through
// unchanged and is counted.
window.plainTable = (rows) => {
  const map = new Map();
  const fresh = new Set();
  for (const row of rows) {
    map.set(row.OldPrefix, {prefix: row.NewPrefix, rules: row.LocalNumberRules});
    fresh.add(row.NewPrefix);
  }
  return {map, fresh, mobile: new Set(['0905', '0903', '0904', '0907']),
          ambiguous: new Set(['0943', '0944', '0963', '0964', '0965', '0966', '0967', '0968',
                              '0969', '0862', '0867', '0819']),
          lengths: new Map([['0800', 6]])};
};
window.plainConvert = (table, number, counts) => {
  const space = number.indexOf(' ');
  if (space < 0) { counts.unreadable++; return number; }
  const prefix = number.slice(0, space);
  const local = number.slice(space + 1);
  const row = table.map.get(prefix);
  let digits = local.length > 0 && local.charCodeAt(0) !== 48;
  for (let i = 0; digits && i < local.length; i++) {
    const c = local.charCodeAt(i);
    digits = c >= 48 && c <= 57;
  }
  if (digits && table.ambiguous.has(prefix) && local.length === 6) {
    counts.ambiguous++;
    return number;
  }
  if (row === undefined || !digits) {
    if (table.fresh.has(prefix)) counts.alreadyNew++;
    else if (table.mobile.has(prefix)) counts.mobile++;
    else if (table.lengths.has(prefix)) {
      if (table.lengths.get(prefix) === local.length) counts.alreadyNew++;
      else counts.unreadable++;
    } else counts.unknown++;
    return number;
  }
  const value = Number(local);
  let lead = '';
  for (const rule of row.rules) {
    if (value > rule.Above && value < rule.Below) { lead = rule.LeadDigits; break; }
  }
  counts.converted++;
  return row.prefix + ' ' + lead + local;
};
window.plainList = (table, text) => {
  const counts = {converted: 0, alreadyNew: 0, mobile: 0, unknown: 0, unreadable: 0,
                  ambiguous: 0, blank: 0};
  const lines = text.split('\n');
  const last = lines.length - 1;
  for (let i = 0; i < lines.length; i++) {
    if (i === last && lines[i] === '') break;
    if (lines[i] === '') { counts.blank++; continue; }
    lines[i] = plainConvert(table, lines[i], counts);
  }
  return {text: lines.join('\n'), counts};
};
// The same over a CSV file: its records split at line ends, the third field
// looked up. (The bench's file has no quotes or delimiters inside fields.)
window.plainCsv = async (table, file) => {
  const counts = {converted: 0, alreadyNew: 0, mobile: 0, unknown: 0, unreadable: 0,
                  ambiguous: 0, blank: 0};
  const text = new TextDecoder().decode(await file.arrayBuffer());
  const lines = text.split('\n');
  for (let i = 1; i < lines.length; i++) {
    const fields = lines[i].split(';');
    if (fields.length < 3) continue;
    fields[2] = plainConvert(table, fields[2], counts);
    lines[i] = fields.join(';');
  }
  return {blob: new Blob([new TextEncoder().encode(lines.join('\n'))]), counts};
};
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def browser(profile, downloads=None):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ["--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage", f"--user-data-dir={profile}",
                     "--window-size=1280,900"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or
                                              "/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(600)
    if downloads:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
    return driver


def browser_pss(driver):
    """Bytes of the proportional set size of the browser's processes."""
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            children.setdefault(parent, []).append(int(pid))
        except (OSError, ValueError, IndexError):
            pass
    total, stack = 0, list(children.get(driver.service.process.pid, []))
    while stack:
        pid = stack.pop()
        stack += children.get(pid, [])
        try:
            with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            pass
    return total


class MemorySampler(threading.Thread):
    def __init__(self, driver):
        super().__init__(daemon=True)
        self.driver, self.peak, self.running = driver, 0, True

    def run(self):
        while self.running:
            self.peak = max(self.peak, browser_pss(self.driver))
            time.sleep(0.02)


def wait_ready(driver):
    WebDriverWait(driver, 30).until(
        lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))


def make_csv(path, megabytes, driver):
    """The list's numbers as the third column of a CSV, about megabytes MB."""
    lines = driver.execute_script("return benchList(200000)").splitlines()
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("Číslo;Meno;Telefón;Adresa\r\n")
        n = 0
        while out.tell() < megabytes * 1_000_000:
            for number in lines:
                out.write(f'{n};"Novák {n}, Ján";{number};Hlavná {n % 1000}, Nitra\r\n')
                n += 1
    return n


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default=os.path.join(HERE, "..", "build", "web", "web", "page"))
    parser.add_argument("--prevod", default=os.path.join(HERE, "..", "build", "default", "cli",
                                                         "prevod"))
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--csv-mb", type=int, default=100)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--memory-mb", type=int, default=0,
                        help="also a CSV of about MB megabytes for the memory alone (0: none)")
    parser.add_argument("--starts", type=int, default=10)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="web-bench-")
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                               "--directory", args.page, str(port)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/"
    try:
        time.sleep(0.5)
        starts = []
        for i in range(args.starts):
            driver = browser(os.path.join(work, f"cold-{i}"))
            try:
                driver.get(url)
                wait_ready(driver)
                starts.append(float(driver.execute_script("return document.body.dataset.readyAt")))
            finally:
                driver.quit()
        print(f"start (navigation to first possible conversion, cold cache, {args.starts} runs): "
              f"median {statistics.median(starts):.0f} ms, best {min(starts):.0f} ms, "
              f"worst {max(starts):.0f} ms")

        downloads = os.path.join(work, "downloads")
        os.mkdir(downloads)
        driver = browser(os.path.join(work, "warm"), downloads)
        try:
            driver.get(url)
            wait_ready(driver)
            driver.execute_script(PEER)
            table = subprocess.run([args.prevod, "--table", "--json"], capture_output=True,
                                   check=True, text=True).stdout
            driver.execute_script(f"window.table = plainTable({table});")
            if args.lines > 0:
                bench_list(driver, args)
            if args.csv_mb > 0:
                bench_csv(driver, args, work, downloads)
            if args.memory_mb > 0:
                bench_memory(driver, args, work, downloads)
        finally:
            driver.quit()
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


def bench_list(driver, args):
    result = driver.execute_async_script("""
        const [lines, rounds, done] = arguments;
        PrecislovanieCore().then((core) => {
          const text = benchList(lines);
          const page = [], plain = [];
          let same = true;
          for (let round = 0; round < rounds; round++) {
            let start = performance.now();
            const ours = convertList(core, text, false);
            page.push(performance.now() - start);
            start = performance.now();
            const theirs = plainList(table, text);
            plain.push(performance.now() - start);
            const c = ours.counts.byOutcome;
            const t = theirs.counts;
            same = same && ours.text === theirs.text && c[0] === t.converted &&
                c[1] === t.alreadyNew && c[2] === t.mobile && c[3] === t.unknown &&
                c[4] === t.unreadable && c[5] === t.ambiguous && c[6] === 0 &&
                ours.counts.blank === t.blank;
          }
          done({page: Math.min(...page), plain: Math.min(...plain), same, bytes: text.length});
        });""", args.lines, args.rounds)
    if not result["same"]:
        sys.exit("web_bench: the plain JavaScript's list differs from the page's")
    page_rate = args.lines / result["page"] * 1000
    plain_rate = args.lines / result["plain"] * 1000
    print(f"list of {args.lines} lines ({result['bytes'] / 1e6:.1f} MB), best of {args.rounds}:")
    print(f"  page (WebAssembly) {result['page']:8.1f} ms  {page_rate / 1e6:6.2f} M lines/s")
    print(f"  plain JavaScript   {result['plain']:8.1f} ms  {plain_rate / 1e6:6.2f} M lines/s")
    print(f"  page / plain: {page_rate / plain_rate:.2f}x (same output: yes)")


def convert_measured(driver, path, size, memory=True):
    """The file converted as a user converts it (the column typed, then the
    file chosen, which converts it at once), to the download being ready:
    its seconds, or with memory a line of the browser's memory above the
    idle page while it converts and after."""
    column = driver.find_element(By.ID, "file-column")
    column.clear()
    column.send_keys("Telefón")
    sampler = None
    if memory:
        driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
        time.sleep(1)
        idle = browser_pss(driver)
        sampler = MemorySampler(driver)
        sampler.start()
    start = time.monotonic()
    driver.find_element(By.ID, "file-input").send_keys(path)
    WebDriverWait(driver, 3600, poll_frequency=0.01).until(
        lambda d: d.find_element(By.ID, "file-download").is_displayed() or
        d.find_element(By.ID, "file-summary").text)
    seconds = time.monotonic() - start
    if not sampler:
        return seconds
    time.sleep(2)
    sampler.running = False
    sampler.join()
    peak, after = sampler.peak - idle, browser_pss(driver) - idle
    return (f"csv of {size / 1e6:.0f} MB: browser memory above the idle page while the page "
            f"converts: peak {peak / 1e6:.0f} MB ({peak / size:.2f}x the file), "
            f"{after / 1e6:.0f} MB after ({seconds:.1f} s)")


def file_sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as source:
        while piece := source.read(1 << 24):
            digest.update(piece)
    return digest.hexdigest()


def wait_download(downloads, name, seconds):
    target = os.path.join(downloads, name)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and (
            not os.path.exists(target) or
            any(n.endswith(".crdownload") for n in os.listdir(downloads))):
        time.sleep(0.1)
    return target


def memory_line(url, work, path, size, downloads=None, check=None):
    """convert_measured's memory line in a fresh browser; check(downloaded
    file) after, where given."""
    profile = tempfile.mkdtemp(prefix="memory-", dir=work)
    driver = browser(profile, downloads)
    try:
        driver.get(url)
        wait_ready(driver)
        line = convert_measured(driver, path, size)
        same = None
        if check:
            for name in os.listdir(downloads):
                os.remove(os.path.join(downloads, name))
            driver.find_element(By.ID, "file-download").click()
            same = check(wait_download(downloads, os.path.basename(path), 900))
        return line, same
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def bench_memory(driver, args, work, downloads):
    """The browser's memory while the page converts a CSV too large for the
    plain peer (JavaScript's strings stop short of 1 GB), its file checked
    against prevod's."""
    path = os.path.join(work, "huge.csv")
    records = make_csv(path, args.memory_mb, driver)
    size = os.path.getsize(path)
    expected = os.path.join(work, "huge-prevod.csv")
    subprocess.run([args.prevod, "--csv", path, "--column", "Telefón", "-o", expected],
                   capture_output=True, check=False)
    want = file_sha256(expected)
    os.remove(expected)

    def check(target):
        same = os.path.exists(target) and file_sha256(target) == want
        if os.path.exists(target):
            os.remove(target)
        return same

    line, same = memory_line(driver.current_url, work, path, size, downloads, check)
    os.remove(path)
    if not same:
        sys.exit("web_bench: the page's large CSV differs from prevod's")
    print(f"{line}, {records} records (the page's file equals prevod's: yes)")


def bench_csv(driver, args, work, downloads):
    path = os.path.join(work, "big.csv")
    records = make_csv(path, args.csv_mb, driver)
    size = os.path.getsize(path)
    expected = subprocess.run([args.prevod, "--csv", path, "--column", "Telefón"],
                              capture_output=True, check=False).stdout
    page_times, plain_times = [], []
    # Memory first, in a browser of its own that has loaded the page alone
    # (the sampling costs time, and an earlier page's garbage would be
    # collected during the conversion).
    print(memory_line(driver.current_url, work, path, size)[0])
    for _ in range(args.rounds):
        driver.get(driver.current_url)
        wait_ready(driver)
        driver.execute_script(PEER)
        table = subprocess.run([args.prevod, "--table", "--json"], capture_output=True,
                               check=True, text=True).stdout
        driver.execute_script(f"window.table = plainTable({table});")
        page_times.append(convert_measured(driver, path, size, memory=False))
        plain = driver.execute_async_script("""
            const done = arguments[0];
            const file = document.getElementById('file-input').files[0];
            const start = performance.now();
            plainCsv(table, file).then((result) => {
              const seconds = (performance.now() - start) / 1000;
              result.blob.arrayBuffer().then((bytes) => crypto.subtle.digest('SHA-256', bytes))
                  .then((digest) => done({seconds, sha256: Array.from(new Uint8Array(digest),
                      (b) => b.toString(16).padStart(2, '0')).join('')}));
            });""")
        plain_times.append(plain["seconds"])
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    driver.find_element(By.ID, "file-download").click()
    target = wait_download(downloads, "big.csv", 120)
    with open(target, "rb") as got:
        same = got.read() == expected
    if not same:
        sys.exit("web_bench: the page's CSV differs from prevod's")
    if plain["sha256"] != hashlib.sha256(expected).hexdigest():
        sys.exit("web_bench: the plain JavaScript's CSV differs from prevod's")
    page, plain_best = min(page_times), min(plain_times)
    print(f"csv of {size / 1e6:.0f} MB ({records} records), best of {args.rounds}:")
    print(f"  page (worker, to the download ready) {page:7.2f} s  {size / page / 1e6:6.1f} MB/s")
    print(f"  plain JavaScript (main thread)       {plain_best:7.2f} s  "
          f"{size / plain_best / 1e6:6.1f} MB/s")
    print(f"  page / plain: {plain_best / page:.2f}x (the page's file and the plain one equal "
          "prevod's: yes)")


if __name__ == "__main__":
    main()

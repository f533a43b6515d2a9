#!/usr/bin/python3
"""The page in headless Chromium, served from 127.0.0.1 by a server this test
starts and stops. Answers are compared with prevod's on the same input.

browser_test.py --page DIR --prevod PROGRAM --files DIR --out DIR [unittest args]

Screenshots at a phone's and a desktop's width go to OUT.
"""
import argparse
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True}
DESKTOP = {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Server:
    """python3 -m http.server on 127.0.0.1, stopped by stop() or at exit."""

    def __init__(self, folder, port, log=None):
        self.folder, self.port, self.process, self.log = folder, port, None, log

    def start(self):
        # The requests it answers go to the log, where there is one.
        log = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self.process = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory",
             self.folder, str(self.port)], stdout=subprocess.DEVNULL, stderr=log)
        if self.log:
            log.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the web server did not start")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


def start_browser(profile, downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ["--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage", f"--user-data-dir={profile}",
                     "--window-size=1280,900"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or
                                              "/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    return driver


def prevod(*arguments, stdin=b"", locale="sk_SK.UTF-8"):
    """prevod as a Slovak user runs it (the page speaks Slovak), or under
    another locale."""
    environment = dict(os.environ, LOCPATH=ARGS.locales, LC_ALL=locale)
    done = subprocess.run([ARGS.prevod, *arguments], input=stdin, capture_output=True,
                          env=environment, check=False)
    return done.stdout, done.stderr


def grouped(count):
    """A count as prevod writes it under the Slovak locale: "1 234 567", U+202F."""
    return f"{count:,}".replace(",", "\u202f")


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="page-test-")
        cls.downloads = os.path.join(cls.work, "downloads")
        os.mkdir(cls.downloads)
        cls.server = Server(ARGS.page, free_port())
        cls.server.start()
        try:
            cls.driver = start_browser(os.path.join(cls.work, "profile"), cls.downloads)
        except Exception:
            cls.server.stop()
            raise
        cls.url = f"http://127.0.0.1:{cls.server.port}/"

    @classmethod
    def tearDownClass(cls):
        try:
            cls.driver.quit()
        finally:
            cls.server.stop()
            shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.emulate(DESKTOP)
        self.load()

    def load(self):
        self.driver.get(self.url)
        self.wait_ready()

    def wait_ready(self):
        WebDriverWait(self.driver, 20).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))

    def emulate(self, device):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", device)

    def field(self, name):
        return self.driver.find_element(By.ID, name)

    def text(self, name):
        element = self.field(name)
        return element.get_property("value") if element.tag_name == "input" else element.text

    def type_into(self, name, text):
        element = self.field(name)
        element.clear()
        element.send_keys(text)

    def window_texts(self):
        return {name: self.text(name) for name in
                ["Text1", "Text6", "Text3", "Text4", "Text2", "Text7", "Text5"]}


class WindowTest(PageTest):
    def test_start_values(self):
        caption = "Slovenské telekomunikácie - Prečíslovanie  1.júl 2001"
        self.assertEqual(self.field("caption").get_property("textContent"), caption)
        # A document's title collapses its blanks.
        self.assertEqual(self.driver.title, " ".join(caption.split()))
        self.assertEqual(self.window_texts(), {
            "Text1": "0814", "Text6": "0925", "Text3": "Staré UTO: ", "Text4": "Nové UTO: ",
            "Text2": "", "Text7": "", "Text5": "Miestne volania:"})
        captions = [self.field(name).text for name in ["Label1(2)", "Label1(3)", "Command1",
                                                       "Command2", "Command4"]]
        self.assertEqual(captions, ["Staré číslo (do1.7.2001)", "Nové číslo (od1.7.2001)",
                                    "Prevod čísla", "Ukončenie", "?"])
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#Frame1 > legend").text,
                         "Prevod čísla")
        self.assertEqual(self.field("Command4").get_attribute("aria-label"), "O programe")

    def test_tab_order_and_no_default_button(self):
        # Tab reaches every control of the window, in the order it is seen:
        # row by row, left to right; no control has a tabindex of its own.
        self.assertEqual(self.driver.execute_script(
            "return [...document.querySelectorAll('[tabindex]')].map((e) => e.id)"), [])
        self.field("Text1").click()
        order = []
        for _ in range(6):
            order.append(self.driver.switch_to.active_element.get_attribute("id"))
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(order, ["Text1", "Text6", "Command1", "Command2", "Command4",
                                 "number-input"])
        places = self.driver.execute_script(
            "return arguments[0].map((id) => { const r = document.getElementById(id)"
            ".getBoundingClientRect(); return [Math.round(r.top), r.left]; });", order[:5])
        self.assertEqual(places, sorted(places))
        # Shift+Tab goes back the same way.
        self.field("Command4").send_keys(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "Command2")
        # Enter in a field presses no button.
        self.field("Text6").send_keys(Keys.ENTER)
        self.assertEqual(self.text("Text2"), "")
        # Enter on the focused button presses it.
        self.field("Command1").send_keys(Keys.ENTER)
        self.assertEqual(self.text("Text2"), "037")

    def test_digit_keyboard(self):
        modes = [self.field(name).get_attribute("inputmode") for name in ("Text1", "Text6")]
        self.assertEqual(modes, ["numeric", "numeric"])
        self.assertEqual(self.field("number-input").get_attribute("inputmode"), "tel")

    def test_length_limits(self):
        self.type_into("Text1", "081499")
        self.type_into("Text6", "123456789")
        self.assertEqual((self.text("Text1"), self.text("Text6")), ("0814", "1234567"))

    def test_conversions_as_prevod_gives_them(self):
        cases = [(prefix, "1") for prefix in self.old_prefixes()]
        for prefix in ("0814", "087"):
            for local in ("20000", "20001", "39998", "39999", "400000", "400001", "499998",
                          "499999", "020001", "20 001", " 30001"):
                cases.append((prefix, local))
        cases += [("037", "6320001"), ("02", "1234567"), ("0905", "123456"), ("0999", "1"),
                  ("0000", "1"), ("814", "20001"), ("0814", "abc"), ("0814", ""), ("", "20001")]
        for prefix, local in cases:
            with self.subTest(prefix=prefix, local=local):
                self.type_into("Text1", prefix)
                self.type_into("Text6", local)
                self.field("Command1").click()
                expected = json.loads(prevod("--json", "--", prefix, local)[0])
                shown = {"OldUtoLine": self.text("Text3"), "NewUtoLine": self.text("Text4"),
                         "NewPrefix": self.text("Text2"), "NewLocalNumber": self.text("Text7"),
                         "InfoLine": self.text("Text5")}
                self.assertEqual(shown, expected)
                # The input fields keep what was typed.
                self.assertEqual((self.text("Text1"), self.text("Text6")), (prefix, local))

    @staticmethod
    def old_prefixes():
        table = prevod("--table", "--json")[0]
        return [row["OldPrefix"] for row in json.loads(table)]

    def test_about_and_exit(self):
        self.field("Command4").click()
        # The address is the page's own; the rest the programs' texts.
        self.assertEqual((self.text("Text3"), self.text("Text4"), self.text("Text5")), (
            self.url, "e-mail: autori@precislovanie.example",
            "Program je zadarmo (freeware). Napísal tím Prečíslovanie."))
        self.type_into("Text1", "087")
        self.field("Command2").click()
        self.assertEqual(self.window_texts()["Text1"], "0814")
        self.assertEqual(self.window_texts()["Text3"], "Staré UTO: ")

    def test_results_are_selectable(self):
        self.field("Command1").click()
        selected = self.driver.execute_script("""
            const range = document.createRange();
            range.selectNodeContents(document.getElementById('Text5'));
            getSelection().removeAllRanges();
            getSelection().addRange(range);
            return getSelection().toString();""")
        self.assertEqual(selected, "Miestne volania: Nitra, Zlaté Moravce")


class PolicyTest(PageTest):
    def test_everything_from_the_page_itself_under_its_policy(self):
        policy = self.driver.find_element(
            By.CSS_SELECTOR, 'meta[http-equiv="Content-Security-Policy"]').get_attribute("content")
        self.assertIn("default-src 'none'", policy)
        self.assertIn("script-src 'self' 'wasm-unsafe-eval';", policy)
        self.assertNotIn("unsafe-inline", policy)
        self.field("Command1").click()
        self.type_into("number-input", "0814 20001")
        self.driver.execute_script(
            "const area = document.getElementById('list-input');"
            "area.value = '0814 20001\\nx'; document.getElementById('list-convert').click();")
        self.driver.find_element(By.ID, "file-input").send_keys(
            os.path.join(ARGS.files, "addressbook_old.vcf"))
        self.field("file-convert").click()
        WebDriverWait(self.driver, 60).until(lambda d: self.field("file-download").is_displayed())
        resources = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map((entry) => entry.name);")
        self.assertTrue(resources)
        self.assertEqual([name for name in resources if not name.startswith(self.url)], [])
        messages = [entry["message"] for entry in self.driver.get_log("browser")]
        self.assertEqual([m for m in messages if "Content Security Policy" in m or
                          "Refused" in m], [])

    def test_described(self):
        description = self.driver.find_element(
            By.CSS_SELECTOR, 'meta[name="description"]').get_attribute("content")
        self.assertGreater(len(description), 50)

    def test_installable(self):
        self.driver.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true));")
        manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest.get("errors"), [])
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors.get("installabilityErrors"), [])


class LayoutTest(PageTest):
    # Every text the window can show, whole, at both widths: each field is
    # filled by the page's own commands with each prefix's results.
    FITS = """
        const prefixes = arguments[0];
        const overflowing = [];
        const check = (what) => {
          for (const field of document.querySelectorAll('.field, .label, .button, legend')) {
            if (field.scrollWidth > field.clientWidth + 1 ||
                field.scrollHeight > field.clientHeight + 1) {
              overflowing.push(`${what}: ${field.id || field.tagName}: ${field.textContent}`);
            }
          }
          if (document.documentElement.scrollWidth > innerWidth) overflowing.push(`${what}: page`);
          const frame = document.getElementById('Frame1').getBoundingClientRect();
          for (const control of document.querySelectorAll('.label, .field, .button')) {
            const place = control.getBoundingClientRect();
            if (place.left < frame.left || place.right > frame.right ||
                place.top < frame.top || place.bottom > frame.bottom) {
              overflowing.push(`${what}: ${control.id} outside the frame`);
            }
          }
        };
        const set = (name, text) => { document.getElementById(name).value = text; };
        for (const prefix of prefixes) {
          set('Text1', prefix);
          set('Text6', '4999989');
          document.getElementById('Command1').click();
          check(prefix);
        }
        document.getElementById('Command4').click();
        check('about');
        set('Text1', '0814');
        set('Text6', '9999999');
        document.getElementById('Command1').click();
        check('longest');
        return overflowing;"""

    def check_layout(self, device, screenshot):
        self.emulate(device)
        self.load()
        prefixes = WindowTest.old_prefixes() + ["037", "0905", "0000"]
        self.assertEqual(self.driver.execute_script(self.FITS, prefixes), [])
        self.field("Text1").clear()
        self.field("Text1").send_keys("0814")
        self.type_into("Text6", "20001")
        self.field("Command1").click()
        self.type_into("number-input", "+421 (0) 87 430 0001")
        self.driver.execute_script(
            "const area = document.getElementById('list-input');"
            "area.value = '0814 20001\\n0999 1\\n087/430 0001\\nn/a';"
            "document.getElementById('list-convert').click();")
        self.assertEqual(self.driver.execute_script(
            "return document.documentElement.scrollWidth <= innerWidth"), True)
        # The whole page, not only what the screen shows.
        size = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"],
                     "scale": 1}})
        with open(os.path.join(ARGS.out, screenshot), "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def test_desktop(self):
        self.check_layout(DESKTOP, "page-desktop.png")

    def test_phone(self):
        self.check_layout(PHONE, "page-phone.png")


class AccessibilityTest(PageTest):
    """axe-core finds nothing at either width, before and after conversions."""

    def violations(self):
        with open(ARGS.axe, encoding="utf-8") as source:
            axe = source.read()
        found = self.driver.execute_async_script(axe + """
            const done = arguments[arguments.length - 1];
            axe.run(document).then((result) => done([result.passes.length,
                result.violations.map((v) =>
                `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)]));
            """)
        passed, violations = found
        self.assertGreater(passed, 10)
        return violations

    def convert_everything(self):
        self.field("Command1").click()
        self.type_into("number-input", "0999 1")
        self.driver.execute_script(
            "const area = document.getElementById('list-input');"
            "area.value = '0814 20001\\n0999 1\\n\\nn/a';"
            "document.getElementById('list-convert').click();")
        self.driver.find_element(By.ID, "file-input").send_keys(
            os.path.join(ARGS.files, "addressbook_old.vcf"))
        self.field("file-convert").click()
        WebDriverWait(self.driver, 60).until(lambda d: self.field("file-download").is_displayed())
        self.field("Command4").click()

    def test_no_violation(self):
        for name, device in (("desktop", DESKTOP), ("phone", PHONE)):
            with self.subTest(device=name):
                self.emulate(device)
                self.load()
                self.assertEqual(self.violations(), [])
                self.convert_everything()
                self.assertEqual(self.violations(), [])


class LayoutShiftTest(PageTest):
    # The layout shifts from the navigation on, as a PerformanceObserver sees
    # them, with the window built and a moment after.
    SHIFTS = """
        const done = arguments[arguments.length - 1];
        const shifts = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            if (!entry.hadRecentInput) shifts.push(entry.value);
          }
        }).observe({type: 'layout-shift', buffered: true});
        setTimeout(() => done(shifts), 500);"""

    def test_the_page_stays_put_while_it_starts(self):
        # Over a slow network, past the offline cache, the page is drawn long
        # before its core arrives; and from the cache, at once.
        for name, device in (("desktop", DESKTOP), ("phone", PHONE)):
            for slow in (True, False):
                with self.subTest(device=name, slow=slow):
                    self.emulate(device)
                    if slow:
                        self.slow_network()
                    try:
                        self.load()
                    finally:
                        self.driver.execute_cdp_cmd("Network.disable", {})
                    shifts = self.driver.execute_async_script(self.SHIFTS)
                    self.assertLess(sum(shifts), 0.1, shifts)

    def slow_network(self):
        for command, parameters in [
                ("Network.enable", {}),
                ("Network.setBypassServiceWorker", {"bypass": True}),
                ("Network.setCacheDisabled", {"cacheDisabled": True}),
                ("Network.emulateNetworkConditions", {
                    "offline": False, "latency": 100, "downloadThroughput": 200_000,
                    "uploadThroughput": 200_000})]:
            self.driver.execute_cdp_cmd(command, parameters)

    def test_reserved_size_is_the_window_tables(self):
        sizes = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const probe = document.createElement('div');
            probe.className = 'client';
            document.body.append(probe);
            const style = getComputedStyle(probe);
            const reserved = [Number(style.getPropertyValue('--w')),
                              Number(style.getPropertyValue('--h'))];
            probe.remove();
            PrecislovanieCore().then((core) => {
              const form = JSON.parse(core.UTF8ToString(core._web_form()));
              done([reserved, form.clientPlace.slice(2)]);
            });""")
        self.assertEqual(sizes[0], sizes[1])


class AnnounceTest(PageTest):
    """The whole number's answer is announced once typing pauses, or on Enter."""

    def announcements(self, keys):
        self.driver.execute_script("""
            window.announced = [];
            new MutationObserver(() => announced.push(
                document.getElementById('number-announce').textContent)).observe(
                document.getElementById('number-announce'),
                {childList: true, characterData: true, subtree: true});""")
        self.field("number-input").send_keys(*keys)
        time.sleep(1.5)
        return [text for text in self.driver.execute_script("return announced") if text]

    def test_announced_when_typing_stops(self):
        self.assertEqual(self.field("number-announce").get_attribute("role"), "status")
        self.assertIsNone(self.field("number-answer").get_attribute("aria-live"))
        announced = self.announcements(["0814 20001"])
        self.assertEqual(len(announced), 1, announced)
        self.assertEqual(announced[0].split(", ")[:2], ["037 6320001", "+421376320001"])

    def test_enter_announces_at_once(self):
        self.field("number-input").send_keys("0999 1")
        self.field("number-input").send_keys(Keys.ENTER)
        self.assertNotEqual(self.text("number-announce"), "")
        self.assertIn(self.text("number-outcome"), self.field("number-announce")
                      .get_property("textContent"))


class NumberAndListTest(PageTest):
    def test_whole_number_as_typed(self):
        for text in ["0814 20001", "0814/20001", "(0814) 20 001", "081420001", "+421 814 20001",
                     "00421 814 20001", "+421 (0) 814 20001", "037 6320001", "0905 123456",
                     "0999 1", "0814 2000a", "++421 814 20001", "0814", "+420 814 20001",
                     "08142000111111", "0814 020001", "070912345", "07 123 4567",
                     "0872 913 430", "0964 250 075"]:
            with self.subTest(text=text):
                self.type_into("number-input", text)
                expected = json.loads(prevod("--json", "--", text)[0])
                self.assertEqual(self.text("number-national"), expected.get("national", ""))
                self.assertEqual(self.text("number-e164"), expected.get("e164", ""))
                # prevod's outcome and reason, in Slovak.
                outcome = self.text("number-outcome")
                slovak = self.driver.execute_script("return tr(arguments[0])", expected["outcome"])
                self.assertNotEqual(slovak, expected["outcome"])
                self.assertTrue(outcome.startswith(slovak), outcome)
                if expected.get("reason"):
                    said = prevod("--", text)[1].decode()
                    reason = said.removeprefix("prevod: ").rsplit(": \"", 1)[0]
                    self.assertEqual(outcome, f"{slovak}: {reason}")

    def paste_list(self, text):
        self.driver.execute_script(
            "const area = document.getElementById('list-input');"
            "area.value = arguments[0]; area.dispatchEvent(new Event('input'));", text)
        self.field("list-convert").click()

    def test_list_converted_to_numbers_not_of_today(self):
        lines = "07 123 4567\n0814 20001\n0801 123456"
        if self.field("list-e164").is_selected():
            self.field("list-e164").click()
        self.paste_list(lines)
        out, err = prevod(stdin=lines.encode())
        self.assertEqual(self.field("list-output").get_property("value"), out.decode())
        *problems, summary = err.decode().splitlines()
        self.assertEqual(len(problems), 2)
        shown = [item.text for item in
                 self.driver.find_elements(By.CSS_SELECTOR, "#list-problems li")]
        self.assertEqual(shown, [p.replace("prevod: (štandardný vstup):", "") for p in problems])
        self.assertEqual(self.text("list-summary"), summary.removeprefix("prevod: "))
        self.assertEqual(summary, "prevod: 3 riadky: prevedené 3, už nové 0, mobilné 0, neznáme 0, "
                         "nečitateľné 0, prázdne 0, dnes neplatné 2")
        rows = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                for row in self.driver.find_elements(By.CSS_SELECTOR, "#list-table tbody tr")]
        self.assertEqual(rows[0][3:], ["prevedené", "prevedené na tvar z roku 2001, ktorý nie je "
                                       "číslom dnešného plánu"])
        self.assertEqual(rows[1][3:], ["prevedené", ""])

    def test_list_with_a_bad_line(self):
        lines = "0814 20001\n0999 1\n\n+421 87 430 0001\nn/a\n0905 123456\n037 6320001"
        for e164 in (False, True):
            with self.subTest(e164=e164):
                if self.field("list-e164").is_selected() != e164:
                    self.field("list-e164").click()
                self.paste_list(lines)
                out, err = prevod(*(["--e164"] if e164 else []), stdin=lines.encode())
                self.assertEqual(self.field("list-output").get_property("value"), out.decode())
                *problems, summary = err.decode().splitlines()
                shown = [item.text for item in
                         self.driver.find_elements(By.CSS_SELECTOR, "#list-problems li")]
                self.assertEqual(shown, [p.replace("prevod: (štandardný vstup):", "")
                                         for p in problems])
                self.assertEqual(self.text("list-summary"), summary.removeprefix("prevod: "))
                self.assertEqual(summary, "prevod: 7 riadkov: prevedené 2, už nové 1, mobilné 1, "
                                 "neznáme 1, nečitateľné 1, prázdne 1")
                rows = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                        for row in self.driver.find_elements(By.CSS_SELECTOR, "#list-table tbody tr")]
                self.assertEqual(len(rows), 7)
                self.assertEqual(rows[1][3:], ["neznáme", "neznáma predvoľba"])
                self.assertEqual(rows[4][3:], ["nečitateľné", "písmená"])
                self.assertEqual(rows[0][2], out.decode().split("\n")[0])

    def test_table_hidden_until_there_is_a_list(self):
        self.assertFalse(self.field("list-table").is_displayed())
        self.paste_list("0814 20001")
        self.assertTrue(self.field("list-table").is_displayed())

    def test_long_line_shown_cut(self):
        # A pasted line of 1 MB: the table and the problems show its start,
        # the converted list holds it whole.
        long_line = "0814 20001" + "x" * 1_000_000
        self.paste_list(f"0814 20001\n{long_line}")
        self.assertEqual(self.field("list-output").get_property("value"),
                         f"037 6320001\n{long_line}")
        widths = self.driver.execute_script(
            "return [document.getElementById('list-table').scrollWidth, "
            "Math.max(...[...document.querySelectorAll('#list-table td, #list-problems li')]"
            ".map((e) => e.textContent.length))]")
        self.assertLess(widths[0], 5000)
        self.assertLess(widths[1], 300)


class FileTest(PageTest):
    def convert_file(self, path, **options):
        # The options first: choosing the file converts it at once.
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        if "column" in options:
            self.type_into("file-column", options["column"])
        if "keep" in options:
            self.type_into("file-keep", options["keep"])
        if options.get("e164"):
            self.field("file-e164").click()
        self.driver.execute_script("document.getElementById('file-summary').textContent = '';")
        self.driver.find_element(By.ID, "file-input").send_keys(path)
        WebDriverWait(self.driver, 60).until(
            lambda d: d.find_element(By.ID, "file-summary").text != "")

    def downloaded(self, name):
        self.field("file-download").click()
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if os.path.exists(path) and not any(n.endswith(".crdownload")
                                                for n in os.listdir(self.downloads)):
                with open(path, "rb") as result:
                    return result.read()
            time.sleep(0.05)
        self.fail(f"{name} was not downloaded: {os.listdir(self.downloads)}")

    def round_trip(self, path, prevod_arguments, **options):
        self.convert_file(path, **options)
        expected, err = prevod(*prevod_arguments)
        self.assertEqual(self.downloaded(os.path.basename(path)), expected)
        summary = err.decode().splitlines()[-1]
        counts = summary.split(": ", 2)[2]
        self.assertEqual(self.text("file-summary").split(": ", 1)[1], counts)
        problems = [item.text for item in
                    self.driver.find_elements(By.CSS_SELECTOR, "#file-problems li")]
        prefix = f"prevod: {path}:"
        diagnostics = [line for line in err.decode().splitlines()[:-1]
                       if not line.startswith(f"prevod: {path}: nájdené stĺpce s číslami: ")]
        expected_problems = [line[len(prefix):] for line in diagnostics]
        # A long list of problems is shown up to its limit, then "… N" for the rest.
        if problems and problems[-1].startswith("… "):
            shown = len(problems) - 1
            self.assertEqual(problems[:-1], expected_problems[:shown])
            self.assertEqual(problems[-1], f"… {grouped(len(expected_problems) - shown)}")
        else:
            self.assertEqual(problems, expected_problems)

    def test_csv_as_prevod_writes_it(self):
        path = os.path.join(ARGS.files, "spreadsheet_1250.csv")
        self.round_trip(path, ["--csv", path, "--column", "Telefón"], column="Telefón")
        self.load()
        self.round_trip(path, ["--csv", path, "--column", "2", "--keep-original", "Pôvodné",
                               "--e164"], column="2", keep="Pôvodné", e164=True)

    def test_workbooks_as_prevod_writes_them(self):
        # The page deflates with pako, prevod with zlib: the same bytes where
        # their deflate agrees, else the same parts uncompressed.
        import io
        import zipfile
        folder = os.path.join(os.path.dirname(ARGS.files), "workbooks")
        for name, kind, column in [("contacts.xlsx", "--xlsx", "Telefón,3"),
                                   ("layout.ods", "--ods", "Telefón, Fax")]:
            with self.subTest(name):
                self.load()
                path = os.path.join(folder, name)
                self.convert_file(path, column=column)
                expected, err = prevod(kind, path, *sum((["--column", c.strip()]
                                                         for c in column.split(",")), []), "-o", "-")
                got = self.downloaded(name)
                if got != expected:
                    with zipfile.ZipFile(io.BytesIO(got)) as page, \
                            zipfile.ZipFile(io.BytesIO(expected)) as native:
                        self.assertEqual(page.namelist(), native.namelist())
                        for entry in native.namelist():
                            self.assertEqual(page.read(entry), native.read(entry), entry)
                summary = err.decode().splitlines()[-1]
                self.assertEqual(self.text("file-summary").split(": ", 1)[1],
                                 summary.split(": ", 2)[2].replace(" numbers:", " čísel:")
                                 .replace(" empty", " prázdnych"))
                problems = [item.text for item in
                            self.driver.find_elements(By.CSS_SELECTOR, "#file-problems li")]
                prefix = f"prevod: {path}:"
                self.assertEqual(problems, [line[len(prefix):] for line in err.decode().splitlines()[:-1]])

    def test_a_file_is_told_by_its_bytes_not_its_name(self):
        # The page opens a file as prevod does: a workbook under another
        # name is a workbook, a CSV file named .xlsx a CSV file.
        import io
        import zipfile
        folder = os.path.join(os.path.dirname(ARGS.files), "workbooks")
        path = os.path.join(self.work, "kontakty.dat")
        shutil.copy(os.path.join(folder, "contacts.xlsx"), path)
        self.convert_file(path, column="Telefón")
        expected, _ = prevod("--xlsx", path, "--column", "Telefón", "-o", "-")
        with zipfile.ZipFile(io.BytesIO(self.downloaded("kontakty.dat"))) as page, \
                zipfile.ZipFile(io.BytesIO(expected)) as native:
            self.assertEqual(page.namelist(), native.namelist())
            for entry in native.namelist():
                self.assertEqual(page.read(entry), native.read(entry), entry)
        self.load()
        path = os.path.join(self.work, "zoznam.xlsx")
        shutil.copy(os.path.join(folder, "contacts.csv"), path)
        self.round_trip(path, ["--csv", path])

    def test_vcard_as_prevod_writes_it(self):
        path = os.path.join(ARGS.files, "addressbook_old.vcf")
        self.round_trip(path, ["--vcard", path])

    def test_files_open_as_prevod_opens_them(self):
        # Found columns, UTF-16, Windows-1250 past an ASCII header: the same
        # bytes as prevod's; a file that is no vCard or no text is refused
        # by both, with nothing to download.
        for name in ("unicode_text.txt", "outlook_1250.csv", "spreadsheet_1250.csv"):
            with self.subTest(name=name):
                self.load()
                path = os.path.join(ARGS.files, name)
                self.round_trip(path, ["--csv", path])
                _, err = prevod("--csv", path)
                found = err.decode().splitlines()[0].split(": nájdené stĺpce s číslami: ")[1]
                ticked = [box.find_element(By.XPATH, "..").text.strip() for box in
                          self.driver.find_elements(By.CSS_SELECTOR, "#file-columns input:checked")]
                self.assertEqual(", ".join(f'"{n}"' for n in ticked), found)
        for name, arguments in (("no_card.vcf", ["--vcard"]), ("image.csv", ["--csv"])):
            with self.subTest(name=name):
                self.load()
                path = os.path.join(ARGS.files, name)
                self.convert_file(path)
                out, err = prevod(*arguments, path)
                self.assertEqual(out, b"")
                self.assertEqual(f"prevod: {path}" + self.text("file-summary")[len(name):],
                                 err.decode().rstrip("\n"))
                self.assertFalse(self.field("file-download").is_displayed())

    def test_ticked_columns_convert_again(self):
        path = os.path.join(ARGS.files, "outlook_1250.csv")
        self.convert_file(path)
        boxes = self.driver.find_elements(By.CSS_SELECTOR, "#file-columns input")
        self.assertEqual([b.is_selected() for b in boxes], [False, False, False, True, True, False])
        self.driver.execute_script("document.getElementById('file-summary').textContent = '';")
        boxes[4].click()  # Mobile Phone off: Business Phone alone
        WebDriverWait(self.driver, 60).until(lambda d: self.text("file-summary") != "")
        self.assertEqual(self.downloaded("outlook_1250.csv"),
                         prevod("--csv", path, "--column", "Business Phone")[0])

    def test_large_csv_in_pieces(self):
        # Several of the worker's pieces, quoted cells and line ends inside
        # quotes among them.
        path = os.path.join(self.work, "many.csv")
        with open(path, "w", encoding="utf-8", newline="") as out:
            out.write("Meno,Číslo,Poznámka\r\n")
            for i in range(60000):
                out.write(f'"Meno {i}","0814 {20000 + i % 30000}","riadok\n{i}"\r\n'
                          if i % 7 == 0 else f"Meno {i},087 {400000 + i},-\n")
        self.round_trip(path, ["--csv", path, "--column", "Číslo"], column="Číslo")

    def test_dropped_file(self):
        path = os.path.join(ARGS.files, "spreadsheet_1250.csv")
        with open(path, "rb") as source:
            data = list(source.read())
        self.type_into("file-column", "Telefón")
        self.driver.execute_script("""
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(arguments[0])], 'dropped.csv'));
            document.getElementById('file-drop').dispatchEvent(
                new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
            """, data)
        WebDriverWait(self.driver, 60).until(lambda d: self.field("file-download").is_displayed())
        self.assertEqual(self.downloaded("dropped.csv"),
                         prevod("--csv", path, "--column", "Telefón")[0])

    def test_large_file_shows_progress_and_the_page_answers(self):
        # The main thread keeps running while the worker converts: a timer
        # samples the progress bar, and the number field answers meanwhile.
        path = os.path.join(self.work, "large.csv")
        lines = "Ján Novák,0814 30001,poznámka k číslu\n" * 1000
        with open(path, "w", encoding="utf-8") as out:
            out.write("Meno,Číslo,Poznámka\n")
            for _ in range(1500):
                out.write(lines)
        self.type_into("file-column", "Číslo")
        self.driver.execute_script("""
            window.samples = [];
            window.sampler = setInterval(() => {
              const bar = document.getElementById('file-progress');
              const place = bar.getBoundingClientRect();
              const seen = place.top >= 0 && place.bottom <= innerHeight;
              samples.push([performance.now(), bar.hidden ? -1 : bar.value, seen]);
            }, 10);""")
        self.driver.find_element(By.ID, "file-input").send_keys(path)
        self.type_into("number-input", "0814 20001")
        answered_during = self.text("file-summary") == ""
        self.assertEqual(self.text("number-national"), "037 6320001")
        WebDriverWait(self.driver, 120).until(lambda d: self.text("file-summary") != "")
        samples = self.driver.execute_script("clearInterval(sampler); return samples;")
        values = [value for _, value, _ in samples]
        # The bar, named, is in view while it moves.
        self.assertEqual(self.field("file-progress").get_attribute("aria-label"),
                         "Priebeh prevodu súboru")
        self.assertTrue(all(seen for _, value, seen in samples if value >= 0))
        gaps = [b[0] - a[0] for a, b in zip(samples, samples[1:])]
        self.assertTrue(any(0 < value < 1 for value in values), values[:50])
        worst = max(range(len(gaps)), key=gaps.__getitem__)
        self.assertLess(gaps[worst], 500, samples[max(0, worst - 3):worst + 3])
        self.assertTrue(answered_during, "the file converted before the number was typed")
        self.assertIn(f": {grouped(1500000)} čísel: prevedené {grouped(1500000)}",
                      self.text("file-summary"))

    def test_no_such_column(self):
        # The error names the file, as prevod's does.
        path = os.path.join(ARGS.files, "spreadsheet_1250.csv")
        self.convert_file(path, column="Fax")
        _, err = prevod("--csv", path, "--column", "Fax")
        name, error = self.text("file-summary").split(": ", 1)
        self.assertEqual(name, "spreadsheet_1250.csv")
        self.assertIn(f"{path}: {error}", err.decode())
        self.assertFalse(self.field("file-download").is_displayed())

    def test_empty_file(self):
        path = os.path.join(self.work, "empty.csv")
        open(path, "wb").close()
        self.convert_file(path, column="1")
        self.assertEqual(self.text("file-summary"),
                         "empty.csv: súbor je prázdny, nie je čo previesť")
        self.assertFalse(self.field("file-download").is_displayed())

    def test_failed_worker_is_told_in_slovak(self):
        # A worker the browser stops (out of memory) fails as one that throws.
        self.driver.execute_script("""
            window.Worker = class {
              postMessage() {
                setTimeout(() => this.onerror({message: 'Out of memory', preventDefault() {}}), 0);
              }
              terminate() {}
            };""")
        path = os.path.join(self.work, "numbers.csv")
        with open(path, "w", encoding="utf-8") as out:
            out.write("Telefón\n0814 20001\n")
        self.convert_file(path)
        self.assertEqual(self.text("file-summary"),
                         "numbers.csv: prevod sa prerušil, prehliadač ho nedokončil "
                         "(napríklad pre nedostatok pamäte): Out of memory")
        self.assertFalse(self.field("file-download").is_displayed())

    def test_chooser_in_slovak(self):
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "label[for=file-input]").text,
                         "Vybrať súbor")
        self.assertEqual(self.text("file-name"), "Nie je vybraný žiadny súbor")
        self.driver.find_element(By.ID, "file-input").send_keys(
            os.path.join(ARGS.files, "addressbook_old.vcf"))
        self.assertEqual(self.text("file-name"), "addressbook_old.vcf")


class SlovakTest(PageTest):
    """The page speaks Slovak throughout: the core's outcomes, reasons, counts
    and errors in prevod's Slovak, with Slovak plural forms."""

    def paste_list(self, text):
        self.driver.execute_script(
            "const area = document.getElementById('list-input');"
            "area.value = arguments[0]; document.getElementById('list-convert').click();", text)

    def convert_csv(self, name, rows):
        path = os.path.join(self.work, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write("Meno;Telefón\n" + "".join(f"{row}\n" for row in rows))
        self.driver.find_element(By.ID, "file-input").send_keys(path)
        self.type_into("file-column", "Telefón")
        self.driver.execute_script("document.getElementById('file-summary').textContent = '';")
        self.field("file-convert").click()
        WebDriverWait(self.driver, 60).until(lambda d: self.text("file-summary") != "")
        return self.text("file-summary")

    def test_plural_forms(self):
        for count, lines, numbers in [(1, "1 riadok", "1 číslo"), (2, "2 riadky", "2 čísla"),
                                      (4, "4 riadky", "4 čísla"), (5, "5 riadkov", "5 čísel")]:
            with self.subTest(count=count):
                self.paste_list("\n".join(["0814 20001"] * count))
                self.assertTrue(self.text("list-summary").startswith(f"{lines}: prevedené {count}"),
                                self.text("list-summary"))
                summary = self.convert_csv(f"n{count}.csv", [f"Ján;0814 20001"] * count)
                self.assertEqual(summary, f"n{count}.csv: {numbers}: prevedené {count}, už nové 0, "
                                 "mobilné 0, neznáme 0, nečitateľné 0, prázdne 0")

    def test_counts_grouped_as_prevod_groups_them(self):
        lines = "0814 20001\n" * 1233 + "0999 1\n"
        self.paste_list(lines)
        _, err = prevod(stdin=lines.encode())
        summary = err.decode().splitlines()[-1]
        self.assertTrue(summary.startswith(f"prevod: {grouped(1234)} riadkov: prevedené "
                                           f"{grouped(1233)}, "), summary)
        self.assertEqual(self.text("list-summary"), summary[len("prevod: "):])

    def test_no_english_word(self):
        bad = ["0999 1", "n/a", "0814 1", "0814 20001-3", "++421 814 20001", "0905 123456",
               "037 6320001", "+420 814 20001", "0917 12345", "0944 123 456"]
        english = {"converted", "already-new", "mobile", "unknown", "unreadable", "ambiguous",
                   "foreign", "blank", "empty", "lines", "numbers"}
        for text in bad:
            answer = json.loads(prevod("--json", "--", text, locale="C")[0])
            if answer.get("reason"):
                english.add(answer["reason"])
        self.paste_list("\n".join(bad + [""]))
        self.type_into("number-input", "0999 1")
        self.convert_csv("bad.csv", [f"X;{text}" for text in bad])
        shown = self.driver.execute_script("return document.body.innerText")
        self.assertEqual([word for word in sorted(english)
                          if re.search(rf"(?<![\w-]){re.escape(word)}(?![\w-])", shown)], [])
        # An error of the core, in its Slovak form with the values put in.
        self.driver.find_element(By.ID, "file-input").send_keys(
            os.path.join(ARGS.files, "spreadsheet_1250.csv"))
        self.type_into("file-column", "Fax")
        self.field("file-convert").click()
        WebDriverWait(self.driver, 60).until(lambda d: "Fax" in self.text("file-summary"))
        self.assertTrue(self.text("file-summary").startswith(
            'spreadsheet_1250.csv: hlavička nemá stĺpec s názvom "Fax"; jej stĺpce: "Meno"'),
            self.text("file-summary"))


    def test_workbook_errors(self):
        # The zip container's errors and a part's XML errors, in prevod's
        # Slovak, the part named before them.
        import zipfile
        short = os.path.join(self.work, "short.xlsx")
        with open(short, "wb") as out:
            out.write(b"PK\x05\x06")
        bad = os.path.join(self.work, "bad-xml.xlsx")
        with zipfile.ZipFile(bad, "w") as package:
            package.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns='
                             '"http://schemas.openxmlformats.org/package/2006/content-types"/>')
            package.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://'
                             'schemas.openxmlformats.org/package/2006/relationships"><Relationship'
                             ' Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
                             '2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                             '</Relationships>')
            package.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook xmlns="http://'
                             'schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets>')
        for path, words in [(short, "poškodený súbor zip: "),
                            (bad, "xl/workbook.xml: chybné XML: ")]:
            with self.subTest(os.path.basename(path)):
                self.load()
                self.type_into("file-column", "1")
                self.driver.find_element(By.ID, "file-input").send_keys(path)
                WebDriverWait(self.driver, 60).until(lambda d: self.text("file-summary") != "")
                _, err = prevod("--xlsx", path, "--column", "1", "-o", "-")
                name, error = self.text("file-summary").split(": ", 1)
                self.assertEqual(name, os.path.basename(path))
                self.assertTrue(error.startswith(words), error)
                self.assertEqual(err.decode(), f"prevod: {path}: {error}\n")
                self.assertFalse(self.field("file-download").is_displayed())


class NewVersionTest(PageTest):
    # A copy of the page, changed as a new build changes it (a file and the
    # service worker made again): the new version is announced, and on the
    # user's word it replaces the old in every open page at once.
    @classmethod
    def setUpClass(cls):
        cls.copy = tempfile.mkdtemp(prefix="page-copy-")
        shutil.copytree(ARGS.page, cls.copy, dirs_exist_ok=True)
        page = ARGS.page
        ARGS.page = cls.copy
        try:
            super().setUpClass()
        finally:
            ARGS.page = page

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.copy, ignore_errors=True)

    def cache_names(self):
        return self.driver.execute_async_script(
            "const done = arguments[0]; caches.keys().then(done);")

    def test_new_version_replaces_the_cache(self):
        self.driver.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true));")
        WebDriverWait(self.driver, 20).until(lambda d: len(self.cache_names()) == 1)
        [old] = self.cache_names()
        with open(os.path.join(self.copy, "page.css"), "a", encoding="utf-8") as css:
            css.write("/* next version */\n")
        subprocess.run([ARGS.cmake, f"-DPAGE_DIR={self.copy}", f"-DTEMPLATE={ARGS.sw_template}",
                        f"-DOUTPUT={self.copy}/sw.js", "-P", ARGS.sw_maker], check=True)
        # The reload finds the new worker, which waits while the old page is open.
        self.load()
        self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.serviceWorker.getRegistration().then(async (registration) => {
              await registration.update();
              const waitInstalled = () => registration.waiting ? done(true) : setTimeout(waitInstalled, 20);
              waitInstalled();
            });""")
        self.assertEqual(self.cache_names().count(old), 1)
        # A second page of the site, open in another tab; both are told.
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.load()
        second = self.driver.current_window_handle
        for handle in (first, second):
            self.driver.switch_to.window(handle)
            WebDriverWait(self.driver, 20).until(lambda d: self.field("update").is_displayed())
            self.driver.execute_script("window.oldPage = true;")
        self.assertEqual(self.text("update"),
                         "Je pripravená nová verzia stránky. Načítať novú verziu")
        self.field("update-load").click()
        # Every page reloads with the new version's files.
        for handle in (second, first):
            self.driver.switch_to.window(handle)
            WebDriverWait(self.driver, 20).until(lambda d: d.execute_script(
                "return window.oldPage === undefined && document.body.dataset.ready === 'true'"))
            css = self.driver.execute_async_script(
                "const done = arguments[0]; fetch('page.css').then((r) => r.text()).then(done);")
            self.assertIn("next version", css)
            self.assertFalse(self.field("update").is_displayed())
        WebDriverWait(self.driver, 20).until(
            lambda d: len(self.cache_names()) == 1 and self.cache_names() != [old])
        self.driver.switch_to.window(second)
        self.driver.close()
        self.driver.switch_to.window(first)


class FirstVisitTest(PageTest):
    """The first visit downloads each file once: the offline cache is
    filled from what the page has just fetched."""

    @classmethod
    def setUpClass(cls):
        cls.log = tempfile.mktemp(prefix="page-requests-", suffix=".log")
        server = Server

        def logging_server(folder, port):
            return server(folder, port, cls.log)
        globals()["Server"] = logging_server
        try:
            super().setUpClass()
        finally:
            globals()["Server"] = server

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        if os.path.exists(cls.log):
            os.remove(cls.log)

    def test_each_file_downloaded_once(self):
        files = self.driver.execute_async_script("""
            const done = arguments[0];
            navigator.serviceWorker.ready.then(async () => {
              for (;;) {
                const names = await caches.keys();
                if (names.length === 1) {
                  const cache = await caches.open(names[0]);
                  const kept = await cache.keys();
                  if (kept.length > 5) return done(kept.map((r) => new URL(r.url).pathname));
                }
                await new Promise((resolve) => setTimeout(resolve, 50));
              }
            });""")
        with open(self.log, encoding="utf-8", errors="replace") as log:
            downloads = re.findall(r'"GET (\S+) HTTP/[\d.]+" 200 ', log.read())
        self.assertIn("/page.js", files)
        for path in files:
            self.assertLessEqual(downloads.count(path), 1, (path, downloads))


class OfflineTest(PageTest):
    def test_reload_with_no_server(self):
        self.driver.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true));")
        self.server.stop()
        try:
            self.driver.refresh()
            self.wait_ready()
            self.type_into("Text1", "087")
            self.type_into("Text6", "30001")
            self.field("Command1").click()
            self.assertEqual((self.text("Text2"), self.text("Text7")), ("037", "7330001"))
            cached = self.driver.execute_async_script(
                "const done = arguments[0];"
                "caches.keys().then(done);")
            self.assertEqual(len(cached), 1, cached)
        finally:
            self.server.start()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--prevod", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--sw-template", required=True)
    parser.add_argument("--sw-maker", required=True)
    parser.add_argument("--axe", required=True)
    ARGS, rest = parser.parse_known_args()
    if not os.access(ARGS.prevod, os.X_OK):
        print(f"browser_test: no prevod at {ARGS.prevod}: build the default preset first",
              file=sys.stderr)
        return 1
    for name in ("prevod", "page", "files", "out"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    # The Slovak locale prevod is compared under, made without root.
    ARGS.locales = tempfile.mkdtemp(prefix="page-locales-")
    try:
        subprocess.run(["localedef", "-i", "sk_SK", "-f", "UTF-8",
                        os.path.join(ARGS.locales, "sk_SK.UTF-8")], check=True)
        program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    finally:
        shutil.rmtree(ARGS.locales, ignore_errors=True)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

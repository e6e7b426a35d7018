"""The web site in a real browser, for the browser tests and the web benchmark: a static
server on 127.0.0.1 (a free port), headless Chromium driven through chromedriver and the
DevTools protocol (trusted input, so a tap counts as the gesture that unlocks sound), the
page's record (web/record.js), and the canvas's pixels compared with headless snaps."""

import base64
import http.server
import io
import os
import shutil
import subprocess
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = os.environ.get("LETTRINO_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("LETTRINO_CHROMEDRIVER", "/usr/bin/chromedriver")


def cell_x(k):
    """The picture column at the middle of letter cell k (1 for A)."""
    return 24 * (k - 1) + 12


CELL_Y = 468


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Counted:
    """The response stream of one connection, counting the bytes written to it."""

    def __init__(self, stream):
        self.stream = stream
        self.bytes = 0

    def write(self, data):
        self.bytes += len(data)
        return self.stream.write(data)

    def __getattr__(self, name):
        return getattr(self.stream, name)


class Logged(Quiet):
    """Serves the server's current folder and notes every request: method, path, Host, the
    request's body length, and the bytes sent back (headers and body). A path in the
    server's `refused` set gets a 503; while the server is `offline` a connection is closed
    unanswered, as a device without a network sees it."""

    def translate_path(self, path):
        self.directory = self.server.folder  # the folder deployed when the request came
        return super().translate_path(path)

    def handle(self):
        if self.server.offline:
            return
        super().handle()

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def send_head(self):
        if self.path.split("?", 1)[0].lstrip("/") in self.server.refused:
            self.send_error(503)
            return None
        return super().send_head()

    def setup(self):
        super().setup()
        self.wfile = Counted(self.wfile)

    def handle_one_request(self):
        before = self.wfile.bytes
        super().handle_one_request()
        if getattr(self, "command", None) and getattr(self, "requestline", ""):
            self.server.requests.append({
                "method": self.command, "path": self.path.split("?", 1)[0], "host": self.headers.get("Host", ""),
                "body": int(self.headers.get("Content-Length", 0) or 0) + (1 if self.headers.get("Transfer-Encoding") else 0),
                "ims": self.headers.get("If-Modified-Since"), "sent": self.wfile.bytes - before, "status": getattr(self, "status", None), "at": time.monotonic()})
            self.requestline = ""


class SiteServer:
    """Serves one folder on 127.0.0.1 at a free port until stop(); `requests` lists what it
    was asked for (Logged). deploy() serves another folder at the same address, as a new
    version of the site; `refused` (paths) and `offline` make the network fail."""

    def __init__(self, folder):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Logged)
        self.server.folder = folder
        self.server.refused = set()
        self.server.offline = False
        self.server.requests = []
        self.requests = self.server.requests
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def deploy(self, folder):
        self.server.folder = folder

    def offline(self, off):
        self.server.offline = off

    def refuse(self, paths):
        self.server.refused = set(paths)

    def stop(self):
        if self.server is None:
            return
        self.server.shutdown()
        self.server.server_close()
        self.server = None


def wait_for(what, check, timeout=20.0, step=0.05):
    """Polls check() until it returns something true; fails naming `what` after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(step)


class Page:
    """One headless Chromium with its own profile, showing the site."""

    def __init__(self, width=960, height=863, lang="en-US", accept_languages=None, profile=None, arguments=()):
        """`lang` is Chromium's --lang; `accept_languages` its language preference (default
        the same); `profile` an existing profile folder to use, kept on close."""
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="lettrino-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--mute-audio",
                         "--window-size=%d,%d" % (width, height), "--user-data-dir=" + self.profile,
                         "--no-first-run", "--disable-extensions", "--lang=" + lang, *arguments]:
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"intl.accept_languages": accept_languages or lang})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(30)

    def close(self):
        try:
            self.driver.quit()
        finally:
            if self.own_profile:
                shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def record(self, field):
        return self.js("return lettrinoRecord[arguments[0]]", field)

    def state(self):
        return self.record("state")

    def open(self, url):
        self.driver.get(url)
        self.wait_start()

    def wait_start(self, timeout=30):
        wait_for("the start screen", lambda: self.state() in ("start", "failed"), timeout)
        assert self.state() == "start", "page failed: %s" % self.record("errors")

    def wait_offline_copy(self):
        """Until the service worker is active, which is once the page has fetched every file."""
        self.driver.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true));")

    def emulate(self, width, height, touch):
        """The viewport and, for touch, a device whose main input is a finger."""
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch})
        # The page sees the new size at its next frames (resize comes before animation frames).
        self.driver.execute_async_script(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")

    def layout_facts(self):
        """Where the picture is and what of the page is over it: 81 points of the picture not
        topmost, every shown element whose box meets the picture's, the touch line's text,
        whether the turn hint shows, and the corner's bar of the family's files (its box, or
        None when hidden) with the boxes of its controls."""
        return self.js("""
            const canvas = document.getElementById('screen');
            const box = canvas.getBoundingClientRect();
            const covered = [];
            for (let i = 0; i <= 8; ++i) for (let j = 0; j <= 8; ++j) {
              const x = Math.floor(box.left + 1 + (box.width - 2) * i / 8);
              const y = Math.floor(box.top + 1 + (box.height - 2) * j / 8);
              const top = document.elementFromPoint(x, y);
              if (top !== canvas) covered.push([x, y, top && (top.id || top.tagName)]);
            }
            const shown = [...document.body.querySelectorAll('*')].filter((e) => e !== canvas &&
              e.offsetParent !== null && getComputedStyle(e).visibility !== 'hidden' && e.getClientRects().length);
            const over = shown.filter((e) => { const r = e.getBoundingClientRect();
              return r.width > 0 && r.height > 0 && r.left < box.right && box.left < r.right &&
                     r.top < box.bottom && box.top < r.bottom; }).map((e) => e.id || e.tagName);
            const hint = document.getElementById('hint');
            const bar = document.getElementById('family-files');
            return {box: box.toJSON(), covered: covered, over: over, width: innerWidth, height: innerHeight,
                    hint: hint.hidden ? null : hint.textContent,
                    turn: !document.getElementById('turn').hidden,
                    coarse: matchMedia('(pointer: coarse)').matches,
                    bar: bar.hidden ? null : bar.getBoundingClientRect().toJSON(),
                    controls: ['files-export', 'files-import'].map(
                      (id) => document.getElementById(id).getBoundingClientRect().toJSON())};""")

    def throttle(self, latency_ms, bits_per_second):
        """DevTools network emulation of a slow link, both ways."""
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": latency_ms, "downloadThroughput": bits_per_second / 8,
            "uploadThroughput": bits_per_second / 8})

    def resources(self):
        """Every URL the page asked for (the document and its resources), from its timeline."""
        return self.js("return performance.getEntriesByType('navigation').concat("
                       "performance.getEntriesByType('resource')).map((e) => e.name)")

    def skip_to_board(self, run=1):
        """A tap to start, the whole parade, the title's key: the board waits for the mouse."""
        self.tap_page()
        self.wait_cues(27, run=run, timeout=90)
        self.wait_idle("key")
        self.key("space")
        self.wait_idle("mouse")

    # ---- input, all through the DevTools protocol, so the browser takes it as a person's ----

    def client_point(self, column, row):
        """The page point at the middle of picture pixel (column, row)."""
        box = self.js("return document.getElementById('screen').getBoundingClientRect().toJSON()")
        return (box["left"] + (column + 0.5) * box["width"] / 640,
                box["top"] + (row + 0.5) * box["height"] / 480)

    def mouse(self, kind, x, y, button="none", buttons=0):
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": button, "buttons": buttons,
            "clickCount": 1 if kind != "mouseMoved" else 0, "pointerType": "mouse"})

    def move_to(self, column, row, buttons=0):
        x, y = self.client_point(column, row)
        self.mouse("mouseMoved", x, y, buttons=buttons)

    def click_at(self, column, row, button="left"):
        x, y = self.client_point(column, row)
        bit = {"left": 1, "right": 2, "middle": 4}[button]
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button, bit)
        self.mouse("mouseReleased", x, y, button, 0)

    def press_button(self, column, row, button):
        x, y = self.client_point(column, row)
        self.mouse("mousePressed", x, y, button, {"left": 1, "right": 2, "middle": 4}[button])

    def release_button(self, column, row, button):
        x, y = self.client_point(column, row)
        self.mouse("mouseReleased", x, y, button, 0)

    def tap_at(self, column, row):
        """A finger's tap: touch start and end, no mouse before it."""
        x, y = self.client_point(column, row)
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap_page(self):
        """A tap in the middle of the window (the start and play-again screens)."""
        size = self.js("return [innerWidth, innerHeight]")
        x, y = size[0] / 2, size[1] / 2
        self.mouse("mousePressed", x, y, "left", 1)
        self.mouse("mouseReleased", x, y, "left", 0)

    KEYS = {  # DOM key, code, Windows virtual key, text
        "1": ("1", "Digit1", 49, "1"), "2": ("2", "Digit2", 50, "2"),
        "space": (" ", "Space", 32, " "), "escape": ("Escape", "Escape", 27, ""),
        "enter": ("Enter", "Enter", 13, "\r"), "tab": ("Tab", "Tab", 9, ""),
        **{c: (c, "Key" + c.upper(), ord(c.upper()), c) for c in "abcdefghijklmnopqrstuvwxyz"},
    }

    def key(self, name, shift=False):
        key, code, vk, text = self.KEYS[name]
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk, "modifiers": 8 if shift else 0}
        if text:
            down["text"] = text
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
            "modifiers": 8 if shift else 0})

    # ---- what the program did ----

    def cues(self, run=None):
        cues = self.record("cues")
        return [c for c in cues if run is None or c["run"] == run]

    def wait_cues(self, count, run=None, timeout=60):
        return wait_for("%d cues" % count, lambda: len([c for c in self.cues(run) if c["end"] is not None]) >= count
                        and self.cues(run), timeout)

    def last_wait(self):
        waits = self.record("waits")
        return waits[-1]["what"] if waits else None

    def wait_idle(self, what, timeout=30):
        wait_for("the program to wait for " + what, lambda: self.last_wait() == what, timeout)

    def canvas(self):
        url = self.js("return document.getElementById('screen').toDataURL('image/png')")
        data = base64.b64decode(url.split(",", 1)[1])
        return Image.open(io.BytesIO(data)).convert("RGB")

    def expect_canvas(self, reference, what, timeout=5.0):
        """The canvas shows exactly the headless snap `reference`; retried until the picture
        settles, then fails naming the first differing pixel."""
        want = Image.open(reference).convert("RGB")
        deadline = time.monotonic() + timeout
        while True:
            got = self.canvas()
            if got.tobytes() == want.tobytes():
                return got
            if time.monotonic() > deadline:
                raise AssertionError("%s: %s" % (what, first_difference(got, want)))
            time.sleep(0.1)


def first_difference(got, want):
    if got.size != want.size:
        return "size %s, want %s" % (got.size, want.size)
    g, w = got.load(), want.load()
    count, first = 0, None
    for y in range(got.size[1]):
        for x in range(got.size[0]):
            if g[x, y] != w[x, y]:
                count += 1
                first = first or (x, y, g[x, y], w[x, y])
    return "%d pixels differ; first at column %d, row %d: %s, want %s" % ((count,) + first)


def headless_snaps(headless, letters, script, folder):
    """Runs the headless stand on `script` in a copy of the letter set; the snaps land in
    `folder` (the script names them relative to it). Every way out ends with status 1."""
    data = os.path.join(folder, "data")
    shutil.copytree(letters, data, dirs_exist_ok=True)
    script_path = os.path.join(folder, "script.txt")
    with open(script_path, "w") as f:
        f.write(script.replace("@", folder + "/"))
    env = dict(os.environ, LETTRINO_SCRIPT=script_path, LETTRINO_TRACE=os.path.join(folder, "trace.txt"))
    done = subprocess.run([headless], cwd=data, env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 1:
        raise AssertionError("headless run ended with %d: %s" % (done.returncode, done.stderr))


def process_tree_cpu_and_memory(root_pid):
    """CPU seconds (user + system) and resident bytes of a process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    tick = os.sysconf("SC_CLK_TCK")
    page = os.sysconf("SC_PAGE_SIZE")
    cpu, rss, todo = 0.0, 0, [root_pid]
    per_process = {}
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        used = (int(fields[11]) + int(fields[12])) / tick
        resident = int(fields[21]) * page
        cpu += used
        rss += resident
        per_process[pid] = (command, used, resident)
    return cpu, rss, per_process

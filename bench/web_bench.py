#!/usr/bin/env python3
"""Figures for the web site in headless Chromium (scripts/build-web.sh builds it): a first
visit on an emulated slow link (1.6 Mbit/s, 150 ms latency; DevTools network emulation) for
each letter set, with Chromium's language choosing it:
the time to "Tap to start" and the bytes up to the start screen, and all a first visit
fetches (the whole set and the page: an upper bound of the bytes up to the board); the tap to
the parade's first frame, a click on a letter to the lesson's first pixels, the CPU the board
tab uses while idle and while the pointer moves, and the page's memory. Times are the page's own clock (the press's event
time to the moment the picture went onto the canvas).
Usage: /usr/bin/python3 bench/web_bench.py [SITE_DIR] [RUNS]   (default build/web-site, 5)"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402
from browser import CELL_Y, cell_x  # noqa: E402

site = sys.argv[1] if len(sys.argv) > 1 else "build/web-site"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
idle_seconds = 10


def first_show_after(page, moment):
    shows = page.record("shows")
    later = [s["at"] for s in shows if s["at"] >= moment]
    return later[0] if later else None


def page_renderers(procs, before):
    """The page's renderers (its own and its service worker's), not the browser's own pages."""
    return [p for p in procs if "--type=renderer" in procs[p][0] and "--top-chrome-webui" not in procs[p][0]
            and p in before]


def move_pointer(page, pid, seconds):
    """Moves the pointer over the picture for `seconds`; the moves made, the time taken and the
    renderers' CPU in percent of a core."""
    _, _, before = browser.process_tree_cpu_and_memory(pid)
    start = time.monotonic()
    step = 0
    while time.monotonic() - start < seconds:
        step += 1
        page.move_to(step * 7 % 640, 40 + step * 3 % 400)
        time.sleep(max(0.0, start + step * 0.008 - time.monotonic()))
    elapsed = time.monotonic() - start
    _, _, after = browser.process_tree_cpu_and_memory(pid)
    used = sum(after[p][1] - before[p][1] for p in page_renderers(after, before))
    return step, elapsed, 100 * used / elapsed


def sizes():
    total = sum(os.path.getsize(os.path.join(d, n)) for d, _, ns in os.walk(site) for n in ns)
    program = [n for n in os.listdir(site) if n.startswith("lettrino-web.") and n.endswith(".wasm")][0]
    wasm = os.path.getsize(os.path.join(site, program))
    wasm_gz = os.path.getsize(os.path.join(site, program + ".gz"))
    js = sum(os.path.getsize(os.path.join(site, n)) for n in os.listdir(site) if n.endswith(".js"))
    print("site: %.2f MB in all; lettrino-web.wasm %.1f KB, %.1f KB gzipped (target < 300 KB); scripts %.1f KB"
          % (total / 1e6, wasm / 1e3, wasm_gz / 1e3, js / 1e3))
    for name in sorted(os.listdir(os.path.join(site, "letters"))):
        folder = os.path.join(site, "letters", name)
        packs = ", ".join("%s %.1f KB" % (p, os.path.getsize(os.path.join(folder, p)) / 1e3)
                          for p in sorted(os.listdir(folder)) if p.endswith(".pack.gz"))
        print("letter set %s: %s" % (name, packs))


def first_visits(count, letters):
    """Fresh profiles on the slow link, in a browser whose language chooses the letter set:
    time to the start screen, bytes by then, and all the bytes a first visit fetches before
    its offline copy is complete."""
    start_ms, start_bytes, all_bytes = [], [], []
    for _ in range(count):
        server = browser.SiteServer(site)
        page = browser.Page(lang=letters)
        try:
            page.throttle(150, 1_600_000)
            page.open(server.url)
            start_ms.append(page.record("startShownAt"))
            # The server writes ahead of the emulated link: the page's own timeline tells what
            # had come by the start screen.
            start_bytes.append(page.js(
                "const t = lettrinoRecord.startShownAt; return performance.getEntriesByType('navigation')"
                ".concat(performance.getEntriesByType('resource')).filter((e) => e.responseEnd <= t)"
                ".reduce((sum, e) => sum + e.transferSize, 0)"))
            browser.wait_for("the whole set", lambda: page.record("setLoaded") == letters, 30)
            page.wait_offline_copy()
            time.sleep(0.5)
            all_bytes.append(sum(r["sent"] for r in server.requests))
        finally:
            page.close()
            server.stop()
    print("first visit (%s) on 1.6 Mbit/s, 150 ms: Tap to start after median %.0f ms (best %.0f, worst %.0f; "
          "target < 3000) over %d visits, %.0f KB by then; %.0f KB fetched in all (target < 1200 KB up to the board)"
          % (letters, statistics.median(start_ms), min(start_ms), max(start_ms), count, statistics.median(start_bytes) / 1e3,
             statistics.median(all_bytes) / 1e3))


def main():
    sizes()
    for letters in sorted(os.listdir(os.path.join(site, "letters"))):
        first_visits(runs, letters)
    server = browser.SiteServer(site)
    page = browser.Page()
    try:
        tap_ms = []
        for run in range(1, runs + 1):
            if run == 1:
                page.open(server.url)
            page.tap_page()
            browser.wait_for("the parade's first frame", lambda: [s for s in page.record("shows") if s["run"] == run])
            tap_ms.append(first_show_after(page, page.record("tapAt")) - page.record("tapAt"))
            page.wait_cues(27, run=run)
            page.wait_idle("key")
            if run < runs:
                page.key("escape")
                browser.wait_for("the play-again screen", lambda: page.state() == "ended")
        print("tap to the parade's first frame: median %.1f ms, best %.1f ms over %d runs"
              % (statistics.median(tap_ms), min(tap_ms), runs))

        page.key("space")
        page.wait_idle("mouse")
        click_ms = []
        for i in range(runs):
            before = len(page.cues(run=runs))
            page.click_at(cell_x(1 + 5 * i % 26), CELL_Y)
            page.wait_cues(before + 2, run=runs)
            page.wait_idle("mouse")
            press = page.record("presses")[-1]["at"]
            click_ms.append(first_show_after(page, press) - press)
        print("click to the lesson's first pixels: median %.1f ms, best %.1f ms over %d lessons"
              % (statistics.median(click_ms), min(click_ms), runs))

        time.sleep(1)
        pid = page.driver.service.process.pid  # chromedriver; Chromium and its helpers below it
        cpu0, _, procs0 = browser.process_tree_cpu_and_memory(pid)
        time.sleep(idle_seconds)
        cpu1, rss, procs1 = browser.process_tree_cpu_and_memory(pid)
        renderer = page_renderers(procs1, procs0)
        renderer_cpu = sum(procs1[p][1] - procs0[p][1] for p in renderer)
        print("idle on the board: the page's renderers %.2f%% of a core, all of Chromium %.2f%%, over %d s "
              "(target < 1%%)" % (100 * renderer_cpu / idle_seconds, 100 * (cpu1 - cpu0) / idle_seconds, idle_seconds))

        # The pointer moving without pause: a move every 8 ms (a 125 Hz mouse) as fast as the
        # DevTools protocol sends them, for 5 s; then the same over a bare canvas, the share
        # that is the browser's own handling of the moves.
        shows_before = len(page.record("shows"))
        moves, elapsed, moving_cpu = move_pointer(page, pid, 5)
        shows = len(page.record("shows")) - shows_before
        heap = page.js("return performance.memory ? performance.memory.usedJSHeapSize : 0")
        memory = page.record("programMemory")
        page.driver.get("data:text/html,<canvas id=screen width=640 height=480 "
                        "style='width:960px;height:720px'></canvas>")
        _, _, bare_cpu = move_pointer(page, pid, 5)
        print("pointer moving (%d moves in %.1f s): the page's renderers %.1f%% of a core (a bare canvas: %.1f%%), "
              "%.0f canvas updates a second" % (moves, elapsed, moving_cpu, bare_cpu, shows / elapsed))

        renderer_rss = sum(procs1[p][2] for p in renderer)
        print("memory: the program %.1f MiB (WebAssembly), the page's JavaScript heap %.1f MiB, "
              "the page's renderers resident %.0f MiB, all of Chromium %.0f MiB"
              % (memory / 2**20, heap / 2**20, renderer_rss / 2**20, rss / 2**20))
    finally:
        page.close()
        server.stop()


main()

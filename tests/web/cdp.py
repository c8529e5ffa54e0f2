#!/usr/bin/python3
"""Checks the intro's web page in headless Chromium over the DevTools protocol.

As a library:

    with Session("out/web") as s:                   # a static server for the folder, a browser, a page
        s.open("index.html")                         # 800 x 600 viewport, waits for the load event
        s.click(400, 300)
        s.wait_for(lambda st: st["state"] == "playing")
        width, height, rgba = s.canvas_pixels()
        s.hold_key_until("Escape", lambda st: st["state"] != "playing")
        s.assert_no_console_errors()

As a command (each prints one line, and exits 1 with one line on stderr when a check fails):

    cdp.py play DIR [--end escape|fullscreen] [--seconds S]
        loads DIR/index.html, clicks, checks that frames advance (prints the frame rate), ends the
        intro with a held Escape or by leaving full screen, checks the ended state and the console
    cdp.py error DIR QUERY --expect TEXT [--no-wasm]
        loads DIR/index.html?QUERY (with --no-wasm, in a page without WebAssembly) and checks for state
        "error" and TEXT on the page
    cdp.py capture DIR N [--out FILE.ppm]
        loads DIR/index.html?capture=N, waits for state "captured" at frame N, writes the canvas
    cdp.py status DIR [QUERY]
        loads the page and prints window.intro as JSON

Needs Debian's python3-websockets and chromium (scripts/web-setup.sh).
"""

import argparse
import asyncio
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websockets

CHROMIUM = os.environ.get("CHROMIUM", "chromium")
CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--remote-debugging-port=0",
]
VIEWPORT = (800, 600)

# key name: (key, code, windowsVirtualKeyCode, text)
KEYS = {
    "Escape": ("Escape", "Escape", 27, ""),
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Space": (" ", "Space", 32, " "),
}
KEYS.update({c: (c.lower(), "Key" + c, ord(c), c.lower()) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"})

KEY_REPEAT_SECONDS = 0.033  # a held key's auto-repeat, as a desktop sends it
POLL_SECONDS = 0.02


class Failure(Exception):
    """A failed check or a broken session: its message is the one line to show."""


def _wait(condition, timeout, what):
    """Polls condition() until it returns something true, or fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(POLL_SECONDS)


def page_missing(folder):
    """0 when folder holds a built page (index.html, intro.js, intro.wasm). Otherwise says so and
    gives the exit status for it: 77, a skipped test, or 1 with INTRO_WEB_REQUIRED=1 (make test
    builds the page first, so there it is a failure)."""
    absent = [name for name in ("index.html", "intro.js", "intro.wasm")
              if not os.path.isfile(os.path.join(folder, name))]
    if not absent:
        return 0
    required = os.environ.get("INTRO_WEB_REQUIRED") == "1"
    print(f"no page built in {folder} (missing {', '.join(absent)}; make web builds it)"
          + ("" if required else ": skipped"), file=sys.stderr)
    return 1 if required else 77


class StaticServer:
    """python3 -m http.server for one folder, on a port the system hands out, on 127.0.0.1 only."""

    def __init__(self, folder, log_path):
        if not os.path.isfile(os.path.join(folder, "index.html")):
            raise Failure(f"no index.html in {folder}")
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder],
            stdout=subprocess.PIPE, stderr=self._log, stdin=subprocess.DEVNULL)
        line = self.process.stdout.readline().decode(errors="replace")
        # "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
        words = line.split()
        if "port" not in words:
            self.close()
            raise Failure(f"the static server did not start: {line.strip() or 'no output'}")
        self.port = int(words[words.index("port") + 1])

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path.lstrip('/')}"

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self._log.close()


class Browser:
    """Headless Chromium with a fresh profile; its DevTools port comes from DevToolsActivePort."""

    def __init__(self, profile, log_path, extra_flags=()):
        if shutil.which(CHROMIUM) is None:
            raise Failure(f"{CHROMIUM} not found (scripts/web-setup.sh installs it)")
        self._log = open(log_path, "wb")
        # Its own process group, so that closing ends every process it started.
        self.process = subprocess.Popen(
            [CHROMIUM, *CHROMIUM_FLAGS, *extra_flags, f"--user-data-dir={profile}", "about:blank"],
            stdout=self._log, stderr=self._log, stdin=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(profile, "DevToolsActivePort")

        def port():
            if self.process.poll() is not None:
                raise Failure(f"chromium exited with code {self.process.returncode} (log: {log_path})")
            try:
                with open(port_file) as f:
                    first = f.readline().strip()
                return int(first) if first.isdigit() else None
            except FileNotFoundError:
                return None

        self.port = _wait(port, 30, "chromium's DevTools port")

    def browser_websocket(self):
        """The browser's own DevTools endpoint (tabs are made and brought to the front there)."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/version", timeout=5) as r:
            return json.load(r)["webSocketDebuggerUrl"]

    def page_websocket(self):
        def find():
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=5) as r:
                targets = json.load(r)
            pages = [t for t in targets if t.get("type") == "page" and "webSocketDebuggerUrl" in t]
            return pages[0]["webSocketDebuggerUrl"] if pages else None

        return _wait(find, 10, "a page target")

    def close(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
            except ProcessLookupError:
                pass
        self._log.close()


class Connection:
    """One DevTools websocket, read on a thread of its own; call() is synchronous."""

    def __init__(self, url):
        self._loop = asyncio.new_event_loop()
        self._thread = threading.Thread(target=self._loop.run_forever, daemon=True)
        self._thread.start()
        self._next_id = 0
        self._pending = {}
        self._events = []
        self._changed = threading.Condition()
        self._closed = None
        self._ws = self._run(self._connect(url), 10)
        asyncio.run_coroutine_threadsafe(self._read(), self._loop)

    @staticmethod
    async def _connect(url):
        # A captured picture is a few megabytes in one message.
        return await websockets.connect(url, max_size=None, ping_interval=None)

    def _run(self, coroutine, timeout):
        return asyncio.run_coroutine_threadsafe(coroutine, self._loop).result(timeout)

    async def _read(self):
        try:
            async for raw in self._ws:
                message = json.loads(raw)
                if "id" in message:
                    future = self._pending.pop(message["id"], None)
                    if future is not None and not future.done():
                        future.set_result(message)
                else:
                    with self._changed:
                        self._events.append(message)
                        self._changed.notify_all()
        except websockets.ConnectionClosed as e:
            self._closed = f"the DevTools connection closed ({e})"
        finally:
            self._closed = self._closed or "the DevTools connection closed"
            for future in self._pending.values():
                if not future.done():
                    future.set_exception(Failure(self._closed))
            with self._changed:
                self._changed.notify_all()

    async def _call(self, message):
        future = self._loop.create_future()
        self._pending[message["id"]] = future
        await self._ws.send(json.dumps(message))
        return await future

    def call(self, method, timeout=30, **params):
        if self._closed:
            raise Failure(self._closed)
        self._next_id += 1
        try:
            reply = self._run(self._call({"id": self._next_id, "method": method, "params": params}), timeout)
        except TimeoutError:
            raise Failure(f"{method} got no reply in {timeout:g} s") from None
        if "error" in reply:
            raise Failure(f"{method}: {reply['error'].get('message', reply['error'])}")
        return reply.get("result", {})

    def events(self, method=None):
        with self._changed:
            return [e for e in self._events if method is None or e["method"] == method]

    def wait_event(self, method, after, timeout):
        """The first event named method among those received after the first `after` events."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for e in self._events[after:]:
                    if e["method"] == method:
                        return e
                if self._closed:
                    raise Failure(self._closed)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"timed out after {timeout:g} s waiting for {method}")
                self._changed.wait(left)

    def event_count(self):
        with self._changed:
            return len(self._events)

    def close(self):
        try:
            self._run(self._ws.close(), 5)
        except Exception:  # the browser may be gone already
            pass
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join(5)


class Session:
    """A static server for `folder`, headless Chromium (with `browser_flags` besides its own) and one
    page connected over DevTools. Each session has its own server port, browser profile and DevTools
    port, so that any number of them can run at once."""

    def __init__(self, folder, browser_flags=()):
        self.folder = os.path.abspath(folder)
        self.temp = tempfile.mkdtemp(prefix="cdp-")
        self.server = self.browser = self.cdp = None
        self._preludes = []
        try:
            self.server = StaticServer(self.folder, os.path.join(self.temp, "server.log"))
            profile = os.path.join(self.temp, "profile")
            os.mkdir(profile)
            self.browser = Browser(profile, os.path.join(self.temp, "chromium.log"), browser_flags)
            self.cdp = Connection(self.browser.page_websocket())
            for domain in ("Page", "Runtime", "Log"):
                self.cdp.call(f"{domain}.enable")
            self.cdp.call("Emulation.setDeviceMetricsOverride", width=VIEWPORT[0], height=VIEWPORT[1],
                          deviceScaleFactor=1, mobile=False)
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for part in (self.cdp, self.browser, self.server):
            if part is not None:
                part.close()
        self.cdp = self.browser = self.server = None
        shutil.rmtree(self.temp, ignore_errors=True)

    # Loading and reading the page.

    def open(self, path="index.html", without_webassembly=False, prelude=None, timeout=30):
        """Loads path from the folder and waits for its load event. `prelude`: JavaScript run in the
        page before any of its own (for this load only)."""
        for identifier in self._preludes:
            self.cdp.call("Page.removeScriptToEvaluateOnNewDocument", identifier=identifier)
        self._preludes = []
        if without_webassembly:
            prelude = "delete globalThis.WebAssembly;\n" + (prelude or "")
        if prelude:
            self._preludes.append(
                self.cdp.call("Page.addScriptToEvaluateOnNewDocument", source=prelude)["identifier"])
        mark = self.cdp.event_count()
        reply = self.cdp.call("Page.navigate", url=self.server.url(path))
        if reply.get("errorText"):
            raise Failure(f"loading {path}: {reply['errorText']}")
        self.cdp.wait_event("Page.loadEventFired", mark, timeout)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression (promises awaited), as JSON gives it back."""
        reply = self.cdp.call("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                              awaitPromise=True)
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text", "exception")
            raise Failure(f"evaluating {expression!r}: {text.splitlines()[0]}")
        return reply["result"].get("value")

    def status(self):
        """window.intro as a dict (state, frame, sound, error), or None when the page has none."""
        return self.evaluate("window.intro ? {state: intro.state, frame: intro.frame, sound: intro.sound,"
                             " error: intro.error} : null")

    def wait_for(self, predicate, timeout=10, what="the page's status"):
        """Polls the status until predicate(status) holds; the status then."""
        last = {}

        def check():
            last["status"] = self.status()
            return last["status"] if last["status"] and predicate(last["status"]) else None

        try:
            return _wait(check, timeout, what)
        except Failure as e:
            raise Failure(f"{e} (window.intro is {json.dumps(last.get('status'))})") from None

    def page_text(self):
        return self.evaluate("document.body ? document.body.innerText : ''")

    def canvas_pixels(self, selector="canvas"):
        """(width, height, RGBA bytes, rows top down) of the canvas's picture at its own size."""
        value = self.evaluate("""(() => {
          const canvas = document.querySelector(%s);
          if (!canvas) return null;
          const copy = document.createElement("canvas");
          copy.width = canvas.width;
          copy.height = canvas.height;
          const context = copy.getContext("2d");
          context.drawImage(canvas, 0, 0);
          const bytes = context.getImageData(0, 0, copy.width, copy.height).data;
          let text = "";
          for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          return {width: copy.width, height: copy.height, rgba: btoa(text)};
        })()""" % json.dumps(selector))
        if value is None:
            raise Failure(f"no {selector} on the page")
        return value["width"], value["height"], base64.b64decode(value["rgba"])

    def console_errors(self):
        """Console errors, uncaught exceptions and browser log errors so far, one line each."""
        lines = []
        for e in self.cdp.events():
            p = e.get("params", {})
            if e["method"] == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
                lines.append("console: " + " ".join(str(a.get("value", a.get("description", "")))
                                                    for a in p.get("args", [])))
            elif e["method"] == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                lines.append("exception: " + (d.get("exception", {}).get("description") or d.get("text", "")))
            elif e["method"] == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
                entry = p["entry"]
                lines.append(f"log: {entry.get('text', '')} {entry.get('url', '')}".strip())
        return [line.splitlines()[0] if line else line for line in lines]

    def assert_no_console_errors(self):
        errors = self.console_errors()
        if errors:
            more = f" (and {len(errors) - 1} more)" if len(errors) > 1 else ""
            raise Failure(f"the page logged an error: {errors[0]}{more}")

    # Input.

    def click(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            extra = {"button": "left", "clickCount": 1} if kind != "mouseMoved" else {}
            self.cdp.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, **extra)

    def _key(self, kind, name, repeat=False):
        if name not in KEYS:
            raise Failure(f"no key named {name}")
        key, code, vk, text = KEYS[name]
        params = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": vk,
                  "nativeVirtualKeyCode": vk, "autoRepeat": repeat}
        if kind == "keyDown" and text:
            params.update(text=text, unmodifiedText=text)
        elif kind == "keyDown":
            params["type"] = "rawKeyDown"
        self.cdp.call("Input.dispatchKeyEvent", **params)

    def press_key(self, name):
        self._key("keyDown", name)
        self._key("keyUp", name)

    def hold_key_until(self, name, predicate, timeout=5):
        """Holds a key down, repeating as a held key does, until predicate(status) holds; then releases
        it. The status then."""
        self._key("keyDown", name)
        try:
            deadline = time.monotonic() + timeout
            while True:
                status = self.status()
                if status and predicate(status):
                    return status
                if time.monotonic() > deadline:
                    raise Failure(f"held {name} for {timeout:g} s without effect "
                                  f"(window.intro is {json.dumps(status)})")
                time.sleep(KEY_REPEAT_SECONDS)
                self._key("keyDown", name, repeat=True)
        finally:
            self._key("keyUp", name)


# The command line.

def frame_rate(session, seconds):
    """Frames a second over `seconds` of real time, from window.intro.frame."""
    first, start = session.status()["frame"], time.monotonic()
    end = start + seconds
    while time.monotonic() < end:
        time.sleep(min(0.1, max(0.0, end - time.monotonic())))
        if session.status()["state"] != "playing":
            raise Failure(f"the intro stopped playing: {json.dumps(session.status())}")
    last, stop = session.status()["frame"], time.monotonic()
    return (last - first) / (stop - start), last - first


def command_play(args):
    with Session(args.dir) as s:
        s.open("index.html")
        status = s.status()
        if status is None or status["state"] != "waiting":
            raise Failure(f"expected state waiting after loading, got {json.dumps(status)}")
        if "click or press a key to start" not in s.page_text():
            raise Failure("the page does not ask for a click or key")
        s.assert_no_console_errors()
        s.click(VIEWPORT[0] // 2, VIEWPORT[1] // 2)
        s.wait_for(lambda st: st["state"] == "playing" and st["frame"] > 0, what="state playing")
        if s.evaluate("!!document.fullscreenElement") is not True:
            raise Failure("the page did not go full screen on the click")
        rate, frames = frame_rate(s, args.seconds)
        if frames < 2:
            raise Failure(f"frames did not advance: {frames} in {args.seconds:g} s")
        sound = s.status()["sound"]
        if args.end == "escape":
            ended = s.hold_key_until("Escape", lambda st: st["state"] != "playing")
        else:
            s.evaluate("document.exitFullscreen()")
            ended = s.wait_for(lambda st: st["state"] != "playing", what="the end after leaving full screen")
        if ended["state"] != "ended":
            raise Failure(f"expected state ended, got {json.dumps(ended)}")
        _wait(lambda: "ended" in s.page_text(), 5, "the page to say the intro has ended")
        if s.evaluate("!!document.querySelector('button')") is not True:
            raise Failure("the ended page has no play-again control")
        s.assert_no_console_errors()
        print(f"play: ok, {rate:.1f} frames/s over {args.seconds:g} s, sound {sound}, "
              f"ended by {args.end} at frame {ended['frame']}")


def command_error(args):
    with Session(args.dir) as s:
        s.open("index.html" + ("?" + args.query if args.query else ""), without_webassembly=args.no_wasm)
        status = s.wait_for(lambda st: st["state"] != "waiting", what="state error")
        if status["state"] != "error":
            raise Failure(f"expected state error, got {json.dumps(status)}")
        text = s.page_text().strip()
        if not status["error"] or status["error"] not in text:
            raise Failure(f"the page does not show the error line {status['error']!r}: {text!r}")
        if len(text.splitlines()) != 1:
            raise Failure(f"expected one line on the page, got {text!r}")
        if args.expect not in text:
            raise Failure(f"expected {args.expect!r} on the page, got {text!r}")
        print(f"error: ok, {text}")


def command_capture(args):
    with Session(args.dir) as s:
        s.open(f"index.html?capture={args.frames}")
        status = s.wait_for(lambda st: st["state"] in ("captured", "error", "ended"), timeout=args.timeout,
                            what="state captured")
        if status["state"] != "captured" or status["frame"] != args.frames:
            raise Failure(f"expected state captured at frame {args.frames}, got {json.dumps(status)}")
        width, height, rgba = s.canvas_pixels()
        s.assert_no_console_errors()
        if args.out:
            with open(args.out, "wb") as f:
                f.write(b"P6\n%d %d\n255\n" % (width, height))
                f.write(bytes(b for i, b in enumerate(rgba) if i % 4 != 3))
        print(f"capture: ok, frame {status['frame']}, {width} x {height}" + (f", {args.out}" if args.out else ""))


def command_status(args):
    with Session(args.dir) as s:
        s.open("index.html" + ("?" + args.query if args.query else ""))
        print(json.dumps(s.status()))


def run_script(name, main):
    """Runs main(argv) as a script's entry: a Failure is one line on stderr and exit code 1."""
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as e:
        print(f"{name}: {e}", file=sys.stderr)
        sys.exit(1)


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the web page in headless Chromium.")
    commands = parser.add_subparsers(dest="command", required=True)
    play = commands.add_parser("play", help="click, frames advance, end")
    play.add_argument("dir")
    play.add_argument("--end", choices=("escape", "fullscreen"), default="escape")
    play.add_argument("--seconds", type=float, default=2.0, help="how long to count frames")
    error = commands.add_parser("error", help="the page shows one error line")
    error.add_argument("dir")
    error.add_argument("query", help="query string, without the ?")
    error.add_argument("--expect", required=True, help="text the error line contains")
    error.add_argument("--no-wasm", action="store_true", help="load it in a page without WebAssembly")
    capture = commands.add_parser("capture", help="a captured frame's pixels")
    capture.add_argument("dir")
    capture.add_argument("frames", type=int)
    capture.add_argument("--out", help="write the canvas as a binary PPM")
    capture.add_argument("--timeout", type=float, default=60)
    status = commands.add_parser("status", help="print window.intro after loading")
    status.add_argument("dir")
    status.add_argument("query", nargs="?", default="")
    args = parser.parse_args(argv)
    try:
        {"play": command_play, "error": command_error, "capture": command_capture,
         "status": command_status}[args.command](args)
    except Failure as e:
        print(f"cdp {args.command}: {e}", file=sys.stderr)
        return 1
    except Exception as e:  # anything else is still one line
        print(f"cdp {args.command}: {type(e).__name__}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

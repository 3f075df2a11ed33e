"""Helpers of the operator's page tests: device set-up through the web API,
indexed QVP reads and the decoding of QVP floats."""

import contextlib
import http.client
import json
import struct
import time

import webui
from webui import WAIT_TIMEOUT, wait_until

ROOT = "DeviceObject/"


def api(session, method, route, body=None):
    conn = http.client.HTTPConnection("127.0.0.1", session.http_port, timeout=WAIT_TIMEOUT)
    conn.request(method, route, body=json.dumps(body).encode() if body is not None else None,
                 headers={"Content-Type": "application/json"} if body is not None else {})
    res = conn.getresponse()
    text = res.read()
    conn.close()
    return res.status, json.loads(text) if text else None


def put(session, path, value):
    """A replace through the web API; the device's echo."""
    status, frame = api(session, "POST", "/api/replace", {"path": ROOT + path, "value": value})
    if status != 200:
        raise AssertionError("replace %s=%r: %s %s" % (path, value, status, frame))
    return frame


def get(session, path):
    from urllib.parse import quote
    status, frame = api(session, "GET", "/api/get?path=" + quote(ROOT + path, safe=""))
    if status != 200:
        raise AssertionError("get %s: %s %s" % (path, status, frame))
    return frame["value"]


def wait_get(session, path, expected, timeout=WAIT_TIMEOUT):
    return wait_until(lambda: get(session, path) == expected or time.sleep(0.05), timeout,
                      "%s reads %r" % (path, expected))


def qvp_float(text):
    """A QVP float ("i44700000") as a number."""
    return struct.unpack(">f", bytes.fromhex(text[1:]))[0]


def qvp_at(device, indexes, code):
    """The value text of an indexed read ("0,1,1", "PRinp" -> "1"): the
    newest the device's connection brings before the answer of a read
    asked after it. That connection also carries the changes the device
    pushes, and an earlier change of the value is no answer to the read."""
    prefix = "%s%s," % (code, indexes)
    device.send("%s,%s" % (indexes, code))
    device.send("SYrdy")
    value = None
    for line in device.lines(10):
        if line.startswith("SYrdy"):
            break
        if line.startswith(prefix):
            value = line[len(prefix):]
        elif value is None and line.startswith("E") and line[1:].isdigit():
            raise AssertionError("read %s,%s answered %s" % (indexes, code, line))
    if value is None:
        raise AssertionError("read %s,%s: no answer" % (indexes, code))
    return value


def qvp_now(session, indexes, code):
    """An indexed read on a connection of its own: the device's value now,
    never a change it pushed earlier to the test's own connection."""
    import socket
    prefix = "%s%s," % (code, indexes)
    with socket.create_connection(("127.0.0.1", session.qvp_port), timeout=WAIT_TIMEOUT) as sock:
        sock.sendall(("%s,%s\n" % (indexes, code)).encode())
        data = b""
        while True:
            for line in data.decode("latin-1").split("\n")[:-1]:
                line = line.strip()
                if line.startswith(prefix):
                    return line[len(prefix):]
                if line.startswith("E") and line[1:].isdigit():
                    raise AssertionError("read %s,%s answered %s" % (indexes, code, line))
            chunk = sock.recv(65536)
            if not chunk:
                raise AssertionError("read %s,%s: connection closed" % (indexes, code))
            data += chunk


def wait_qvp_at(device, indexes, code, expected, timeout=WAIT_TIMEOUT):
    return wait_until(lambda: qvp_at(device, indexes, code) == expected or time.sleep(0.05), timeout,
                      "%s,%s reads %s" % (indexes, code, expected))


PRE = "preconfig/resources/new/"


def wait_preconfig_settled(session):
    """Waits for the start-up's first pass over the applied configuration,
    which ends by copying it back into the pending one: a pending edit made
    before (the device is ready a little earlier) would be undone."""
    from urllib.parse import quote
    route = "/api/get?path=" + quote(ROOT + "preconfig/resources/current/status/@props/error", safe="")

    def settled():
        # 503 while the web server has not reached the device yet.
        status, frame = api(session, "GET", route)
        if status not in (200, 503):
            raise AssertionError("get %s: %s %s" % (route, status, frame))
        return status == 200 and frame["value"] is False or time.sleep(0.05)
    wait_until(settled, 120, "the applied configuration's first pass")


def configure_screen(session, screen=1, outputs=("1",), layers=3, capability="DUAL"):
    """Puts outputs on screen `screen` with `layers` layers through the
    screen pre-configuration, applies it and waits for the screen."""
    wait_preconfig_settled(session)
    for output in outputs:
        put(session, PRE + "$output/@items/%s/control/@props/useInScreen" % output, "S%d" % screen)
    put(session, PRE + "$screen/@items/%d/control/@props/mode" % screen, "FREESTYLE")
    for layer in range(1, layers + 1):
        put(session, PRE + "$screen/@items/%d/$layer/@items/%d/control/@props/capability" % (screen, layer), capability)
    put(session, PRE + "control/@props/xCheck", True)
    wait_get(session, PRE + "$screen/@items/%d/status/@props/layerCount" % screen, layers)
    # The apply acts on a change of its value.
    put(session, PRE + "control/@props/xApply", False)
    put(session, PRE + "control/@props/xApply", True)
    wait_get(session, "$screen/@items/S%d/status/@props/layerCount" % screen, layers)


def place_layer(session, screen, buffer, layer, posH, posV, sizeH, sizeV, source=None):
    base = "$screen/@items/S%d/$preset/@items/%s/$layer/@items/%d/" % (screen, buffer, layer)
    for name, value in (("posH", posH), ("posV", posV), ("sizeH", sizeH), ("sizeV", sizeV)):
        put(session, base + "position/@props/" + name, value)
    if source is not None:
        put(session, base + "source/@props/inputNum", source)


def drag(driver, selector, dx, dy, attempts=3):
    """Drags the element at `selector` by (dx, dy) with the pointer; the page
    may redraw it between the look-up and the drag, so that is tried again."""
    from selenium.common.exceptions import StaleElementReferenceException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    for attempt in range(attempts):
        try:
            element = driver.find_element(By.CSS_SELECTOR, selector)
            ActionChains(driver).click_and_hold(element).move_by_offset(dx, dy).release().perform()
            return
        except StaleElementReferenceException:
            if attempt == attempts - 1:
                raise



def showready_module():
    """scripts/showready.py, the demo show, as a module."""
    import os
    import sys
    from webui import SOURCE_DIR
    scripts = os.path.join(SOURCE_DIR, "scripts")
    if scripts not in sys.path:
        sys.path.insert(0, scripts)
    import showready
    return showready


def show_device(session):
    """The show script's client (QVP and QVJ) of the session's device, once
    it is ready; close() it."""
    device = showready_module().Device(session.qvp_port, session.ports["QVJ_INT_PORT"])
    device.wait_ready()
    return device


def show_ready(session):
    """The demo session's show made on this device through its own requests
    (scripts/showready.py) and read back on QVP: output 1 on S1, three layers
    with sources on program and preview, a still in slot 1, inputs 1 and 2
    labelled, a preset saved, the multiviewer's four widgets. Returns the
    module (its SHOW describes what was made)."""
    showready = showready_module()
    device = show_device(session)
    try:
        showready.prepare(device, session.path, say=lambda text: None)
        wrong = showready.check(device)
    finally:
        device.close()
    if wrong:
        raise AssertionError("the demo show differs from what was made: " + "; ".join(wrong))
    return showready


@contextlib.contextmanager
def show_ready_device(browser=True):
    """A new session's device with the demo show made on it (show_ready) and,
    unless browser is false, a browser for its pages; yields (session,
    driver) and ends all of it after the block."""
    session = webui.Session()
    device = webui.Device(session)
    device.start()
    driver = None
    try:
        show_ready(session)
        if browser:
            driver = webui.browser(session)
        yield session, driver
    finally:
        if driver is not None:
            driver.quit()
        device.stop()
        session.cleanup()


def type_over(driver, selector, text, enter=True):
    """Types `text` over what the field at `selector` holds, as a person
    does (the field chosen, its text selected, typed over); Enter sends it."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    box = driver.find_element(By.CSS_SELECTOR, selector)
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'}); arguments[0].focus()", box)
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(text)
    if enter:
        box.send_keys(Keys.ENTER)
    return box


def timer_shown(device, session, timer):
    """The whole seconds timer `timer` (0..3) shows, as the device holds them:
    an internal variable, read with the device's debug switch on for the read."""
    if device.qvp_write("1SYint", "SYint") != "1":
        raise AssertionError("the device's debug switch did not go on")
    try:
        return int(qvp_now(session, str(timer), "nTtva")) // 1000
    finally:
        if device.qvp_write("0SYint", "SYint") != "0":
            raise AssertionError("the device's debug switch did not go off")


def countdown_told_in_two_windows(case, timer, screenshot):
    """The Timers page opened anew in the case's window and in a second one:
    in each, the time left timer `timer` (1..4), a running countdown, shows
    agrees with what the device shows to a second (read just after, it may
    have gone one second on; the device publishes its time at its next tick
    after the second, later on a loaded machine). The second window is
    closed after."""
    card = "#page-timers .op-timer[data-timer='TIMER_%d']" % timer
    first = case.driver.current_window_handle
    case.driver.switch_to.new_window("window")
    try:
        for window in (first, case.driver.current_window_handle):
            case.driver.switch_to.window(window)
            case.driver.get("about:blank")
            case.open("#/timers")
            case.wait_js("return document.querySelector(arguments[0]).dataset.state === 'RUNNING'", card)
            text = case.js("return document.querySelector(arguments[0] + \" [data-role='time']\").textContent", card)
            case.assertRegex(text, r"^\d+:\d\d left$")
            minutes, seconds = text.split()[0].split(":")
            device = timer_shown(case.device, case.session, timer - 1)
            case.assertIn(int(minutes) * 60 + int(seconds) - device, (-1, 0, 1), (window, text, device))
        case.screenshot(screenshot)
    finally:
        case.driver.close()
        case.driver.switch_to.window(first)

"""What a person sees of a control and what assistive technology is told of
it, read in the page: the contrast between a button's text enabled and
disabled (WCAG's non-text contrast, 3:1), and the accessibility tree's
node of an element."""

# For the button at arguments[0]: [contrast of its text enabled against
# disabled, contrast of its text disabled against what lies behind it],
# each text's colour laid over the backgrounds under it. Its state is put
# back.
TEXT_CONTRAST = """
const lin = (c) => { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
const parse = (t) => { const m = t.match(/[\\d.]+/g).map(Number); return [m[0], m[1], m[2], m.length > 3 ? m[3] : 1]; };
const over = (f, b) => [0, 1, 2].map((i) => f[i] * f[3] + b[i] * (1 - f[3])).concat(1);
const behind = (e) => {
  const layers = [];
  for (let x = e; x; x = x.parentElement) {
    const c = parse(getComputedStyle(x).backgroundColor);
    if (c[3] > 0) layers.push(c);
    if (c[3] >= 1) break;
  }
  return layers.reverse().reduce((b, c) => over(c, b), [0, 0, 0, 1]);
};
const text = (e) => over(parse(getComputedStyle(e).color), behind(e));
const lum = (c) => 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
const b = document.querySelector(arguments[0]);
const was = b.disabled;
b.disabled = false;
const on = text(b);
b.disabled = true;
const off = text(b), back = behind(b);
b.disabled = was;
return [ratio(on, off), ratio(off, back)];
"""


def ax_node(driver, selector):
    """The accessibility tree's node of the element at Selector: (its
    properties by name, its description)."""
    root = driver.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
    node = driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
    first = driver.execute_cdp_cmd("Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False})["nodes"][0]
    props = {p["name"]: p["value"].get("value") for p in first.get("properties", [])}
    return props, first.get("description", {}).get("value", "")

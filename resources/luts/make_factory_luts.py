#!/usr/bin/env python3
"""Writes the factory conversion LUTs: 33-point .cube tables of limited-range
RGB, one per conversion between SDR, HDR10 and HLG and between BT.709 and
BT.2020, into <out>/QV/ and <out>/BBC/.

Usage: make_factory_luts.py <out folder> [--jobs N]
       make_factory_luts.py --check     (prints the reference values, exit 1 when one is off)
"""

import math
import os
import sys

SIZE = 33

# ---- Transfer functions ------------------------------------------------------

PQ_M1 = 2610.0 / 16384.0
PQ_M2 = 2523.0 / 32.0
PQ_C1 = 3424.0 / 4096.0
PQ_C2 = 2413.0 / 128.0
PQ_C3 = 2392.0 / 128.0
PQ_PEAK = 10000.0


def pq_eotf(n):
    """PQ signal to cd/m2."""
    if n <= 0.0:
        return 0.0
    p = n ** (1.0 / PQ_M2)
    return PQ_PEAK * (max(p - PQ_C1, 0.0) / (PQ_C2 - PQ_C3 * p)) ** (1.0 / PQ_M1)


def pq_inverse(l):
    """cd/m2 to PQ signal; no light is signal 0."""
    if l <= 0.0:
        return 0.0
    y = (l / PQ_PEAK) ** PQ_M1
    return ((PQ_C1 + PQ_C2 * y) / (1.0 + PQ_C3 * y)) ** PQ_M2


HLG_A = 0.17883277
HLG_B = 0.28466892
HLG_C = 0.55991073
HLG_PEAK = 1000.0
HLG_GAMMA = 1.2


def hlg_oetf(e):
    """Scene light [0, 1] to HLG signal."""
    if e <= 0.0:
        return 0.0
    if e <= 1.0 / 12.0:
        return math.sqrt(3.0 * e)
    return HLG_A * math.log(12.0 * e - HLG_B) + HLG_C


def hlg_oetf_inverse(v):
    if v <= 0.0:
        return 0.0
    if v <= 0.5:
        return v * v / 3.0
    return (math.exp((v - HLG_C) / HLG_A) + HLG_B) / 12.0


WEIGHTS = {False: (0.2126, 0.7152, 0.0722), True: (0.2627, 0.6780, 0.0593)}


def hlg_eotf(rgb, is2020):
    """HLG signal to display light (cd/m2): the OOTF of the inverse OETF."""
    e = [hlg_oetf_inverse(v) for v in rgb]
    w = WEIGHTS[is2020]
    ys = w[0] * e[0] + w[1] * e[1] + w[2] * e[2]
    if ys <= 0.0:
        return [0.0, 0.0, 0.0]
    f = HLG_PEAK * ys ** (HLG_GAMMA - 1.0)
    return [f * c for c in e]


def hlg_eotf_inverse(rgb, is2020):
    w = WEIGHTS[is2020]
    yd = w[0] * rgb[0] + w[1] * rgb[1] + w[2] * rgb[2]
    if yd <= 0.0:
        return [0.0, 0.0, 0.0]
    ys = (yd / HLG_PEAK) ** (1.0 / HLG_GAMMA)
    scale = 1.0 / (HLG_PEAK * ys ** (HLG_GAMMA - 1.0))
    return [hlg_oetf(c * scale) for c in rgb]


def bt1886(v, white):
    return white * v ** 2.4 if v > 0.0 else 0.0


def bt1886_inverse(l, white):
    return (l / white) ** (1.0 / 2.4) if l > 0.0 else 0.0


def bt709_oetf(l):
    if l <= 0.0:
        return 0.0
    return 4.5 * l if l < 0.018 else 1.099 * l ** 0.45 - 0.099


def bt709_oetf_inverse(v):
    if v <= 0.0:
        return 0.0
    return v / 4.5 if v < 0.081 else ((v + 0.099) / 1.099) ** (1.0 / 0.45)


def square_oetf(l):
    return math.sqrt(l) if l > 0.0 else 0.0


def square_oetf_inverse(v):
    return v * v if v > 0.0 else 0.0


# ---- Gamut ---------------------------------------------------------------------

PRIMARIES = {False: ((0.640, 0.330), (0.300, 0.600), (0.150, 0.060)),
             True: ((0.708, 0.292), (0.170, 0.797), (0.131, 0.046))}
WHITE = (0.3127, 0.3290)


def inverse3(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def multiply3(m, n):
    return [[sum(m[r][k] * n[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def rgb_to_xyz(is2020):
    cols = [(x / y, 1.0, (1.0 - x - y) / y) for x, y in PRIMARIES[is2020]]
    p = [[cols[c][r] for c in range(3)] for r in range(3)]
    wx, wy = WHITE
    w = (wx / wy, 1.0, (1.0 - wx - wy) / wy)
    pi = inverse3(p)
    s = [sum(pi[r][k] * w[k] for k in range(3)) for r in range(3)]
    return [[p[r][c] * s[c] for c in range(3)] for r in range(3)]


def gamut_matrix(source2020, destination2020):
    if source2020 == destination2020:
        return None
    return multiply3(inverse3(rgb_to_xyz(destination2020)), rgb_to_xyz(source2020))


def apply_matrix(m, rgb):
    if m is None:
        return list(rgb)
    return [max(0.0, m[r][0] * rgb[0] + m[r][1] * rgb[1] + m[r][2] * rgb[2]) for r in range(3)]


# ---- Tone maps on max(R, G, B) -----------------------------------------------------

SHOULDER_B = 5.71144  # ln(1 + B) / B = 1/3: the shoulder meets the identity with slope 1


def shoulder(x, m):
    """Identity below KS, then a log curve that brings 1 to m."""
    ks = 1.5 * m - 0.5
    if x <= ks:
        return x
    a = (1.0 - ks) / SHOULDER_B
    return ks + a * math.log(1.0 + SHOULDER_B * (x - ks) / (1.0 - ks))


def shoulder_inverse(y, m):
    ks = 1.5 * m - 0.5
    if y <= ks:
        return y
    a = (1.0 - ks) / SHOULDER_B
    return ks + (math.exp((y - ks) / a) - 1.0) / SHOULDER_B * (1.0 - ks)


def eetf(e1, m):
    """BT.2390 knee in the normalised PQ domain, source peak 1 to m."""
    e1 = min(e1, 1.0)
    ks = 1.5 * m - 0.5
    if e1 < ks:
        return e1
    t = (e1 - ks) / (1.0 - ks)
    t2 = t * t
    t3 = t2 * t
    return (2 * t3 - 3 * t2 + 1) * ks + (t3 - 2 * t2 + t) * (1.0 - ks) + (-2 * t3 + 3 * t2) * m


def scale_by_max(rgb, curve):
    peak = max(rgb)
    if peak <= 0.0:
        return [0.0, 0.0, 0.0]
    k = curve(peak) / peak
    return [c * k for c in rgb]


def pq_domain(source_peak, function):
    """A curve on light (cd/m2) applied to PQ normalised by the source peak."""
    top = pq_inverse(source_peak)
    return lambda l: pq_eotf(function(pq_inverse(l) / top) * top)


def hlg_signal_domain(function):
    """A curve on scene light applied to the HLG signal."""
    return lambda e: hlg_oetf_inverse(function(hlg_oetf(e)))


SDR_WHITE = 203.0
SCENE_WHITE = 0.26496  # HLG 75 %


# ---- Chains -----------------------------------------------------------------------------


def parse(name):
    """("SDR", is2020, nit) of both sides and the variant of a file name."""
    stem = name[:-len(".cube")]
    source, destination, variant = stem.split("_", 2)

    def side(text):
        parts = text.split("-")
        return parts[0], parts[1] == "2020", int(parts[3]) if len(parts) > 3 else 0

    if variant.startswith("BBC-"):
        variant = variant[4:]
    return side(source), side(destination), variant


def chain(name):
    """The function of one file: nominal RGB in, nominal RGB out."""
    (src, s2020, snit), (dst, d2020, dnit), variant = parse(name)
    m = gamut_matrix(s2020, d2020)
    per = lambda f: (lambda rgb: [f(c) for c in rgb])
    scene = variant.startswith("SR")
    itm = "-ITM" in variant
    sdr_oetf, sdr_oetf_inv = (square_oetf, square_oetf_inverse) if variant.endswith("-SQ") else (
        bt709_oetf, bt709_oetf_inverse)

    if src == dst:
        if src == "SDR":
            decode, encode = per(lambda v: bt1886(v, 100.0)), per(lambda l: bt1886_inverse(l, 100.0))
        elif src == "HDR10":
            decode, encode = per(pq_eotf), per(pq_inverse)
        elif scene:
            decode, encode = per(hlg_oetf_inverse), per(hlg_oetf)
        else:
            decode, encode = (lambda rgb: hlg_eotf(rgb, s2020)), (lambda rgb: hlg_eotf_inverse(rgb, d2020))
        return lambda rgb: encode(apply_matrix(m, decode(rgb)))

    if src == "SDR" and dst == "HDR10":
        return lambda rgb: [pq_inverse(c) for c in apply_matrix(m, [bt1886(v, float(dnit)) for v in rgb])]
    if src == "HDR10" and dst == "SDR":
        tone = pq_domain(1000.0, lambda x: shoulder(x, pq_inverse(200.0) / pq_inverse(1000.0)))
        return lambda rgb: [bt1886_inverse(l, 200.0)
                            for l in scale_by_max(apply_matrix(m, [pq_eotf(v) for v in rgb]), tone)]
    if src == "HLG" and dst == "HDR10":
        return lambda rgb: [pq_inverse(c) for c in apply_matrix(m, hlg_eotf(rgb, s2020))]
    if src == "HDR10" and dst == "HLG":
        if snit == 4000:
            knee = pq_domain(4000.0, lambda x: eetf(x, pq_inverse(1000.0) / pq_inverse(4000.0)))
        else:
            knee = None

        def f(rgb):
            light = apply_matrix(m, [pq_eotf(v) for v in rgb])
            if knee is not None:
                light = scale_by_max(light, knee)
            return hlg_eotf_inverse(light, d2020)
        return f
    if src == "SDR" and dst == "HLG":
        if not scene:
            expand = pq_domain(1000.0, lambda x: shoulder_inverse(x, pq_inverse(SDR_WHITE) / pq_inverse(1000.0)))

            def f(rgb):
                light = [bt1886(v, SDR_WHITE) for v in rgb]
                if itm:
                    light = scale_by_max(light, expand)
                return hlg_eotf_inverse(apply_matrix(m, light), d2020)
            return f
        expand = hlg_signal_domain(lambda s: shoulder_inverse(s, 0.75))

        def f(rgb):
            light = [sdr_oetf_inv(v) * SCENE_WHITE for v in rgb]
            if itm:
                light = scale_by_max(light, expand)
            return [hlg_oetf(c) for c in apply_matrix(m, light)]
        return f
    if src == "HLG" and dst == "SDR":
        if not scene:
            tone = pq_domain(1000.0, lambda x: shoulder(x, pq_inverse(SDR_WHITE) / pq_inverse(1000.0)))
            return lambda rgb: [bt1886_inverse(l, SDR_WHITE)
                                for l in scale_by_max(apply_matrix(m, hlg_eotf(rgb, s2020)), tone)]
        tone = hlg_signal_domain(lambda s: shoulder(s, 0.75))
        return lambda rgb: [sdr_oetf(c / SCENE_WHITE)
                            for c in scale_by_max(apply_matrix(m, [hlg_oetf_inverse(v) for v in rgb]), tone)]
    raise ValueError("no conversion for " + name)


# ---- Names ---------------------------------------------------------------------------------


def names():
    qv = ["SDR-709-L_SDR-2020-L_DR.cube", "SDR-2020-L_SDR-709-L_DR.cube",
          "HDR10-709-L-1000_HDR10-2020-L-1000_DR.cube", "HDR10-2020-L-1000_HDR10-709-L-1000_DR.cube"]
    qv += ["HLG-%s-L_HLG-%s-L_%s.cube" % (a, b, v) for a, b in (("709", "2020"), ("2020", "709"))
           for v in ("DR", "SR")]
    spaces = ("709", "2020")
    qv += ["SDR-%s-L_HDR10-%s-L-%s_DR.cube" % (a, b, n) for a in spaces for b in spaces for n in ("100", "200")]
    qv += ["HDR10-%s-L-1000_SDR-%s-L_DR.cube" % (a, b) for a in spaces for b in spaces]
    qv += ["HLG-%s-L_HDR10-%s-L-1000_DR.cube" % (a, b) for a in spaces for b in spaces]
    qv += ["HDR10-%s-L-%s_HLG-%s-L_DR.cube" % (a, n, b) for a in spaces for n in ("1000", "4000") for b in spaces]
    scene = ("DR", "SR-SQ", "SR-ST")
    qv += ["HLG-709-L_SDR-%s-L_%s.cube" % (b, v) for b in spaces for v in scene]
    qv += ["HLG-2020-L_SDR-2020-L_%s.cube" % v for v in scene]
    expand = ("DR-DM", "DR-ITM", "SR-DM-SQ", "SR-DM-ST", "SR-ITM-SQ", "SR-ITM-ST")
    qv += ["SDR-709-L_HLG-709-L_%s.cube" % v for v in expand]
    qv += ["SDR-2020-L_HLG-%s-L_%s.cube" % (b, v) for b in spaces for v in expand]
    bbc = ["HLG-2020-L_SDR-709-L_BBC-%s.cube" % v for v in scene]
    bbc += ["SDR-709-L_HLG-2020-L_BBC-%s.cube" % v for v in expand]
    assert len(qv) == 59 and len(bbc) == 9 and len(set(qv + bbc)) == 68
    return [("QV", n) for n in qv] + [("BBC", n) for n in bbc]


# ---- Files -----------------------------------------------------------------------------------

LOW = 16.0 / 255.0
TOP = 238.0 / 219.0


def nominal(u):
    return max(0.0, (u - LOW) * 255.0 / 219.0)


def code(x):
    return (219.0 * min(max(x, 0.0), TOP) + 16.0) / 255.0


def table(name):
    f = chain(name)
    axis = [nominal(n / (SIZE - 1.0)) for n in range(SIZE)]
    lines = ["LUT_3D_SIZE %d\n\n" % SIZE]
    for b in axis:
        for g in axis:
            for r in axis:
                out = f([r, g, b])
                lines.append("%.6f %.6f %.6f\n" % (code(out[0]), code(out[1]), code(out[2])))
    return "".join(lines)


def write(job):
    folder, name, out = job
    path = os.path.join(out, folder, name)
    data = table(name).encode("ascii")
    temporary = path + ".tmp"
    with open(temporary, "wb") as stream:
        stream.write(data)
    os.replace(temporary, path)
    return name


def check():
    values = [("PQ(1000 cd/m2)", pq_inverse(1000.0), 0.7518, 0.0005),
              ("HLG OETF(1/12)", hlg_oetf(1.0 / 12.0), 0.5, 1e-12),
              ("HLG 75 % (cd/m2)", hlg_eotf([0.75, 0.75, 0.75], True)[1], 203.0, 0.5)]
    ok = True
    for label, value, expected, tolerance in values:
        good = abs(value - expected) <= tolerance
        ok = ok and good
        print("%s = %.6f (expected %s +- %s) %s" % (label, value, expected, tolerance, "ok" if good else "OFF"))
    return 0 if ok else 1


def main(argv):
    if argv[1:] == ["--check"]:
        return check()
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--jobs"):
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    jobs = int(argv[3]) if len(argv) == 4 else 2
    for folder in ("QV", "BBC"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    work = [(folder, name, out) for folder, name in names()]
    if jobs > 1:
        import multiprocessing
        with multiprocessing.Pool(jobs) as pool:
            for _ in pool.imap_unordered(write, work):
                pass
    else:
        for job in work:
            write(job)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

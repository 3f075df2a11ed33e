"""A rig's first script on a fresh session: 36 stored settings written one
after the other right after SYrdy1, 19 over QVP and 17 over QVJ (labels of
the device, inputs, screens, outputs, stills and timers, a multiviewer
widget's source and position, a screen's layout, an output's gamma and
brightness, an input's colour, a preset layer's position, input and colour,
the start-up mode that keeps them).
Each is read back over QVP or QVJ at the next start."""

# QVP: (line written, answer's prefix, read, value read).
QVP = [
    # First: the preset layers' values are kept across a start in this
    # start-up mode.
    ("2SMsmd", "SMsmd", "SMsmd", "2"),
    ('"burst device"DVlab', "DVlab", "DVlab", '"burst device"'),
    ('0,"burst in 1"INlab', "INlab0,", "0,INlab", '"burst in 1"'),
    ('1,"burst in 2"INlab', "INlab1,", "1,INlab", '"burst in 2"'),
    ('2,"burst in 3"INlab', "INlab2,", "2,INlab", '"burst in 3"'),
    ('0,"burst screen 1"SClab', "SClab0,", "0,SClab", '"burst screen 1"'),
    ('1,"burst screen 2"SClab', "SClab1,", "1,SClab", '"burst screen 2"'),
    ("0,1,5MVwsr", "MVwsr0,1,", "0,1,MVwsr", "5"),
    ("0,1,200MVwph", "MVwph0,1,", "0,1,MVwph", "200"),
    ("0,1,150MVwpv", "MVwpv0,1,", "0,1,MVwpv", "150"),
    ("0,3SCgsh", "SCgsh0,", "0,SCgsh", "3"),
    ("0,22OCgam", "OCgam0,", "0,OCgam", "22"),
    ("0,40SNbkr", "SNbkr0,", "0,SNbkr", "40"),
    ("0,0,1,120PRcre", "PRcre0,0,1,", "0,0,1,PRcre", "120"),
    ("0,0,1,3PRinp", "PRinp0,0,1,", "0,0,1,PRinp", "3"),
    ("0,0,1,100PRpoh", "PRpoh0,0,1,", "0,0,1,PRpoh", "i42c80000"),
    ('0,"burst timer 1"TIlab', "TIlab0,", "0,TIlab", '"burst timer 1"'),
    ("0,600TIcdu", "TIcdu0,", "0,TIcdu", "600"),
    ('0,"burst still 1"STlab', "STlab0,", "0,STlab", '"burst still 1"'),
]

# QVJ: (path under DeviceObject/, value written and read).
QVJ = [("$input/@items/IN_%d/control/@props/label" % n, "burst in %d" % n) for n in range(5, 11)]
QVJ += [
    ("$screen/@items/S3/control/@props/label", "burst screen 3"),
    ("$screen/@items/S4/control/@props/label", "burst screen 4"),
    ("$still/@items/2/control/@props/label", "burst still 2"),
    ("$still/@items/3/control/@props/label", "burst still 3"),
    ("$timer/@items/TIMER_2/control/@props/label", "burst timer 2"),
    ("$output/@items/1/control/@props/label", "burst out 1"),
    ("$output/@items/2/control/@props/label", "burst out 2"),
    ("$output/@items/1/settings/@props/brightness", 90),
    ("$output/@items/2/settings/@props/brightness", 100),
    ("$monitoring/@items/1/layout/$widget/@items/2/control/@props/posH", 320),
    ("$monitoring/@items/1/layout/$widget/@items/2/control/@props/posV", 180),
]

def write(device):
    """The 36 settings, each acknowledged before the next is sent."""
    for line, prefix, _, _ in QVP:
        device.qvp_ask(line, prefix)
    for path, value in QVJ:
        device.put(path, value)


def missing(device):
    """The settings of the burst the device does not read back: a list of
    descriptions (empty when every one is there)."""
    wrong = []
    for _, _, query, value in QVP:
        got = device.qvp_read(query)
        if got != value:
            wrong.append("%s reads %s, not %s" % (query, got, value))
    for path, value in QVJ:
        got = device.get(path)
        if got != value:
            wrong.append("%s reads %r, not %r" % (path, got, value))
    return wrong

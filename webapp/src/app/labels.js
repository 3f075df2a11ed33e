// The operator's names of things: one label for every enumeration literal
// the pages show (the explorer shows the literal beside it), one name for
// each source, addresses, dates, durations and numbers with their units.
// Labels come from the table below by enumeration, then from the rules of a
// family of literals (formats, rates, colour spaces, sources...), then from
// the literal's own words.

// Words kept in capitals when a literal is spelled out.
const ACRONYMS = new Set(('HDMI SDI DVI DP RGB YUV HDR SDR HDR10 HLG HDCP LUT EDID OSD HD SD UHD HDTV SDTV EDTV UHDTV CVT ' +
  'GTF NDI SFP SDVOE ID IP DNS DHCP NTP BMP PNG JPEG TIFF PAL NTSC SECAM CEA SMPTE AOI GPI GPO LED LCD PSU MOC AUX FPGA ' +
  'CPU USB LAN MAC UTC AM PM BBC EOTF CXP FE BE RBR HBR HBR2 MSA RB VGA SVGA WVGA XGA WXGA WXGA2 SXGA SWXGAPB SWXGAP ' +
  'SXGAP UXGA WSXGAP WUXGA QXGA WQXGA QSXGA ST2084 YCC').split(' '));

/**
 * @typedef {{ [word: string]: string }} Words
 * @typedef {import('./types.js').Value} Value
 * @typedef {[RegExp, (m: RegExpExecArray) => string]} Shape
 * @typedef {[RegExp, (m: RegExpExecArray, name?: InputLabel) => string]} SourceShape
 * @typedef {string | ((number: string, kind: 'input' | 'still') => string) | undefined} InputLabel an input's
 *   label, or how to find the label an operator gave an input or a still slot by its number
 */

// Labels by enumeration, where the literal's words do not say it well.
/** @type {{ [enumName: string]: Words }} */
const TABLE = {
  ENUM_SCREENGROUP_STATUS: {
    AT_DOWN: 'At rest, down buffer on program', AT_UP: 'At rest, up buffer on program',
    EFFECT_FROM_DOWN: 'Taking the up buffer to program', EFFECT_FROM_UP: 'Taking the down buffer to program',
    COPY_FROM_DOWN: 'Copying to program', COPY_FROM_UP: 'Copying to program',
  },
  ENUM_TAKE: { OFF: 'No take running', TO_UP: 'Take to the up buffer', TO_DOWN: 'Take to the down buffer' },
  ENUM_TIMER_TYPE: { CURRENTTIME: 'Time of day', COUNTDOWN: 'Countdown', STOPWATCH: 'Stopwatch' },
  ENUM_TIMER_STATUS: { IDLE: 'Stopped', RUNNING: 'Running', PAUSED: 'Paused', ELAPSED: 'Elapsed' },
  ENUM_TIME_CURRENT_TIME_MODE: { '24H': '24 hours', '12H_AM_PM': '12 hours (am/pm)' },
  ENUM_TIME_UNIT_MODE: { IN_HOURS: 'Hours, minutes, seconds', IN_MINUTES: 'Minutes and seconds', IN_SECONDS: 'Seconds' },
  ENUM_OUTPUT_FORMAT_MODE: { FRAMELOCK: 'Frame lock (follows its reference)', MASTER: 'Master (its own rate)' },
  ENUM_REF_MODE: { MASTER: 'Master (its own rate)', FRAMELOCK: 'Frame lock (follows its reference)' },
  ENUM_OUTPUT_FORMAT_FRAMELOCK_STATUS: {
    NO_SIGNAL: 'No reference signal', OK: 'Locked', FREQ_FRAME_TOO_LOW: 'Reference frame rate too low',
    FREQ_FRAME_TOO_HIGH: 'Reference frame rate too high', FREQ_PIXEL_TOO_LOW: 'Pixel clock too low',
    FREQ_PIXEL_TOO_HIGH: 'Pixel clock too high', GEN_FORMAT_INVALID: 'Format not possible', FAILED_TO_LOCK: 'Cannot lock',
  },
  ENUM_OUTPUT_CMD_VALIDITY: { VALID: 'Valid', FORMAT_RATE_INVALID: 'This format cannot run at this rate' },
  ENUM_MTVW_OSD_CONTENT_MODE: { OFF: 'No label', BASIC: 'Name only', DETAILED: 'Name and format' },
  ENUM_STILL_RESCALE_MODE: { NO_RESCALE: 'Keep its size', SCALE_TO_CAPABILITY: 'Scale to what the slot can show' },
  ENUM_STILL_SLOT_MODE: { NONE: 'Empty', IMAGE: 'Still picture', TIMER: 'Timer picture' },
  ENUM_STILL_STATUS: { DISABLE: 'Off', AVAILABLE: 'Ready', USED: 'On a layer' },
  ENUM_INPUT_STATUS: { DISABLE: 'Off', AVAILABLE: 'Free', USED: 'In use', GROUPED: 'Part of a group' },
  ENUM_OUTPUT_STATUS: { DISABLE: 'Off', AVAILABLE: 'Free', USED: 'In use', GROUPED: 'Part of a group', DUPLICATED: 'Duplicated', CLONED: 'Cloned' },
  ENUM_OUTPUT_MODE: { SCREEN: 'Screen output', AUX: 'Auxiliary output' },
  ENUM_OUTPUT_PLUG_MODE: { GROUP: 'Group of plugs', DPBOX: 'DisplayPort splitter box' },
  ENUM_SCREEN_MODE: { DISABLED: 'Off', FREESTYLE: 'Free layout', STACKED: 'Stacked' },
  ENUM_MIXING_MODE: {
    MIXER_SEAMLESS: 'Seamless mixer', SPLIT: 'Split', MIXER_WITH_GHOST: 'Mixer with ghost layers',
    SPLIT_INCREASED_CAPABILITY: 'Split, more layers', SPLIT_WITH_GHOST: 'Split with ghost layers',
  },
  ENUM_MASTER_MEM_SAVE_MODE: {
    SAVE_FROM_PGM: 'From program', SAVE_FROM_PRW: 'From preview', USE_EXISTING_MEMORIES: 'Use the saved screen presets',
    SAVE_FROM_PGM_SHADOW: 'From program, as a shadow', SAVE_FROM_PRW_SHADOW: 'From preview, as a shadow',
  },
  ENUM_FILL_RATIO_MODE: { KEEP_INPUT_RATIO: 'Keep the input\'s ratio', CUSTOM: 'Custom' },
  ENUM_ASPECT_RATIO: { NATIVE: 'As the signal says' },
  ENUM_IN_ASPECTOUT: { '1_1': 'Pixel for pixel', CENTERED: 'Centred', FULLSCREEN: 'Full screen', CROPPED: 'Cropped' },
  ENUM_PE_ASPECTOUT: { NONE: 'As the input', '1_1': 'Pixel for pixel', CENTERED: 'Centred', FULLSCREEN: 'Full screen', CROPPED: 'Cropped' },
  ENUM_HDCP_POLICY: { DISABLE: 'Off', AUTO: 'Automatic', HDCP_1X: 'HDCP 1.x', HDCP_2X: 'HDCP 2.x' },
  ENUM_HDCP_STATUS: { INACTIVE: 'Off', '1X': 'HDCP 1.x', '2X': 'HDCP 2.x' },
  ENUM_HDCP_COMPATIBILITY: { NONE: 'None', DEFAULT: 'Default', HDCP_1X_ONLY: 'HDCP 1.x only', HDCP_1X_AND_2X: 'HDCP 1.x and 2.x' },
  ENUM_OUT_HDCP_AUTO_MODE: { HDCP_1X_FIRST: 'HDCP 1.x first', HDCP_2X_FIRST: 'HDCP 2.x first' },
  ENUM_IN_PLUG_TYPE: { DISPLAY_PORT: 'DisplayPort', OPTIC: 'Optical' },
  ENUM_OUTPUT_PLUG_TYPE: { DISPLAY_PORT: 'DisplayPort', OPTIC: 'Optical' },
  ENUM_DYNAMIC_RANGE_EOTF_TYPE: { TRADITIONAL_GAMMA: 'Gamma', SMPTE_ST2084: 'PQ (SMPTE ST 2084)', HYBRID_LOG_GAMMA: 'HLG' },
  ENUM_DYNAMIC_RANGE_NIT: { AUTO: 'Automatic' },
  ENUM_KEYER_MODE: { DISABLE: 'Off', CHROMA: 'Chroma key', LUMA: 'Luma key', CREMATTE3D: '3D matte' },
  ENUM_LUT_CORR_MODE: { MANUAL: 'Manual', LUT: 'From a LUT' },
  ENUM_ISIGNAL_TYPE: { AUTO: 'Automatic', DIG_YUV_16_235: 'YUV 16-235', DIG_RGB_0_255: 'RGB 0-255', DIG_RGB_16_235: 'RGB 16-235' },
  ENUM_FORMAT_CHECK_STATUS: { NEVER_CHECKED: 'Not checked yet', COMPUTING: 'Checking…', CHECKED: 'Checked', MODIFIED: 'Changed since the check' },
  ENUM_FORMAT_CUSTOM_STATUS: {
    INVALID: 'Invalid', VALID: 'Valid', FREQ_PIX_TOO_HIGH: 'Pixel clock too high', FREQ_PIX_TOO_LOW: 'Pixel clock too low',
    FREQ_LINE_TOO_HIGH: 'Line rate too high', HTOTAL_TOO_LOW: 'Total width too small',
  },
  ENUM_OUTPUT_FORMAT_FRAMELOCK_REF: { VIR: 'Internal rate' },
  ENUM_FRAMELOCK_REF: { IN_GENLOCK: 'Genlock input' },
  ENUM_LAYER: { NATIVE: 'Background' },
  ENUM_LAYER_CAPABILITIES: { OFF: 'None', DUAL: 'Dual' },
  ENUM_OUTPUT_CAPABILITIES: { OFF: 'None', DUAL: 'Dual' },
  ENUM_LAYER_STATUS: { OUT_OF_CAPACITY: 'Source too large for the layer', FLYING_DEPTH: 'Flying in depth', PREEMPTED: 'Taken by another' },
  ENUM_PE_MASK_TYPE: { CUT_N_FILL: 'Cut and fill', SHUTTER_FRAME: 'Shutter frame' },
  ENUM_KEYER_MASK: { BLACK_N_WHITE: 'Black and white' },
  ENUM_PE_FLYING_TYPE: { BEZIER_1PT: 'Curve, one point', BEZIER_2PT: 'Curve, two points', DEVIANT_CLOCKWISE: 'Clockwise', DEVIANT_ANTICLOCKWISE: 'Anticlockwise' },
  ENUM_TRANSITION_WAY: {
    LEFT_TO_RIGHT: 'Left to right', RIGHT_TO_LEFT: 'Right to left', BOTTOM_TO_UP: 'Bottom to top', UP_TO_BOTTOM: 'Top to bottom',
    V_FROM_TO_CENTER: 'Vertical, to the centre', H_FROM_TO_CENTER: 'Horizontal, to the centre', HV_FROM_TO_CENTER: 'Both, to the centre',
    SW_TO_NE: 'Bottom left to top right', SE_TO_NW: 'Bottom right to top left', NW_TO_SE: 'Top left to bottom right', NE_TO_SW: 'Top right to bottom left',
  },
  ENUM_ELEMENT_TRANSITION: { WIPE_ADVANCED: 'Wipe (advanced)' },
  ENUM_PE_TBAR_TYPE: { LINEAR_TRANSITION: 'Linear', SMOOTH_TRANSITION: 'Smooth' },
  ENUM_PREVIEW_MODE: { MAIN_WHEN_EFFECT: 'Program during a transition', DISEAPEAR_WHEN_EFFECT: 'Hidden during a transition', ALWAYS_MAIN: 'Always program' },
  ENUM_PREVIEW_FRAME_MODE: { VISIBLE_WHEN_CONTENT: 'When it shows something', VISIBLE_ALWAYS: 'Always', NEVER: 'Never' },
  ENUM_STARTUP_SCREEN_MODE: { BLANK: 'Blank', DEFAULT_MASTERMEM: 'The default master preset', STATE_BEFORE_SHUTDOWN: 'As before the shutdown' },
  ENUM_STARTUP_MTVW_MODE: { BLANK: 'Blank', DEFAULT_PRESETMEM: 'The default multiviewer preset' },
  ENUM_FACTORY_RESET: { NONE: 'None', DEFAULT: 'Default', OUT_OF_MY_BOX: 'Out of my box', OUT_OF_THE_BOX: 'Out of the box' },
  ENUM_DEV_CFG_BANK_SLOT: { SLOT_1: 'Bank slot 1', SLOT_2: 'Bank slot 2' },
  ENUM_DEV_CFG_SOURCE: { EXTERNAL: 'A file', BANK: 'A bank slot' },
  ENUM_DEV_CFG_STATUS: { EMPTY: 'Empty', VALID: 'Valid', VALID_WARNING: 'Valid (other version)', INVALID: 'Damaged' },
  ENUM_DEV_CFG_IMPORT_FRAMES_METHOD: {
    MERGE_AND_REPLACE: 'Merge, replacing stills of the same slot', MERGE_WITHOUT_REPLACE: 'Merge, keeping the device\'s stills',
    SQUASH: 'Replace the whole still library',
  },
  ENUM_FILE_IMPORT_REQUEST: { IDLE: 'Idle', AUTO_SLOT: 'First free slot', SPECIFIC_SLOT: 'A given slot' },
  ENUM_STILL_IMPORT_REQUEST: { IDLE: 'Idle', AUTO_SLOT: 'First free slot', SPECIFIC_SLOT: 'A given slot' },
  ENUM_FILE_EXPORT_REQUEST: { NO_REQUEST: 'None', EXPORT_RENAME: 'Keep both (new name)', EXPORT_OVERWRITE: 'Overwrite' },
  ENUM_STILL_EXPORT_REQUEST: { NO_REQUEST: 'None', EXPORT_RENAME: 'Keep both (new name)', EXPORT_OVERWRITE: 'Overwrite' },
  ENUM_CAPTURE_DESTINATION: { LIBRARY: 'The still library', FILE: 'A file' },
  ENUM_CAPTURE_MODE: { INCREMENTAL: 'A new one each time', OVERWRITE: 'Overwrite' },
  ENUM_LCD_STANDBY_TIMEOUT: { DISABLE: 'Never' },
  ENUM_LOCK: { NONE: 'Unlocked', ALL: 'Locked' },
  ENUM_GPIO_ACTIVE_POL: { CLOSE_OR_POWERED: 'Closed or powered', OPEN_OR_UNPOWERED: 'Open or unpowered' },
  ENUM_GPI_MODE: { FREE: 'Free', TAKE: 'Take' },
  ENUM_GPO_MODE: { FREE: 'Free', TALLY: 'Tally' },
  ENUM_GENLOCK_LOOP_TYPE: { GENLOCK_LOOP: 'Genlock loop', INTERNAL_RATE: 'Internal rate' },
  ENUM_GENLOCK_SYNC_LOAD: { HIGH_Z: 'High impedance', '75_OHMS': '75 Ω' },
  ENUM_GENLOCK_SYNC_TYPE: { COMPOSITE_SYNC_ANA: 'Analogue composite sync', COMPOSITE_SYNC_TTL: 'TTL composite sync' },
  ENUM_NTP_SETTINGS_MODE: { IP: 'By IP address', ADDRESS: 'By name' },
  ENUM_OPACITY_STATUS: { AT_MAX: 'Opaque', AT_MIN: 'Transparent', AT_CONSIGNE: 'At its setting', TRANSITION: 'Fading' },
  ENUM_SCREEN_SIZE_MODE: { AUTO: 'From the outputs', CUSTOM: 'Custom' },
  ENUM_OUTPUT_AOI_MODE: { FIT_FORMAT: 'The whole format', CUSTOM: 'Custom' },
  ENUM_OPATTERN_FIT_AREA: { FORMAT: 'The whole format', AOI: 'The area of interest' },
  ENUM_SDI_MAPPING: { QUAD_QUADRANT: 'Quad, quadrants', QUAD_SMPTE: 'Quad, SMPTE' },
  ENUM_DP_LINK_RATE: { RBR: 'RBR (1.62 Gbit/s)', HBR: 'HBR (2.7 Gbit/s)', HBR2: 'HBR2 (5.4 Gbit/s)' },
  ENUM_PSU_STATUS: { NOT_AVAILABLE: 'Not fitted', OK: 'OK', MISSING: 'Missing', NOT_POWERED: 'Not powered' },
  ENUM_TEMP_ALARM_LVL: { NONE: 'Normal', PREVENTIVE: 'Warm', FORCE_STANDBY: 'Too hot: standby forced', STANDBY: 'Standby' },
  ENUM_RTC_REQUEST: { NONE: 'None', REFRESH: 'Refresh', PROGRAM: 'Set the clock', TIMEZONE: 'Set the time zone', UPDATE_STATUS: 'Update' },
  ENUM_DEV: {
    TRV_DBG: 'Debug model', TRV_MV1: 'MV1', TRV_MV2: 'MV2', TRV_MV3: 'MV3', TRV_MV4: 'MV4', TRV_MV5: 'MV5', TRV_MV6: 'MV6',
    TRV_VENTO: 'Vento', TRV_VENTOPLUS: 'Vento Plus', TRV_MVALPHA: 'MV Alpha', TRV_VENTOMAX: 'Vento Max', PLN_BRISA: 'Brisa',
  },
  ENUM_CARD_TYPE: { MOC: 'Main controller', IN: 'Input', PROC: 'Processing', OUT: 'Output', FRAME: 'Frame store', SUPPLY: 'Power supply', SHARE: 'Shared' },
  ENUM_CARD_FEBE_TYPE: { FE_TEST: 'Test input', FE_DP: 'DisplayPort input', FE_HDMI: 'HDMI input', FE_SDI: 'SDI input', BE_TEST: 'Test output',
    BE_DP: 'DisplayPort output', BE_HDMI: 'HDMI output', BE_SDI: 'SDI output', MOC_HDMI: 'HDMI multiviewer', MOC_SYNC: 'Sync', FE_SFP: 'SFP input' },
  ENUM_WRITE_PICTURE_TYPE: { BMP: 'BMP', PNG: 'PNG', JPEG: 'JPEG' },
  ENUM_SHUTDOWN_REQUEST: { NONE: 'None', REBOOT: 'Restart', SHUTDOWN: 'Shut down', UPDATE: 'Update' },
};

// Enumerations whose literals name a source; a family of rules each.
const SOURCE_ENUMS = new Set(['ENUM_INPUTLAYER', 'ENUM_MTVW_SOURCE', 'ENUM_FRAMELOCK_REF', 'ENUM_STREAM', 'ENUM_TIMER_SOURCE',
  'ENUM_OUTPUT_FORMAT_FRAMELOCK_REF']);
const FORMAT_ENUMS = new Set(['ENUM_OFORMAT_NAME', 'ENUM_IFORMAT_NAME']);
const COLOUR_ENUMS = new Set(['ENUM_SIG_COLOR_SPACE', 'ENUM_LUT_COLORSPACE', 'ENUM_OUTPUT_SIG_COLORSPACE', 'ENUM_INT_SIG_COLORSPACE',
  'ENUM_OUTPUT_SIG_COLOR_ENCODING']);

// The literal's own words: "SCALE_TO_CAPABILITY" -> "Scale to capability".
/** @type {Words} */
const WORDS = { N: 'and', POS: 'position', AUTO: 'automatic', COLOR: 'colour', COLORSPACE: 'colour space', LVL: 'level', CENTER: 'centre' };

/** @param {Value} literal */
export function spelled(literal) {
  const words = String(literal).split('_').filter(Boolean).map((w) => {
    if (w in WORDS) return WORDS[w];
    return ACRONYMS.has(w) || /\d/.test(w) || w.length === 1 ? w : w.toLowerCase();
  });
  if (words.length && /^[a-z]/.test(words[0])) words[0] = words[0][0].toUpperCase() + words[0].slice(1);
  return words.join(' ');
}

// Labels by the shape of the literal, whatever its enumeration.
/** @type {Shape[]} */
const SHAPES = [
  [/^(\d+)(?:_(\d+))?HZ$/, (m) => `${m[1]}${m[2] ? '.' + m[2] : ''} Hz`],
  [/^(\d+)_NITS$/, (m) => `${m[1]} nits`],
  [/^(\d+)_BITS$/, (m) => `${m[1]} bits`],
  [/^(\d+)_DEGREE$/, (m) => `${m[1]}°`],
  [/^(\d+)MIN$/, (m) => `${m[1]} min`],
  [/^(\d+)X(\d+)$/, (m) => `${m[1]} × ${m[2]}`],
  [/^X(\d)_(\d)$/, (m) => `× ${m[1]}/${m[2]}`],
  [/^X(\d)$/, (m) => `× ${m[1]}`],
  [/^GMT_0$/, () => 'UTC'],
  [/^GMT_(MINUS|PLUS)_(\d+)$/, (m) => `UTC${m[1] === 'MINUS' ? '−' : '+'}${m[2]}`],
  [/^LINK_(\d+)$/, (m) => (Number(m[1]) >= 1000 ? `${Number(m[1]) / 1000} Gbit/s` : `${m[1]} Mbit/s`)],
  [/^NO_LINK$/, () => 'No link'],
  [/^(\d)_LANE$/, (m) => `${m[1]} lane${m[1] === '1' ? '' : 's'}`],
  [/^DESIGN([A-Z]+)(?:_(\d+))?$/, (m) => `Design ${m[1].toLowerCase()}${m[2] ? ' ' + m[2] : ''}`],
];

const RATIO_ENUMS = new Set(['ENUM_ASPECT_RATIO', 'ENUM_FILL_RATIO_MODE', 'ENUM_SNAPSHOT_SIZE']);

/**
 * The label a family of enumerations gives `text` (sources, formats,
 * colour spaces, sample rates, ratios), or undefined.
 * @param {string} enumName
 * @param {string} text
 */
function familyLabel(enumName, text) {
  if (SOURCE_ENUMS.has(enumName)) return sourceLabel(text);
  if (FORMAT_ENUMS.has(enumName)) return formatLabel(text);
  if (COLOUR_ENUMS.has(enumName)) return colourLabel(text);
  if (enumName === 'ENUM_AUDIO_SAMPLE_RATE') {
    const m = /^(\d+)K(\d?)$/.exec(text);
    if (m) return `${m[1]}${m[2] ? '.' + m[2] : ''} kHz`;
  }
  if (RATIO_ENUMS.has(enumName)) {
    const m = /^(\d+)_(\d+)$/.exec(text);
    if (m) return enumName === 'ENUM_SNAPSHOT_SIZE' ? `${m[1]} × ${m[2]}` : `${m[1]}:${m[2]}`;
  }
  return undefined;
}

/**
 * The label of Literal of enumeration EnumName.
 * @param {string | undefined} enumName
 * @param {Value} literal
 * @returns {string}
 */
export function literalLabel(enumName, literal) {
  if (literal === undefined || literal === null) return '…';
  const text = String(literal);
  const own = enumName && TABLE[enumName] && TABLE[enumName][text];
  if (own) return own;
  const family = familyLabel(enumName || '', text);
  if (family !== undefined) return family;
  for (const [re, fn] of SHAPES) {
    const m = re.exec(text);
    if (m) return fn(m);
  }
  return /^\d+$/.test(text) ? text : spelled(text);
}

// ---------------------------------------------------------------- sources

/** @type {SourceShape[]} */
const SOURCE_SHAPES = [
  [/^(?:LIVE|IN)_(\d+)$/, (m, name) => inputName(m[1], name)],
  [/^STILL_(\d+)$/, (m, name) => stillName(m[1], typeof name === 'function' ? name : undefined)],
  [/^SCREEN_(\d+)$/, (m) => `Screen S${m[1]}`],
  [/^PROGRAM_(S\d+)$/, (m) => `Program ${m[1]}`],
  [/^PREVIEW_(S\d+)$/, (m) => `Preview ${m[1]}`],
  [/^(A\d+)$/, (m) => `Aux screen ${m[1]}`],
  [/^TIMER_(\d+)$/, (m) => `Timer ${m[1]}`],
  [/^NATIVE_(\d+)$/, (m) => `Background ${m[1]}`],
  [/^(?:OUT|OUTPUT)_(\d+)$/, (m) => `Output ${m[1]}`],
  [/^MVW_(\d+)$/, (m) => `Multiviewer ${m[1]}`],
  [/^COLOR$/, () => 'Colour'],
  [/^NONE$/, () => 'No source'],
  [/^IN_GENLOCK$/, () => 'Genlock input'],
  [/^VIR$/, () => 'Internal rate'],
];

/**
 * An input's name: "Input 3", with the label an operator gave it.
 * @param {string | number} number
 * @param {InputLabel} [name]
 */
export function inputName(number, name) {
  const label = typeof name === 'function' ? name(String(number), 'input') : name;
  return label ? `Input ${number} · ${label}` : `Input ${number}`;
}

/**
 * A still slot's name: "Still 2", with the label an operator gave it.
 * @param {string | number} number
 * @param {InputLabel} [name]
 */
export function stillName(number, name) {
  const label = typeof name === 'function' ? name(String(number), 'still') : name;
  return label ? `Still ${number} · ${label}` : `Still ${number}`;
}

// A file's name without the unique prefix the web server gives uploads.
/** @param {string | null | undefined} name */
export function shownName(name) { return String(name || '').replace(/^[0-9a-f]{16}_/, ''); }

// One name for a source wherever it shows (a layer's, a widget's, a
// reference's): Name(number) gives an input's label.
/**
 * @param {Value} literal
 * @param {InputLabel} [name]
 */
export function sourceLabel(literal, name) {
  const text = String(literal ?? '');
  for (const [re, fn] of SOURCE_SHAPES) {
    const m = re.exec(text);
    if (m) return fn(m, name);
  }
  return spelled(text);
}

// ---------------------------------------------------------------- formats

/** @type {Words} */
const FORMAT_PREFIX = { CEA861: 'CEA-861', CINEMA: 'Cinema', PROJ: 'Projector', COMPUTER: '', CPU: '' };

// "HDTV_1080P" -> "HDTV 1080p", "CPU_1280X720" -> "1280 × 720",
// "SDTV_PAL_16_9" -> "SDTV PAL 16:9", "COMPUTER_3840_2160_RB" -> "3840 × 2160 RB",
// "640_480_59HZ94" -> "640 × 480 59.94 Hz".
/** @param {Value} literal */
export function formatLabel(literal) {
  const words = String(literal).split('_');
  if (words.length === 1) return spelled(literal);
  const out = [];
  const first = words[0];
  // A literal that starts with its size ("640_480_59HZ94") has no prefix word.
  const sized = /^\d+$/.test(first);
  const prefix = sized ? '' : first in FORMAT_PREFIX ? FORMAT_PREFIX[first] : first;
  if (prefix) out.push(prefix);
  for (let i = sized ? 0 : 1; i < words.length;) {
    const [text, taken] = numberWords(words[i], words[i + 1]) || [formatWord(words[i]), 1];
    if (text !== null) out.push(text);
    i += taken;
  }
  if (first === 'COMPUTER' && out.length === 1 && /^\d+p$/.test(out[0])) out.push('(computer)');
  return out.join(' ');
}

/**
 * A format's rate or size of two words ("59", "94HZ" -> "59.94 Hz";
 * "1920", "1080" -> "1920 × 1080", "16", "9" -> "16:9"), or of one: the
 * text and the words it took; null when `w` is neither.
 * @param {string} w
 * @param {string | undefined} next
 * @returns {[string, number] | null}
 */
function numberWords(w, next) {
  const number = /^\d+$/.test(w);
  if (number && next !== undefined && /^\d+HZ$/.test(next)) return [`${w}.${next.slice(0, -2)} Hz`, 2];
  if (/^\d+HZ$/.test(w)) return [`${w.slice(0, -2)} Hz`, 1];
  const split = /^(\d+)HZ(\d+)$/.exec(w);
  if (split) return [`${split[1]}.${split[2]} Hz`, 1];
  if (number && next !== undefined && /^\d+$/.test(next)) return [Number(w) >= 100 ? `${w} × ${next}` : `${w}:${next}`, 2];
  return null;
}

/**
 * Another word of a format: "1080P" -> "1080p", "24SF" -> "24sF",
 * "1280X720" -> "1280 × 720", RATIO left out (null).
 * @param {string} w
 * @returns {string | null}
 */
function formatWord(w) {
  if (/^\d+[PI]$/.test(w)) return w.slice(0, -1) + w.slice(-1).toLowerCase();
  if (/^\d+SF$/.test(w)) return w.slice(0, -2) + 'sF';
  if (/^\d+X\d+$/.test(w)) return w.replace('X', ' × ');
  if (w === 'RATIO') return null;
  if (w === 'CUSTOM') return 'Custom';
  return ACRONYMS.has(w) || /\d/.test(w) ? w : w[0] + w.slice(1).toLowerCase();
}

// ---------------------------------------------------------------- colour

/** @type {Words} */
const COLOUR_WORDS = {
  XVYCC: 'xvYCC', SYCC: 'sYCC', SRGB: 'sRGB', YCBCR: 'YCbCr', ADOBE: 'Adobe', ITU601: 'BT.601', ITU709: 'BT.709',
  ITU2020: 'BT.2020', BT709: 'BT.709', BT2020: 'BT.2020', 2020: 'BT.2020', ITU: '', FULL: 'full', LIMITED: 'limited',
  SCALE: 'range', 444: '4:4:4', 422: '4:2:2', 420: '4:2:0', ONLY: 'only', AUTO: 'Automatic',
};

// "YUV_ITU709_444" -> "YUV BT.709 4:4:4", "RGB_FULL_8B" -> "RGB full 8-bit".
/** @param {Value} literal */
export function colourLabel(literal) {
  return String(literal).split('_').map((w) => {
    if (w in COLOUR_WORDS) return COLOUR_WORDS[w];
    const bits = /^(\d+)B$/.exec(w);
    return bits ? `${bits[1]}-bit` : w;
  }).filter(Boolean).join(' ');
}

// ---------------------------------------------------------------- other values

/**
 * An IPv4 address as people write it: [192,168,2,140] -> "192.168.2.140".
 * @param {Value} value
 */
export function ipAddress(value) {
  if (Array.isArray(value)) return value.length ? value.join('.') : '—';
  return value === undefined || value === null || value === '' ? '—' : String(value);
}

/** @param {Value} value */
export function macAddress(value) {
  if (!Array.isArray(value) || !value.length) return '—';
  return value.map((x) => Number(x).toString(16).padStart(2, '0')).join(':');
}

const MONTHS = ['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST', 'SEPTEMBER', 'OCTOBER', 'NOVEMBER', 'DECEMBER'];

// A date as people write it, from a year, a month (number 1..12 or its
// literal) and a day: "19 December 2026".
/**
 * @param {number} year
 * @param {number | string} month
 * @param {number} day
 */
export function dateText(year, month, day) {
  const m = typeof month === 'number' ? month - 1 : MONTHS.indexOf(String(month));
  if (!year || m < 0 || m > 11 || !day) return '—';
  const name = MONTHS[m][0] + MONTHS[m].slice(1).toLowerCase();
  return `${day} ${name} ${year}`;
}

// A duration in seconds as a clock reads: 3725 -> "1:02:05", 65 -> "1:05".
/** @param {Value} seconds */
export function clockText(seconds) {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds)) return '—';
  const sign = seconds < 0 ? '−' : '';
  const t = Math.floor(Math.abs(seconds));
  const h = Math.floor(t / 3600), m = Math.floor((t % 3600) / 60), s = t % 60;
  const two = (/** @type {number} */ x) => String(x).padStart(2, '0');
  return sign + (h ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`);
}

// A file's size as the device gives it in bytes: "740 B", "12 KiB", "3.4 MiB".
/** @param {Value} bytes */
export function fileSizeText(bytes) {
  const b = Number(bytes) || 0;
  if (b < 1024) return `${b} B`;
  if (b < 1024 * 1024) return `${Math.round(b / 1024)} KiB`;
  return `${Math.round((b / (1024 * 1024)) * 10) / 10} MiB`;
}

// A number with its unit: withUnit(1920, 'px') -> "1920 px".
/**
 * @param {Value} value
 * @param {string} [unit]
 */
export function withUnit(value, unit) {
  if (value === undefined || value === null || value === '') return '—';
  return unit ? `${value} ${unit}` : String(value);
}

// ---------------------------------------------------------------- fields

// Labels of leaves whose names do not read well spelled out.
/** @type {Words} */
export const FIELD_NAMES = {
  pulldown22: '2:2 pull-down', pulldown32: '3:2 pull-down', posH: 'Position H', posV: 'Position V', sizeH: 'Width', sizeV: 'Height',
  takeUpTime: 'Take up time', takeDownTime: 'Take down time', inputNum: 'Source', isHdcp: 'HDCP', enableHdcp: 'HDCP',
  forceDviMode: 'Force DVI', maxCll: 'Max content light', maxFall: 'Max frame-average light',
};

// Units of numbers by the variable they edit, for the families whose leaf
// names say other things: [variable, unit] (null: a number without one).
// A layer's crop (of the layer, of its mask, of the mask's picture) is a
// fraction of its source, its whole range the whole source; an input's and a
// still slot's crops are pixels of the picture (the device rescales a still's
// when the picture is fitted again); a keyer's grab zone has no unit the
// device says.
/** @type {[RegExp, ((entry: { max?: number }) => [string, number]) | null][]} */
const FAMILIES = [
  [/^xPE_(CROP|CROP_MASK|MASK_CROP)_(TOP|BOTTOM|LEFT|RIGHT)$/, (entry) => ['%', 100 / (entry.max || 65535)]],
  [/^x(SET|STILL_SLOT_SET)_CROP_(TOP|BOTTOM|LEFT|RIGHT)(_STATUS)?$/, () => ['px', 1]],
  [/^xKEYER_GRAB_(TOP|BOTTOM|LEFT|RIGHT)$/, null],
  // A layer's opening and closing: where each starts and ends, and their
  // ratio, as parts of the transition's time.
  [/^xPE_((OPENING|CLOSING)_(START|END)_OFFSET|OPENING_CLOSING_RATIO)$/, (entry) => ['% of take', 100 / (entry.max || 65535)]],
];

// Units of numbers by leaf name: [unit, scale] (the value shown is the
// device's times scale).
/** @type {{ [name: string]: [string, number] }} */
export const UNITS = {
  posH: ['px', 1], posV: ['px', 1], sizeH: ['px', 1], sizeV: ['px', 1], takeUpTime: ['s', 0.1], takeDownTime: ['s', 0.1],
  width: ['px', 1], height: ['px', 1], left: ['px', 1], top: ['px', 1], maxCll: ['nits', 1], maxFall: ['nits', 1],
  countdownDuration: ['s', 1], timeOffset: ['s', 1],
};

// The unit of the number at path P (schema entry Entry): by its variable's
// family, by its name, or an opacity as a percentage of its range.
/**
 * @param {string} p
 * @param {import('./types.js').Item | undefined} entry
 * @returns {[string, number] | null}
 */
export function unitOf(p, entry) {
  const leaf = entry && 'type' in entry ? entry : null;
  const family = leaf && FAMILIES.find(([re]) => re.test(leaf.variable || ''));
  if (family) return family[1] ? family[1](/** @type {import('./types.js').Leaf} */ (leaf)) : null;
  const name = String(p).split('/').pop() || '';
  if (UNITS[name]) return UNITS[name];
  if (!leaf || !/WORD|BYTE/.test(leaf.type || '') || !leaf.max) return null;
  return /opacity|alpha/i.test(name) ? ['%', 100 / leaf.max] : null;
}

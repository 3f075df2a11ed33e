// The types of the device client's API (device.js) and of the schema the
// server serves: paths, frames, events and the schema's entries. Types only:
// this module exports no value; modules name them with
// `@typedef {import('…/app/types.js').Frame} Frame`.

/**
 * A path of the device-object tree, "DeviceObject/…": each dimension node
 * is followed by an item's label (enumerated dimensions) or number, e.g.
 * "DeviceObject/system/hardware/$card/@items/IN_1/@props/isPlugged". The
 * pages write theirs with live.js's path(), under() and item(), checked
 * against the tree's paths (device-paths.d.ts); one read at run time is a
 * plain string.
 * @typedef {string} Path
 */

/**
 * A value of the tree as JSON: a leaf's (a boolean, number or string, an
 * array of them for tables and lists) or an inner item's, an object of its
 * members. Its shape follows the schema, which the checker does not know:
 * `any`, read as the schema says.
 * @typedef {any} Value
 */

/**
 * The device's answer for a path, and each change it reports.
 * @typedef {object} Frame
 * @property {Path} path the path as the device names it (no empty steps)
 * @property {Value} value
 */

/**
 * The device's echo of a replace: the value it kept; `refused` when it kept
 * another than the one written.
 * @typedef {object} ReplaceAnswer
 * @property {Path} path
 * @property {Value} value
 * @property {true} [refused]
 * @property {Frame[]} [changes] the leaves an inner item's replace wrote, as read after it
 * @property {Value} [echo] the device's value as it answered this write, before the changes heard
 *   meanwhile were laid over it (they may be another client's, before or after it)
 */

/**
 * One refusal of the device or the server, and the frame that carries them.
 * @typedef {{ code: string, message: string }} ErrorEntry
 * @typedef {{ error: ErrorEntry[] }} ErrorFrame
 */

/**
 * Whether the pages reach the device: 'up' while the web server answers and
 * is connected to the device.
 * @typedef {'up' | 'down'} DeviceState
 */

/**
 * The state of the event stream: the web server's, and the device's as the
 * server reports it.
 * @typedef {object} StreamState
 * @property {DeviceState} server
 * @property {DeviceState} device
 * @property {boolean} [again] down and up at once so that the pages read
 *   anew (changes may have been missed): neither the server nor the device went
 * @property {number} [silentMs] down because nothing came on the stream for
 *   this long: the link to the web server is lost (it holds or drops what is sent)
 */

/**
 * An item of a dimension (an input, a screen, a layer): a range of numbers,
 * with labels when the dimension is enumerated.
 * @typedef {object} Dimension
 * @property {number} min
 * @property {number} max
 * @property {string} [enum] the enumeration whose literals label the items
 * @property {string[]} [labels] the items' labels, from min to max
 */

/**
 * @typedef {'BOOL' | 'ENUM' | 'BYTE' | 'WORD' | 'DWORD' | 'SWORD' | 'SDWORD' | 'FLOAT' | 'STRING'
 *   | 'TAB_BOOL' | 'TAB_BYTE' | 'TAB_WORD' | 'MAP_ENUM'} LeafType
 */

/**
 * A variable of the tree.
 * @typedef {object} Leaf
 * @property {'leaf'} kind
 * @property {string} variable the catalogue's variable
 * @property {LeafType} type
 * @property {boolean} writable whether a client may write it
 * @property {Value} default the catalogue's default
 * @property {string[]} dimensions the dimensions of its path, outermost first
 * @property {string} [enum] ENUM: its enumeration
 * @property {string[]} [literals] ENUM: the values it takes
 * @property {number} [min] numbers and tables: the range of a value
 * @property {number} [max]
 * @property {number} [maxLength] STRING
 * @property {'BOOL' | 'BYTE' | 'WORD'} [itemType] tables: the type of an element
 * @property {string} [sizeFrom] tables: the dimension that gives their length
 * @property {string[]} [keys] MAP_ENUM: the keys it maps
 */

/**
 * An inner item: the root, a node, or a dimension node (whose children are
 * those of each of its items).
 * @typedef {{ kind: 'root' | 'node', children: string[] }} Node
 * @typedef {{ kind: 'dim', dimension: string, children: string[] }} DimensionNode
 * @typedef {Leaf | Node | DimensionNode} Item
 */

/**
 * The schema (/api/schema): the tree's items by key (their path without the
 * dimensions' items) and the dimensions by name.
 * @typedef {object} SchemaTree
 * @property {string} root
 * @property {{ [name: string]: Dimension }} dimensions
 * @property {{ [key: string]: Item }} items
 */

/**
 * What a concrete path is in the schema.
 * @typedef {object} Description
 * @property {string} key the schema's key of the item
 * @property {Item | undefined} item
 * @property {{ dimension: string, value: string }[]} dims the dimensions' items on the way
 * @property {boolean} element whether the path ends on one item of a dimension
 */

/**
 * A timer's count as the web server followed it (GET /api/timers).
 * @typedef {object} TimerAnswer
 * @property {string} type the timer's kind
 * @property {number} keptMs a countdown's rest at its last pause or start, a stopwatch's time before
 * @property {number | null} runMs how long it has run since its last start; null when stopped
 * @property {boolean} known false for a timer that ran before the server could follow it
 */

/**
 * What the frame gives a page when it mounts it.
 * @typedef {object} PageContext
 * @property {typeof import('./device.js')} device the device client
 * @property {string} id the page's id, its folder's name
 * @property {(id: string, rest?: string, options?: { replace?: boolean }) => void} navigate shows another page
 * @property {(id: string, rest?: string) => string} pageHref the URL of a page, for links
 * @property {(rest: string) => void} setRest replaces this page's part of the URL, without a history entry
 * @property {string} rest the page's part of the URL when it was first shown (a deep link), '' without one
 */

/**
 * A mounted page: the object that holds its state. show(rest) at every
 * visit and URL change (`rest`: what follows "#/<id>/", decoded), hide()
 * when another page is shown.
 * @typedef {object} PageView
 * @property {(rest: string) => (void | Promise<void>)} [show]
 * @property {() => void} [hide]
 */

/**
 * One of a page's first reads (its page.js's FIRST_READS, which app/boot.js
 * asks for as the document comes): a path of the tree after "DeviceObject/",
 * "{rest}" for the item of a dimension the rest of the address names.
 * @typedef {import('./device-paths.js').TreePath
 *   | `${Extract<import('./device-paths.js').TreePath, `${string}/@items`>}/{rest}`} FirstRead
 */

/**
 * A page module's default export. mount() runs once, at the first visit,
 * builds the page in `container` (its own section, hidden while another
 * page is shown) and resolves to its view; the page sets
 * `container.dataset.ready = 'true'` once it shows the device's values.
 * @typedef {object} Page
 * @property {string} title the navigation's label
 * @property {number} order its place in the navigation (ascending)
 * @property {(container: HTMLElement, ctx: PageContext) => Promise<PageView | void>} mount
 */

export {};

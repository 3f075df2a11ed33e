// Every bound of the web server, in one table: its value (what the code
// reads), the rule it sets, what it protects, and the test that shows it
// (a file of tests/webapp/ and the test's title). A client is its
// connection: no rule names one by its process, user or address.

const KiB = 1 << 10;
const MiB = 1 << 20;
const GiB = 1 << 30;

/**
 * @typedef {object} Limit
 * @property {number} value bytes, milliseconds or a count
 * @property {string} rule what the server does at the bound
 * @property {string} protects
 * @property {string} test "<file>: <title>"
 */

/** @satisfies {Record<string, Limit>} */
const TABLE = {
  // Connections (lib/connections.js; the head's and keep-alive time-outs are Node's own).
  connections: {
    value: 512, rule: 'connections a worker serves (fewer when its descriptors would not hold them, two a connection: said once at its start); past it a newcomer takes the place of the one that has waited longest for its next request, else of the one whose answer has stood still longest past answerStall, and is refused 503 "no place for a new connection" (Retry-After) when every place is held by a connection that moved within it, the refusals logged at most once a minute with their count',
    protects: 'the worker\'s sockets and memory, and a newcomer against connections that take nothing', test: 'connections.test.js: connections: a newcomer takes the place of one waiting for a request, else of one whose answer stood still; 503 when every one moves',
  },
  pending: {
    value: 511, rule: 'connections the primary of a server started without draxim\'s socket holds for a worker (while none listens: a worker starting again) at most, fewer when its descriptors would not hold them; past it 503 "too many connections wait for the web server"',
    protects: 'the primary\'s descriptors', test: 'entry.test.js: connections wait for a worker within the primary\'s bound: past it 503, said',
  },
  headMs: {
    value: 10 * 1000, rule: 'a head not whole this long after its connection or its first byte: 408 (nothing to a connection that sent nothing)',
    protects: 'places held by heads that never end', test: 'connections.test.js: Node\'s own time-outs: a head within its time (408), an idle connection closed without a word',
  },
  idleMs: {
    value: 5 * 1000, rule: 'a kept-alive connection closed this long after its last answer (Node\'s keepAliveTimeout)',
    protects: 'places held by idle clients', test: 'connections.test.js: Node\'s own time-outs: a head within its time (408), an idle connection closed without a word',
  },
  waitingMs: {
    value: 20 * 1000, rule: 'a connection with no request under way that reads nothing this long is closed, whatever Node\'s time-outs left',
    protects: 'places of connections Node has let go of', test: 'connections.test.js: a connection that waits and reads nothing for its time is closed, whatever Node\'s time-outs left',
  },
  bodyIdleMs: {
    value: 10 * 1000, rule: 'a body of which nothing came this long ends: 408 "nothing of the request came for 10 s"',
    protects: 'places and body budgets held by stalled uploads', test: 'connections.test.js: a body: ended when it pauses for its idle time or comes slower than its rate over a window, whatever came before',
  },
  bodyMinRate: {
    value: 8 * KiB, rule: 'a body slower than this many bytes a second over its last window ends: 408 "too slow: N KiB/s, at least 8" (a 100 kbit/s link passes)',
    protects: 'upload places held by trickles', test: 'connections.test.js: uploads: a still through a 100 kbit/s link is stored; a trickle is told it is too slow',
  },
  bodyWindowMs: {
    value: 30 * 1000, rule: 'the window a body\'s rate is measured over',
    protects: 'bursts followed by a trickle', test: 'connections.test.js: uploads: a still through a 100 kbit/s link is stored; a trickle is told it is too slow',
  },
  answerMs: {
    value: 30 * 1000, rule: 'a connection whose answer the system takes none of for this long (beyond what it last took, at the rate below) is closed, an event stream\'s too',
    protects: 'places and answers held by clients that stopped reading', test: 'connections.test.js: an answer that moves is never cut, however slowly it is read; one that does not move is, and a stream that reads is not',
  },
  answerMinRate: {
    value: 10 * KiB, rule: 'an answer moving at this many bytes a second or more is never cut by its time',
    protects: 'slow readers', test: 'connections.test.js: an answer that moves is never cut, however slowly it is read; one that does not move is, and a stream that reads is not',
  },
  // The device's answers (lib/answerroom.js).
  answerRoom: {
    value: 64 * MiB, rule: 'bytes of the device\'s large answers a worker holds, each from its read\'s start (at its item\'s last size, else the schema\'s estimate) until the system has taken its last byte; an answer larger than it expected holds what it is',
    protects: 'the worker\'s memory', test: 'rules.test.js: answerRoom: large answers take room until their last byte is taken',
  },
  answerSmall: {
    value: 32 * KiB, rule: 'an answer expected at most this large takes no room (a connection holds one answer at a time, so these hold at most connections x 32 KiB)',
    protects: 'small reads, never kept waiting by large ones', test: 'rules.test.js: answerSmall: small answers never wait',
  },
  answerStall: {
    value: 2 * 1000, rule: 'an answer of which the system has taken nothing this long while some of it waited, whatever its client took before, gives way: when a read finds no room, such answers are ended for it (reset) at the look that follows, once the loop has taken the I/O that waited, the longest still first, as many as make its room; when every place is taken, a newcomer takes the place of such a connection (after those waiting for a request); an answer that moves is never ended for another',
    protects: 'a client that reads, against clients that do not or stopped', test: 'rules.test.js: answerStall: answers standing still make room after their stall, the longest still first, as many as make it',
  },
  answerWaitMs: {
    value: 5 * 1000, rule: 'a read that finds no room waits for it this long at most, in the order they came, then 503 "too many answers waiting to be sent" (Retry-After), the device not asked; reads of one item that wait together are answered together (one read of the device, one answer held, handed on to one a turn)',
    protects: 'a bounded wait, and the device\'s time and the worker\'s memory under many reads of one item', test: 'rules.test.js: answerWaitMs: a read waits for room in the order they came, reads of one item together, then 503',
  },
  collectFrom: {
    value: 16 * MiB, rule: 'once large answers of this many bytes have all gone and none has been asked for collectQuietMs, the worker collects its garbage',
    protects: 'memory given back after a burst of large reads', test: 'rules.test.js: collectFrom: the memory of large answers collected once quiet',
  },
  collectQuietMs: {
    value: 2 * 1000, rule: 'the quiet before that collection',
    protects: 'no pause of a collection under a steady load', test: 'rules.test.js: collectFrom: the memory of large answers collected once quiet',
  },
  // Reads of the device (lib/bridge.js, lib/link.js).
  readLimit: {
    value: 16 * MiB, rule: 'a read whose answer the schema says would pass this: 413 before the device is asked (read the items under it)',
    protects: 'the worker\'s memory and the device\'s time', test: 'bridge.test.js: large reads go over the lane, too large ones are refused before asking',
  },
  laneFrom: {
    value: 32 * KiB, rule: 'answers above this travel over a second device connection',
    protects: 'small reads, not held up behind large ones', test: 'bridge.test.js: a read whose real answer is large goes over the lane once the device has answered one of its item',
  },
  laneQueue: {
    value: 8, rule: 'large reads waiting for the device at most, shared out between the workers; 503 past it',
    protects: 'the device\'s time and each read\'s 10 s', test: 'entry.test.js: the workers share out the large reads the device may have waiting: past them, 503 at once',
  },
  deviceQueue: {
    value: 1024, rule: 'requests waiting for the device at most (256 of them sent); 503 at once past it',
    protects: 'the worker\'s memory and every request\'s 10 s', test: 'bridge.test.js: the queue is bounded: a full one answers 503 at once',
  },
  deviceTimeoutMs: {
    value: 10 * 1000, rule: 'a request\'s answer from the device waited for at most (one made while the device connection comes up waits for it within this); then 503',
    protects: 'requests never answered', test: 'bridge.test.js: one request timing out leaves the others and the connection',
  },
  // Request bodies (lib/guard.js, lib/app.js, lib/actions.js).
  replaceBody: {
    value: 1 * MiB, rule: 'a replace\'s body at most; 413 past it, before it is read whole',
    protects: 'the worker\'s memory', test: 'server.test.js: a body over its limit is refused before it is read whole',
  },
  nesting: {
    value: 64, rule: 'arrays and objects nested deeper in a JSON body: 400 before it is parsed',
    protects: 'the parser\'s stack', test: 'hostile.test.js: a body nested deeper than 64 is refused at once, alone and behind a whole-tree read',
  },
  actionBody: {
    value: 1 * KiB, rule: 'an action\'s body at most; 413 past it',
    protects: 'the worker\'s memory', test: 'actions.test.js: refusals reach no device line',
  },
  writes: {
    value: 8 * MiB, rule: 'bytes of the writes a worker holds, from their body\'s first byte to their answer; 503 at once past it',
    protects: 'the worker\'s memory under a burst of writes', test: 'limits.test.js: writes waiting are bounded in bytes: 503 past the bound, at once; reads answered meanwhile',
  },
  discard: {
    value: 1 * MiB, rule: 'the rest of a body answered before it was read is read and dropped up to this size, under a body\'s rules and never taken for the next head (its client then reads the answer); past it the connection closes with the answer',
    protects: 'the worker\'s time', test: 'rules.test.js: discard: a refused body is read and dropped, a larger one closes',
  },
  // Paths and caches (lib/schema.js, lib/files.js).
  pathSlack: {
    value: 32, rule: 'a path longer than the tree\'s longest by more than this: 400 before anything keeps it',
    protects: 'the caches and the device', test: 'limits.test.js: a path longer than any of the tree is refused 400 before anything keeps it',
  },
  resolvedBytes: {
    value: 1 * MiB, rule: 'bytes of the resolved paths kept (4096 of them at most)',
    protects: 'the worker\'s memory', test: 'limits.test.js: a path longer than any of the tree is refused 400 before anything keeps it',
  },
  pageCache: {
    value: 64 * MiB, rule: 'bytes of the pages and their compressed forms kept (a file above 8 MiB is never kept)',
    protects: 'the worker\'s memory', test: 'rules.test.js: pageCache: the pages kept are bounded in bytes',
  },
  // Event streams (lib/events.js).
  streams: {
    value: 64, rule: 'event streams a worker serves at once; 503 past it',
    protects: 'the worker\'s memory and time', test: 'events.test.js: streams are bounded in number: 503 above, room again once one ends',
  },
  streamPaths: {
    value: 1000, rule: 'paths a stream names at most; 400 past it',
    protects: 'the time each change costs', test: 'events.test.js: streams are bounded in number: 503 above, room again once one ends',
  },
  streamBacklog: {
    value: 256 * KiB, rule: 'bytes waiting for a stream\'s browser at most; past it the stream is ended (the page opens it again and reads what it shows anew)',
    protects: 'the worker\'s memory against a tab that does not read', test: 'events.test.js: a stream that does not read is ended once behind; the others are served meanwhile',
  },
  // Uploads (lib/upload.js).
  uploadRoom: {
    value: 3 * GiB, rule: 'bytes of the uploads kept and being received by the whole server (a file counts at least 4 KiB); 503 "the uploads\' room is taken" past it; a reception reserves what arrived, 1 MiB (or half the room left) ahead at most',
    protects: 'the session\'s disk', test: 'rules.test.js: uploadRoom: the uploads\' room counts bytes, never how many',
  },
  uploadLifetimeMs: {
    value: 10 * 60 * 1000, rule: 'an upload no import took is removed this long after it came (the device removes the source of an import once done), and every one left when the server starts',
    protects: 'the session\'s disk', test: 'rules.test.js: uploadLifetimeMs: an upload nobody imported is removed after its time',
  },
  uploadDiskMargin: {
    value: 16 * MiB, rule: 'room an upload leaves on the disk; 507 "no room on the disk for the upload" past it',
    protects: 'the device\'s own stores on the same disk', test: 'connections.test.js: uploads reserve what came, not what they announce: none is refused short of the total, the disk\'s room checked',
  },
  // Log exports (lib/logs.js).
  logArchives: {
    value: 20, rule: 'log archives kept under exports/logs/: the newest this many, none older than an hour',
    protects: 'the session\'s disk', test: 'logs.test.js: archives of the same second are listed apart; old ones and those past the newest 20 go',
  },
};

/** @type {{ [K in keyof typeof TABLE]: number }} */
const LIMITS = /** @type {any} */ (Object.fromEntries(Object.entries(TABLE).map(([name, row]) => [name, row.value])));

export { TABLE, LIMITS };

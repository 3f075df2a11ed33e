// Every bound of the web server a client (a user, a page, an attacker) can
// meet, in one table: its value (what the code reads), the rule it sets,
// what it protects, and the test that shows it (a file of tests/webapp/ and
// the test's title; the test reads the value from here and runs against
// the server as it is built). A rule names other rows by their names, never
// by their numbers. A client is its connection: no rule names one by its
// process, user or address. The server's other numbers are no bounds: each
// is in NOT_BOUNDS, saying what it is (tests/webapp/rules.test.js finds
// every number the server's code names and checks that it is one or the
// other).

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
    value: 512, rule: 'connections a worker serves (fewer when its descriptors would not hold them, four a place: said once at its start); past it a newcomer waits for a place in the lobby (placeWaitMs, lobby), and once its request is read a place is given up for it, in this order: the connection whose answer has stood still longest past answerStall (an answer\'s stillness runs from its start: what the system takes before it first holds some back is its buffers\' fill, never reading) or that came longest ago past answerStall and has asked nothing (a head that never ends too), or was answered longer ago than idleMs; then the one whose answer has been under way longest past answerLongMs; then the one answered longest ago within idleMs (a page\'s kept-alive connection); never an event stream, nor one whose request waits for the device or for room; those of the lobby that have asked nothing take only places free',
    protects: 'the worker\'s sockets and memory, and a newcomer against connections that take nothing, read slowly or renew themselves', test: 'connections.test.js: connections: a newcomer waits in the lobby for the place of the stillest, then the longest under way, then the longest idle; 503 once its wait is over',
  },
  lobby: {
    value: 512, rule: 'newcomers waiting for a place at most (no more than the places), and as many again at its door; with every seat taken a newcomer takes the seat held longest past answerStall by one that has asked nothing (closed, logged), else waits at the door, else takes the seat held longest past answerStall (one answered in the lobby, closed; one whose request waits, 503 saying so), else, every seat and the door held within answerStall, the seat held longest by one that has asked nothing; else it is refused at once, 503 "no place for a new connection" (Retry-After); the refusals and the closings logged at most once a minute with their count',
    protects: 'the worker\'s descriptors, and a newcomer\'s request against crowds that ask, never end their heads or send nothing', test: 'connections.test.js: lobby: a full lobby gives the seat held longest past the stall by one that asked nothing, else one at its door, else the seat held longest',
  },
  placeWaitMs: {
    value: 5 * 1000, rule: 'a newcomer waits this long at most for a place, in the order they came (its request read, nothing run); then 503 "no place for a new connection within <placeWaitMs>" with what held the places (Retry-After), the refusals logged at most once a minute with their count; one that has sent only part of a head 408, one that has sent nothing closed',
    protects: 'a bounded wait, said with what held the places', test: 'connections.test.js: connections: a newcomer waits in the lobby for the place of the stillest, then the longest under way, then the longest idle; 503 once its wait is over',
  },
  pending: {
    value: 511, rule: 'connections the primary of a server started without draxim\'s socket holds for a worker (while none listens: one starting again) at most, fewer when its descriptors would not hold them; past it 503 "too many connections wait for the web server"',
    protects: 'the primary\'s descriptors', test: 'entry.test.js: connections wait for a worker within the primary\'s bound: past it 503, said',
  },
  headBytes: {
    value: 16 * KiB, rule: 'the bytes of a request\'s head at most (Node\'s maxHeaderSize); 431 past it',
    protects: 'the worker\'s memory', test: 'bounds.test.js: headBytes: a head past its bound is refused 431, one within it served',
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
    value: 10 * 1000, rule: 'a body of which nothing came this long ends: 408 "nothing of the request came for <bodyIdleMs> s"',
    protects: 'places and body budgets held by stalled uploads', test: 'connections.test.js: a body: ended when it pauses for its idle time or comes slower than its rate over a window, whatever came before',
  },
  bodyMinRate: {
    value: 8 * KiB, rule: 'a body slower than this many bytes a second over its last window ends: 408 "too slow: N KiB/s, at least <bodyMinRate>" (a 100 kbit/s link passes)',
    protects: 'upload places held by trickles', test: 'connections.test.js: uploads: a still through a 100 kbit/s link is stored; a trickle is told it is too slow',
  },
  bodyWindowMs: {
    value: 30 * 1000, rule: 'the window a body\'s rate is measured over',
    protects: 'bursts followed by a trickle', test: 'connections.test.js: a body: ended when it pauses for its idle time or comes slower than its rate over a window, whatever came before',
  },
  answerMs: {
    value: 30 * 1000, rule: 'a connection whose answer the system takes none of for this long (beyond what it last took, at answerMinRate) is closed, an event stream\'s too',
    protects: 'places and answers held by clients that stopped reading', test: 'connections.test.js: an answer that moves is never cut, however slowly it is read; one that does not move is, and a stream that reads is not',
  },
  answerMinRate: {
    value: 10 * KiB, rule: 'an answer moving at this many bytes a second or more is never cut by its time',
    protects: 'slow readers', test: 'connections.test.js: an answer that moves is never cut, however slowly it is read; one that does not move is, and a stream that reads is not',
  },
  drainMs: {
    value: 1000, rule: 'a worker that stops answers the requests it has read within this, pipelined ones too (the last read on a connection carries its end, Connection: close, and nothing of it is read after that), and what came as the bound ran out is read and answered before its connection ends; those whose answer has not begun by then get 503 "the web server is stopping"',
    protects: 'a stop that ends, whatever clients do', test: 'entry.test.js: a stop answers the requests already read, refuses new connections, and ends with 0; a request left unanswered gets 503',
  },
  // The device's answers (lib/answerroom.js).
  answerRoom: {
    value: 64 * MiB, rule: 'bytes of the device\'s large answers a worker holds, each from its read\'s start (at its item\'s last size, else the schema\'s estimate) until the system has taken its last byte, and what it leaves until the worker collects its garbage (a read that finds no room has it collected first); an answer larger than it expected holds what it is, and its compressor\'s state while it works; a compressed form kept for other reads of the same bytes takes room until a read has waited answerStall for it, or none is asked for collectQuietMs',
    protects: 'the worker\'s memory', test: 'rules.test.js: answerRoom: large answers take room until their last byte is taken, and what they leave until collected',
  },
  answerSmall: {
    value: 32 * KiB, rule: 'an answer expected at most this large takes no room (a connection holds one answer at a time, so these hold at most connections x answerSmall), and a read of one needs no place: a newcomer waiting in the lobby is served it at once',
    protects: 'small reads, never kept waiting by large ones', test: 'rules.test.js: answerSmall: small answers never wait',
  },
  answerStall: {
    value: 2 * 1000, rule: 'an answer of which the system has taken nothing this long while some of it waited (from its start, until the system takes more after it first held some back: its buffers\' fill is no reading), whatever its client took before, gives way: when a read finds no room, such answers are ended for it (reset) at the look that follows, once the loop has taken the I/O that waited, the longest still first, as many as make its room; a newcomer waiting for a place takes the place of such a connection first (connections)',
    protects: 'a client that reads, against clients that do not or stopped', test: 'rules.test.js: answerStall: answers standing still make room after their stall, the longest still first, as many as make it',
  },
  answerLongMs: {
    value: 4 * 1000, rule: 'when the answers standing still do not make a read\'s room, or a newcomer\'s place, those written this long or more (their clients read them slowly; from their head, what they waited for before is not counted) give way, the longest first; an answer read within it, however large, is never ended for another; shorter than answerWaitMs, so that a read waiting for room has it before its wait ends unless the answers held are still the device\'s',
    protects: 'a page\'s large read and its place against a crowd that reads slowly', test: 'rules.test.js: answerLongMs: when none stands still, the answers under way longest make room, never one under way less',
  },
  answerWaitMs: {
    value: 5 * 1000, rule: 'a read that finds no room waits for it this long at most, in the order they came, then 503 "too many answers waiting to be sent" (Retry-After), the device not asked; reads of one item that wait together are answered together (one read of the device, one answer held, handed on to one a turn)',
    protects: 'a bounded wait, and the device\'s time and the worker\'s memory under many reads of one item', test: 'rules.test.js: answerWaitMs: a read waits for room in the order they came, reads of one item together, then 503',
  },
  collectFrom: {
    value: 16 * MiB, rule: 'once large answers of this many bytes held at once have all gone and none has been asked for collectQuietMs, the worker collects its garbage',
    protects: 'memory given back after a burst of large reads', test: 'rules.test.js: collectFrom: the memory of large answers collected once quiet',
  },
  collectQuietMs: {
    value: 2 * 1000, rule: 'the quiet before that collection',
    protects: 'no pause of a collection under a steady load', test: 'rules.test.js: collectFrom: the memory of large answers collected once quiet',
  },
  // Reads and writes of the device (lib/bridge.js, lib/link.js, lib/window.js).
  readLimit: {
    value: 16 * MiB, rule: 'a read whose answer (a read of several paths: their answers together) the schema says would pass this: 413 before the device is asked (read the items under it, or fewer paths at once); a device frame past it ends the device connection',
    protects: 'the worker\'s memory and the device\'s time', test: 'bounds.test.js: readLimit, laneFrom: reads past the bound refused before asking, large ones over the lane',
  },
  readPaths: {
    value: 16, rule: 'paths one read names at most (GET /api/get?path=A&path=B…); 400 past it, before anything is asked; each path\'s answer takes its room as a read of its own, and a read of several is small (answerSmall) only when their answers together are',
    protects: 'the worker\'s memory and time, and the device\'s', test: 'server.test.js: a read of several paths: each answer in the order asked with its own status; bounded in count and bytes',
  },
  laneFrom: {
    value: 32 * KiB, rule: 'answers expected above this (the item\'s last size, else the schema\'s estimate) travel over a second device connection',
    protects: 'small reads, not held up behind large ones', test: 'bounds.test.js: readLimit, laneFrom: reads past the bound refused before asking, large ones over the lane',
  },
  laneQueue: {
    value: 8, rule: 'large reads at the device at once at most, shared out between the workers; past it a read waits its turn, the connections in turn (each connection\'s reads in the order it asked), for placeWaitMs at most: then 503 "no turn at the device within <placeWaitMs>"',
    protects: 'the device\'s time and each read\'s deviceTimeoutMs, and a page\'s large read beside a crowd of them', test: 'entry.test.js: the workers share out the large reads the device may have at once: past them a read waits its turn, 503 once its wait is over',
  },
  deviceSent: {
    value: 256, rule: 'requests sent to the device and not answered yet at most; the others wait in the queue (deviceQueue)',
    protects: 'the device\'s reception', test: 'bounds.test.js: deviceQueue, deviceSent: requests sent and waiting are bounded; past the queue 503 at once',
  },
  deviceQueue: {
    value: 1024, rule: 'requests waiting for the device at most, those sent among them; 503 at once past it',
    protects: 'the worker\'s memory and every request\'s deviceTimeoutMs', test: 'bounds.test.js: deviceQueue, deviceSent: requests sent and waiting are bounded; past the queue 503 at once',
  },
  sendBytes: {
    value: 768 * KiB, rule: 'bytes of requests sent to the device and not read by it yet at most (it drops what passes its reception buffer); a replace whose value cannot pass in one request: 413 before the device is asked',
    protects: 'the device\'s reception', test: 'bounds.test.js: sendBytes: a replace larger than the device takes in one request is refused 413 before it is asked',
  },
  deviceTimeoutMs: {
    value: 10 * 1000, rule: 'a request\'s answer from the device waited for at most (one made while the device connection comes up waits for it within this); then 504 "device did not answer" (503 when it did not come up)',
    protects: 'requests never answered', test: 'bounds.test.js: deviceTimeoutMs: a read the device never answers gets 504 at its time, the reads beside it answered',
  },
  deviceClients: {
    value: 10, rule: 'QVJ clients the device admits; the external QVJ port takes them less the connections of the web server\'s own workers, and closes the next client at once',
    protects: 'the device\'s places', test: 'entry.test.js: the external QVJ port takes the device\'s clients less the workers\' own: the next is closed at once',
  },
  qvjStartBytes: {
    value: 64, rule: 'bytes of a QVJ client\'s first line held back while they could still be the start of an HTTP request line (a web page\'s request is closed unrun); past them the line goes on to the device',
    protects: 'the device against web pages\' requests, and a client against a wait', test: 'forward.test.js: what looks like an HTTP request, in any chunking',
  },
  qvjSilentMs: {
    value: 10 * 1000, rule: 'with every place of the external QVJ port taken, a newcomer takes the place of the oldest client that has sent nothing and came less than this ago (a browser drops an unused preconnection after about as long)',
    protects: 'control clients against preconnections and idle sockets', test: 'forward.test.js: with every place taken, a new client takes the place of the oldest that has sent nothing lately',
  },
  qvpTimeoutMs: {
    value: 5 * 1000, rule: 'an answer of the device\'s QVP port waited for at most, for the log and action calls; then 504 "device did not answer"',
    protects: 'those calls against a device that does not answer', test: 'actions.test.js: qvpTimeoutMs: an action the device does not answer gets 504 at its time',
  },
  exportStartMs: {
    value: 5 * 1000, rule: 'a log export asked waits this long at most for the device to take it up; its answer then gives the status as it stands (maybe the last export\'s)',
    protects: 'a bounded wait for the export\'s answer', test: 'logs.test.js: exportStartMs: an export the device does not take up is answered at its time with the status as it stands',
  },
  // Request bodies (lib/guard.js, lib/app.js, lib/actions.js).
  replaceBody: {
    value: 1 * MiB, rule: 'a replace\'s body at most; 413 past it, before it is read whole',
    protects: 'the worker\'s memory', test: 'server.test.js: a body over its limit is refused before it is read whole',
  },
  nesting: {
    value: 64, rule: 'arrays and objects nested deeper in a JSON body: 400 before it is parsed',
    protects: 'the parser\'s stack', test: 'hostile.test.js: a body nested deeper than its bound is refused at once, alone and behind a whole-tree read',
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
  pathLimit: {
    value: 4096, rule: 'without a schema, a path longer than this: 400 before anything keeps it',
    protects: 'the caches and the device', test: 'limits.test.js: a path longer than any of the tree is refused 400 before anything keeps it',
  },
  resolvedBytes: {
    value: 1 * MiB, rule: 'bytes of the resolved paths kept',
    protects: 'the worker\'s memory', test: 'limits.test.js: a path longer than any of the tree is refused 400 before anything keeps it',
  },
  resolvedPaths: {
    value: 4096, rule: 'resolved paths kept at most (within resolvedBytes)',
    protects: 'the worker\'s memory', test: 'limits.test.js: a path longer than any of the tree is refused 400 before anything keeps it',
  },
  pageCache: {
    value: 64 * MiB, rule: 'bytes of the pages and their compressed forms kept',
    protects: 'the worker\'s memory', test: 'rules.test.js: pageCache: the pages kept are bounded in bytes, a page past pageFile not served',
  },
  pageFile: {
    value: 8 * MiB, rule: 'one of the server\'s own pages (or the schema) larger than this is neither kept nor served: 404',
    protects: 'the worker\'s memory', test: 'rules.test.js: pageCache: the pages kept are bounded in bytes, a page past pageFile not served',
  },
  // Event streams (lib/events.js).
  streams: {
    value: 64, rule: 'event streams a worker serves at once; past it a new stream takes the place of the one that took its place longest ago, once it has had it streamTenureMs (its browser opens it again by itself), else 503 "too many event streams" saying when one gives way (Retry-After), the refusals logged at most once a minute with their count',
    protects: 'the worker\'s memory and time', test: 'events.test.js: streams are bounded in number: 503 above, room again once one ends',
  },
  streamTenureMs: {
    value: 20 * 1000, rule: 'a stream keeps its place this long at least; then it gives way to a new stream when every place is taken, the place held longest first; a place\'s time runs until it is so given (a stream that replaces another, after=, keeps the other\'s; one that takes a place another left, the oldest left): a stream is ended for another at most once a tenure, and streams that hold every place cannot keep them young by closing and opening again',
    protects: 'a page\'s event stream against streams that hold every place', test: 'events.test.js: with every place taken, a new stream takes the place of the oldest past its tenure; before, 503 saying when',
  },
  streamPaths: {
    value: 1000, rule: 'paths a stream names at most; 400 past it',
    protects: 'the time each change costs', test: 'events.test.js: streams are bounded in number: 503 above, room again once one ends',
  },
  beatMs: {
    value: 1000, rule: 'each event stream has a beat this often (the server\'s time); a page that hears nothing for lateMs says the device cannot be reached',
    protects: 'a lost link said within seconds, not at the next change', test: 'events.test.js: a beat each beatMs on every stream; a write stamped with a beat lateMs old is refused, never run',
  },
  lateMs: {
    value: 5 * 1000, rule: 'a write or action sent with the last beat its page heard (X-Beat) runs only while that beat is fresh: at its head and once its body is in, this long or more after the beat was sent: 409, nothing done (the page has said by then that it could not be sent); an X-Beat that is not a plain decimal, is in the future, names no beat sent, or comes twice: 400',
    protects: 'an operator\'s action never run late, after a lost link', test: 'events.test.js: a beat each beatMs on every stream; a write stamped with a beat lateMs old is refused, never run',
  },
  streamBacklog: {
    value: 256 * KiB, rule: 'bytes waiting for a stream\'s browser at most; past it the stream is ended (the page opens it again and reads what it shows anew)',
    protects: 'the worker\'s memory against a tab that does not read', test: 'events.test.js: a stream that does not read is ended once behind; the others are served meanwhile',
  },
  // Uploads (lib/upload.js): each kind's bound is the device's own for its import.
  stillUpload: {
    value: 39321600, rule: 'a still\'s bytes at most; 413 past it, before anything is stored',
    protects: 'the device\'s import', test: 'bounds.test.js: uploads: each kind\'s bound, 413 past it before anything is stored',
  },
  lutUpload: {
    value: 2097152, rule: 'a LUT\'s bytes at most; 413 past it',
    protects: 'the device\'s import', test: 'bounds.test.js: uploads: each kind\'s bound, 413 past it before anything is stored',
  },
  edidUpload: {
    value: 32768, rule: 'an EDID\'s bytes at most; 413 past it',
    protects: 'the device\'s import', test: 'bounds.test.js: uploads: each kind\'s bound, 413 past it before anything is stored',
  },
  archiveUpload: {
    value: 2152726528, rule: 'a configuration archive\'s bytes at most; 413 past it',
    protects: 'the device\'s import', test: 'bounds.test.js: uploads: each kind\'s bound, 413 past it before anything is stored',
  },
  presetUpload: {
    value: 16777216, rule: 'a preset file\'s bytes at most; 413 past it',
    protects: 'the device\'s import', test: 'bounds.test.js: uploads: each kind\'s bound, 413 past it before anything is stored',
  },
  uploadRoom: {
    value: 3 * GiB, rule: 'bytes of the uploads kept and being received by the whole server (a file counts uploadFileMin at least, nothing behind a link counts); 503 "the uploads\' room is taken" past it; a reception reserves what arrived, uploadAhead (or half the room left) ahead at most',
    protects: 'the session\'s disk', test: 'rules.test.js: uploadRoom: the uploads\' room counts bytes, never how many',
  },
  uploadFileMin: {
    value: 4 * KiB, rule: 'what an upload counts toward uploadRoom at least, however small',
    protects: 'the session\'s disk against many small files', test: 'rules.test.js: uploadRoom: the uploads\' room counts bytes, never how many',
  },
  uploadAhead: {
    value: 1 * MiB, rule: 'bytes a reception reserves beyond what arrived at most',
    protects: 'uploads beside it, never refused for what one only announces', test: 'connections.test.js: uploads reserve what came, not what they announce: none is refused short of the total, the disk\'s room checked',
  },
  uploadLifetimeMs: {
    value: 10 * 60 * 1000, rule: 'an upload no import took is removed by the first count of the folder this long after it came (the count is once a minute, and before a refusal for room; the device removes the source of an import once done), and every one left when the server starts',
    protects: 'the session\'s disk', test: 'rules.test.js: uploadLifetimeMs: an upload nobody imported is removed after its time',
  },
  uploadDiskMargin: {
    value: 16 * MiB, rule: 'room an upload leaves on the disk; 507 "no room on the disk for the upload" past it',
    protects: 'the device\'s own stores on the same disk', test: 'connections.test.js: uploads reserve what came, not what they announce: none is refused short of the total, the disk\'s room checked',
  },
  // The processes and what the server follows (lib/primary.js, lib/timers.js).
  pingLimitMs: {
    value: 15 * 1000, rule: 'a worker that has not answered its primary\'s ping for this long (its loop held by a request, or stopped) is killed and another started; the connections it held end, those waiting in the port go to the next',
    protects: 'every client against a worker that no longer serves', test: 'entry.test.js: pingLimitMs: a worker that stops answering is replaced within its time; the next serves',
  },
  timersFollowed: {
    value: 16, rule: 'the device\'s timers the server follows at most: those past it, read or announced, are not followed (the device has no more)',
    protects: 'the worker\'s memory', test: 'timers.test.js: timersFollowed: the timers past the bound are not followed, read or announced',
  },
  // Log exports (lib/logs.js).
  logArchives: {
    value: 20, rule: 'log archives kept under exports/logs/: the newest this many, none older than logArchiveMs',
    protects: 'the session\'s disk', test: 'logs.test.js: archives of the same second are listed apart; old ones and those past the newest kept go',
  },
  logArchiveMs: {
    value: 60 * 60 * 1000, rule: 'a log archive is removed this long after it was made',
    protects: 'the session\'s disk', test: 'logs.test.js: archives of the same second are listed apart; old ones and those past the newest kept go',
  },
};

// A row is a number that bounds what a client (a page, a script, a
// connection) may hold, ask, send or take, or how long it waits or is
// waited for; the server's other numbers meet no client as a bound, and
// each is one of these kinds (tests/webapp/rules.test.js: one used where
// something is refused, ended or dropped says only how, else it is a row).
const KINDS = {
  pace: 'how often the server does or says something of its own accord',
  work: 'how much the server does at once or keeps for its own speed: a client gets the same either way',
  said: 'how a refusal is said: its log, how long it is kept for its client to read',
  own: 'the process\'s own sizing, defaults, descriptors and arguments, given by draxim or the operator, never by a client',
  status: 'an HTTP status',
};

// The server's other numbers, each by the name the code gives it: its kind and what it is.
/** @type {Record<string, [keyof typeof KINDS, string]>} */
const NOT_BOUNDS = {
  // How the rules are kept and said.
  CHECK_MS: ['pace', 'how often the connections\' rules are checked (lib/connections.js)'],
  HEAD_CHECK_MS: ['pace', 'how often Node checks the heads\' time (lib/app.js)'],
  SMALL_ANSWER: ['work', 'an answer the system takes whole at once: below it a connection\'s last answer is not waited for beyond waitingMs (lib/connections.js)'],
  REFUSALS_LOG_MS: ['said', 'how often the refusals of one kind (connections, large reads, streams) are logged at most (lib/errors.js)'],
  REFUSED_LINGER_MS: ['said', 'how long a refused connection is kept for its client to read the refusal'],
  REFUSED_LINGERING: ['said', 'refused connections kept so at once; those beyond are closed with their refusal at once'],
  LOBBY_DESCRIPTORS: ['own', 'descriptors a seat of the lobby takes (its socket)'],
  OWN_DESCRIPTORS: ['own', 'descriptors a process keeps for itself when its places are sized from its limit'],
  CONNECTION_DESCRIPTORS: ['own', 'descriptors a connection may take (its socket, a file it sends or stores)'],
  LOG_EVERY_MS: ['said', 'how often lines of one kind are logged at most (lib/errors.js)'],
  // The device's connections and frames (lib/bridge.js, lib/link.js, lib/lane.js, lib/frames.js, lib/window.js).
  PROBE_FROM: ['work', 'an item estimated above this is read once alone before its like, to learn its size'],
  REFUSED_MS: ['pace', 'no lane is tried for this long after the device refused one'],
  laneIdleMs: ['pace', 'a lane with nothing to carry closes after this'],
  minDelayMs: ['pace', 'the first wait before a device connection is tried again'],
  maxDelayMs: ['pace', 'the longest wait before a device connection is tried again'],
  limit: ['own', 'the default bound of a frame reader made alone; the server\'s take readLimit'],
  HEAD_BYTES: ['work', 'the start of a frame kept to find its path'],
  PATH_HEAD: ['work', 'the start of a frame looked at for its path'],
  GATHER_FROM: ['work', 'a frame longer than this is gathered into one buffer as it comes'],
  LONG_FRAMES_KEPT: ['work', 'long frames whose sizes size the next one\'s buffer'],
  COMPACT_FROM: ['work', 'the deadlines\' list is compacted past this'],
  READS_PER_BATCH: ['work', 'reads sent to the device in one batch at most'],
  ONE_READ_LIMIT: ['work', 'paths remembered as read alone at most'],
  // Answers written (lib/files.js) and events (lib/events.js).
  COMPRESS_FROM: ['work', 'a page or a JSON answer smaller than this is sent as it is'],
  JSON_QUALITY: ['work', 'the brotli quality of the JSON answers'],
  BROTLI_WINDOW: ['work', 'the brotli window of the JSON answers, in bits (lib/packed.js)'],
  PACK_STATE: ['work', 'what a compressor holds while it works, counted in the answers\' room (lib/packed.js)'],
  KEPT_ITEMS: ['work', 'items whose compressed forms are kept at most, their bytes in the answers\' room (lib/packed.js)'],
  WRITE_PART: ['work', 'a large answer is written this much at a time'],
  TURN_BYTES: ['work', 'a large answer is written at most this much a turn of the loop'],
  // Uploads and exports (lib/upload.js, lib/logs.js).
  SWEEP_MS: ['pace', 'how often old uploads are removed and the folder counted'],
  RECOUNT_MS: ['pace', 'a refusal for the uploads\' room counts the folder again first when the last count is older than this'],
  READ_BACK_LIMIT: ['work', 'a replace of an inner item reads its leaves back when they are at most this many (lib/schema.js)'],
  // The processes (lib/primary.js, lib/worker.js, server.app.js, lib/options.js).
  WORKERS: ['own', 'workers by default'],
  WORKERS_LIMIT: ['own', 'workers DRX_WEB_WORKERS may ask for at most'],
  RESTART_MIN_MS: ['pace', 'the first wait before a worker that ended is started again'],
  RESTART_MAX_MS: ['pace', 'the longest wait before a worker that ended is started again'],
  PING_MS: ['pace', 'how often the primary pings its workers'],
  STOP_MS: ['own', 'how long a stopping primary waits for its workers (their own bound is drainMs)'],
  everyMs: ['pace', 'how often the counts are written, for tests and soaks'],
  PASS_LINE_LIMIT: ['own', 'the first line draxim writes on the server\'s standard input at most'],
  PASS_WAIT_MS: ['own', 'how long the server waits for that line'],
  IN_USE_RETRY_MS: ['pace', 'a port in use at the start is tried again this often'],
  IN_USE_FOR_MS: ['own', 'and for this long'],
  HTTP_FD: ['own', 'the descriptor of the HTTP port a worker gets'],
  DEFAULT_BRIDGE_PORT: ['own', 'the device\'s internal QVJ port without an argument'],
  DEFAULT_QVP_PORT: ['own', 'the device\'s internal QVP port without settings'],
  // HTTP statuses (lib/errors.js).
  REFUSED_STATUS: ['status', 'the status of a refusal without the device\'s code'],
  LINE_REFUSED_STATUS: ['status', 'the status of a line the device refused'],
};

/** @type {{ [K in keyof typeof TABLE]: number }} */
const LIMITS = /** @type {any} */ (Object.fromEntries(Object.entries(TABLE).map(([name, row]) => [name, row.value])));

export { TABLE, LIMITS, NOT_BOUNDS, KINDS };

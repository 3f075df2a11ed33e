'use strict';
// QVJ framing: compact JSON documents, each followed by the byte 0x04.

const EOT = 0x04;

// Cuts a byte stream into frames. A frame longer than `limit` bytes is
// skipped up to its terminator and reported to onOversize.
class FrameReader {
  constructor(onFrame, limit = 1 << 20, onOversize = () => {}) {
    this.onFrame = onFrame;
    this.onOversize = onOversize;
    this.limit = limit;
    this.chunks = [];
    this.held = 0;
    this.skipping = false;
  }

  push(chunk) {
    let start = 0;
    let end;
    while ((end = chunk.indexOf(EOT, start)) >= 0) {
      let frame = chunk.subarray(start, end);
      start = end + 1;
      if (this.skipping) {
        this.skipping = false;
        continue;
      }
      if (this.held > 0) {
        frame = Buffer.concat([...this.chunks, frame]);
        this.chunks = [];
        this.held = 0;
      }
      if (frame.length > this.limit) {
        this.onOversize();
        continue;
      }
      if (frame.length > 0) this.onFrame(frame);
    }
    if (start < chunk.length && !this.skipping) {
      const rest = chunk.subarray(start);
      if (this.held + rest.length > this.limit) {
        this.chunks = [];
        this.held = 0;
        this.skipping = true;
        this.onOversize();
        return;
      }
      this.chunks.push(rest);
      this.held += rest.length;
    }
  }
}

function encode(message) {
  return Buffer.concat([Buffer.from(JSON.stringify(message), 'utf8'), Buffer.from([EOT])]);
}

module.exports = { FrameReader, encode, EOT };

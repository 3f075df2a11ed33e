'use strict';
// QVJ framing: compact JSON documents, each followed by the byte 0x04.

const EOT = 0x04;

// Cuts a byte stream into frames; holds at most `limit` unterminated bytes.
class FrameReader {
  constructor(onFrame, limit = 1 << 20) {
    this.onFrame = onFrame;
    this.limit = limit;
    this.chunks = [];
    this.held = 0;
  }

  push(chunk) {
    let start = 0;
    let end;
    while ((end = chunk.indexOf(EOT, start)) >= 0) {
      let frame = chunk.subarray(start, end);
      if (this.held > 0) {
        frame = Buffer.concat([...this.chunks, frame]);
        this.chunks = [];
        this.held = 0;
      }
      start = end + 1;
      if (frame.length > 0) this.onFrame(frame);
    }
    if (start < chunk.length) {
      const rest = chunk.subarray(start);
      if (this.held + rest.length > this.limit) {
        this.chunks = [];
        this.held = 0;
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

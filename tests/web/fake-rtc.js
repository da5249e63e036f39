// A stand-in for the receiver page's peer connections and bridge, driven by the test. Each call's stream is a
// real one drawn from a canvas, so the page's videos paint a frame whenever the test draws one; statistics
// come from a clock that only the test moves, so a hold of seconds passes in a few watch rounds.
(() => {
  const rtc = { now: 1000000, pcs: [], posted: [], waiters: [] };
  window.rtc = rtc;
  window.webkit = { messageHandlers: { bridge: { postMessage: (text) => rtc.posted.push(text) } } };

  class FakePeerConnection {
    constructor(config) {
      this.config = config;
      this.connectionState = "new";
      this.packets = 0;
      this.lastPacket = undefined;
      this.candidates = [];
      this.ontrack = this.onicecandidate = this.onconnectionstatechange = null;
      this.localDescription = null;
      rtc.pcs.push(this);
    }
    async setRemoteDescription(d) {
      if (String(d.sdp).startsWith("refuse")) throw new DOMException("refused", "InvalidAccessError");
      this.remote = d;
    }
    async createAnswer() {
      return { type: "answer", sdp: "answer to " + this.remote.sdp };
    }
    async setLocalDescription(d) {
      this.localDescription = d;
    }
    async addIceCandidate(c) {
      this.candidates.push(c);
    }
    close() {
      this.connectionState = "closed";
    }
    async getStats() {
      for (const w of rtc.waiters.splice(0)) w();
      if (this.connectionState === "closed") throw new DOMException("closed", "InvalidStateError");
      const inbound = { id: "in", type: "inbound-rtp", kind: "video", timestamp: rtc.now, packetsReceived: this.packets };
      if (this.lastPacket !== undefined) inbound.lastPacketReceivedTimestamp = this.lastPacket;
      return new Map([["in", inbound]]);
    }

    // What the test does to a call.
    track() {
      this.canvas = document.createElement("canvas");
      this.canvas.width = 64;
      this.canvas.height = 36;
      this.stream = this.canvas.captureStream();
      this.paint();
      this.beat();
      this.ontrack?.({ streams: [this.stream], track: this.stream.getVideoTracks()[0] });
    }
    paint() {
      const g = this.canvas.getContext("2d");
      g.fillStyle = `hsl(${Math.floor(Math.random() * 360)}, 80%, 50%)`;
      g.fillRect(0, 0, 64, 36);
    }
    beat() {
      this.packets++;
      this.lastPacket = rtc.now;
    }
    state(s) {
      this.connectionState = s;
      this.onconnectionstatechange?.();
    }
    candidate(init) {
      this.onicecandidate?.({ candidate: init && { ...init, toJSON: () => init } });
    }
    get closed() {
      return this.connectionState === "closed";
    }
  }
  window.RTCPeerConnection = FakePeerConnection;

  // The next statistics read, or a second of nothing when no watch runs.
  rtc.nextRead = () => new Promise((resolve) => {
    const timer = setTimeout(resolve, 1000);
    rtc.waiters.push(() => {
      clearTimeout(timer);
      resolve();
    });
  });
  // Moves the statistics clock by `ms`, one step per watch round, with a packet on every open call per step
  // when `beats`; the last round's judgement is in when it returns.
  rtc.advance = async (ms, { beats = false, step = 500 } = {}) => {
    for (let t = 0; t < ms; t += step) {
      rtc.now += step;
      if (beats) for (const pc of rtc.pcs) if (!pc.closed) pc.beat();
      await rtc.nextRead();
    }
    await rtc.nextRead();
  };
})();

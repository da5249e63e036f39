const $ = (id) => document.getElementById(id);
// The last part of the page's own address: the join code or the token.
const ownToken = decodeURIComponent(location.pathname.split("/").pop());

function say(text, error, id = "status") {
  $(id).textContent = text;
  $(id).className = error ? "error" : "";
}

// A confirmation that clears itself, so an old "Done." is never read as news.
function flash(text, id = "status") {
  say(text, false, id);
  setTimeout(() => { if ($(id).textContent === text) say("", false, id); }, 2500);
}

// One JSON call; a reply that is not JSON, or no reply at all (status 0), reads as no details.
async function call(method, path, body, bearer, extraHeaders = {}) {
  const headers = Object.assign({}, extraHeaders);
  if (body !== undefined) headers["Content-Type"] = "application/json";
  if (bearer) headers.Authorization = "Bearer " + bearer;
  try {
    const r = await fetch(path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    let json = {};
    try { json = await r.json(); } catch (e) { /* no details */ }
    return { status: r.status, json };
  } catch (e) {
    return { status: 0, json: {} };
  }
}

function refusal(r, texts) {
  return texts[r.json.error] || (r.status === 0 ? "Can't reach the service. Check your connection."
                                                : "Something went wrong. Please try again.");
}

// Runs one press at a time: a second press while the first is still out is dropped.
function oneAtATime(action) {
  let out = false;
  return async (...args) => {
    if (out) return;
    out = true;
    try { await action(...args); } finally { out = false; }
  };
}

// A socket to the service at a path relative to the page, so a path prefix in front of the service is kept.
function openSocket(path) {
  const url = new URL(path, location.href);
  url.protocol = url.protocol === "https:" ? "wss:" : "ws:";
  return new WebSocket(url);
}

// Keeps a page's socket open across outages. A socket that closes is opened again after a pause that grows
// to 10 s, or at once when the page comes back into view or online. Only the service refusing the page's
// secret, which `refused()` asks over HTTP when a socket fails to open, gives up.
function keepSocket(path, on) {
  let socket = null;
  let timer = null;
  let attempt = 0;
  let stopped = false;

  function connect() {
    timer = null;
    if (stopped) return;
    const s = openSocket(path);
    let opened = false;
    socket = s;
    s.onopen = () => {
      opened = true;
      attempt = 0;
      on.open();
    };
    s.onmessage = (e) => on.message(e.data);
    s.onclose = async () => {
      if (socket !== s || stopped) return;
      socket = null;
      if (!opened && await on.refused()) {
        stopped = true;
        on.gone();
        return;
      }
      if (stopped) return;
      on.lost();
      const pause = Math.min(10000, 1000 * 2 ** attempt++) * (0.75 + Math.random() * 0.5);
      timer = setTimeout(connect, pause);
    };
  }

  function now() {
    if (timer !== null && !stopped) {
      clearTimeout(timer);
      connect();
    }
  }
  document.addEventListener("visibilitychange", () => { if (!document.hidden) now(); });
  window.addEventListener("online", now);
  connect();
  return {
    send(frame) {
      if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(frame));
    },
    stop() {
      stopped = true;
      clearTimeout(timer);
      if (socket) socket.close();
    },
  };
}

// A banner with a title and a line, written as text; empty hides it. Unchanged texts are left alone, so a
// screen reader announces a change once.
function banner(kind, title, line) {
  const b = $("banner");
  const key = kind + "\n" + title + "\n" + line;
  if (b.dataset.key === key) return;
  b.dataset.key = key;
  b.className = "banner " + kind;
  b.textContent = "";
  if (!title) return;
  const strong = document.createElement("strong");
  strong.textContent = title;
  b.appendChild(strong);
  if (line) {
    const span = document.createElement("span");
    span.textContent = line;
    b.appendChild(span);
  }
}

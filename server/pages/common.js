const $ = (id) => document.getElementById(id);
// The last part of the page's own address: the join code or the token.
const ownToken = decodeURIComponent(location.pathname.split("/").pop());

function say(text, error, id = "status") {
  $(id).textContent = text;
  $(id).className = error ? "error" : "";
}

// One JSON call; a reply that is not JSON, or no reply at all (status 0), reads as no details.
async function call(method, path, body, bearer) {
  const headers = {};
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

// A socket to the service at a path relative to the page, so a path prefix in front of the service is kept.
function openSocket(path) {
  const url = new URL(path, location.href);
  url.protocol = url.protocol === "https:" ? "wss:" : "ws:";
  return new WebSocket(url);
}

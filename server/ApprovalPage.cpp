#include "ApprovalPage.h"

namespace Zadizo {

namespace {
// Plain HTML and script that Chromium 102 runs; every text from the service is set with textContent.
// Addresses are relative, so the page also works behind a proxy that serves the service under a path.
const char kPage[] = R"HTML(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Sign in to Zadizo</title>
<style>
  body { font-family: system-ui, sans-serif; background: #f4f4f6; color: #1b1b1f; margin: 0; }
  main { max-width: 24rem; margin: 4rem auto; background: #fff; border-radius: 12px; padding: 2rem;
         box-shadow: 0 2px 12px rgba(0,0,0,.08); }
  h1 { font-size: 1.25rem; margin: 0 0 1rem; }
  label { display: block; font-size: .85rem; margin: .75rem 0 .25rem; }
  input { width: 100%; box-sizing: border-box; padding: .5rem; font-size: 1rem; border: 1px solid #c8c8d0;
          border-radius: 6px; }
  #code { font-family: ui-monospace, monospace; letter-spacing: .15em; text-transform: uppercase; }
  .buttons { display: flex; gap: .5rem; margin-top: 1.25rem; }
  button { flex: 1; padding: .6rem; font-size: 1rem; border-radius: 6px; border: 1px solid #c8c8d0;
           background: #fff; cursor: pointer; }
  button.primary { background: #3b3bd6; border-color: #3b3bd6; color: #fff; }
  #status { margin-top: 1rem; min-height: 1.5em; }
  #status.error { color: #b00020; }
</style>
</head>
<body>
<main>
  <h1>Sign in to Zadizo on your computer</h1>
  <p>Check that the code matches the one your computer shows.</p>
  <form id="form" autocomplete="on">
    <label for="code">Code</label>
    <input id="code" name="code" required autocomplete="off">
    <label for="email">E-mail</label>
    <input id="email" name="email" type="email" autocomplete="username">
    <label for="password">Password</label>
    <input id="password" name="password" type="password" autocomplete="current-password">
    <div class="buttons">
      <button type="button" id="deny">Deny</button>
      <button type="submit" id="approve" class="primary">Approve</button>
    </div>
  </form>
  <p id="status" role="status"></p>
</main>
<script nonce="@NONCE@">
(function () {
  var csrf = "@CSRF@";
  var form = document.getElementById("form");
  var status = document.getElementById("status");
  var code = new URLSearchParams(location.search).get("code");
  if (code) document.getElementById("code").value = code;
  var messages = {
    unknown_code: "That code is not known. Check it against your computer.",
    expired_code: "That code has expired. Start signing in again on your computer.",
    already_decided: "That code has already been used.",
    invalid_login: "The e-mail or password is not right.",
    too_many_attempts: "Too many failed tries. Wait a few minutes and try again.",
    forbidden: "This page has expired. Reload it and try again."
  };
  function show(text, isError) {
    status.textContent = text;
    status.className = isError ? "error" : "";
  }
  function send(decision) {
    var body = {
      userCode: document.getElementById("code").value,
      email: document.getElementById("email").value,
      password: document.getElementById("password").value,
      decision: decision
    };
    show("…", false);
    fetch("device/decide", {
      method: "POST",
      credentials: "same-origin",
      headers: { "Content-Type": "application/json", "X-Zadizo-CSRF": csrf },
      body: JSON.stringify(body)
    }).then(function (r) {
      return r.json().then(function (j) { return { ok: r.ok, body: j }; });
    }).then(function (r) {
      if (r.ok && r.body.result === "approved") {
        show("Signed in as " + r.body.name + ". You can go back to your computer.", false);
        form.hidden = true;
      } else if (r.ok) {
        show("Sign-in denied. You can close this page.", false);
        form.hidden = true;
      } else {
        show(messages[r.body.error] || "Something went wrong. Try again.", true);
      }
    }).catch(function () { show("The service cannot be reached. Try again.", true); });
  }
  form.addEventListener("submit", function (e) { e.preventDefault(); send("approve"); });
  document.getElementById("deny").addEventListener("click", function () { send("deny"); });
})();
</script>
</body>
</html>
)HTML";
} // namespace

QByteArray ApprovalPage::html(const QString& csrf, const QString& nonce)
{
    QByteArray page(kPage);
    page.replace("@CSRF@", csrf.toLatin1());
    page.replace("@NONCE@", nonce.toLatin1());
    return page;
}

} // namespace Zadizo

// Registers the offline precache worker once the page has loaded. Where the runtime refuses it
// (no service workers, or a scheme that may not host one) the page simply works without it.
if ("serviceWorker" in navigator) {
  window.addEventListener("load", function () {
    navigator.serviceWorker.register("/sw.js", { scope: "/" }).catch(function () {});
  });
}

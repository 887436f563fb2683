#pragma once
// The scripts every page of the browser gets.

namespace platform::web::detail {

// Main world: window.chrome.webview with postMessage and the "message" event. A message crosses
// to the isolated world as a DOM attribute during one synchronous event, so that the origin is
// read there, where the page cannot change what the script sees.
inline constexpr const char* kPageApi = R"JS(
(function () {
  if (window.chrome && window.chrome.webview) return;
  var listeners = [];
  var webview = {
    postMessage: function (message) {
      var text = JSON.stringify(message);
      if (text === undefined) throw new TypeError('the message cannot be sent');
      var root = document.documentElement;
      if (!root) throw new Error('the document is not ready');
      root.setAttribute('data-webview-post', (typeof message === 'string' ? 's' : 'j') + text);
      try { document.dispatchEvent(new Event('webview-post')); }
      finally { root.removeAttribute('data-webview-post'); }
    },
    addEventListener: function (type, listener) {
      if (type === 'message' && typeof listener === 'function' && listeners.indexOf(listener) < 0)
        listeners.push(listener);
    },
    removeEventListener: function (type, listener) {
      var i = listeners.indexOf(listener);
      if (type === 'message' && i >= 0) listeners.splice(i, 1);
    }
  };
  Object.defineProperty(webview, '__deliver', {
    value: function (data) {
      var event = { type: 'message', data: data, source: webview };
      listeners.slice().forEach(function (listener) {
        try { listener(event); } catch (e) { setTimeout(function () { throw e; }); }
      });
    }
  });
  window.chrome = window.chrome || {};
  window.chrome.webview = webview;
})();
)JS";

// Isolated world, after the web channel's own script: forwards posts with the page's origin and
// reports DOMContentLoaded.
inline constexpr const char* kIsolatedBridge = R"JS(
(function () {
  var bridge = null, queue = [];
  document.addEventListener('webview-post', function () {
    var root = document.documentElement;
    var value = root ? root.getAttribute('data-webview-post') : null;
    if (!value) return;
    var item = [location.origin, value.charAt(0), value.substring(1)];
    if (bridge) bridge.post(item[0], item[1], item[2]); else queue.push(item);
  }, true);
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.webviewBridge;
    queue.forEach(function (item) { bridge.post(item[0], item[1], item[2]); });
    queue = [];
    if (document.readyState === 'loading')
      document.addEventListener('DOMContentLoaded', function () { bridge.domReady(); });
    else
      bridge.domReady();
  });
})();
)JS";

}  // namespace platform::web::detail

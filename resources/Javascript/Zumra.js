/* Page-to-program channel of every page the program builds. Loaded after
   qrc:///qtwebchannel/qwebchannel.js; messages sent before the channel is
   ready are queued and delivered in order once it is. */
(function () {
  "use strict";
  var bridge = null;
  var queue = [];

  function flush() {
    while (bridge && queue.length) {
      var call = queue.shift();
      bridge.receive(call[0], call[1]);
    }
  }

  window.executeInZumra = function (type, jsonText) {
    queue.push([String(type), String(jsonText)]);
    flush();
  };

  if (typeof QWebChannel === "function" && window.qt && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.zumra || null;
      flush();
    });
  }
}());

/* Sends one page message; its type is also passed as the method name. */
function sendDataJSON(obj) {
  "use strict";
  executeInZumra(obj.type, JSON.stringify(obj));
}

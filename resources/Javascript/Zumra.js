/* Page-to-program channel of every page the program builds, and the helpers
   all its page scripts share. Loaded after qrc:///qtwebchannel/qwebchannel.js;
   messages sent before the channel is ready are queued and delivered in order
   once it is. */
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

/* The theme's header colour, '#rrggbb'. Header bands take it as their fill
   with a text colour that reads on it; text, borders and buttons take an
   accent of the same hue kept dark enough to read on a light page. */
function applyHeaderColour(colour) {
  "use strict";
  var m = /^#?([0-9a-f]{6})$/i.exec(String(colour));
  if (!m) {
    return;
  }
  var n = parseInt(m[1], 16);
  var r = (n >> 16) / 255, g = ((n >> 8) & 255) / 255, b = (n & 255) / 255;
  function linear(c) {
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  }
  var luminance = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  var max = Math.max(r, g, b), min = Math.min(r, g, b), l = (max + min) / 2, h = 0, s = 0;
  if (max !== min) {
    var d = max - min;
    s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    h *= 60;
  }
  var style = document.documentElement.style;
  style.setProperty("--theme-color", "#" + m[1]);
  style.setProperty("--theme-text", luminance > 0.45 ? "#1f1f1f" : "#ffffff");
  // Greys stay grey; colours keep enough saturation to still read as the theme.
  var accentS = s < 0.08 ? 0 : Math.max(s, 0.45);
  style.setProperty("--accent-color", "hsl(" + Math.round(h) + ", " + Math.round(accentS * 100) + "%, " +
                    Math.round(Math.min(l, 0.36) * 100) + "%)");
}

/* The theme colours the program passes to every page. target: 'body' or 'header';
   colour: '#rrggbb'. */
function setBackgroundColor(target, colour) {
  "use strict";
  if (target === "body") {
    document.documentElement.style.setProperty("--body-color", colour);
    document.body.style.backgroundColor = colour;
  } else if (target === "header") {
    applyHeaderColour(colour);
  }
}

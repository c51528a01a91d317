/* Page-to-program channel of every page the program builds, and the helpers
   all its page scripts share. The program gives it Qt's channel library;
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
   with whichever text colour reads better on it; text, borders and buttons
   take an accent of the same hue kept dark enough to read on a light page. */
function applyHeaderColour(colour) {
  "use strict";
  var m = /^#?([0-9a-f]{6})$/i.exec(String(colour));
  if (!m) {
    return;
  }
  function linear(c) {
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  }
  function luminanceOf(r, g, b) {
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  }
  // The colour CSS makes of hsl(hue, s, l), each channel 0 to 1.
  function hslChannels(hue, sat, light) {
    var c = (1 - Math.abs(2 * light - 1)) * sat, x = c * (1 - Math.abs((hue / 60) % 2 - 1)), base = light - c / 2;
    var rgb = hue < 60 ? [c, x, 0] : hue < 120 ? [x, c, 0] : hue < 180 ? [0, c, x] :
              hue < 240 ? [0, x, c] : hue < 300 ? [x, 0, c] : [c, 0, x];
    return rgb.map(function (v) { return Math.round((v + base) * 255) / 255; });
  }
  var n = parseInt(m[1], 16);
  var r = (n >> 16) / 255, g = ((n >> 8) & 255) / 255, b = (n & 255) / 255;
  var luminance = luminanceOf(r, g, b);
  var max = Math.max(r, g, b), min = Math.min(r, g, b), l = (max + min) / 2, h = 0, s = 0;
  if (max !== min) {
    var d = max - min;
    s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    h *= 60;
  }
  var style = document.documentElement.style;
  style.setProperty("--theme-color", "#" + m[1]);
  // Contrast ratios of white and of #1f1f1f (luminance 0.0137) on the band.
  var whiteContrast = 1.05 / (luminance + 0.05), darkContrast = (luminance + 0.05) / 0.0637;
  style.setProperty("--theme-text", darkContrast >= whiteContrast ? "#1f1f1f" : "#ffffff");
  // Greys stay grey; colours keep enough saturation to still read as the theme. The
  // lightness drops until the accent reads on the lightest page colour (contrast 4.5 on
  // a luminance of 0.89 needs 0.15 at most).
  var hue = Math.round(h) % 360, sat = Math.round((s < 0.08 ? 0 : Math.max(s, 0.45)) * 100);
  var light = Math.round(Math.min(l, 0.36) * 100);
  while (light > 0 && luminanceOf.apply(null, hslChannels(hue, sat / 100, light / 100)) > 0.15) {
    light -= 1;
  }
  style.setProperty("--accent-color", "hsl(" + hue + ", " + sat + "%, " + light + "%)");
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

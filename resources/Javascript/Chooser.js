/* Page script of the appearance choosers (MCQ emoji and page font size).
   Each radio group sends its name as the message type and the chosen value
   as "selection"; sendDataJSON comes from Zumra.js. */

/* The program's font-size menu: checks the row of that size as a click
   would, so an unchecked row sends its message and a checked one nothing. */
function selectFontSizeRadioButton(id) {
  "use strict";
  var radio = document.getElementById(id);
  if (radio) {
    radio.click();
  }
}

(function () {
  "use strict";

  function highlight(radio) {
    var row = radio.closest(".div-tablerow");
    if (!row || !row.parentNode) {
      return;
    }
    Array.prototype.forEach.call(row.parentNode.children, function (sibling) {
      sibling.classList.remove("row-selected");
    });
    row.classList.add("row-selected");
  }

  function start() {
    Array.prototype.forEach.call(document.querySelectorAll("input[type='radio']"), function (radio) {
      radio.addEventListener("change", function () {
        highlight(radio);
        sendDataJSON({ type: radio.getAttribute("name"), selection: radio.getAttribute("value") });
      });
    });
    // No Back or Reload from a context menu: the chooser is the whole page.
    document.addEventListener("contextmenu", function (e) {
      e.preventDefault();
    });
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start);
  } else {
    start();
  }
}());

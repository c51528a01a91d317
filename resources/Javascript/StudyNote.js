/* Page script of the study notes and of the pages built from the same
   template (related concepts, the concept pop-up, contributors). The program
   calls the global functions below; the page talks back through
   executeInZumra, which the viewer provides. */

/* Sends one page message: the type is also passed as the method name. */
function sendDataJSON(obj) {
  "use strict";
  if (typeof executeInZumra === "function") {
    executeInZumra(obj.type, JSON.stringify(obj));
  }
}

/* factor: text such as '1.2'; rescales the note without a reload. */
function SN_setBodyFontSize(factor) {
  "use strict";
  var f = parseFloat(factor);
  if (!isNaN(f) && f > 0) {
    document.body.style.fontSize = f + "em";
  }
}

/* Links to concepts of other topics: anchors of class "gotosection" carrying
   data-conceptid. While switched on, following one asks the program to open
   that concept's note. */
function toggleLinkGoToSection(on) {
  "use strict";
  document.body.classList.toggle("gotosection-on", !!on);
}

/* Shows or hides the definition links that addLinkNewWindow made. */
function toggleLinkNewWindow(on) {
  "use strict";
  document.body.classList.toggle("nolinks", !on);
}

/* Turns the given words inside the element with id blockId into definition
   links. words: JSON text (or array) of {"word", "conceptid"}, longest word
   first, each word still HTML-escaped. A concept's own section is left alone
   so a title does not link to itself. */
function addLinkNewWindow(blockId, words) {
  "use strict";
  var block = document.getElementById(blockId);
  var list = typeof words === "string" ? JSON.parse(words) : words;
  if (!block || !Array.isArray(list)) {
    return;
  }
  var decoder = document.createElement("textarea");
  var skip = { A: 1, H1: 1, H2: 1, H3: 1, SCRIPT: 1, STYLE: 1, TEXTAREA: 1, BUTTON: 1 };

  function insideSkipped(node) {
    for (var el = node.parentNode; el && el !== block; el = el.parentNode) {
      if (skip[el.nodeName]) {
        return true;
      }
    }
    return false;
  }

  function ownSection(node, id) {
    for (var el = node.parentNode; el && el !== block; el = el.parentNode) {
      if (el.id === "C" + id) {
        return true;
      }
    }
    return false;
  }

  list.forEach(function (item) {
    decoder.innerHTML = String(item.word);
    var text = decoder.value;
    var id = parseInt(item.conceptid, 10);
    if (!text || isNaN(id)) {
      return;
    }
    var escaped = text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    var re = new RegExp("(^|[^\\w])(" + escaped + ")(?![\\w])", "i");
    var walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    var nodes = [];
    while (walker.nextNode()) {
      nodes.push(walker.currentNode);
    }
    nodes.forEach(function (node) {
      if (insideSkipped(node) || ownSection(node, id)) {
        return;
      }
      var m = re.exec(node.nodeValue);
      if (!m) {
        return;
      }
      var start = m.index + m[1].length;
      var hit = node.splitText(start);
      hit.splitText(m[2].length);
      var a = document.createElement("a");
      a.className = "linknewwindow";
      a.setAttribute("data-conceptid", String(id));
      hit.parentNode.replaceChild(a, hit);
      a.appendChild(hit);
    });
  });
}

(function () {
  "use strict";

  // Group list: choosing a group shows that group's concepts in the
  // concept list, whose entries carry the group as a class.
  function showGroup(groupClass) {
    var entries = document.querySelectorAll("#conceptnav a");
    Array.prototype.forEach.call(entries, function (a) {
      a.classList.toggle("hidden", !a.classList.contains(groupClass));
    });
    var groups = document.querySelectorAll("#groupnav a");
    Array.prototype.forEach.call(groups, function (a) {
      a.classList.toggle("active", a.getAttribute("href") === "#" + groupClass);
    });
  }

  document.addEventListener("click", function (e) {
    var link = e.target.closest ? e.target.closest("button.snlinkbutton") : null;
    if (link) {
      sendDataJSON({ type: "studynotelink", sntype: link.getAttribute("data-sntype") || "",
                     link: link.getAttribute("data-link") || "" });
      return;
    }
    var a = e.target.closest ? e.target.closest("a") : null;
    if (!a) {
      return;
    }
    if (a.classList.contains("linknewwindow")) {
      e.preventDefault();
      if (!document.body.classList.contains("nolinks")) {
        sendDataJSON({ type: "SN_linknewwindow", id: parseInt(a.getAttribute("data-conceptid"), 10) });
      }
      return;
    }
    if (a.classList.contains("gotosection")) {
      e.preventDefault();
      if (document.body.classList.contains("gotosection-on")) {
        sendDataJSON({ type: "SN_linkgotosection", id: parseInt(a.getAttribute("data-conceptid"), 10) });
      }
      return;
    }
    // Links inside the note scroll by script: a changed address would count as another
    // load of the page.
    var href = a.getAttribute("href") || "";
    if (href.charAt(0) === "#" && href.length > 1) {
      e.preventDefault();
      if (a.closest("#groupnav")) {
        showGroup(href.substring(1));
      }
      var target = document.getElementById(href.substring(1));
      if (target) {
        target.scrollIntoView();
      }
    }
  });

  // A diagram whose picture cannot be read gives way to a short line naming it.
  function replaceBroken(img) {
    if (!img.parentNode) {
      return;
    }
    var note = document.createElement("p");
    note.className = "diagram-missing";
    note.textContent = "Diagram not available" + (img.alt ? ": " + img.alt : "");
    img.parentNode.replaceChild(note, img);
  }
  Array.prototype.forEach.call(document.querySelectorAll("img.diagram-maxwidth600"), function (img) {
    if (img.complete && img.naturalWidth === 0) {
      replaceBroken(img);
    } else {
      img.addEventListener("error", function () { replaceBroken(img); });
    }
  });

  var first = document.querySelector("#groupnav a");
  if (first) {
    showGroup((first.getAttribute("href") || "#").substring(1));
  }
}());

/* Page script of the list pages (question lists, papers, search results,
   tests and the message page). The program calls the global functions
   below; the rows report presses through sendDataJSON (Zumra.js). */

/* The rows just added to a long list (its elements), while what the page's scripts did to the
   rows before is done to them: LL_each then looks at those rows only. */
var LL_scope = null;

function LL_each(selector, fn, root) {
  "use strict";
  if (!root && LL_scope) {
    LL_scope.forEach(function (node) {
      if (node.matches(selector)) {
        fn(node);
      }
      Array.prototype.forEach.call(node.querySelectorAll(selector), fn);
    });
    return;
  }
  Array.prototype.forEach.call((root || document).querySelectorAll(selector), fn);
}

/* What a script did to every row of the list, by name, to be done again to rows that come
   later (the newest call of each). */
var LL_rowScripts = new Map();

/* A tick or an answer mirrored from another page for a row of a long list that has not come
   yet: the row takes it as it comes (set by the body's parts below). */
var LL_tickComing = function () { "use strict"; };
var LL_answerComing = function () { "use strict"; };

/* The elements that make up the entry of one tick box: its row, and for
   MCQs the rows after it and the reason, for concepts the answer section. */
function LL_entryElements(box) {
  "use strict";
  var row = box.closest(".div-tablerow");
  if (!row) {
    return [];
  }
  var parts = [row];
  var kind = (box.getAttribute("data-id") || "").split("-")[0];
  if (kind === "MCQ") {
    for (var next = row.nextElementSibling; next; next = next.nextElementSibling) {
      parts.push(next);
    }
    var reason = document.getElementById("reason" + box.getAttribute("data-id").substring(4));
    if (reason) {
      parts.push(reason);
    }
  } else if (kind === "Concept") {
    var answer = document.getElementById("concept" + box.getAttribute("data-id").substring(8));
    if (answer) {
      parts.push(answer);
    }
  }
  return parts;
}

/* The tick boxes of a body's later parts, by the element they will stand in, while those
   parts are still to come: Map of element to {total, done}. */
var LL_boxesComing = new Map();

/* Keeps data-completed and data-total of every header counter current. */
function LL_updateCounters() {
  "use strict";
  function count(root, counter) {
    if (!counter) {
      return;
    }
    var boxes = root.querySelectorAll(".chkbox input[type='checkbox'][data-id]");
    var done = 0;
    Array.prototype.forEach.call(boxes, function (b) {
      if (b.checked) {
        done += 1;
      }
    });
    // Rows of a body still coming count where they will stand.
    var coming = LL_boxesComing.get(root);
    counter.setAttribute("data-completed", String(done + (coming ? coming.done : 0)));
    counter.setAttribute("data-total", String(boxes.length + (coming ? coming.total : 0)));
  }
  LL_each(".subtopicgroup", function (g) {
    count(g, g.querySelector(".subtopiccompleted"));
  });
  LL_each(".globalsearchsection", function (s) {
    count(s, s.querySelector(".globalsearchcompleted"));
  });
  var area = document.getElementById("data-area") || document.body;
  count(area, document.querySelector(".topiccompleted"));
}

/* factor: text such as '1.2'; rescales the page without a reload. */
function LL_setBodyFontSize(factor) {
  "use strict";
  var f = parseFloat(factor);
  if (!isNaN(f) && f > 0) {
    document.body.style.fontSize = f + "em";
  }
}

/* Mirrors a tick made on another page: id such as 'LO-12', ticked boolean. */
function toggleCheckbox(id, ticked) {
  "use strict";
  LL_tickComing(String(id), !!ticked);
  LL_each(".chkbox input[type='checkbox']", function (box) {
    if (box.getAttribute("data-id") === id) {
      box.checked = !!ticked;
    }
  });
  LL_updateCounters();
  LL_applyHiding();
}

/* Mirrors an MCQ answer chosen on another page. */
function toggleRadioButton(mcqid, answer) {
  "use strict";
  LL_answerComing(String(mcqid), String(answer));
  LL_each("input[type='radio'][name='selectedanswer" + mcqid + "']", function (radio) {
    radio.checked = radio.value === answer;
  });
  LL_showResult(String(mcqid));
}

/* Shows the result pictures of an MCQ entry for the answer now chosen. */
function LL_showResult(mcqid) {
  "use strict";
  var box = document.getElementById("MCQ-" + mcqid);
  var chosen = document.querySelector("input[type='radio'][name='selectedanswer" + mcqid + "']:checked");
  LL_each("input[type='radio'][name='selectedanswer" + mcqid + "']", function (radio) {
    var option = radio.closest(".div-tablerow");
    if (option) {
      option.classList.toggle("chosen", radio.checked);
    }
  });
  var cell = box && box.closest(".div-tablerow") ? box.closest(".div-tablerow").querySelector(".emoji") : null;
  if (!cell) {
    return;
  }
  cell.classList.remove("correct", "incorrect");
  if (chosen && !document.body.classList.contains("test-running")) {
    var right = (box.getAttribute("data-answer") || "").toUpperCase() === chosen.value.toUpperCase();
    cell.classList.add(right ? "correct" : "incorrect");
  }
}

var LL_hideKinds = {};

function LL_applyHiding() {
  "use strict";
  LL_rowScripts.set("hiding", LL_applyHiding);
  LL_each(".ll-done-hidden", function (el) {
    el.classList.remove("ll-done-hidden");
  });
  LL_each(".chkbox input[type='checkbox'][data-id]", function (box) {
    var kind = box.getAttribute("data-id").split("-")[0];
    if (LL_hideKinds[kind] && box.checked) {
      LL_entryElements(box).forEach(function (el) {
        el.classList.add("ll-done-hidden");
      });
    }
  });
}

function LL_hideCompleted(kind, hide) {
  "use strict";
  LL_hideKinds[kind] = !!hide;
  LL_applyHiding();
}

function hideCompletedLOs(hide) { "use strict"; LL_hideCompleted("LO", hide); }
function hideCompletedMCQs(hide) { "use strict"; LL_hideCompleted("MCQ", hide); }
function hideCompletedSAQs(hide) { "use strict"; LL_hideCompleted("SAQ", hide); }

/* Opens or closes the related-question block named by the button. */
function expandQuestionGroup(button, open) {
  "use strict";
  var group = document.getElementById(button.getAttribute("data-qgroupid"));
  if (!group) {
    return;
  }
  var show = typeof open === "boolean" ? open : group.classList.contains("qgroup-collapsed");
  group.classList.toggle("qgroup-collapsed", !show);
  button.setAttribute("aria-expanded", show ? "true" : "false");
  Array.prototype.forEach.call(button.classList, function (c) {
    if (/^qgb\d?$/.test(c)) {
      button.classList.toggle(c + "-active", show);
    }
  });
}

function toggleAllQuestionGroups(expand) {
  "use strict";
  LL_rowScripts.set("groups", function () { toggleAllQuestionGroups(expand); });
  LL_each(".qgroupbutton", function (button) {
    expandQuestionGroup(button, !!expand);
  });
}

function LL_toggleBlock(button, id) {
  "use strict";
  var block = document.getElementById(id);
  if (!block) {
    return;
  }
  var open = !block.classList.contains("shown");
  block.classList.toggle("shown", open);
  button.classList.toggle("active", open);
  button.setAttribute("aria-expanded", open ? "true" : "false");
}

function toggleShowMore(button, id) { "use strict"; LL_toggleBlock(button, id); }
function toggleConcept(button, id) { "use strict"; LL_toggleBlock(button, id); }
function showReason(button, id) { "use strict"; LL_toggleBlock(button, id); }

/* Self-scoring of a concept: "nailed" ticks it, "bombed" clears it. */
function conceptAnswer(id, which) {
  "use strict";
  var nailed = document.getElementById("nailed" + id);
  var bombed = document.getElementById("bombed" + id);
  if (nailed) {
    nailed.classList.toggle("nailed-active", which === "nailed");
  }
  if (bombed) {
    bombed.classList.toggle("bombed-active", which === "bombed");
  }
  var box = document.getElementById("Concept-" + id);
  if (box) {
    box.checked = which === "nailed";
    sendDataJSON({ type: "checkbox", id: box.getAttribute("data-id"), completed: box.checked ? "t" : "f" });
    LL_updateCounters();
  }
}

/* Ends a test on the page: answers and hidden cells appear; an MCQ test
   reports its counts. A review passes true and reports nothing. */
function endTest(review) {
  "use strict";
  document.body.classList.remove("test-running");
  document.body.classList.add("test-ended");
  var mcqs = document.querySelectorAll(".testchkbox input[data-id^='MCQ-']");
  if (!mcqs.length) {
    return;
  }
  var correct = 0;
  var answered = 0;
  Array.prototype.forEach.call(mcqs, function (box) {
    var id = box.getAttribute("data-id").substring(4);
    var chosen = document.querySelector("input[type='radio'][name='selectedanswer" + id + "']:checked");
    if (chosen) {
      answered += 1;
      if (chosen.value.toUpperCase() === (box.getAttribute("data-answer") || "").toUpperCase()) {
        correct += 1;
      }
    }
    LL_showResult(id);
  });
  /* A review on the statistics page only shows the results. */
  if (review !== true && !document.querySelector(".teststatistics")) {
    sendDataJSON({ type: "mcqtest", correctcount: correct, answeredcount: answered, totalcount: mcqs.length });
  }
}

/* Reports how many concepts of a concept test the user ticked as known. */
function scoreConceptTest() {
  "use strict";
  var boxes = document.querySelectorAll(".chkbox input[data-id^='Concept-']");
  var correct = 0;
  Array.prototype.forEach.call(boxes, function (b) {
    if (b.checked) {
      correct += 1;
    }
  });
  sendDataJSON({ type: "concepttest", correctcount: correct, totalcount: boxes.length });
}

/* keywords: JSON text of [{"keyword", "meaning"}], both HTML-escaped. Each
   keyword in the SAQ texts gets its meaning as a hover note. */
function addSAQKeywordTooltips(keywords) {
  "use strict";
  var list = typeof keywords === "string" ? JSON.parse(keywords) : keywords;
  if (!Array.isArray(list)) {
    return;
  }
  LL_rowScripts.set("keywords", function () { addSAQKeywordTooltips(list); });
  var decoder = document.createElement("textarea");
  function plain(html) {
    decoder.innerHTML = String(html).replace(/<br>\n?/g, "\n");
    return decoder.value;
  }
  list.sort(function (a, b) { return String(b.keyword).length - String(a.keyword).length; });
  list.forEach(function (item) {
    var word = plain(item.keyword);
    if (!word) {
      return;
    }
    var escaped = word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    var re = new RegExp("(^|[^\\w])(" + escaped + ")(?![\\w])", "i");
    LL_each(".SAQ label", function (label) {
      var walker = document.createTreeWalker(label, NodeFilter.SHOW_TEXT);
      var nodes = [];
      while (walker.nextNode()) {
        if (!walker.currentNode.parentNode.closest(".saqkeyword, button")) {
          nodes.push(walker.currentNode);
        }
      }
      nodes.forEach(function (node) {
        var m = re.exec(node.nodeValue);
        if (!m) {
          return;
        }
        var hit = node.splitText(m.index + m[1].length);
        hit.splitText(m[2].length);
        var span = document.createElement("span");
        span.className = "saqkeyword";
        span.setAttribute("data-keyword", word);
        span.title = plain(item.meaning);
        hit.parentNode.replaceChild(span, hit);
        span.appendChild(hit);
      });
    });
  });
}

/* term: the search text as the program stores it (HTML-escaped). Every place the
   text stands in the hit list is marked; "%" and "_" are the search's wildcards, so
   the pieces between "%" are marked and "_" stands for any one character. */
function TextHighlighting(term) {
  "use strict";
  var decoder = document.createElement("textarea");
  decoder.innerHTML = String(term);
  var pieces = decoder.value.split("%").filter(function (piece) {
    return piece.replace(/_/g, "").trim().length > 0;
  });
  if (!pieces.length) {
    return;
  }
  var pattern = pieces.map(function (piece) {
    return piece.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/_/g, "[\\s\\S]");
  }).join("|");
  var re = new RegExp(pattern, "gi");
  var root = document.getElementById("data-area") || document.body;
  LL_each("mark.searchhighlight", function (mark) {
    mark.replaceWith(document.createTextNode(mark.textContent));
  }, root);
  root.normalize();
  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  var nodes = [];
  while (walker.nextNode()) {
    var parent = walker.currentNode.parentNode;
    if (!parent.closest("script, style, textarea, .globalsearchheader")) {
      nodes.push(walker.currentNode);
    }
  }
  nodes.forEach(function (node) {
    var text = node.nodeValue;
    re.lastIndex = 0;
    var m = re.exec(text);
    if (!m) {
      return;
    }
    var fragment = document.createDocumentFragment();
    var at = 0;
    while (m) {
      if (m[0].length === 0) {
        re.lastIndex += 1;
      } else {
        fragment.appendChild(document.createTextNode(text.slice(at, m.index)));
        var mark = document.createElement("mark");
        mark.className = "searchhighlight";
        mark.textContent = m[0];
        fragment.appendChild(mark);
        at = m.index + m[0].length;
      }
      m = re.exec(text);
    }
    fragment.appendChild(document.createTextNode(text.slice(at)));
    node.parentNode.replaceChild(fragment, node);
  });
}

/* The global search's section in view: the last whose top has reached the top of the
   window. At the end of the list, where a short last section never reaches the top, the
   section whose button was pressed last stays the one shown while any of it is in view.
   The page tells the program each time this changes as the list scrolls, whatever scrolled
   it: the engine's own scroll reports reach the program late, or not at all when a scroll
   ends where the last one it heard of stood. */
var GS_chosen = "";
var GS_told = "";

function GS_shownSection() {
  "use strict";
  var sections = document.querySelectorAll(".globalsearchsection");
  if (!sections.length) {
    return "";
  }
  var shown = sections[0];
  for (var i = 0; i < sections.length && sections[i].getBoundingClientRect().top <= 1; ++i) {
    shown = sections[i];
  }
  var atEnd = window.innerHeight + window.pageYOffset >= document.documentElement.scrollHeight - 1;
  var kept = GS_chosen ? document.getElementById(GS_chosen) : null;
  if (atEnd && kept && kept.getBoundingClientRect().top < window.innerHeight) {
    return GS_chosen;
  }
  return shown.id;
}

/* id: the section whose button was pressed; the section shown is told again at the next
   scroll, since the program selected the pressed one meanwhile. */
function GS_choose(id) {
  "use strict";
  GS_chosen = String(id || "");
  GS_told = "";
}

function GS_tellShownSection() {
  "use strict";
  var shown = GS_shownSection();
  if (shown && shown !== GS_told) {
    GS_told = shown;
    sendDataJSON({ type: "GS_shownsection", section: shown });
  }
}

/* The smallest "$" the global search's scroll call needs:
   $('html, body').animate({scrollTop: $('#id').offset().top}, ms). */
if (typeof window.$ !== "function") {
  window.$ = function (selector) {
    "use strict";
    var first = document.querySelector(selector);
    return {
      offset: function () {
        var r = first ? first.getBoundingClientRect() : { top: 0, left: 0 };
        return { top: r.top + window.pageYOffset, left: r.left + window.pageXOffset };
      },
      animate: function (props) {
        if (props && typeof props.scrollTop === "number") {
          window.scrollTo({ top: props.scrollTop, behavior: "smooth" });
        }
        return this;
      }
    };
  };
}

(function () {
  "use strict";

  function data(el, name) {
    return el.getAttribute("data-" + name) || "";
  }

  document.addEventListener("change", function (e) {
    var input = e.target;
    if (!input || !input.closest) {
      return;
    }
    if (input.type === "checkbox" && input.hasAttribute("data-id")) {
      sendDataJSON({ type: "checkbox", id: data(input, "id"), completed: input.checked ? "t" : "f" });
      LL_updateCounters();
      return;
    }
    if (input.type === "radio" && input.hasAttribute("data-mcqid")) {
      sendDataJSON({ type: "radiobutton", selectedanswer: input.value, mcqid: data(input, "mcqid") });
      LL_showResult(data(input, "mcqid"));
    }
  });

  document.addEventListener("click", function (e) {
    var el = e.target && e.target.closest ? e.target.closest("button, .saqkeyword") : null;
    if (!el) {
      return;
    }
    var c = el.classList;
    if (c.contains("saqkeyword")) {
      // The keyword sits in the question's label: asking for it must not tick the row.
      e.preventDefault();
      sendDataJSON({ type: "LL_saqkeyword", keyword: data(el, "keyword") });
    } else if (c.contains("quentabutton")) {
      sendDataJSON({ type: "quenta", code: data(el, "locode") });
    } else if (c.contains("rcbutton")) {
      sendDataJSON({ type: "relatedconcept", loid: data(el, "loid") });
    } else if (c.contains("outputbutton")) {
      sendDataJSON({ type: data(el, "type") || "showurl", data: data(el, "data") });
    } else if (c.contains("qsbutton")) {
      sendDataJSON({ type: "questionsupplement", saqid: data(el, "saqid") });
    } else if (c.contains("mabutton")) {
      sendDataJSON({ type: "modelanswer", matype: data(el, "matype"), link: data(el, "link") });
    } else if (c.contains("uebutton")) {
      sendDataJSON({ type: "useredit", uetype: data(el, "uetype"), id: data(el, "id") });
    } else if (c.contains("snlinkbutton")) {
      sendDataJSON({ type: "studynotelink", sntype: data(el, "sntype"), link: data(el, "link") });
    }
  });

  function start() {
    LL_hideKinds = {};
    // A search without hits says so rather than leaving the page blank.
    var area = document.getElementById("data-area");
    if (area && area.classList.contains("globalsearch")) {
      // A search again from the page loads the same file: the engine takes that for a reload
      // and could open the new hit list at a scroll position it kept, not at its top.
      history.scrollRestoration = "manual";
      if (!area.querySelector(".globalsearchsection")) {
        var none = document.createElement("div");
        none.className = "globalsearchnone";
        none.textContent = "No results";
        area.appendChild(none);
      }
      window.addEventListener("scroll", GS_tellShownSection, { passive: true });
    }
    if (document.querySelector(".testchkbox")) {
      document.body.classList.add("test-running");
    }
    LL_each("input[type='radio'][data-mcqid]:checked", function (radio) {
      LL_showResult(data(radio, "mcqid"));
    });
    LL_updateCounters();
  }

  /* A long body comes in parts, so that the window shows its first screens without waiting
     for the engine to read and lay out the rest: the program cuts it between rows (cuts:
     [end of the first part, [end, depth, closes, breaks]...], each later part going inside
     the division `depth` levels down the path still open, 0 being the body). The first part
     is drawn; the others follow in the task after that frame, and then the program hears
     that the page is whole. While they are coming, the page holds the height it had the last
     time the same rows were shown at this width (the program keeps it), so the scroll bar
     stays as it will be. */
  var body = null;   // the body still coming: its text, cuts, the next part and its path
  var generation = 0;

  function boxesIn(html) {
    var counted = { total: 0, done: 0 };
    var re = /<input\b[^>]*>/gi;
    var tag;
    while ((tag = re.exec(html))) {
      if (/type\s*=\s*["']?checkbox/i.test(tag[0]) && /\sdata-id\s*=/i.test(tag[0])) {
        counted.total += 1;
        if (/\schecked\b/i.test(tag[0])) {
          counted.done += 1;
        }
      }
    }
    return counted;
  }

  // The division `depth` levels down the open path, found as the last division of the one
  // above; null when the document does not have it.
  function pathTo(coming, depth) {
    var path = coming.path;
    path.length = Math.min(path.length, depth + 1);
    while (path.length <= depth) {
      var next = path[path.length - 1].lastElementChild;
      if (!next || next.tagName !== "DIV") {
        return null;
      }
      path.push(next);
    }
    return path[depth];
  }

  // Appends the next part; false when the document has no place for it, else the elements
  // it added to its division.
  function takePart(coming) {
    var part = coming.cuts[coming.next];
    var into = pathTo(coming, part[1]);
    if (!into) {
      return false;
    }
    var last = into.lastElementChild;
    into.insertAdjacentHTML("beforeend", coming.html.slice(coming.at, part[0]));
    coming.at = part[0];
    coming.next += 1;
    var added = [];
    for (var node = last ? last.nextElementSibling : into.firstElementChild; node; node = node.nextElementSibling) {
      added.push(node);
    }
    return added;
  }

  // The whole body is in: what the page's scripts did to the first part is done to all of
  // it, and the program is told.
  function bodyWhole(coming, failed) {
    if (coming !== body) {
      return;
    }
    body = null;
    LL_boxesComing = new Map();
    stopWatching();
    if (failed) {
      // A part without its place: the body is read whole after all.
      document.body.innerHTML = coming.html;
      start();
    }
    try {
      if (!coming.told || failed) {
        coming.following();
      }
    } finally {
      LL_each("input[type='radio'][data-mcqid]:checked", function (radio) {
        LL_showResult(data(radio, "mcqid"));
      });
      LL_updateCounters();
      document.documentElement.style.removeProperty("min-height");
      if (typeof executeInZumra !== "function") {
        return;
      }
      if (!coming.told) {
        executeInZumra("LL_bodyshown", JSON.stringify({ type: "LL_bodyshown", document: coming.document,
                                                        firstpart: coming.firstPart || null }));
      }
      // Its height as drawn, for the next time these rows come: after the next frame, whose
      // layout has also settled which divisions far below are left out until they come near.
      requestAnimationFrame(function () {
        setTimeout(function () {
          if (coming.generation === generation) {
            keepGroupHeights(coming.key);
            executeInZumra("LL_bodyheight", JSON.stringify({ type: "LL_bodyheight", key: coming.key,
                                                             height: document.documentElement.offsetHeight }));
          }
        }, 0);
      });
    }
  }

  /* Groups far below are laid out only as they come near, standing in at an estimate until
     then, and a group that has just come in is near or not only from the frame after. The
     rest of a list shown before at this width would thus draw one frame at another height
     than the one it settles at, moving the scroll bar: its groups stand in at the heights
     they had when it settled, which the page keeps for the last few lists. */
  var groupHeights = new Map();

  function keepGroupHeights(key) {
    var heights = [];
    LL_each(".listlayout > .subtopicgroup", function (group) {
      heights.push(group.getBoundingClientRect().height);
    });
    groupHeights.delete(key);
    groupHeights.set(key, heights);
    if (groupHeights.size > 8) {
      groupHeights.delete(groupHeights.keys().next().value);
    }
  }

  function standInAtKeptHeights(key) {
    var heights = groupHeights.get(key);
    if (!heights) {
      return;
    }
    var groups = document.querySelectorAll(".listlayout > .subtopicgroup");
    if (groups.length !== heights.length) {
      return;
    }
    for (var i = 0; i < groups.length; i += 1) {
      groups[i].style.containIntrinsicSize = "auto " + heights[i] + "px";
    }
  }

  function takeRest(coming) {
    if (coming !== body) {
      return;
    }
    if (coming.onDemand) {
      takeNear(coming);
      return;
    }
    while (coming.next < coming.cuts.length) {
      if (!takePart(coming)) {
        bodyWhole(coming, true);
        return;
      }
    }
    standInAtKeptHeights(coming.key);
    bodyWhole(coming, false);
  }


  /* A list whose rest is long is not read whole after its first frame: its rows come as they
     come near the window (the window and another below it), so that what a switch costs does
     not grow with the list. What the page's scripts did to the rows before is done to each
     part as it comes, the header counters count the rows still to come, and the page holds
     about the height the whole list will take. */
  var OnDemandRest = 160000;   // characters of the rest, about a fifth of a second to read whole

  function watching(coming) {
    if (coming.watch) {
      return;
    }
    coming.watch = function () { takeNear(coming); };
    window.addEventListener("scroll", coming.watch, { passive: true });
    window.addEventListener("resize", coming.watch);
    document.addEventListener("visibilitychange", coming.watch);
  }

  function stopWatching() {
    var all = watched;
    watched = [];
    all.forEach(function (coming) {
      if (coming.watch) {
        window.removeEventListener("scroll", coming.watch);
        window.removeEventListener("resize", coming.watch);
        document.removeEventListener("visibilitychange", coming.watch);
        coming.watch = null;
      }
    });
  }
  var watched = [];

  // The boxes of each part still to come, counted once; what the header counters add for the
  // divisions still open.
  function countParts(coming) {
    coming.boxes = [];
    var at = coming.at;
    for (var k = 0; k < coming.cuts.length; k += 1) {
      coming.boxes.push(boxesIn(coming.html.slice(at, coming.cuts[k][0])));
      at = coming.cuts[k][0];
    }
  }

  function countComing(coming) {
    LL_boxesComing = new Map();
    if (coming.next >= coming.cuts.length) {
      return;
    }
    var depth = coming.cuts[coming.next][1];
    if (!pathTo(coming, depth)) {
      return;
    }
    for (var level = 1; level <= depth; level += 1) {
      var counted = { total: 0, done: 0 };
      for (var k = coming.next; k < coming.cuts.length; k += 1) {
        counted.total += coming.boxes[k].total;
        counted.done += coming.boxes[k].done;
        if (coming.cuts[k][1] === level && coming.cuts[k][2]) {
          break;
        }
      }
      LL_boxesComing.set(coming.path[level], counted);
    }
  }

  // The page's height while rows are still to come: the height the list had when it was last
  // whole at this width, else the height so far scaled by the text still to come.
  function holdHeight(coming) {
    var now = document.documentElement.scrollHeight;
    var estimate = coming.at > 0 ? Math.round(now * coming.html.length / coming.at) : now;
    document.documentElement.style.minHeight = Math.max(coming.height || estimate, now) + "px";
  }

  // What the page's scripts did to the rows before, done to the rows just added.
  function newRows(coming, added) {
    LL_scope = added;
    try {
      coming.mirrored();
      LL_rowScripts.forEach(function (script) {
        try {
          script();
        } catch (e) {
          setTimeout(function () { throw e; });
        }
      });
      LL_each("input[type='radio'][data-mcqid]:checked", function (radio) {
        LL_showResult(data(radio, "mcqid"));
      });
    } finally {
      LL_scope = null;
    }
    countComing(coming);
    LL_updateCounters();
  }

  // Takes parts while the list's end is less than a window below the window, or `all` of them.
  function takeNear(coming, all) {
    if (coming !== body || coming.taking) {
      return;
    }
    coming.taking = true;
    var added = [];
    try {
      var area = coming.path[1] || document.body;
      while (coming.next < coming.cuts.length && (all || area.getBoundingClientRect().bottom <= window.innerHeight * 2)) {
        do {
          var nodes = takePart(coming);
          if (!nodes) {
            coming.taking = false;
            bodyWhole(coming, true);
            return;
          }
          added = added.concat(nodes);
        } while (coming.next < coming.cuts.length && !coming.cuts[coming.next - 1][3]);
      }
      if (added.length) {
        newRows(coming, added);
      }
    } finally {
      coming.taking = false;
    }
    if (coming.next >= coming.cuts.length) {
      standInAtKeptHeights(coming.key);
      bodyWhole(coming, false);
      return;
    }
    holdHeight(coming);
    watching(coming);
    if (watched.indexOf(coming) < 0) {
      watched.push(coming);
    }
    if (!coming.told) {
      coming.told = true;
      if (typeof executeInZumra === "function") {
        executeInZumra("LL_bodyshown", JSON.stringify({ type: "LL_bodyshown", document: coming.document,
                                                        firstpart: coming.firstPart || null }));
      }
    }
  }

  // Everything the list still has, as a selection of all of it or a jump to its end needs.
  window.LL_takeAll = function () {
    if (body && body.onDemand) {
      takeNear(body, true);
    }
    return true;
  };

  document.addEventListener("keydown", function (e) {
    if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === "a" || e.key === "A")) {
      window.LL_takeAll();
    } else if (e.key === "End" && !e.target.closest("input, textarea, select")) {
      window.LL_takeAll();
    }
  }, true);

  // A tick or an answer for a row still to come: the part holding it counts it, and the row
  // takes it as it comes.
  function rowMirrors(coming) {
    var ticks = new Map();
    var answers = new Map();
    coming.mirrored = function () {
      if (!ticks.size && !answers.size) {
        return;
      }
      LL_each(".chkbox input[type='checkbox'][data-id]", function (box) {
        var id = box.getAttribute("data-id");
        if (ticks.has(id)) {
          box.checked = ticks.get(id);
          ticks.delete(id);
        }
      });
      LL_each("input[type='radio'][data-mcqid]", function (radio) {
        var id = data(radio, "mcqid");
        if (answers.has(id)) {
          radio.checked = radio.value === answers.get(id);
        }
      });
    };
    LL_tickComing = function (id, ticked) {
      if (coming !== body) {
        return;
      }
      var at = coming.html.indexOf("data-id='" + id + "'", coming.at);
      if (at < 0) {
        at = coming.html.indexOf('data-id="' + id + '"', coming.at);
      }
      if (at < 0) {
        return;
      }
      var tagStart = coming.html.lastIndexOf("<", at);
      var tag = coming.html.slice(tagStart, coming.html.indexOf(">", at) + 1);
      if (!/type\s*=\s*["']?checkbox/i.test(tag)) {
        return;
      }
      var was = ticks.has(id) ? ticks.get(id) : /\schecked\b/i.test(tag);
      ticks.set(id, ticked);
      for (var k = coming.next; k < coming.cuts.length; k += 1) {
        if (at < coming.cuts[k][0]) {
          coming.boxes[k].done += (ticked ? 1 : 0) - (was ? 1 : 0);
          break;
        }
      }
      countComing(coming);
    };
    LL_answerComing = function (mcqid, answer) {
      if (coming === body) {
        answers.set(mcqid, answer);
      }
    };
  }

  // After the page's own scripts for the new body: the first part is to fill the window
  // (more parts are taken while it does not), then the rest waits for the frame.
  function showFirstPart(coming) {
    if (coming !== body) {
      return;
    }
    // A twentieth of the window's height to spare, so that the row the first part ends in
    // lies below the window.
    var area = coming.path[1] || document.body;
    var reach = area.getBoundingClientRect().bottom;
    // How far the text of the first part reached, before any more came, for the next list of
    // its kind.
    coming.firstPart = [coming.at, Math.round(reach)];
    while (coming.next < coming.cuts.length && reach <= window.innerHeight * 1.05) {
      do {
        if (!takePart(coming)) {
          bodyWhole(coming, true);
          return;
        }
      } while (coming.next < coming.cuts.length && !coming.cuts[coming.next - 1][3]);
      coming.following();
      reach = area.getBoundingClientRect().bottom;
    }
    if (coming.next >= coming.cuts.length || document.visibilityState === "hidden") {
      takeRest(coming);
      return;
    }
    if (coming.onDemand) {
      holdHeight(coming);
    }
    if (coming.height > 0) {
      document.documentElement.style.minHeight = coming.height + "px";
    }
    requestAnimationFrame(function () {
      setTimeout(function () { takeRest(coming); }, 0);
    });
    // A page that stops drawing meanwhile still takes it.
    setTimeout(function () { takeRest(coming); }, 500);
  }

  /* The page is left and its view waits for the next page, which most often takes a new body
     in place: what lies wholly below the window goes now, while the program makes that page,
     rather than as the new body comes in (every element taken out of the document costs
     time). The window shows the same: what is in sight stays and the page keeps its height.
     A body still coming, and anything holding the focus, are left as they are. */
  window.LL_leave = function () {
    if ((body && !body.told) || !document.body) {
      return false;
    }
    // The rows of a long list still to come are not wanted any more.
    body = null;
    stopWatching();
    var bottom = window.innerHeight;
    var focused = document.activeElement;
    var below = [];
    var keepsFocus = function (element) {
      return focused && focused !== document.body && element.contains(focused);
    };
    (function look(parent, depth) {
      for (var child = parent.firstElementChild; child; child = child.nextElementSibling) {
        if (/^(STYLE|SCRIPT|LINK|TEMPLATE)$/.test(child.tagName)) {
          continue;
        }
        var box = child.getBoundingClientRect();
        if (box.height <= 0) {
          continue;
        }
        if (box.top >= bottom) {
          if (!keepsFocus(child)) {
            below.push(child);
          }
        } else if (box.bottom > bottom && depth < 8) {
          look(child, depth + 1);
        }
      }
    }(document.body, 0));
    if (!below.length) {
      return false;
    }
    var height = document.documentElement.scrollHeight;
    for (var i = 0; i < below.length; i += 1) {
      below[i].remove();
    }
    document.documentElement.style.minHeight = height + "px";
    return true;
  };

  /* The last two bodies the program sent, by its names for them: a list shown again is named
     rather than sent again (megabytes for a long list). The program counts them the same way. */
  var heldBodies = [];

  function hold(name, html) {
    heldBodies = heldBodies.filter(function (held) { return held.name !== name; });
    heldBodies.push({ name: name, html: html });
    if (heldBodies.length > 2) {
      heldBodies.shift();
    }
    return html;
  }
  window.LL_holdBody = hold;

  window.LL_heldBody = function (name) {
    for (var i = 0; i < heldBodies.length; i += 1) {
      if (heldBodies[i].name === name) {
        return hold(name, heldBodies[i].html);
      }
    }
    return undefined;
  };

  /* html: the inside of a new list page's body, built on the same template as the page
     shown. The document stays (its scripts, styles and channel are ready) and starts over as
     a newly loaded one would: a new body, no colours or hiding left from the page before, at
     the top. With cuts (above), it answers "later" and the rest follows; `following` is the
     page's scripts for the new body, run again once it is whole; `key` names the rows, the
     scripts and the width, `height` is the page's height when they were last shown (0: not
     known), and `documentNumber` is what the program is told back. `box`, when given, is a
     notice laid over the new list as the page that loads whole has it, its script run as it
     comes. */
  window.LL_replaceBody = function (html, cuts, key, height, documentNumber, following, box) {
    // A body the page was to hold and does not: the program loads the page whole.
    if (typeof html !== "string") {
      return false;
    }
    generation += 1;
    body = null;
    stopWatching();
    LL_boxesComing = new Map();
    LL_rowScripts = new Map();
    LL_tickComing = function () {};
    LL_answerComing = function () {};
    html = String(html);
    var first = cuts && cuts.length > 1 && cuts[0] < html.length ? cuts[0] : html.length;
    var fresh = document.createElement("body");
    fresh.innerHTML = first < html.length ? html.slice(0, first) : html;
    document.documentElement.removeAttribute("style");
    document.documentElement.replaceChild(fresh, document.body);
    window.scrollTo(0, 0);
    if (first < html.length) {
      body = { html: html, cuts: cuts.slice(1), at: first, next: 0, path: [fresh], generation: generation,
               key: String(key), height: Number(height) || 0, document: documentNumber,
               following: typeof following === "function" ? following : function () {} };
      // The rows still coming count in the headers of the divisions they will stand in.
      var depth = body.cuts[0][1];
      if (!pathTo(body, depth)) {
        fresh.innerHTML = html;
        body = null;
      } else if (html.length - first > OnDemandRest) {
        body.onDemand = true;
        countParts(body);
        countComing(body);
        rowMirrors(body);
        var later = body;
        Promise.resolve().then(function () { showFirstPart(later); });
      } else {
        for (var level = 1; level <= depth; level += 1) {
          var end = html.length;
          for (var k = 0; k < body.cuts.length; k += 1) {
            if (body.cuts[k][1] === level && body.cuts[k][2]) {
              end = body.cuts[k][0];
              break;
            }
          }
          LL_boxesComing.set(body.path[level], boxesIn(html.slice(first, end)));
        }
        var coming = body;
        Promise.resolve().then(function () { showFirstPart(coming); });
      }
    }
    start();
    if (typeof box === "string" && box) {
      var range = document.createRange();
      range.selectNodeContents(document.body);
      document.body.appendChild(range.createContextualFragment(box));
    }
    return body ? "later" : true;
  };

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start);
  } else {
    start();
  }
}());

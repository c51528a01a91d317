/* Page script of the list pages (question lists, search results and the
   message page). The functions the program calls in these pages grow here,
   one list feature at a time. */
(function () {
  "use strict";
}());

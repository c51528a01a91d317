#pragma once
// The first-open notices of the question-bank pages: each page's box is produced once, and
// its preference ("FirstOpenLO" ...) then records that it has been shown.

#include <QString>

namespace Module_ModalBox {

// The notice box while the page's notice is due, and empty text afterwards. The caller asks
// only when it will show the box, so a notice is used up only when it is seen.
QString NoticeLO();
QString NoticeMCQ();
QString NoticeSAQ();
QString NoticeViva();
QString NoticeSN();
// The study note's box without using it up: the note is loaded later, and the notice counts
// as seen once the page carrying it has loaded (NoticeSNShown).
QString PendingNoticeSN();
void NoticeSNShown();

} // namespace Module_ModalBox

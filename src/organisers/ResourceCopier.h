#pragma once
// Copying the user's files into My Resources. The copy holds what a link points to, never the
// link (the link's target may move or vanish). A copy that takes a while shows its progress
// in a window with a Cancel button and keeps the program's windows painting meanwhile. The
// copy is put together under a hidden name inside the folder and moved to its own name only
// when it is whole: a failure or a cancel leaves nothing behind.

#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

namespace ResourceCopier {

enum class Outcome { Copied, Failed, Cancelled };

// Copies the file or folder `item` into `folder` under `name`, which must be free there.
// Links found inside a folder are followed as well; one that leads back into a folder being
// copied, into `folder` itself, or nowhere is left out.
Outcome CopyInto(const QString& item, const QString& folder, const QString& name, QWidget* parent);

// Called after each piece written, with the progress window (shown or not yet). Tests watch
// or cancel the copy through it; empty by default.
void SetPieceWrittenHookForTests(std::function<void(QProgressDialog&)> hook);

} // namespace ResourceCopier

#pragma once
// A pop-up menu that code can set without the host taking it for the user's choice.

#include <QComboBox>

class ProgramPopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit ProgramPopupMenu(QWidget* parent = nullptr);

    // Selects a row (-1 clears) without raising ChangeTriggered. Throws OutOfBoundsError for
    // an index outside the rows; the flag is true again afterwards either way.
    void SetListIndexOnly(int index);
    bool TriggerChangeEvent() const { return mTriggerChangeEvent; }

signals:
    // Every change of the selected row (the user's or code's) outside SetListIndexOnly.
    void ChangeTriggered(int index);

private:
    bool mTriggerChangeEvent = true;
};

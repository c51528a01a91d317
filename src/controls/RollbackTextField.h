#pragma once
// A one-line field that remembers its text from when it last got the focus, and that code
// can fill without the host hearing of it as an edit.

#include <QLineEdit>

class RollbackTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit RollbackTextField(QWidget* parent = nullptr);

    QString PreviousValue;
    bool TriggerTextChangedEvent = true;

    // Shows the value without raising TextChanged; the flag is true afterwards.
    void InitialText(const QString& value);

signals:
    void TextChanged();
    void FocusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

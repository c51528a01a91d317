#pragma once
// The two small modal editors of the tutor's corner type lists, sections (record types) and
// collection types: rename in place, add, and delete a type with everything filed under it.
// Every change is stored as it is made; Done rebuilds the tutor's corner page.

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class EditableListBox;
class QPainter;
class QPushButton;

class TutorTypesWindow : public QDialog {
    Q_OBJECT
public:
    // What differs between the two editors.
    struct Kind {
        QString table, idColumn, nameColumn;
        QString listName, newButtonName;
        QStringList headings;
        int nameColumnIndex = 0;
        int trashColumn = 1;
        bool colourDots = false;
        QString newName;
        QString renameFailure;   // empty: the generic error message
        QString deleteQuestion;  // the name follows, then "'?"
        QString deleteExplanation;
        std::array<QString, 3> deleteStatements;
    };

    // The two lists.
    static Kind RecordTypes();
    static Kind CollectionTypes();

    struct StoredType {
        qint64 id = 0;
        QString name;
    };
    // A list's types as stored, in id order: the editor's rows and the page's menus. Nothing
    // when the table cannot be read (already reported).
    static std::optional<std::vector<StoredType>> StoredTypes(const Kind& kind);

    TutorTypesWindow(const Kind& kind, QWidget* parent);

    EditableListBox* TypesListbox() const { return mList; }
    QPushButton* NewPushButton() const { return mNew; }
    QPushButton* ClosePushButton() const { return mClose; }

    // Reloads the whole list from the type table.
    void RefreshTypesListbox();

    void TypesListbox_CellAction(int row, int column);
    void TypesListbox_MouseUp(int x, int y);
    bool TypesListbox_PostCellBackgroundPaint(QPainter& g, const QRect& cell, int row, int column);
    void NewPushButton_Pressed();
    void ClosePushButton_Pressed();

    // Escape is Done.
    void reject() override;

private:
    Kind mKind;
    EditableListBox* mList = nullptr;
    QPushButton* mNew = nullptr;
    QPushButton* mClose = nullptr;
};

class TutorRecordTypesWindow : public TutorTypesWindow {
    Q_OBJECT
public:
    explicit TutorRecordTypesWindow(QWidget* parent = nullptr);
    EditableListBox* TutorRecordTypesListbox() const { return TypesListbox(); }
    QPushButton* NewTutorRecordTypePushButton() const { return NewPushButton(); }
    void RefreshTutorRecordTypesListbox() { RefreshTypesListbox(); }
};

class TutorCollectionTypesWindow : public TutorTypesWindow {
    Q_OBJECT
public:
    explicit TutorCollectionTypesWindow(QWidget* parent = nullptr);
    EditableListBox* TutorCollectionTypesListbox() const { return TypesListbox(); }
    QPushButton* NewTutorCollectionTypePushButton() const { return NewPushButton(); }
    void RefreshTutorCollectionTypesListbox() { RefreshTypesListbox(); }
};

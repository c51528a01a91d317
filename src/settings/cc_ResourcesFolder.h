#pragma once
// The "Resources Folder" tab: where the resources folder lies and moving it to another
// parent folder with its contents, the automated-backup switch, and a backup at once with
// the date of the latest one.

#include <QString>
#include <QWidget>

class IconNavButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class cc_ResourcesFolder : public QWidget {
    Q_OBJECT
public:
    explicit cc_ResourcesFolder(QWidget* parent = nullptr);

    QLabel* lbl_Title() const { return mTitle; }
    QLabel* lbl_Explanation() const { return mExplanation; }
    QLabel* lbl_Location() const { return mLocation; }
    QPushButton* btn_Choose() const { return mChoose; }
    QPlainTextEdit* ta_AppResourcesFolderParent() const { return mParentPath; }
    QLabel* lbl_BackupsTitle() const { return mBackupsTitle; }
    IconNavButton* btn_BackupIcon() const { return mBackupIcon; }
    QLabel* lbl_Backup() const { return mBackup; }
    // The backup routine writes the new date here while this tab is shown.
    QLabel* lbl_BackupDate() const { return mBackupDate; }
    QPushButton* btn_BackupNow() const { return mBackupNow; }

    // Shows the switch on or off and stores that state as the automated-backup preference.
    void ToggleAutomatedBackup(bool on);

    void btn_Choose_Pressed();
    void btn_BackupIcon_PostClick();
    void btn_BackupNow_Pressed();

    // Why a folder cannot take the resources folder whose present place is `current`: inside
    // the program's data folder or its bundle, the present folder or a folder inside it, a
    // folder holding it, not a folder, or not writable. Empty when it can.
    static QString RefusalReason(const QString& chosenParent, const QString& current);
    // Whether every file below `source` has a file of the same size at the same place below
    // `copy`.
    static bool TreeCopied(const QString& source, const QString& copy);

private:
    // Moves the resources folder under the chosen parent; every outcome is told to the user.
    void MoveResourcesFolder(const QString& chosenParent);

    QLabel* mTitle = nullptr;
    QLabel* mExplanation = nullptr;
    QLabel* mLocation = nullptr;
    QPushButton* mChoose = nullptr;
    QPlainTextEdit* mParentPath = nullptr;
    QLabel* mBackupsTitle = nullptr;
    IconNavButton* mBackupIcon = nullptr;
    QLabel* mBackup = nullptr;
    QLabel* mBackupDate = nullptr;
    QPushButton* mBackupNow = nullptr;
};

#pragma once
// The Synchronisation tab: names the two computers, chooses the shared sync folder and this
// computer's role, pairs the computers, shows whether both change-log files are in place and
// switches synchronisation on and off. A self-contained page of 1070 by 540 that a host
// embeds, anchored to all four sides; it fills itself from the preferences when made.

#include <QString>
#include <QWidget>
#include <array>

class IconNavButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class cc_Synchronisation : public QWidget {
    Q_OBJECT
public:
    explicit cc_Synchronisation(QWidget* parent = nullptr);

    // The instruction text, with "[ActiveApp]" where the program's name goes.
    static const QString kSyncInfo;

    QPushButton* btn_SyncFolderChoose() const { return mSyncFolderChoose; }
    IconNavButton* Sync_ActivatedIconNavButton() const { return mSwitch; }
    QPushButton* btn_Activate() const { return mActivate; }
    QPushButton* btn_DeviceName(int index) const { return mDeviceNameButtons.at(static_cast<size_t>(index)); }
    QPushButton* btn_OpenSyncFolder() const { return mOpenSyncFolder; }
    QPushButton* btn_SyncFolderClear() const { return mSyncFolderClear; }
    QLabel* Sync_Label(int index) const { return mLabels.at(static_cast<size_t>(index)); }
    QLabel* lbl_PrimaryDevice() const { return mPrimaryDevice; }
    QLabel* lbl_PrimaryDeviceStatus() const { return mPrimaryDeviceStatus; }
    QLabel* lbl_SecondaryDevice() const { return mSecondaryDevice; }
    QLabel* lbl_SecondaryDeviceStatus() const { return mSecondaryDeviceStatus; }
    QLabel* lbl_SetupStatus() const { return mSetupStatus; }
    QPlainTextEdit* ta_Instructions() const { return mInstructions; }
    QLineEdit* Sync_tf_DeviceName(int index) const { return mDeviceNameFields.at(static_cast<size_t>(index)); }
    QLineEdit* tf_SyncFolder() const { return mSyncFolder; }
    QWidget* rg_DeviceRole() const { return mDeviceRole; }
    QRadioButton* rg_DeviceRoleChoice(int index) const { return mRoleChoices.at(static_cast<size_t>(index)); }

    // Switches on when `on`, the set-up validates and the device names are those of the last
    // pairing completed here, else off; `store` writes the outcome to "Sync_Activated".
    void ToggleSyncActivation(bool on, bool store);
    // Whether the stored sync folder exists; shows "Open" only then.
    bool ValidateSyncFolder();
    // Shows whether both change-log files are in place, and switches synchronisation off when
    // the device names are no longer the pairing's. A file or the folder away leaves it on,
    // and says so; while the other computer's log names another version's rule, it says which
    // computer to update.
    void DisplayChangelogFileStatus();
    // The pairing step of the Activate button.
    void ActivateSync();

    void btn_SyncFolderChoose_Pressed();
    void btn_SyncFolderClear_Pressed();
    void btn_OpenSyncFolder_Pressed();
    void btn_DeviceName_Pressed(int index);
    // Return or Enter ends editing; true when the key was taken.
    bool Sync_tf_DeviceName_KeyDown(int index, int key);
    void rg_DeviceRole_SelectionChanged(int index);
    void Sync_ActivatedIconNavButton_PostClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Event_Opening();
    void SetSwitchLook(bool on);

    QPushButton* mSyncFolderChoose = nullptr;
    IconNavButton* mSwitch = nullptr;
    QPushButton* mActivate = nullptr;
    std::array<QPushButton*, 2> mDeviceNameButtons{};
    QPushButton* mOpenSyncFolder = nullptr;
    QPushButton* mSyncFolderClear = nullptr;
    std::array<QLabel*, 8> mLabels{};
    QLabel* mPrimaryDevice = nullptr;
    QLabel* mPrimaryDeviceStatus = nullptr;
    QLabel* mSecondaryDevice = nullptr;
    QLabel* mSecondaryDeviceStatus = nullptr;
    QLabel* mSetupStatus = nullptr;
    QPlainTextEdit* mInstructions = nullptr;
    std::array<QLineEdit*, 2> mDeviceNameFields{};
    QLineEdit* mSyncFolder = nullptr;
    QWidget* mDeviceRole = nullptr;
    QButtonGroup* mRoleGroup = nullptr;
    std::array<QRadioButton*, 2> mRoleChoices{};
};

#pragma once
// Page 6: the study note of the selected topic, with its concept navigation, links into other
// topics' notes and definition links, the test buttons, the cryptic clues and the printed
// note. It carries the topic bar and the section bar like the list pages, but it is no list.

#include "bridge/PageInterfaces.h"
#include "themes/Module_Themes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AutoFocusHTMLViewer;
class BottomNavigationContainer;
class HeaderGradientCanvas;
class IconNavButton;
class ListPageFrame;
class PrintViewer;
class QPushButton;
class SearchAndExportContainerControl;
class SegmentedButton;
class TopNavigationContainer;

class cc_StudyNotes : public QWidget, public TopNavInterface, public CSSFontSizeInterface, public StudyNotesInterface {
    Q_OBJECT
public:
    explicit cc_StudyNotes(QWidget* parent = nullptr);

    // "C" and a Concept_ID, or empty: the element to scroll to once the next note has loaded.
    QString NavigateToConcept;
    // The hidden viewer of a print in progress; empty once it has closed.
    QPointer<PrintViewer> PrintViewerWRef;

    AutoFocusHTMLViewer* StudyNotesHTMLViewer() const;
    HeaderGradientCanvas* StudyNotesHeaderGradientCanvas() const;
    QPushButton* StudyNotesTestPushButton() const;
    QPushButton* StudyNotesTestStatsPushButton() const;
    SegmentedButton* sb_ShowInternalLinks() const;
    TopNavigationContainer* StudyNotesTopNavigationContainer() const;
    BottomNavigationContainer* StudyNotesBottomNavigationContainer() const;
    SearchAndExportContainerControl* StudyNotesSearchAndExportContainerControl() const;
    IconNavButton* ibtn_CrypticClues() const;
    IconNavButton* ibtn_Print() const;

    // Builds the topic's note, loads it, and scrolls to `navigateToConcept` once it is shown.
    void OpenStudyNote(const QString& topicId, const QString& navigateToConcept);
    // Selects the concept's category and topic and shows the study note at that concept;
    // nothing for an unknown concept.
    void GoToSection(qint64 conceptId) override;

    void UpdateCategoryIcons() override;
    // Rescales the note shown ("0.8", "1", "1.2", "1.4"); stores nothing.
    void ChangeFontSize(const QString& factor) override;

    // The printed note of the topic, printed by a hidden viewer that closes when done.
    void PrintStudyNote(const QString& topicId);
    void AddPrintViewer();
    void RemovePrintViewer();
    // Starts the definitions thread for this page's viewer.
    void StartLoadDefinitions();

    void StudyNotesHTMLViewer_PostDocComplete();
    void StudyNotesTestPushButton_Pressed();
    void StudyNotesTestStatsPushButton_Pressed();
    void sb_ShowInternalLinks_Pressed(int segmentIndex);
    void ibtn_CrypticClues_PostClick();
    void ibtn_Print_PostClick();

private:
    ListPageFrame* mFrame = nullptr;
    // The note being loaded carries the first-open notice; it is used up once shown.
    bool mNoticeInPage = false;
};

#pragma once
// The four list pages (objectives, SAQs, MCQs, vivas): the main window fills them through
// this, and the page bridge mirrors ticks into their viewer.

class AutoFocusHTMLViewer;

class ListLayoutInterface {
public:
    virtual ~ListLayoutInterface() = default;
    virtual AutoFocusHTMLViewer* ListLayoutHTMLViewer() = 0;
    // Rebuilds and loads the list for the selected topic with the page's filters.
    virtual void PopulateListLayout() = 0;
};

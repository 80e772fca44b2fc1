#pragma once
// The page control: a row of tabs along the top and, below it, one page per tab, of which only the page
// of the active tab shows. Tabs overlap their left neighbour by a third of the tab row's height.
//
// Ownership. Tabs and pages are both children of the page control, which owns them. A tab names its page
// through a weak link and takes it out of the control when the tab goes; the control's Tabs list names
// the tabs through weak links, so a tab released some other way simply drops out of it.
#include "toolkit/RgnPanels.h"

#include <functional>
#include <vector>

namespace ortelan {

class TRgnPageItem;

// Sender is always nullptr; OldTab is the tab active before (nullptr when there was none).
using TRgnTabChangeEvent = std::function<void(TRgnObject* Sender, TRgnPageItem* OldTab, TRgnPageItem* NewTab)>;

// A page: a plain panel.
class TRgnPagePanel : public TRgnPanel {
protected:
    using TRgnPanel::TRgnPanel;
};

class TRgnPageItem : public TRgnObject {
public:
    ~TRgnPageItem() override;

    // Fired when the tab becomes active (the page control takes it when the tab is added).
    TRgnTabChangeEvent OnChange;

    // The tab's page; nullptr once the page is gone.
    [[nodiscard]] TRgnPagePanel* Page() const { return FPage.get(); }
    [[nodiscard]] bool Active() const { return FActive; }
    // Shows this tab's page and hides it otherwise; activating deactivates the other tabs of the parent
    // and raises this tab above them. Repaints the tab.
    void SetActive(bool Value);
    [[nodiscard]] const QString& Caption() const { return FCaption; }
    // The width follows the caption: its measured width + 2 * (Height div 4) + 12.
    void SetCaption(const QString& S);

    void Paint() override;
    void Click() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;

protected:
    TRgnPageItem(int AWidth, int AHeight) : TRgnObject(AWidth, AHeight) {}
    void Init() override;

private:
    friend class TRgnPageControl;
    // Hands the page, detached, to whoever adds it as a child (the page control).
    ObjectPtr<TRgnPagePanel> TakeNewPage() { return std::move(FNewPage); }

    // The page from creation until the control adopts it.
    ObjectPtr<TRgnPagePanel> FNewPage;
    WeakRef<TRgnPagePanel> FPage;
    bool FActive = false;
    QString FCaption;
};

class TRgnPageControl : public TRgnContainer {
public:
    ~TRgnPageControl() override;

    int TabHeight = 24; // height of the tab row

    // Adds a tab with its page and makes it the active one; returns the new tab.
    TRgnPageItem* AddPage(const QString& Caption);
    // Activates the tab at Index, clamped to the existing tabs; nothing without tabs.
    void SetActivePage(int Index);
    // The page of tab Index; nullptr without tabs or for an index out of range.
    [[nodiscard]] TRgnPagePanel* GetPage(int Index) const;
    // The page of the last tab whose caption equals Caption ignoring case; nullptr when none matches.
    [[nodiscard]] TRgnPagePanel* PageByCaption(const QString& Caption) const;
    // Size of the first page; 0 without tabs.
    [[nodiscard]] int PageWidth() const;
    [[nodiscard]] int PageHeight() const;
    // The tab added last, or nullptr.
    [[nodiscard]] TRgnPageItem* LastTab() const;
    // The tabs that still exist, in the order added.
    [[nodiscard]] std::vector<TRgnPageItem*> Tabs() const;
    [[nodiscard]] int TabCount() const { return static_cast<int>(Tabs().size()); }
    // The active tab, or nullptr.
    [[nodiscard]] TRgnPageItem* ActiveTab() const;

    // A tab's OnChange: takes the focus away from an input widget inside the old page, then repaints.
    void TabChanged(TRgnObject* Sender, TRgnPageItem* OldTab, TRgnPageItem* NewTab);

    void Paint() override;

protected:
    TRgnPageControl(int AWidth, int AHeight) : TRgnContainer(AWidth, AHeight) {}
    void Init() override;

private:
    std::vector<WeakRef<TRgnPageItem>> FTabs;
};

} // namespace ortelan

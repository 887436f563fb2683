#pragma once
// The document's property pages for the tests of its property display: one page class for each
// page identifier the display names (the stock colour and font pages are the frame's own), each
// titled with the name of the page it stands for. A test scripts what a page changes when it is
// applied, and can make a page refuse its object so that the frame cannot be shown.
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/propertypage.h>

#include <QDialog>
#include <QPushButton>
#include <QTabBar>

#include <calrest/ids.h>
#include <penline/ids.h>
#include <presetta/ids.h>
#include <schedra/ids.h>
#include <spanset/ids.h>
#include <sysquote/ids.h>

#include <functional>
#include <string>
#include <vector>

namespace schedra_test {

inline constexpr CLSID kDisplayDrawObjPage = make_guid("7598CB97-E00C-11D2-80C2-00104B115836");

struct DisplayPageEntry {
    const CLSID* clsid;
    const char16_t* title;
};
inline const DisplayPageEntry kDisplayPages[] = {
    {&CLSID_ProjNewProp, u"ProjNewProp"},           {&CLSID_SubItemsProp, u"SubItemsProp"},
    {&CLSID_QSysquoteProp, u"QSysquoteProp"},       {&CLSID_PrintRangesProp, u"PrintRangesProp"},
    {&kDisplayDrawObjPage, u"QDrawObjPropEx"},      {&CLSID_QCalSetProp, u"QCalSetProp"},
    {&CLSID_RostelFieldSetProp, u"RostelFieldSetProp"}, {&CLSID_ProjLayersProp2, u"ProjLayersProp2"},
    {&CLSID_VeltaPageSetupProp, u"VeltaPageSetupProp"}, {&CLSID_WMasterProp, u"WMasterProp"},
    {&CLSID_YMasterProp, u"YMasterProp"},           {&CLSID_VeltaSysNew, u"VeltaSysNew"},
    {&CLSID_HeadingSubProp, u"HeadingSubProp"},     {&CLSID_HeadingDataProp, u"HeadingDataProp"},
    {&CLSID_QLine2Prop, u"QLine2Prop"},
};
inline constexpr int kDisplayPageCount = 15;

// What every page does when applied (with the frame's object), and which page refuses its object.
struct DisplayPageScript {
    static inline std::function<void(const std::u16string& page, IUnknown* object)> apply;
    // What a page changes as soon as it is given its object (pages that edit the object live).
    static inline std::function<void(const std::u16string& page, IUnknown* object)> on_show;
    static inline std::u16string refuse;
    static inline std::vector<std::u16string> live;  // the titles of the pages made, in order
    static void reset()
    {
        apply = nullptr;
        on_show = nullptr;
        refuse.clear();
        live.clear();
    }
};

template <int N> class DisplayTestPage : public platform::ui::PropertyPageImpl<DisplayTestPage<N>> {
public:
    static inline DisplayTestPage* current = nullptr;
    DisplayTestPage() : platform::ui::PropertyPageImpl<DisplayTestPage<N>>(page_template(), kDisplayPages[N].title)
    {
        current = this;
        DisplayPageScript::live.push_back(kDisplayPages[N].title);
    }
    ~DisplayTestPage() override
    {
        if (current == this) current = nullptr;
    }
    HRESULT SetObjects(ULONG count, IUnknown** objects) override
    {
        if (count && DisplayPageScript::refuse == kDisplayPages[N].title) return E_FAIL;
        const HRESULT hr = platform::ui::PropertyPageImpl<DisplayTestPage<N>>::SetObjects(count, objects);
        // A scripted page has changes to apply from the start.
        if (SUCCEEDED(hr) && count && DisplayPageScript::apply) this->SetDirty(true);
        if (SUCCEEDED(hr) && count && DisplayPageScript::on_show) DisplayPageScript::on_show(kDisplayPages[N].title, objects[0]);
        return hr;
    }

protected:
    HRESULT OnApply() override
    {
        if (DisplayPageScript::apply && !this->objects().empty())
            DisplayPageScript::apply(kDisplayPages[N].title, this->objects().front().get());
        return S_OK;
    }

private:
    static platform::ui::DialogTemplate page_template()
    {
        platform::ui::DialogTemplate t;
        t.cx = 100;
        t.cy = 50;
        t.style = WS_CHILD;
        return t;
    }
};

// Registers page N and the ones after it through `add` (a test's class registration).
template <int N = 0> void register_display_pages(const std::function<void(REFCLSID, platform::ClassCreator)>& add)
{
    if constexpr (N < kDisplayPageCount) {
        add(*kDisplayPages[N].clsid, &platform::create_class_instance<DisplayTestPage<N>>);
        register_display_pages<N + 1>(add);
    }
}

inline std::vector<std::u16string> display_tabs(QDialog* d)
{
    std::vector<std::u16string> out;
    if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221")))
        for (int i = 0; i < tabs->count(); ++i)
            out.push_back(tabs->tabText(i).toStdU16String());
    return out;
}

inline void display_press(QDialog* frame, int id)
{
    if (auto* b = frame->findChild<QPushButton*>(QString::number(id))) b->click();
}

}  // namespace schedra_test

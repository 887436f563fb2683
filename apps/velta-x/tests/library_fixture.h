#pragma once
// The library tests' program: the editor started through the view tests' fixture, with the
// library tests' print form registered first, the system object's library folders in scratch
// folders, and library files written as the program writes them.
#include <platform/com/memory.h>

#include <filesystem>
#include <fstream>
#include <presetta/iveltasystem.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/isubitems.h>
#include <string>
#include <tablonstore/ids.h>
#include <templex/ids.h>

#include "library_files.h"
#include "library_test_support.h"
#include "view_fixture.h"

namespace veltax_test {

class LibraryTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        std::filesystem::create_directories(forms_dir());
        std::filesystem::create_directories(items_dir());
    }
    std::filesystem::path forms_dir() const { return library_.path() / "forms"; }
    std::filesystem::path items_dir() const { return library_.path() / "items"; }

    // The program started, with the library folders pointing at the scratch folders.
    veltax::CMainFrame& start_with_folders()
    {
        start();
        point_system_at_folders();
        return *frame_;
    }
    void point_system_at_folders()
    {
        ASSERT_TRUE(veltax::theSystem);
        veltax::theSystem->put_FormDataSource(platform::Bstr(forms_dir().u16string()).get());
        veltax::theSystem->put_ItemDataSource(platform::Bstr(items_dir().u16string()).get());
    }
    std::u16string system_folder(bool forms) const
    {
        platform::Bstr value;
        if (forms)
            veltax::theSystem->get_FormDataSource(value.put());
        else
            veltax::theSystem->get_ItemDataSource(value.put());
        return value.str();
    }

    // A print-form library file in the forms folder: a new print form of the registered class, of
    // that paper width, with the schedule meta class (null: none; any other class is written
    // into the record's header only, for the stand-in to read).
    std::filesystem::path form_file(const std::string& name, LONG paper_width = 2970,
                                    const CLSID* meta = &kLibTestScheduleMeta)
    {
        const auto path = forms_dir() / name;
        ComPtr<ITablonDocument> form;
        EXPECT_EQ(
            CoCreateInstance(CLSID_TablonDocument, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonDocument, form.put_void()),
            S_OK);
        if (!form) return path;
        ComPtr<IPersistStorage> storage;
        form->QueryInterface(IID_IPersistStorage, storage.put_void());
        EXPECT_TRUE(storage);
        if (!storage) return path;
        storage->InitNew(nullptr);
        form->put_PaperWidth(paper_width);
        form->put_PaperHeight(2100);
        if (meta && *meta == kLibTestScheduleMeta) {
            ComPtr<IUnknown> schedule;
            EXPECT_EQ(
                CoCreateInstance(CLSID_VeltaMetaForm, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, schedule.put_void()),
                S_OK);
            form->put_MetaClass(schedule.get());
        }
        EXPECT_EQ(veltax::write_form_library_file(path, paper_width, 2100, meta, storage.get()), S_OK);
        return path;
    }
    // An item library file of the open project's item master in the items folder.
    std::filesystem::path item_file(const std::string& name)
    {
        const auto path = items_dir() / name;
        ComPtr<IRostelDocument> master;
        if (project()) project()->QueryInterface(IID_IRostelDocument, master.put_void());
        ComPtr<IPersistStorage> storage;
        if (master) master->QueryInterface(IID_IPersistStorage, storage.put_void());
        EXPECT_TRUE(storage);
        if (storage) {
            EXPECT_EQ(veltax::write_item_library_file(path, storage.get()), S_OK);
        }
        return path;
    }
    static void broken_file(const std::filesystem::path& path)
    {
        std::ofstream(path, std::ios::binary) << "not a library file";
    }

    std::string form_name() const { return library_test_form_name(project()); }
    SHORT sub_item_count() const
    {
        ComPtr<ISubItems> masters;
        SHORT n = -1;
        if (project() && SUCCEEDED(project()->QueryInterface(IID_ISubItems, masters.put_void())) && masters)
            masters->get_Count(&n);
        return n;
    }
    LONG can_undo() const
    {
        LONG can = 0;
        if (auto e = engine()) e->CanUndo(&can);
        return can;
    }
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> out;
        for (const auto& b : ui_->boxes)
            out.push_back(b.text);
        return out;
    }

    Scratch library_{"library"};
};

}  // namespace veltax_test

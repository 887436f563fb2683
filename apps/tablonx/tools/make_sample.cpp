// Writes the sample form the editor opens on a first look (data/samples/sample.lytx): the
// default print form of a project schedule, saved through the editor document's own save.
//
//   tablonx_make_sample <output path>
#include <platform/com.h>
#include <platform/frame/app.h>

#include <cstdio>
#include <string>

#include "tablonx_doc.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tablonx_make_sample <output path>\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 1;
    platform::frame::Application app(u"Tablon-X");
    int code = 1;
    {
        tablonx::CTablonXDoc doc;
        if (doc.OnNewDocument() && doc.m_pForm) {
            const std::string path = argv[1];
            const std::u16string upath(path.begin(), path.end());
            if (doc.OnSaveDocument(upath.c_str())) code = 0;
        }
        doc.OnCloseDocument();
        tablonx::theMetaForm().reset();
    }
    if (code != 0) std::fprintf(stderr, "tablonx_make_sample: the sample could not be written\n");
    CoUninitialize();
    return code;
}

#include "web_history.h"

#include <QString>

namespace veltax {

namespace {

char16_t web_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool web_same_no_case(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && WebStartsWithNoCase(a, b);
}

std::string web_escape(std::u16string_view text)
{
    std::string out;
    for (char ch : QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString()) {
        switch (ch) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

const char* const web_page_head =
    "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>%1</title>"
    "<style>body{font-family:sans-serif;margin:16px;color:#203040;background:#f7f9fb}"
    "h1{font-size:20px;color:#1f5f9f;border-bottom:2px solid #1f5f9f;padding-bottom:4px}"
    "a{color:#1f5f9f}p{font-size:14px}</style></head><body><h1>%1</h1>";

// The start page talks with the editor: it makes the handshake, asks for the project and shows
// its name and activity count, and asks again whenever the editor tells of a change.
const char* const web_start_script =
    "<script>(function(){"
    "var w=window.chrome&&window.chrome.webview;if(!w)return;"
    "var shown=document.getElementById('project');"
    "function send(cmd,cls){w.postMessage(JSON.stringify({cmd:cmd,'class':cls,data:''}));}"
    "function acts(d){var n=0,l=d&&d.layers;if(Array.isArray(l))l.forEach(function(x){"
    "if(x&&Array.isArray(x.acts))n+=x.acts.length;});return n;}"
    "function name(d){return (d&&d.property&&d.property.name)||(d&&d.name)||'';}"
    "w.addEventListener('message',function(e){var m=e.data;if(!m||typeof m!=='object')return;"
    "if(m.type==='Ack')send('GET','all');"
    "else if(m.type==='Error'&&m['class']==='all'&&m.msg.indexOf('スカイルーム利用')!==0)shown.textContent='';"
    "else if(m.type==='Return'&&m['class']==='all'){"
    "shown.textContent='プロジェクト：'+name(m.data)+'　作業数：'+acts(m.data);}"
    "else if(m.type==='Notify'){if(m.msg==='detach')shown.textContent='';else send('GET','all');}});"
    "send('ReqSLM','all');})();</script>";

}  // namespace

bool WebStartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (web_lower(text[i]) != web_lower(prefix[i])) return false;
    return true;
}

bool IsBuiltInWebPage(std::u16string_view address)
{
    return WebStartsWithNoCase(address, kWebStartPrefix) || WebStartsWithNoCase(address, kWebVersionPrefix);
}

std::optional<std::string> BuiltInWebPage(std::u16string_view address, std::u16string_view version)
{
    if (WebStartsWithNoCase(address, kWebStartPrefix)) {
        const QString title = QStringLiteral("Velta-Xへようこそ");
        return QString::fromUtf8(web_page_head).arg(title).toStdString() +
               "<p>工程表の作成と共有を、この画面から始めましょう。</p>"
               "<p><a id=\"version\" href=\"velta://version/\">バージョン情報</a></p>"
               "<p id=\"project\"></p>" +
               std::string(web_start_script) + "</body></html>";
    }
    if (WebStartsWithNoCase(address, kWebVersionPrefix)) {
        const QString title = QStringLiteral("Velta-Xのバージョン情報");
        return QString::fromUtf8(web_page_head).arg(title).toStdString() + "<p id=\"v\">" + web_escape(version) +
               "</p><p><a id=\"start\" href=\"velta://start/\">オリジナルスタート画面へ</a></p></body></html>";
    }
    return std::nullopt;
}

bool WebNavigationIsRecorded(std::u16string_view address) { return !WebStartsWithNoCase(address, u"data:"); }

void WebHistory::Reset(std::u16string_view start)
{
    entries_.assign(1, std::u16string(start));
    index_ = -1;
    stepping_ = false;
}

std::optional<std::u16string> WebHistory::Record(std::u16string_view address)
{
    if (web_same_no_case(address, u"about:blank")) return std::nullopt;
    // The address a back or forward step reached is already in the list.
    if (stepping_) {
        stepping_ = false;
        return std::nullopt;
    }
    const std::u16string_view current =
        index_ >= 0 && index_ < static_cast<int>(entries_.size()) ? std::u16string_view(entries_[index_])
                                                                   : std::u16string_view(u"NoHistory");
    if (web_same_no_case(address, current)) return std::nullopt;
    entries_.resize(static_cast<size_t>(index_ + 1));
    entries_.emplace_back(address);
    ++index_;
    return std::u16string(address);
}

bool WebHistory::BeginStep()
{
    if (stepping_ || locked_) return false;
    stepping_ = true;
    return true;
}

std::u16string WebHistory::after_step(std::u16string entry)
{
    // The flag stays until the browser reports the page the step reached (the built-in pages
    // are real navigations of the program's scheme and are reported like any other).
    return entry;
}

std::optional<std::u16string> WebHistory::BackTaken(std::u16string_view start)
{
    if (index_ < 0) return std::nullopt;
    --index_;
    return after_step(index_ < 0 ? std::u16string(start) : entries_[index_]);
}

std::optional<std::u16string> WebHistory::ForwardTaken()
{
    if (index_ >= static_cast<int>(entries_.size()) - 1) return std::nullopt;
    ++index_;
    return after_step(entries_[index_]);
}

}  // namespace veltax

#include "web_history.h"

#include "web_pages.h"

namespace veltax {

namespace {

// The pages' look: the program's blue.
const apps_common::WebPageLook kWebPageLook{16, "#203040", "#f7f9fb", 20, "#1f5f9f"};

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
    // Once an answer is on the screen (two frames after it was set), the line counts it, for the
    // editor that waits on it: one answer for the first request and one for each notice.
    "var answers=0;"
    "function drawn(){requestAnimationFrame(function(){requestAnimationFrame(function(){"
    "shown.setAttribute('data-drawn',String(++answers));});});}"
    "w.addEventListener('message',function(e){var m=e.data;if(!m||typeof m!=='object')return;"
    "if(m.type==='Ack')send('GET','all');"
    "else if(m.type==='Error'&&m['class']==='all'){"
    "if(m.msg.indexOf('スカイルーム利用')!==0)shown.textContent='';drawn();}"
    "else if(m.type==='Return'&&m['class']==='all'){"
    "shown.textContent='プロジェクト：'+name(m.data)+'　作業数：'+acts(m.data);drawn();}"
    "else if(m.type==='Notify'){if(m.msg==='detach')shown.textContent='';else send('GET','all');}});"
    "send('ReqSLM','all');})();</script>";

}  // namespace

bool IsBuiltInWebPage(std::u16string_view address)
{
    return WebStartsWithNoCase(address, kWebStartPrefix) || WebStartsWithNoCase(address, kWebVersionPrefix);
}

std::optional<std::string> BuiltInWebPage(std::u16string_view address, std::u16string_view version)
{
    if (WebStartsWithNoCase(address, kWebStartPrefix)) {
        return apps_common::WebPageHead(u"Velta-Xへようこそ", kWebPageLook) +
               "<p>工程表の作成と共有を、この画面から始めましょう。</p>"
               "<p><a id=\"version\" href=\"velta://version/\">バージョン情報</a></p>"
               "<p id=\"project\"></p>" +
               std::string(web_start_script) + "</body></html>";
    }
    if (WebStartsWithNoCase(address, kWebVersionPrefix)) {
        return apps_common::WebPageHead(u"Velta-Xのバージョン情報", kWebPageLook) + "<p id=\"v\">" +
               apps_common::WebEscapeHtml(version) +
               "</p><p><a id=\"start\" href=\"velta://start/\">オリジナルスタート画面へ</a></p></body></html>";
    }
    return std::nullopt;
}

}  // namespace veltax

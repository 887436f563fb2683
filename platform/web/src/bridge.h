#pragma once
// The objects a page's isolated script reaches through the web channel.
#include <QObject>
#include <QString>

#include <functional>

namespace platform::web::detail {

class Bridge final : public QObject {
    Q_OBJECT
public:
    // kind "s": the page posted a string; "j": the JSON text of anything else.
    std::function<void(const QString& origin, const QString& kind, const QString& text)> on_post;
    std::function<void()> on_dom_ready;

public slots:
    void post(const QString& origin, const QString& kind, const QString& text)
    {
        if (on_post) on_post(origin, kind, text);
    }
    void domReady()
    {
        if (on_dom_ready) on_dom_ready();
    }
};

}  // namespace platform::web::detail

/*
 * Hosts an HTML page in a Qt web view and carries messages both ways. Text from the page passes
 * through an injected script and a web channel to PageBridge, then to the posted hook; scripts
 * from the application run in the page's main world. The injected script and the channel use that
 * same world, which lets the page's own code see the message handler. Load results and the end of
 * the render process reach the owner through the other hooks.
 */
#include "WebVenuePage.h"

#include "DesignSystem/Theme.h"
#include "VenueStreamModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonValue>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace Zadizo {

// The object behind the page's message handler.
class PageBridge final : public QObject
{
    Q_OBJECT

public:
    std::function<void(const QString&)> onPost;

public Q_SLOTS:
    void post(const QJsonValue& body)
    {
        // Values other than strings, such as numbers or objects, are dropped without a reply.
        if (body.isString() && onPost)
            onPost(body.toString());
    }
};

namespace {

// Runs at document creation, before the page's own script. Posts made before the channel is up wait, in
// order. The document has no root element yet at that point, so the ground colour goes on once it does.
QString bridgeScript()
{
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelScript.open(QIODevice::ReadOnly))
        qFatal("qwebchannel.js is missing from the web channel's resources");
    // The queue is flushed before target is set, and JavaScript runs the callback without a break,
    // so no later post can overtake a waiting one. The leading semicolon keeps the function from
    // being read as a continuation of the channel script. The text put in for %1 must be a
    // complete JavaScript literal, as the script adds no quotes.
    static const char* const bridge = R"JS(
;(function () {
  "use strict";
  var waiting = [];
  var target = null;
  window.webkit = { messageHandlers: { bridge: { postMessage: function (text) {
    if (target) target.post(text);
    else waiting.push(text);
  } } } };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var bridge = channel.objects.bridge;
    waiting.splice(0).forEach(function (text) { bridge.post(text); });
    target = bridge;
  });
  var ground = %1;
  function paint() {
    if (!document.documentElement) return false;
    document.documentElement.style.setProperty("--ground", ground);
    return true;
  }
  if (!paint()) {
    var watcher = new MutationObserver(function () { if (paint()) watcher.disconnect(); });
    watcher.observe(document, { childList: true });
  }
})();
)JS";
    // The channel script comes first because the bridge uses QWebChannel as soon as it runs.
    return QString::fromUtf8(channelScript.readAll()) +
           QString::fromLatin1(bridge).arg(VenueStreamModel::jsLiteral(Theme::css(Theme::bgBase)));
}

} // namespace

WebVenuePage::WebVenuePage(Hooks hooks)
    : m_hooks(std::move(hooks)), m_bridge(std::make_unique<PageBridge>()),
      m_view(std::make_unique<QWebEngineView>())
{
    m_bridge->onPost = [this](const QString& text) {
        if (m_hooks.posted)
            m_hooks.posted(text);
    };
    auto* page = m_view->page();
    page->setBackgroundColor(Theme::bgBase);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

    QWebEngineScript script;
    script.setName(QStringLiteral("zadizo-bridge"));
    script.setSourceCode(bridgeScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);

    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), m_bridge.get());
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    // The view is the context object of both connections, which is what the destructor uses to cut
    // them.
    QObject::connect(page, &QWebEnginePage::loadFinished, m_view.get(), [this](bool ok) {
        if (m_hooks.loaded)
            m_hooks.loaded(ok);
    });
    // Reported on a later turn: the page is loaded again from the handler, not from inside the engine's
    // own notice.
    QObject::connect(
        page, &QWebEnginePage::renderProcessTerminated, m_view.get(),
        [this] {
            if (m_hooks.gone)
                m_hooks.gone();
        },
        Qt::QueuedConnection);
}

WebVenuePage::~WebVenuePage()
{
    // Destroying the view can still raise page signals, so the hooks are emptied and the
    // connections cut first. The members then go in reverse order: the view with its page and
    // channel, and after it the bridge that the channel has registered.
    m_hooks = {};
    m_view->page()->disconnect(m_view.get());
}

void WebVenuePage::load(const QString& html)
{
    // Returns before the page is up; the outcome arrives through the loaded hook.
    m_view->setHtml(html, QUrl());
}

void WebVenuePage::run(const QString& script)
{
    // The script's result is not handed back; a page that has to answer does so by posting.
    m_view->page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

VenuePageFactory WebVenuePage::factory()
{
    return [](Hooks hooks) { return std::make_unique<WebVenuePage>(std::move(hooks)); };
}

void WebVenuePage::prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The effective user id counts, and a value already in the environment is left as it is.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace Zadizo

#include "WebVenuePage.moc"

#include "Core/BoundRender.h"
#include "Core/Tracked.h"
#include "TestClock.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Zadizo;

namespace {

struct Model
{
    Tracked<QString> name;
    Tracked<int> waiting{0};
    Tracked<bool> unread{false};
};

// A widget whose render reads the model into a label, counting its renders.
struct View
{
    explicit View(Model& model) : widget(new QWidget), label(new QLabel(widget))
    {
        bindRender(*widget, [this, &model] {
            ++renders;
            label->setText(model.name() + QStringLiteral(" · ") + QString::number(model.waiting()));
        });
    }
    QWidget* widget;
    QLabel* label;
    int renders = 0;
};

} // namespace

class TestBoundRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersOncePerBurst();
    void neverRendersAfterItsWidgetIsGone();
};

void TestBoundRender::rendersOncePerBurst()
{
    Model model;
    View view(model);
    QCOMPARE(view.renders, 1); // complete as soon as it is made
    QCOMPARE(view.label->text(), QStringLiteral(" · 0"));

    for (int i = 1; i <= 20; ++i) {
        model.name = QStringLiteral("Ada %1").arg(i);
        model.waiting = i;
    }
    QCOMPARE(view.renders, 1); // never inside the writer
    Test::TestClock::settle();
    QCOMPARE(view.renders, 2);
    QCOMPARE(view.label->text(), QStringLiteral("Ada 20 · 20"));

    model.unread = true; // not read by the render
    model.waiting = 20;  // equal: silent
    Test::TestClock::settle();
    QCOMPARE(view.renders, 2);

    model.waiting = 3; // re-armed after the last render
    Test::TestClock::settle();
    QCOMPARE(view.renders, 3);
    delete view.widget;
}

void TestBoundRender::neverRendersAfterItsWidgetIsGone()
{
    Model model;
    auto* view = new View(model);
    QPointer<QLabel> label = view->label;
    // A change is already on its way when the widget goes; the render would touch the deleted label.
    model.waiting = 1;
    delete view->widget;
    QVERIFY(label.isNull());
    Test::TestClock::settle();
    model.name = QStringLiteral("after");
    Test::TestClock::settle();
    QCOMPARE(view->renders, 1);
    delete view;
}

QTEST_MAIN(TestBoundRender)
#include "TestBoundRender.moc"

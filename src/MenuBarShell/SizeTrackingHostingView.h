#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace Zadizo {

// Holds one root view and reports its fitting size whenever that changes.
class SizeTrackingHostingView : public QWidget
{
    Q_OBJECT

public:
    explicit SizeTrackingHostingView(QWidget* parent = nullptr);

    // Takes the root view; the previous one is deleted.
    void setRootView(QWidget* root);
    QWidget* rootView() const { return m_root; }

    // The root view's size hint, its height taken at that width when the height depends on it.
    QSize fittingSize() const;
    static QSize fittingSize(const QWidget& widget, int width = -1);

    // Calls onSizeChange when the fitting size differs from the last one reported.
    void reportSize();

    std::function<void(QSize)> onSizeChange;

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_root;
    QSize m_lastReported{0, 0};
};

} // namespace Zadizo

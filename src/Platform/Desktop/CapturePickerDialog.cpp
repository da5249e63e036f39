/*
 * Shows windows and displays as two tabs of thumbnails and records which one was accepted. Each
 * list item carries its X or display id as user data, and that id serves both to fetch the picture
 * and to fill in the choice. currentList ties the parts together: the Share button, the refresh
 * and the final choice all look at the visible tab alone.
 */
#include "Platform/Desktop/CapturePickerDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Zadizo {

namespace {

const QSize thumbnailSize(240, 135);
constexpr int refreshMs = 1000;

} // namespace

CapturePickerDialog::CapturePickerDialog(std::unique_ptr<X11CaptureSources> sources,
                                         const QList<CaptureWindowInfo>& windows,
                                         const QList<OnlineDisplay>& displays, const QString& note,
                                         QWidget* parent)
    : QDialog(parent), m_sources(std::move(sources)), m_displays(displays)
{
    setWindowTitle(tr("Choose what to share"));
    auto* layout = new QVBoxLayout(this);

    if (!note.isEmpty()) {
        auto* line = new QLabel(note, this);
        line->setObjectName(QStringLiteral("captureNote"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        layout->addWidget(line);
    }

    m_tabs = new QTabWidget(this);
    m_windowList = makeList(QStringLiteral("captureWindows"));
    for (const CaptureWindowInfo& window : windows) {
        auto* item = new QListWidgetItem(window.title, m_windowList);
        // The id is what identifies the window later on; titles may repeat.
        item->setData(Qt::UserRole, window.id);
        item->setToolTip(window.title);
    }
    m_tabs->addTab(m_windowList, tr("Window"));
    m_displayList = makeList(QStringLiteral("captureDisplays"));
    for (const OnlineDisplay& display : displays) {
        auto* item = new QListWidgetItem(display.name, m_displayList);
        item->setData(Qt::UserRole, display.id);
    }
    m_tabs->addTab(m_displayList, tr("Display"));
    layout->addWidget(m_tabs);

    auto* buttons = new QDialogButtonBox(this);
    m_share = buttons->addButton(tr("Share"), QDialogButtonBox::AcceptRole);
    m_share->setObjectName(QStringLiteral("captureShare"));
    m_share->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An item picked on the hidden tab doesn't count, which is why a tab change has to run this
    // again.
    auto selectionChanged = [this] { m_share->setEnabled(currentList()->currentItem() != nullptr); };
    connect(m_tabs, &QTabWidget::currentChanged, this, [this, selectionChanged] {
        selectionChanged();
        refreshThumbnails();
    });
    for (QListWidget* list : {m_windowList, m_displayList}) {
        connect(list, &QListWidget::currentItemChanged, this, selectionChanged);
        connect(list, &QListWidget::itemActivated, this, &QDialog::accept);
    }
    // The button and an activated item both end in accepted, so the choice is read in one place.
    // Being connected in the constructor, this runs before slots a caller connects directly later,
    // and they find the choice set. Without a current item it stays empty.
    connect(this, &QDialog::accepted, this, [this] {
        QListWidget* list = currentList();
        if (!list->currentItem())
            return;
        m_choice = Choice{list == m_windowList ? Choice::Kind::Window : Choice::Kind::Display,
                          list->currentItem()->data(Qt::UserRole).toUInt()};
    });

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CapturePickerDialog::refreshThumbnails);
    timer->start(refreshMs);
    // Fills the first pictures now rather than after the first timeout, a second later.
    refreshThumbnails();
    // Room for about four thumbnails across and three down: 960 by 405 pixels.
    resize(4 * thumbnailSize.width(), 3 * thumbnailSize.height());
}

CapturePickerDialog::~CapturePickerDialog() = default;

QListWidget* CapturePickerDialog::makeList(const QString& objectName)
{
    auto* list = new QListWidget(this);
    list->setObjectName(objectName);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(thumbnailSize);
    list->setResizeMode(QListView::Adjust);
    // Items can't be dragged out of their places.
    list->setMovement(QListView::Static);
    list->setWordWrap(true);
    list->setSpacing(8);
    return list;
}

QListWidget* CapturePickerDialog::currentList() const
{
    return m_tabs->currentWidget() == m_displayList ? m_displayList : m_windowList;
}

// Only the shown list is kept live: each picture is a read of the whole window or display.
void CapturePickerDialog::refreshThumbnails()
{
    QListWidget* list = currentList();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const quint32 id = item->data(Qt::UserRole).toUInt();
        QImage picture;
        if (list == m_windowList) {
            picture = m_sources->windowThumbnail(id, thumbnailSize);
        } else {
            // The item holds just the display's id, so its bounds are looked up here, from the
            // list copied at construction.
            for (const OnlineDisplay& display : std::as_const(m_displays))
                if (display.id == id)
                    picture = m_sources->areaThumbnail(display.bounds, thumbnailSize);
        }
        // A read that gives no picture leaves the item's former icon in place.
        if (!picture.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}

} // namespace Zadizo

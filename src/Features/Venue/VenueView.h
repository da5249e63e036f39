#pragma once

#include "Core/Clock.h"
#include "Features/Venue/JoinColumn.h"
#include "Features/Venue/JoinMarkCode.h"
#include "Features/Venue/PlacedText.h"
#include "Features/Venue/ReconnectingPill.h"
#include "Features/Venue/VenueScene.h"

#include <QWidget>

#include <optional>

namespace Zadizo {

class AbsoluteFrameTicker;

// One venue scene as a picture of its own: the curtain, the holding screen, or a stand-in naming whoever is
// on a live picture. Laid out for a screen Theme::venueFrame wide and scaled to the width it gets. Compact
// (the control panel's preview) holds the lights and the ring still; nothing else differs.
class VenueView : public QWidget
{
public:
    explicit VenueView(Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setScene(const VenueScene& scene);
    const VenueScene& scene() const { return m_scene; }
    void setCompact(bool compact);
    bool compact() const { return m_compact; }
    // The moment drawn, in seconds since 2001-01-01 00:00:00 UTC.
    double time() const;

    static void paint(QPainter& painter, QSizeF size, const VenueScene& scene, double t);

    struct FooterLayout
    {
        // Empty without the brand mark.
        QRectF glyph;
        PlacedText host;
    };
    struct CurtainLayout
    {
        double k;
        QRectF glyph;
        PlacedText wordmark;
        FooterLayout footer;
    };
    struct JoinBlockLayout
    {
        QRectF disc;
        JoinColumn::Layout column;
    };
    struct HoldingLayout
    {
        double k;
        QRectF glyph;
        PlacedText name;
        std::optional<PlacedText> sponsor;
        std::optional<ReconnectingPill::Layout> pill;
        QPointF pillAt;
        std::optional<JoinBlockLayout> join;
        FooterLayout footer;
    };
    static CurtainLayout curtainLayout(QSizeF size);
    static HoldingLayout holdingLayout(const VenueScene::Holding& holding, QSizeF size);
    static PlacedText standInLayout(const QString& name, QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    VenueScene m_scene;
    bool m_compact = false;
    JoinMarkCode::Digits m_digits{};
    AbsoluteFrameTicker* m_ticker;
};

} // namespace Zadizo

/*
 * Shows a fixed 450 by 200 splash, frameless and always on top, centred on the primary screen.
 * SetProgressText stores the step's text and repaints at once. paintEvent draws the brand
 * gradient, the icon, the product name, the short version and the current step's text along the
 * bottom.
 */
#include "gui/app/SplashScreen.h"

#include "core/i18n/Messages.h"
#include "core/platform/Version.h"
#include "gui/app/Brand.h"
#include "gui/main/Icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace skiffmark {

TSplashScreen::TSplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    InitialiseResources();
    setObjectName(QStringLiteral("SplashScreen"));
    setFixedSize(450, 200);
    // Moves by the difference of the two centres. On a 1920x1080 screen at the origin, that is
    // (959, 539) - (224, 99) = (735, 440).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashScreen::SetProgressText(const QString &text)
{
    m_progress = text;
    repaint();  // painted now: the start-up does not return to the event loop between steps
}

void TSplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), BrandGradient(rect()));
    ApplicationIcon().paint(&painter, QRect(24, 40, 96, 96));
    painter.setPen(Qt::white);
    QFont name = font();
    name.setPointSize(30);
    name.setBold(true);
    painter.setFont(name);
    painter.drawText(QRect(136, 40, 300, 60), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(kProductName));
    QFont small = font();
    small.setPointSize(10);
    painter.setFont(small);
    painter.drawText(QRect(138, 100, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version ") + QString::fromStdString(ShortVersion()));
    // The step text spans nearly the full width at y 160, below the version line.
    painter.drawText(QRect(24, 160, 400, 24), Qt::AlignLeft | Qt::AlignVCenter, m_progress);
}

}  // namespace skiffmark

// The brand's two colours and the gradient the splash, About and What's-new
// boxes are painted with.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRect>

namespace skiffmark {

inline const QColor kBrandDark(0x78, 0x14, 0xDF);
inline const QColor kBrandLight(0xC6, 0xB3, 0xDA);

inline QLinearGradient BrandGradient(const QRect &area)
{
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0.0, kBrandDark);
    gradient.setColorAt(1.0, kBrandLight);
    return gradient;
}

}  // namespace skiffmark

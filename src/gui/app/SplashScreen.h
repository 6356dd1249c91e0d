// The splash shown while the application starts: the product's name, its
// version and the step under way, on the brand's gradient.
#pragma once

#include <QWidget>

namespace skiffmark {

class TSplashScreen final : public QWidget {
    Q_OBJECT

public:
    TSplashScreen();
    void SetProgressText(const QString &text);
    QString ProgressText() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_progress;
};

}  // namespace skiffmark

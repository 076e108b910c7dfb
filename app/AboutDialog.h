#pragma once
// The About box: credit lines scrolling upward in a loop, a picture, the version and "了解".

#include <QDialog>
#include <QStringList>

class QLabel;
class QTimer;

namespace mirview {

// A framed panel whose lines scroll upward in a loop. Once started it runs for the rest of the
// run, so a box opened again goes on where the scroll stands.
class Marquee : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int offset READ offset)
    Q_PROPERTY(bool running READ running)
public:
    Marquee(const QStringList& lines, QWidget* parent = nullptr);
    void start();
    bool running() const;
    int offset() const { return offset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();
    int cycleHeight() const;

    QStringList lines_;
    QTimer* timer_;
    int offset_ = 0;
};

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    void setVersionText(const QString& text);
    Marquee* marquee() const { return marquee_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Marquee* marquee_;
    QLabel* versionLabel_;
};

}  // namespace mirview

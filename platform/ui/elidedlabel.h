#pragma once
// A label whose text, however long, never widens its window: what does not
// fit is shortened with "..." where it is drawn; text() keeps the whole
// text.
#include <QLabel>

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The text cut to at most that many characters, "..." in the middle when it
// is cut, so that both its ends stay readable.
QString ShortenedText(const QString& text, int maxCharacters);

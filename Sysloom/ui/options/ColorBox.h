#pragma once

// A colour swatch button: a push button filled with one colour inside a thin
// outline, its colour told to a screen reader as its description. Clicking it
// is the page's business (it opens the colour dialog).

#include <QColor>
#include <QPushButton>

class CColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit CColorBox(const QColor& colour, QWidget* parent = nullptr);

    void SetColor(const QColor& colour);
    QColor GetColor() const { return colour; }
    // The colour in words, as a screen reader reads the swatch:
    // "Red 255, green 128, blue 0".
    static QString DescribeColour(const QColor& colour);

    QSize sizeHint() const override;

    // The standard colour dialog preset to the colour; true with the colour
    // chosen when it ended with OK. Tests answer it through the responder.
    static bool ChooseColour(QColor& colour, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour;
};

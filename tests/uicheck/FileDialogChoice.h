#pragma once

// Chooses a file in the next real file dialog as a user does: once the
// dialog is the active modal window and its list shows the rows awaited, the
// list takes the focus, the Down key moves to the row shown under the name
// (the nth of those that look alike, from 0), and the row is opened by the
// route given. With no name the rows are only read and the dialog cancelled.
// A dialog whose list never shows the rows awaited is cancelled.
//
//     UiCheck::FileDialogChoice choice(4, u"K\uFFFDche.ovl");
//     ... the step that shows the dialog ...
//     EXPECT_TRUE(choice.Opened());

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QFileDialog;

namespace UiCheck {

class FileDialogChoice : public QObject {
public:
    enum class Route { OpenButton, EnterKey, DoubleClick };

    explicit FileDialogChoice(int rowsAwaited, QString name = {}, int nth = 0, Route route = Route::OpenButton);

    // The names the list showed, in its order, once it showed the rows awaited.
    const QStringList& Rows() const { return rows; }
    // What the name box held with the row chosen.
    const QString& NameBox() const { return nameBox; }
    // The row was found and opened.
    bool Opened() const { return opened; }

private:
    void Look();
    void Choose(QFileDialog& dialog);

    int rowsAwaited;
    QString name;
    int nth;
    Route route;
    QTimer timer;
    int looks = 0;
    QStringList rows;
    QString nameBox;
    bool opened = false;
};

}  // namespace UiCheck

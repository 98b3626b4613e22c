// Controls: hyperlink text (enabled and disabled), a splitter with small
// controls in its panes, the status windows and number fields beside labels.

#include "Gallery.h"

#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/controls/HMSEdit.h"
#include "uiframework/controls/IntEdit.h"
#include "uiframework/controls/SMPTEEdit.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/controls/SplitterView.h"
#include "uiframework/status/WndStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Gallery {

namespace {

using namespace MFCUtil;

// Pictures the framework's own controls with made-up content, one window per group: hyperlink
// text, splitters, status windows and number fields. Each helper builds its window on the stack,
// fills it through a layout, shows it and saves it before returning. The layout or the parent
// argument makes the window own its controls, so they are deleted with it and nothing carries over
// from one helper to the next. This text mixes formatting, links, an image and an empty action
// tag, so that one picture covers them together.
const char* const hyperlinkText =
    "The settings of this page were <strong>updated.</strong> <ul>Underlined</ul> and <em>emphasised</em> "
    "words follow. Click the <a cmdid=\"32771\">Next page <img src=\"20074\"/></a> button to go on, or read "
    "about <a helpid=\"20044\">loudspeaker distances</a> first. <red>The Tuner T-20 does not answer.</red> "
    "<action/>Check its cable.";

void Hyperlinks(Pictures& pictures)
{
    QWidget window;
    window.setWindowTitle("Hyperlink text");
    auto* layout = new QVBoxLayout(&window);
    // The same text twice, enabled above disabled, so that both looks can be compared in one
    // picture.
    for (bool enabled : {true, false}) {
        auto* link = new CHyperlink;
        link->ParseMarkup(hyperlinkText);
        link->setEnabled(enabled);
        // Wrapped text needs more height the narrower it is, so the height is worked out for 420
        // pixels, 20 less than the window's 440, which leaves room for the layout's margins.
        // Another window width needs another number here.
        link->setMinimumHeight(link->GetHeightForWidth(420) + 4);
        layout->addWidget(link);
    }
    // The height of 10 is only a start; the layout's minimum keeps the window from really being
    // that low.
    window.resize(440, 10);
    window.show();
    // Asked again once the window is shown, when the size hint takes in the laid out controls.
    window.resize(440, window.sizeHint().height());
    pictures.Save(window, "hyperlink");
}

void Splitter(Pictures& pictures)
{
    QWidget window;
    window.setWindowTitle("Splitter");
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QListWidget;
    first->setWindowTitle("Products");
    first->addItems({"Amplifier AV-700", "Tuner T-20", "Keypad K-4", "Subwoofer SW-12"});
    auto* second = new QWidget;
    auto* controls = new QGridLayout(second);
    controls->addWidget(new QLabel("Input:"), 0, 0);
    controls->addWidget(new QLineEdit("Television"), 0, 1);
    controls->addWidget(new QCheckBox("&Mute"), 1, 1);
    controls->addWidget(new QPushButton("&Apply"), 2, 1, Qt::AlignRight);
    // The empty row 3 takes all spare height, which keeps the controls together at the top of the
    // pane.
    controls->setRowStretch(3, 1);
    for (bool horizontal : {false, true}) {
        // The first round uses the list and the form. These then belong to the first splitter, and
        // a widget has only one parent, so the second round makes fresh labels instead of reusing
        // them.
        QWidget* top = first;
        QWidget* bottom = second;
        if (horizontal) {
            top = new QLabel("Preset list");
            top->setWindowTitle("Presets");
            bottom = new QLabel("Preset details");
        }
        auto* splitter = new CSplitterView(top, bottom, horizontal, true, true, !horizontal, &window);
        // The split is 40 for the pair of short labels and 180 for the list and the form. The
        // stretch factors below share the height 3 to 1 in favour of the latter.
        splitter->SetSplitPos(horizontal ? 40 : 180);
        layout->addWidget(splitter, horizontal ? 1 : 3);
    }
    window.resize(460, 320);
    window.show();
    pictures.Save(window, "splitter");
}

void StatusWindows(Pictures& pictures)
{
    QWidget window;
    window.setWindowTitle("Status");
    auto* layout = new QVBoxLayout(&window);
    // A default QColor is invalid, which in Qt means that no colour is set.
    auto* info = new CWndStatus(QColor(), Qt::SolidLine);
    info->SetStandardIcon(0);
    info->SetText("The document holds three products. Fetch their settings before you change them.");
    layout->addWidget(info);
    auto* warning = new CWndStatus(QColor(), Qt::SolidLine);
    warning->SetStandardIcon(1);
    warning->SetText("The Tuner T-20 did not answer.");
    layout->addWidget(warning);
    auto* pane = new CScrollableStatic;
    // Made in two steps, unlike the other controls: Create gives it its parent and a first
    // rectangle. The layout it joins below then sets its real place and size.
    pane->Create(QRect(0, 0, 400, 160), &window, 20022);
    pane->AddStatus("Connecting to the Amplifier AV-700.", 0);
    pane->AddStatus("Reading 412 settings.", 0);
    // The lines carry the values 0, 1 and 2, so that each of these kinds appears in the picture.
    pane->AddStatus("The Tuner T-20 did not answer; it is left out.", 1);
    pane->AddStatus("The Keypad K-4 has an older version (2.1) than the document needs (2.4).", 2);
    // The bar is turned on before it gets its value, and 65 leaves it partly filled so that both
    // its parts can be seen.
    pane->ShowProgress(true);
    pane->SetProgress(65);
    layout->addWidget(pane);
    window.resize(440, 360);
    window.show();
    pictures.Save(window, "status");
}

void NumberFields(Pictures& pictures)
{
    QWidget window;
    window.setWindowTitle("Number fields");
    auto* layout = new QGridLayout(&window);
    // The values set in these fields lie inside the bounds given to them, such as -3.5 between -20
    // and 20. Plain line edits and labels stand beside them so that heights and text lines can be
    // compared.
    auto* level = new CDoubleEdit(1, -20, 20, "Level", &window);
    level->SetValue(-3.5);
    layout->addWidget(new QLabel("Level:"), 0, 0);
    layout->addWidget(level, 0, 1);
    layout->addWidget(new QLabel("Serial:"), 0, 2);
    layout->addWidget(new QLineEdit("AV7-0042-1187"), 0, 3);
    auto* distance = new CDoubleEdit(2, 0, 15, "Distance", &window);
    distance->SetValue(3.2);
    layout->addWidget(new QLabel("Distance:"), 1, 0);
    layout->addWidget(distance, 1, 1);
    auto* delay = new CDoubleEdit(0, 0, 100, "Delay", &window);
    delay->SetValue(12);
    layout->addWidget(new QLabel("Delay:"), 1, 2);
    layout->addWidget(delay, 1, 3);
    auto* samples = new CIntEdit(&window);
    samples->SetValue(1234567);
    layout->addWidget(new QLabel("Samples:"), 2, 0);
    layout->addWidget(samples, 2, 1);
    auto* duration = new CHMSEdit(&window);
    // Taken as microseconds this is 3723.25 seconds: 1 hour, 2 minutes, 3 seconds and a quarter,
    // so every part of the field is filled.
    duration->SetValue(3723250000ULL);
    layout->addWidget(new QLabel("Duration:"), 2, 2);
    layout->addWidget(duration, 2, 3);
    auto* position = new CSMPTEEdit(false, &window);
    position->SetFrameRate(AudioUtil::SMPTETimestamp::Fps25);
    // Taken as microseconds this is 1:02:03 and 0.04 seconds, and at 25 frames per second 0.04
    // seconds is exactly one frame.
    position->SetValue(3723040000LL);
    layout->addWidget(new QLabel("Position:"), 3, 0);
    layout->addWidget(position, 3, 1);
    auto* samples48 = new CSMPTEEdit(false, &window);
    samples48->SetSampleRate(48000);
    samples48->SetDisplayMode(CSMPTEEdit::SAMPLES);
    // The same value as in the position field, shown as samples: 3723.04 seconds at 48000 per
    // second make 178705920. The rate and the display mode are set first.
    samples48->SetValue(3723040000LL);
    layout->addWidget(new QLabel("Start:"), 3, 2);
    layout->addWidget(samples48, 3, 3);
    window.show();
    pictures.Save(window, "number-fields");
}

}  // namespace

void ShowControls(Pictures& pictures)
{
    Hyperlinks(pictures);
    Splitter(pictures);
    StatusWindows(pictures);
    NumberFields(pictures);
}

}  // namespace Gallery

#pragma once

// The pictures at the side of the connection wizard's pages, drawn for the
// screen's scale.

#include <QPixmap>

enum class WizardPicture { Scenario, VideoSwitching, Product, Connectors };

// The picture at the device-pixel ratio.
QPixmap DrawWizardPicture(WizardPicture picture, qreal ratio);
// What the picture shows, in words, for a screen reader.
QString DescribeWizardPicture(WizardPicture picture);

#pragma once

#include <QImage>

class CVectorDiagram;
class CVectorDiagrams;
class QPainter;

// The vector view's phasor diagrams drawn into an image, as the pane paints them: the circles, their
// axes and angle labels, the groups' names and one arrow per channel with its name at the tip.
class CPhasorPicture {
public:
    static constexpr int kHeadLength = 12;
    static constexpr int kHeadHalfWidth = 5;

    // scale: device pixels per view pixel, for a sharper picture on paper.
    static QImage Draw(const CVectorDiagrams& diagrams, int scale = 1);
    // One diagram at its place in painter's coordinates; the vector pane paints with it too.
    static void PaintDiagram(QPainter& painter, const CVectorDiagram& diagram);
};

/*
 * Fills the widget with a gradient between two stages for changes, each running the virtual method
 * first and then the signal; the header variant uses them for the theme's colours and picture.
 */
#include "controls/GradientCanvas.h"

#include "app/Module_Global.h"
#include "themes/Module_Themes.h"

#include <QPainter>

void GradientCanvas::paintEvent(QPaintEvent*)
{
    OnPrepaint();
    emit Prepaint();
    QPainter g(this);
    g.drawImage(QPoint(0, 0), Module_Global::CreateGradient(width(), height(), StartColor, EndColor));
    OnPostPaint(g);
    emit PostPaint(&g);
}

void HeaderGradientCanvas::OnPrepaint()
{
    // Read at each paint, so a new theme shows at the next repaint.
    StartColor = Module_Themes::CurrentTheme->GetHeaderColor(QStringLiteral("start"));
    EndColor = Module_Themes::CurrentTheme->GetHeaderColor(QStringLiteral("end"));
}

void HeaderGradientCanvas::OnPostPaint(QPainter& g)
{
    if (Module_Themes::CurrentTheme->IsPictureTheme)
        Module_Global::DrawRepeatingPicture(g, Module_Themes::CurrentTheme->GetHeaderPic(), 75);
}

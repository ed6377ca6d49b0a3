/*
 * Hands the paint event over to the stored painter function, with a QPainter opened on the
 * viewport; while no function is set, nothing is drawn.
 */
#include "vyrEventTimelineWidget.h"

#include <QPainter>

vyrEventTimelineWidget::vyrEventTimelineWidget(QWidget* parent) : QGraphicsView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void vyrEventTimelineWidget::setPainter(Painter painter)
{
    m_painter = std::move(painter);
}

void vyrEventTimelineWidget::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter painter(viewport());
    m_painter(painter, viewport()->rect());
}

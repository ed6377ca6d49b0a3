#pragma once

#include <QGraphicsView>

#include <functional>

class QPainter;

// Window of the event timeline. Its whole surface is painted, in its paint
// event, by the painter function its owner gives; it has no frame and no
// scroll bars, so the painted area is the whole widget.
class vyrEventTimelineWidget : public QGraphicsView
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;

    explicit vyrEventTimelineWidget(QWidget* parent = nullptr);

    void setPainter(Painter painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_painter;
};

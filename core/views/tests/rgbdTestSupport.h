#pragma once

// Fixture pieces of the RGB-D display tests: a view with a known pinhole
// calibration, actors and events, and typed access to the scene's items.

#include "viewsTestSupport.h"

#include "MyQGraphicsScene.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"
#include "vyrViewRGBD.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace viewsTest {

// fx = fy = 500, principal point (320, 240): a world point (X, Y, Z) is seen
// at (500 X / Z + 320, 500 Y / Z + 240).
inline vyrAbstractDataCalibrationWithDepth pinholeCalibration()
{
    vyrAbstractDataCalibrationWithDepth calibration;
    cv::Mat k = cv::Mat::zeros(4, 4, CV_64F);
    k.at<double>(0, 0) = 500;
    k.at<double>(1, 1) = 500;
    k.at<double>(0, 2) = 320;
    k.at<double>(1, 2) = 240;
    k.at<double>(2, 2) = 1;
    calibration.setIntrinsicMatrix(k);
    return calibration;
}

inline QSharedPointer<vyrDataActor> actor(unsigned ident, const cv::Rect& box)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    a->setIdent(ident);
    a->setBoundingBox2D(box);
    return a;
}

inline CSynchronizer stampAt(qint64 ms)
{
    CSynchronizer s;
    s.setDateTime(QDateTime::fromMSecsSinceEpoch(1700000000000LL + ms));
    return s;
}

class RGBDViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    MyQGraphicsScene* scene()
    {
        return dynamic_cast<MyQGraphicsScene*>(static_cast<QGraphicsView*>(view.widget())->scene());
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(scene(), &event);
    }

    // Items of one graphics type, bottom to top.
    template <typename Item> QList<Item*> items()
    {
        QList<Item*> out;
        for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder))
            if (auto* typed = qgraphicsitem_cast<Item*>(item))
                out.append(typed);
        return out;
    }

    template <typename Item> QList<Item*> itemsInColour(const QColor& colour)
    {
        QList<Item*> out;
        for (Item* item : items<Item>())
            if (item->pen().color() == colour)
                out.append(item);
        return out;
    }

    void setActors(const QList<QSharedPointer<vyrDataActor>>& actors)
    {
        std::list<QSharedPointer<const vyrDataActor>> list;
        for (const auto& a : actors)
            list.push_back(a);
        view.setActors(list);
    }

    cv::Mat draw()
    {
        view.updateDisplay();
        return view.getDisplay()->getImage();
    }

    vyrViewRGBD view;
};

} // namespace viewsTest

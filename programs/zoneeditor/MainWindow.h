/*
 * Declares the editor's main window, which holds the zone list, a pointer to the zone being
 * edited, the depth map and the saved flag in one place. The canvas reports edits by emitting a
 * signal that its own code connects to updateCurrentZone on its top-level window, so edits made
 * with the mouse come back here. XmlManager turns closed zones into file entries and back, using
 * the camera parameters it holds itself.
 */
#pragma once

#include "DepthMap.h"
#include "Zone.h"

#include <QList>
#include <QMainWindow>
#include <QString>

class QAction;
class QGridLayout;
class QListWidget;
class QMenu;
class QPrinter;
class QPushButton;
class XmlManager;
class myQLabel;

// The zone editor's window: the canvas, the zone list with its buttons, the
// menus, and the commands on images, depth, camera and scene-context files.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Read access for the program's own checks.
    const QList<Zone>& getZones() const { return zones; }
    // The method is const but the pointer is not: a caller can change the zone through it. Null
    // means that no zone is selected.
    Zone* getCurrentZone() const { return currentZone; }
    bool isContextSaved() const { return contextSaved; }
    QString getImageFolder() const { return imageFolder; }
    const DepthMap& getDepthMap() const { return depthMap; }
    myQLabel* getCanvas() const { return canvas; }
    XmlManager* getXmlManager() const { return xmlManager; }
    QListWidget* getZoneList() const { return zoneList; }

    // The canvas as displayed: image, no-depth dots and zones.
    QImage canvasPicture() const;
    // Paints the canvas picture on the printer, fitted to its page.
    void printCanvas(QPrinter& printer) const;

public slots:
    void newDraw();
    bool openImage();
    void openContext();
    bool saveContext();
    bool saveImage();
    void print();
    void newZone();
    void setLineColor();
    void setPointColor();
    void setPenWidth();
    void about();
    void deleteZone();
    void deleteAllZones();
    void modifyZone();
    void updateButtons();
    void zoneDrawing();
    void updateListOfZones();
    void updateDetailWidgetColors();
    // The canvas connects to this slot by its text signature, updateCurrentZone(Zone*). Renaming
    // it or changing its parameter still compiles, but the connection then fails at run time.
    void updateCurrentZone(Zone* newCurrentZone);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createCanvas();
    void createActions();
    void createMenus();
    void updateDetailWidget();
    void detailWidgetSelectItem(QString name);
    // Names have to tell zones apart, because the canvas skips a listed zone whose name equals the
    // current one's when it paints.
    bool zoneExists(QString name);
    void readDepth();
    bool maybeSave();
    void showZonesOnCanvas();
    QString defaultContextFolder() const;

    QList<Zone> zones;
    Zone* currentZone = nullptr;
    // Starts true because a new window holds no zones that could be lost.
    bool contextSaved = true;
    QString imageFolder;
    DepthMap depthMap;

    QGridLayout* grid = nullptr;
    myQLabel* canvas = nullptr;
    QListWidget* zoneList = nullptr;
    XmlManager* xmlManager = nullptr;
    QPushButton* newZoneButton = nullptr;
    QPushButton* modifyZoneButton = nullptr;
    QPushButton* deleteZoneButton = nullptr;
    QPushButton* deleteAllZonesButton = nullptr;

    QAction* newAct = nullptr;
    QAction* openImageAct = nullptr;
    QAction* openContextAct = nullptr;
    QAction* saveContextAct = nullptr;
    QList<QAction*> saveAsActs;
    QAction* printAct = nullptr;
    QAction* exitAct = nullptr;
    QAction* newZoneAct = nullptr;
    QAction* newObjectAct = nullptr;
    QAction* lineColorAct = nullptr;
    QAction* pointColorAct = nullptr;
    QAction* penWidthAct = nullptr;
    QAction* aboutAct = nullptr;
    QAction* aboutQtAct = nullptr;

    QMenu* saveAsMenu = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* drawMenu = nullptr;
    QMenu* optionMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* spacerMenu = nullptr;
};

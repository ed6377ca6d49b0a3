/*
 * Runs the zone editor's window: an image canvas, a list of named zones, and menus to load, draw,
 * save and print. The window's zone list is the master; the canvas gets a fresh copy after
 * changes. Both hold a pointer to the current zone, dropped when zones are removed or the list
 * widget is rebuilt. Selecting a row sets that pointer and refreshes canvas, buttons and colours.
 * Opening an image fixes the folder searched for its depth and calibration files.
 */
#include "MainWindow.h"

#include "XmlManager.h"
#include "myQLabel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <iostream>

// The order matters: createCanvas() needs the grid, and updateButtons() reads both the canvas and
// newZoneAct, so it comes after createCanvas() and createActions().
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    QWidget* central = new QWidget(this);
    setCentralWidget(central);
    grid = new QGridLayout(central);

    createCanvas();

    QVBoxLayout* side = new QVBoxLayout;
    zoneList = new QListWidget(central);
    side->addWidget(zoneList);
    QGridLayout* buttons = new QGridLayout;
    newZoneButton = new QPushButton(tr("New zone"), central);
    modifyZoneButton = new QPushButton(tr("Modify zone"), central);
    deleteZoneButton = new QPushButton(tr("Delete zone"), central);
    deleteAllZonesButton = new QPushButton(tr("Delete all zones"), central);
    buttons->addWidget(newZoneButton, 0, 0);
    buttons->addWidget(modifyZoneButton, 0, 1);
    buttons->addWidget(deleteZoneButton, 1, 0);
    buttons->addWidget(deleteAllZonesButton, 1, 1);
    side->addLayout(buttons);
    grid->addLayout(side, 0, 1);
    connect(newZoneButton, &QPushButton::clicked, this, &MainWindow::newZone);
    connect(modifyZoneButton, &QPushButton::clicked, this, &MainWindow::modifyZone);
    connect(deleteZoneButton, &QPushButton::clicked, this, &MainWindow::deleteZone);
    connect(deleteAllZonesButton, &QPushButton::clicked, this, &MainWindow::deleteAllZones);

    // Qt calls these slots in the order of connection. zoneDrawing() has to precede
    // updateListOfZones(), which works on the currentZone just set; swapped, it would act on the
    // previous selection.
    connect(zoneList, &QListWidget::itemSelectionChanged, this, &MainWindow::updateButtons);
    connect(zoneList, &QListWidget::itemSelectionChanged, this, &MainWindow::zoneDrawing);
    connect(zoneList, &QListWidget::itemSelectionChanged, this, &MainWindow::updateListOfZones);
    connect(zoneList, &QListWidget::itemSelectionChanged, this, &MainWindow::updateDetailWidgetColors);

    createActions();
    createMenus();
    updateButtons();
    contextSaved = true;
    xmlManager = new XmlManager(this);
    xmlManager->hide();
    setWindowTitle(tr("Zone Tool : Zone Definition"));
    resize(905, 500);
}

// Called by the constructor, and by newDraw() once the old canvas is deleted. The label starts
// without a parent; adding it to the grid makes the central widget its owner.
void MainWindow::createCanvas()
{
    canvas = new myQLabel;
    canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    canvas->setFrameStyle(QFrame::Box);
    canvas->setFixedSize(640, 480);
    grid->addWidget(canvas, 0, 0);
    canvas->show();
}

void MainWindow::createActions()
{
    newAct = new QAction(tr("&New"), this);
    newAct->setShortcuts(QKeySequence::New);
    connect(newAct, &QAction::triggered, this, &MainWindow::newDraw);

    openImageAct = new QAction(tr("Open &image"), this);
    openImageAct->setShortcuts(QKeySequence::Open);
    connect(openImageAct, &QAction::triggered, this, &MainWindow::openImage);

    openContextAct = new QAction(tr("Open &context file"), this);
    openContextAct->setEnabled(false);
    connect(openContextAct, &QAction::triggered, this, &MainWindow::openContext);

    saveContextAct = new QAction(tr("&Save context file"), this);
    saveContextAct->setShortcuts(QKeySequence::Save);
    connect(saveContextAct, &QAction::triggered, this, &MainWindow::saveContext);

    // One action per image format Qt can write here. They share the saveImage() slot, which tells
    // them apart by the format name stored as the action's data.
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        QAction* action = new QAction(tr("%1...").arg(QString::fromLatin1(format).toUpper()), this);
        action->setData(QString::fromLatin1(format));
        connect(action, &QAction::triggered, this, &MainWindow::saveImage);
        saveAsActs.append(action);
    }

    printAct = new QAction(tr("&Print..."), this);
    printAct->setShortcuts(QKeySequence::Print);
    connect(printAct, &QAction::triggered, this, &MainWindow::print);

    exitAct = new QAction(tr("E&xit"), this);
    exitAct->setShortcuts(QKeySequence::Quit);
    connect(exitAct, &QAction::triggered, this, &MainWindow::close);

    newZoneAct = new QAction(tr("New &Zone"), this);
    connect(newZoneAct, &QAction::triggered, this, &MainWindow::newZone);

    newObjectAct = new QAction(tr("New &Object"), this);
    newObjectAct->setEnabled(false);

    lineColorAct = new QAction(tr("&Line Color..."), this);
    connect(lineColorAct, &QAction::triggered, this, &MainWindow::setLineColor);
    pointColorAct = new QAction(tr("&Point Color..."), this);
    connect(pointColorAct, &QAction::triggered, this, &MainWindow::setPointColor);
    penWidthAct = new QAction(tr("Pen &Width..."), this);
    connect(penWidthAct, &QAction::triggered, this, &MainWindow::setPenWidth);

    aboutAct = new QAction(tr("&About Zone-tool"), this);
    connect(aboutAct, &QAction::triggered, this, &MainWindow::about);
    aboutQtAct = new QAction(tr("About &Qt"), this);
    connect(aboutQtAct, &QAction::triggered, qApp, &QApplication::aboutQt);
}

// Must run after createActions(): the "save as" submenu takes the actions that saveAsActs holds at
// this moment.
void MainWindow::createMenus()
{
    saveAsMenu = new QMenu(tr("&Save Image As"), this);
    for (QAction* action : saveAsActs)
        saveAsMenu->addAction(action);

    fileMenu = new QMenu(tr("&File"), this);
    fileMenu->addAction(newAct);
    fileMenu->addAction(openImageAct);
    fileMenu->addAction(openContextAct);
    fileMenu->addAction(saveContextAct);
    fileMenu->addSeparator();
    fileMenu->addMenu(saveAsMenu);
    fileMenu->addSeparator();
    fileMenu->addAction(printAct);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAct);

    drawMenu = new QMenu(tr("&Draw"), this);
    drawMenu->addAction(newZoneAct);
    drawMenu->addAction(newObjectAct);

    optionMenu = new QMenu(tr("&Options"), this);
    optionMenu->addAction(lineColorAct);
    optionMenu->addAction(pointColorAct);
    optionMenu->addAction(penWidthAct);

    helpMenu = new QMenu(tr("&Help"), this);
    helpMenu->addAction(aboutAct);
    helpMenu->addAction(aboutQtAct);

    spacerMenu = new QMenu(QString(21, ' '), this);
    spacerMenu->setEnabled(false);

    menuBar()->addMenu(spacerMenu);
    menuBar()->addMenu(fileMenu);
    menuBar()->addMenu(drawMenu);
    menuBar()->addMenu(optionMenu);
    menuBar()->addMenu(helpMenu);
}

// Derives the enabled states afresh from the list and the canvas. A zone can be created only while
// the canvas holds a pixmap; renaming or deleting one needs a selection, deleting all of them just
// a non-empty list.
void MainWindow::updateButtons()
{
    const bool hasItems = zoneList->count() > 0;
    const bool selected = hasItems && !zoneList->selectedItems().isEmpty();
    deleteZoneButton->setEnabled(selected);
    modifyZoneButton->setEnabled(selected);
    deleteAllZonesButton->setEnabled(hasItems);
    const bool imageShown = canvas->pixmap(Qt::ReturnByValue).isNull() == false;
    newZoneButton->setEnabled(imageShown);
    newZoneAct->setEnabled(imageShown);
}

// Replaces the canvas's whole list, so a change made only in that copy is lost unless
// updateCurrentZone() brought it back first.
void MainWindow::showZonesOnCanvas()
{
    // The canvas gets its own copy at once: were the two lists left sharing,
    // the window's next change would move its zones and leave the current
    // zone pointing at the canvas's copy.
    canvas->zones = zones;
    canvas->zones.detach();
    canvas->update();
}

// Rebuilds the list widget from zones and leaves no row selected. Callers that want a zone current
// select it afterwards by name, which sets the pointer again through the selection signal.
void MainWindow::updateDetailWidget()
{
    zoneList->clear();
    // Clearing the list does not always report the lost selection: the
    // current zone is dropped here so that no pointer outlives its zone.
    currentZone = nullptr;
    canvas->setCurrentZone(nullptr);
    for (const Zone& zone : zones)
        zoneList->addItem(zone.name);
    updateButtons();
    updateDetailWidgetColors();
}

void MainWindow::updateDetailWidgetColors()
{
    // A selection signal can arrive while the list is being emptied, when rows and zones do not
    // correspond. With three zones and a cleared list, 0 differs from 3 and nothing is coloured;
    // updateDetailWidget() calls again once the rows are complete.
    if (zoneList->count() != zones.size())
        return;
    for (int i = 0; i < zones.size(); ++i) {
        QListWidgetItem* item = zoneList->item(i);
        if (item->text() == zones[i].name)
            item->setForeground(zones[i].closed ? QColor(Qt::darkGreen) : QColor(Qt::red));
    }
}

// The first row with that name is taken; an unknown name leaves the selection alone. Selecting a
// different row runs the connected slots before this returns. Selecting the row already selected
// emits no signal, which keeps updateListOfZones() from calling itself without end.
void MainWindow::detailWidgetSelectItem(QString name)
{
    for (int i = 0; i < zoneList->count(); ++i) {
        if (zoneList->item(i)->text() == name) {
            zoneList->setCurrentItem(zoneList->item(i));
            return;
        }
    }
}

// The name asked for is trimmed and case counts: "Door " finds a zone "Door", "door" does not.
// Rows and zones are matched by name, so a new name has to pass this test first.
bool MainWindow::zoneExists(QString name)
{
    const QString trimmed = name.trimmed();
    for (const Zone& zone : zones) {
        if (zone.name == trimmed)
            return true;
    }
    return false;
}

void MainWindow::newZone()
{
    bool ok = false;
    const QString entered = QInputDialog::getText(this, tr("String"), tr("Enter the zone name"),
                                                  QLineEdit::Normal, QString(), &ok);
    if (ok) {
        const QString t = entered.trimmed();
        if (!t.isEmpty() && !zoneExists(entered)) {
            Zone zone;
            zone.name = t;
            zones.append(zone);
            updateDetailWidget();
            // Selecting the new row does the rest through the signal: zoneDrawing() makes the zone
            // current, then updateListOfZones() copies the zones to the canvas and marks the
            // context unsaved.
            detailWidgetSelectItem(t);
        } else if (!t.isEmpty()) {
            QMessageBox::warning(this, tr("Zone already set"),
                                 tr("Cannot create mutiple zones with same name!"), QMessageBox::Ok);
        } else {
            QMessageBox::warning(this, tr("Zone name empty"), tr("Cannot create zone with empty name!"),
                                 QMessageBox::Ok);
        }
    }
    updateButtons();
}

void MainWindow::modifyZone()
{
    const QList<QListWidgetItem*> selected = zoneList->selectedItems();
    if (selected.isEmpty())
        return;
    const QString oldName = selected.first()->text();
    int index = -1;
    for (int i = 0; i < zones.size() && index < 0; ++i) {
        if (zones[i].name == oldName)
            index = i;
    }
    if (index < 0)
        return;
    bool ok = false;
    const QString entry = QInputDialog::getText(this, tr("String"), tr("Enter the new name"),
                                                QLineEdit::Normal, oldName, &ok);
    if (!ok)
        return;
    if (!entry.trimmed().isEmpty() && !zoneExists(entry)) {
        zones[index].name = entry;
        // Rebuilding the list drops the selection, so the renamed zone is selected again under its
        // new name.
        updateDetailWidget();
        detailWidgetSelectItem(entry);
        showZonesOnCanvas();
        contextSaved = false;
    } else if (!entry.trimmed().isEmpty()) {
        QMessageBox::warning(this, tr("Zone already set"), tr("Cannot create mutiple zones with same name!"),
                             QMessageBox::Ok);
    } else {
        QMessageBox::warning(this, tr("Zone name empty"), tr("Cannot create zone with empty name!"),
                             QMessageBox::Ok);
    }
}

void MainWindow::deleteZone()
{
    const QList<QListWidgetItem*> selected = zoneList->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    for (int i = 0; i < zones.size(); ++i) {
        if (zones[i].name == name) {
            // Both pointers are cleared before the removal, since currentZone may point at the
            // zone being removed or at one that moves. Leaving the loop right after avoids walking
            // on over shifted indexes.
            currentZone = nullptr;
            canvas->setCurrentZone(nullptr);
            zones.removeAt(i);
            break;
        }
    }
    updateDetailWidget();
    showZonesOnCanvas();
    contextSaved = false;
}

void MainWindow::deleteAllZones()
{
    if (QMessageBox::question(this, tr("Delete all zones"), tr("Are you sure you want to delete all zones?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The pointers go first, as they would otherwise outlive the zones they refer to.
    currentZone = nullptr;
    canvas->setCurrentZone(nullptr);
    zoneList->clear();
    zones.clear();
    showZonesOnCanvas();
    updateButtons();
    contextSaved = false;
}

// Turns the selected row into the current zone. The loop takes references into the window's own
// list, so currentZone points at the stored zone and not at a copy. With no selection, or a name
// not found, window and canvas both get a null pointer.
void MainWindow::zoneDrawing()
{
    const QList<QListWidgetItem*> selected = zoneList->selectedItems();
    currentZone = nullptr;
    if (!selected.isEmpty()) {
        const QString name = selected.first()->text();
        for (Zone& zone : zones) {
            if (zone.name == name) {
                currentZone = &zone;
                break;
            }
        }
    }
    canvas->setCurrentZone(currentZone);
}

// Takes in a zone that may lie outside the window's list; updateListOfZones() copies it over the
// stored zone of the same name. A null pointer just clears the window's current zone.
void MainWindow::updateCurrentZone(Zone* newCurrentZone)
{
    currentZone = newCurrentZone;
    updateListOfZones();
}

void MainWindow::updateListOfZones()
{
    if (!currentZone)
        return;
    for (Zone& zone : zones) {
        if (zone.name == currentZone->name) {
            // After a selection currentZone is this stored zone itself and there is nothing to
            // copy. A pointer from updateCurrentZone() may be another object of the same name,
            // whose contents are taken over here.
            if (&zone != currentZone)
                zone = *currentZone;
            showZonesOnCanvas();
            detailWidgetSelectItem(currentZone->name);
            contextSaved = false;
            updateDetailWidgetColors();
            return;
        }
    }
}

void MainWindow::setLineColor()
{
    const QColor chosen = QColorDialog::getColor(canvas->lineColor);
    // A cancelled dialog returns an invalid colour, and the present one is kept.
    if (chosen.isValid()) {
        canvas->lineColor = chosen;
        canvas->update();
    }
}

void MainWindow::setPointColor()
{
    const QColor chosen = QColorDialog::getColor(canvas->pointColor);
    if (chosen.isValid()) {
        canvas->pointColor = chosen;
        canvas->update();
    }
}

void MainWindow::setPenWidth()
{
    bool ok = false;
    // Starts at the present width and accepts 1 to 50, so a width of 0 cannot come from here.
    const int width =
        QInputDialog::getInt(this, tr("Scribble"), tr("Select pen width :"), canvas->penWidth, 1, 50, 1, &ok);
    if (ok) {
        canvas->penWidth = width;
        canvas->update();
    }
}

// True means the caller may go on: nothing was unsaved, the save succeeded, or the user chose to
// discard. Cancel gives false, and so does Save when saveContext() fails or its file dialog is
// cancelled.
bool MainWindow::maybeSave()
{
    if (contextSaved)
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, tr("Save context file"),
        tr("Some modifications has been done \ndo you want to save the new context file?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return saveContext();
    return answer == QMessageBox::Discard;
}

// exitAct triggers close(), so the menu entry passes through this question too. An ignored event
// leaves the window open.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

// Must follow canvas->setCurrentImage(), because the size expected of the depth file is that of
// the pixmap the canvas holds. openImage() then passes depthMap to the canvas, and saveContext()
// passes it to the XML writer.
void MainWindow::readDepth()
{
    const QString path = imageFolder + "depth.raw";
    const QSize imageSize = canvas->pixmap(Qt::ReturnByValue).size();
    if (!DepthMapFile::read(path, imageSize, depthMap)) {
        // No usable depth for this image: nothing may be drawn on it rather
        // than on the depth of another picture.
        if (QFileInfo::exists(path))
            std::cout << "Depth file does not match the image : " << path.toStdString() << std::endl;
        depthMap.clear();
        return;
    }
    std::cout << "Depth file read successfully : " << path.toStdString() << std::endl << std::endl;
}

// Where the save dialog starts: the image's folder, or the current directory without an image. A
// file system root is replaced by the home directory and, if that is a root too, by the temporary
// directory.
QString MainWindow::defaultContextFolder() const
{
    QString folder = imageFolder.isEmpty() ? QDir::currentPath() : imageFolder;
    if (QDir(folder).isRoot())
        folder = QDir::homePath();
    if (QDir(folder).isRoot())
        folder = QDir::tempPath();
    return folder;
}

// Writing comes last, after the file name, the question about open zones and the camera
// parameters, so a refusal at one of those steps writes no context file. contextSaved becomes true
// only after a successful write, and the result tells maybeSave() whether its caller may go on.
bool MainWindow::saveContext()
{
    const QString proposed = QDir(defaultContextFolder()).filePath("vyr_context.xml");
    const QString name = QFileDialog::getSaveFileName(this, tr("Save Context As"), proposed,
                                                      tr("XML Files (*.xml);;All Files (*)"));
    if (name.isEmpty()) {
        QMessageBox::warning(this, tr("Empty name"), tr("Cannot create context file with empty name!"),
                             QMessageBox::Ok);
        return false;
    }
    // Only closed zones are saved: the others are named before anything is
    // written, and the user chooses.
    QStringList open;
    for (const Zone& zone : zones)
        if (!zone.closed)
            open << zone.name;
    if (!open.isEmpty() &&
        QMessageBox::question(this, tr("Zones not closed"),
                              tr("These zones are not closed and would not be saved: %1.\n"
                                 "Save the closed zones only?")
                                  .arg(open.join(QStringLiteral(", "))),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Zones are saved in camera space: the camera's parameters come from
    // "calibration.yml" beside the image.
    const QString calibration = QDir(imageFolder.isEmpty() ? QDir::currentPath() : imageFolder)
                                    .filePath(QStringLiteral("calibration.yml"));
    if (!xmlManager->readCameraParameters(imageFolder)) {
        QMessageBox::warning(
            this, tr("Error"),
            tr("An error occured while saving the context file!\n\n"
               "Saving needs the depth camera's parameters in %1, beside the image: an OpenCV storage file "
               "(YAML or XML) holding the 3 x 3 matrix \"depth_intrinsics\" (fx, 0, cx; 0, fy, cy; 0, 0, 1, in "
               "pixels). That file is missing or cannot be read.\n"
               "The scene generator writes one beside each frame of a generated scene "
               "(vyr-scenegen <scene.json> -o <folder> --frames).")
                .arg(calibration),
            QMessageBox::Ok);
        return false;
    }
    if (xmlManager->saveContext(name, zones, depthMap)) {
        QMessageBox::information(this, tr("Context file saved"),
                                 open.isEmpty() ? tr("The context file has been correctly saved!")
                                                : tr("The context file has been correctly saved!\n"
                                                     "Not saved, not closed: %1.")
                                                      .arg(open.join(QStringLiteral(", "))),
                                 QMessageBox::Ok);
        contextSaved = true;
        return true;
    }
    QMessageBox::warning(this, tr("Error"), tr("An error occured while saving the context file!\n%1 cannot be written.").arg(name),
                         QMessageBox::Ok);
    return false;
}

void MainWindow::openContext()
{
    if (!maybeSave())
        return;
    const QString name = QFileDialog::getOpenFileName(this, tr("Open File"), QDir::currentPath());
    if (name.isEmpty())
        return;
    bool ok = false;
    // The zones are replaced only when loading succeeds. updateDetailWidget() must then follow,
    // because the current-zone pointer still refers to the old list.
    const QList<Zone> loaded = xmlManager->loadContextFile(name, &ok);
    if (!ok)
        return;
    zones = loaded;
    updateDetailWidget();
    showZonesOnCanvas();
}

// False only when the chosen file cannot be decoded as an image; the former image, folder and
// depth then stay. Cancelling counts as true. Zones already drawn are kept when the image changes.
bool MainWindow::openImage()
{
    if (maybeSave()) {
        const QString name = QFileDialog::getOpenFileName(this, tr("Open File"), QDir::currentPath());
        if (!name.isEmpty()) {
            const QImage image(name);
            if (image.isNull())
                return false;
            const QString path = QFileInfo(name).absoluteFilePath();
            // The trailing slash stays, as readDepth() appends the file name directly:
            // /data/room/view.png gives /data/room/.
            imageFolder = path.left(path.lastIndexOf('/') + 1);
            std::cout << "Image read successfully : " << name.toStdString() << std::endl << std::endl;
            canvas->setCurrentImage(image);
            readDepth();
            canvas->depthMap = depthMap;
            canvas->update();
            openContextAct->setEnabled(true);
        }
    }
    updateButtons();
    return true;
}

// The list is emptied while the old canvas still exists, because a selection signal raised by that
// reaches slots that use the canvas. updateButtons() and updateDetailWidget() use it too, so they
// wait for createCanvas().
void MainWindow::newDraw()
{
    if (!maybeSave())
        return;
    zones.clear();
    currentZone = nullptr;
    zoneList->clear();
    imageFolder.clear();
    delete canvas;
    canvas = nullptr;
    createCanvas();
    updateButtons();
    updateDetailWidget();
    delete xmlManager;
    xmlManager = new XmlManager(this);
    xmlManager->hide();
    contextSaved = true;
    openContextAct->setEnabled(false);
}

// Renders the canvas widget as it paints itself, so saving and printing give that picture and not
// the image file.
QImage MainWindow::canvasPicture() const
{
    return canvas->grab().toImage();
}

bool MainWindow::saveImage()
{
    // The format comes from the action that sent the signal; in a direct call sender() is null and
    // nothing is saved.
    QAction* action = qobject_cast<QAction*>(sender());
    if (!action)
        return false;
    const QString format = action->data().toString();
    const QString proposed = QDir::currentPath() + "/untitled." + format;
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Save As"), proposed,
        tr("%1 Files (*.%2);;All Files (*)").arg(format.toUpper()).arg(format));
    if (name.isEmpty())
        return false;
    // Passing the format makes it decide the encoding, even when the typed name has another
    // extension or none.
    return canvasPicture().save(name, format.toLatin1().constData());
}

void MainWindow::printCanvas(QPrinter& printer) const
{
    QPainter painter(&printer);
    const QRect viewport = painter.viewport();
    const QImage image = canvasPicture();
    QSize size = image.size();
    // The largest size with the image's proportions that fits the page: 640 x 480 on 4800 x 6800
    // is limited by the width, a factor of 7.5, and becomes 4800 x 3600.
    size.scale(viewport.size(), Qt::KeepAspectRatio);
    painter.setViewport(viewport.x(), viewport.y(), size.width(), size.height());
    // Window coordinates are image pixels, so drawing at 0, 0 fills the viewport set above;
    // without this the picture would be drawn at printer resolution, far smaller on paper.
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
}

void MainWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printCanvas(printer);
}

void MainWindow::about()
{
    QMessageBox box;
    box.setWindowTitle(tr("About Zone-tool"));
    box.setTextFormat(Qt::RichText);
    box.setText(tr("<p><b>Zone-tool Version 2.1</b></p>"
                   "<p>Based on Qt 4.8 and OpenCV 2.3 minimum (64 bits)</p>"
                   "<p>Latest modification on : July 15th, 2013</p>"
                   "<p>Written by the vyr team to draw the zones of a watched room on a camera "
                   "image and save them as the scene context.</p>"
                   "<p>Please send your reports and requests to the vyr team.</p>"));
    // Looked up in the current directory; if it is missing or unreadable, the box appears without
    // a picture.
    const QImage icon(QDir::current().filePath("Zone-tool.jpg"));
    if (!icon.isNull())
        box.setIconPixmap(QPixmap::fromImage(
            icon.scaled(50, 50, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    box.exec();
}

// The editor driven as a user drives it: menus, buttons, mouse clicks on the
// canvas and answers to its dialogs.

#include "EditorFolder.h"
#include "MainWindow.h"
#include "ModalAnswers.h"
#include "myQLabel.h"

#include "vyrDataContext.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace zoneTest;

namespace {

// Runs a real main window on a temporary camera folder. Commands block inside their modal dialogs,
// so a test first queues the answers in the order the dialogs will come and then triggers the
// command. The timer in answers serves them from the dialog's own event loop.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        window = std::make_unique<MainWindow>();
        window->show();
    }

    // Checks the dialogs from both sides: an answer left in the queue means an expected dialog
    // never came, and an entry in unexpected means one came unannounced. A test can therefore
    // claim "no dialog here" simply by queuing nothing.
    void TearDown() override
    {
        EXPECT_TRUE(answers.done()) << "some answers were never asked for";
        for (const Shown& s : answers.unexpected)
            ADD_FAILURE() << "unexpected dialog: " << s.title.toStdString() << " / " << s.text.toStdString();
        // Keeps the unique_ptr the only owner while the window is destroyed, so that Qt does not
        // also schedule a deletion when the window closes.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window.reset();
    }

    // Searches all descendants of the window for the exact label. A label that is not found is
    // reported as a failure and gives null.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // The text has to match as the action stores it, with the & of its shortcut and any trailing
    // dots, as in "Pen &Width...".
    QAction* action(const QString& text) const
    {
        for (QAction* a : window->findChildren<QAction*>()) {
            if (a->text() == text)
                return a;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }

    void openImage()
    {
        // Queued before the trigger, which returns only once the file dialog has been answered.
        answers.file(folder.path("image.png"));
        action("Open &image")->trigger();
    }

    // Passes the name exactly as typed, blanks included, so tests can see what the window makes of
    // it. The input dialog adds an entry titled "String" to answers.shown.
    void newZone(const QString& name)
    {
        answers.text(name);
        QTest::mouseClick(button("New zone"), Qt::LeftButton);
    }

    // The position is in canvas coordinates, which the tests use directly as image pixels.
    void click(const QPoint& at, Qt::MouseButton which = Qt::LeftButton)
    {
        QTest::mouseClick(window->getCanvas(), which, Qt::NoModifier, at);
    }

    // Queues no answers, so each point must lie on a pixel with depth. A point elsewhere opens a
    // box that TearDown reports as unexpected.
    void clickAll(const QList<QPoint>& points)
    {
        for (const QPoint& p : points)
            click(p);
    }

    // Selects through the list, as a user would, which makes the zone current. The ASSERT leaves
    // only this helper, so the calling test carries on after a failure.
    void detailSelect(const QString& name)
    {
        const QList<QListWidgetItem*> found = window->getZoneList()->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        window->getZoneList()->setCurrentItem(found.first());
    }

    // Titles in the order shown, from message boxes and input dialogs only. File dialogs are
    // recorded in fileDialogs, while menus and colour dialogs add no title.
    std::vector<QString> titles() const
    {
        std::vector<QString> t;
        for (const Shown& s : answers.shown)
            t.push_back(s.title);
        return t;
    }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < window->getZoneList()->count(); ++i)
            names << window->getZoneList()->item(i)->text();
        return names;
    }

    EditorFolder folder;
    ModalAnswers answers;
    std::unique_ptr<MainWindow> window;
};

// The vertices of both zones lie left of column 600, where the scene has depth, so each click adds
// a vertex without a box.
const QList<QPoint> hall = {{100, 100}, {300, 120}, {250, 400}};
const QList<QPoint> bed = {{400, 50}, {580, 60}, {590, 300}, {420, 280}};

} // namespace

TEST_F(EditorTest, ZonesDrawnWithTheMouseAreReadBackByTheCoreReader)
{
    // Both commands need an image first: zones are drawn on it, and a context is loaded for it.
    EXPECT_FALSE(button("New zone")->isEnabled());
    EXPECT_FALSE(action("Open &context file")->isEnabled());
    openImage();
    EXPECT_TRUE(button("New zone")->isEnabled());
    EXPECT_TRUE(action("Open &context file")->isEnabled());
    EXPECT_EQ(window->getImageFolder(), folder.folder());

    // A new zone's name is trimmed before it is stored.
    newZone("  hall ");
    ASSERT_EQ(window->getCurrentZone()->name, "hall");
    clickAll(hall);
    // The list colour follows the state of the zone: red while it is open, dark green once closed.
    EXPECT_EQ(window->getZoneList()->item(0)->foreground().color(), QColor(Qt::red));
    answers.ok();
    // Closing does not depend on where the click lands and adds no vertex at (10, 10), as the
    // comparison with hall shows further down.
    click({10, 10}, Qt::MiddleButton);
    EXPECT_EQ(window->getZoneList()->item(0)->foreground().color(), QColor(Qt::darkGreen));

    newZone("bed");
    clickAll(bed);
    // Two dialogs follow one right click: the menu, then the box that confirms the closing.
    answers.menu("Close zone").ok();
    click({5, 5}, Qt::RightButton);

    newZone("not closed");
    // Three vertices would be enough to close this zone. It stays open on purpose, to be named and
    // left out by the save.
    clickAll({{20, 20}, {40, 40}, {60, 20}});
    const std::vector<QString> seen = titles();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Zone close"), 2);
    EXPECT_FALSE(window->isContextSaved());

    for (const char* name : {"zones.xml", "zones.yml"}) {
        SCOPED_TRACE(name);
        // The zone not closed is named before the save, and after it.
        answers.shown.clear();
        // The order matters: the file is chosen first, then comes the question about open zones,
        // then the confirmation.
        answers.file(folder.path(name)).button(QMessageBox::Yes).ok();
        action("&Save context file")->trigger();
        ASSERT_EQ(titles(), (std::vector<QString>{"Zones not closed", "Context file saved"}));
        EXPECT_TRUE(answers.shown.front().text.contains(": not closed."));
        EXPECT_TRUE(answers.shown.back().text.endsWith("Not saved, not closed: not closed."));
        EXPECT_TRUE(window->isContextSaved());

        vyrDataContext context;
        ASSERT_TRUE(context.read(folder.path(name)));
        const std::list<ContextElement> elements = context.getContext();
        ASSERT_EQ(elements.size(), 2u);
        const Camera camera;
        auto element = elements.begin();
        for (const auto& [zoneName, points] : {std::make_pair("hall", hall), std::make_pair("bed", bed)}) {
            EXPECT_EQ(element->name, zoneName);
            ASSERT_EQ(element->points.size(), std::size_t(points.size()));
            auto vertex = element->points.begin();
            for (const QPoint& p : points) {
                // The folder's depth file was written with sceneDepth, so calling it again gives
                // the very float the window read for this pixel.
                const double z = double(sceneDepth(p.y(), p.x())) * 1000.0;
                EXPECT_DOUBLE_EQ(vertex->z, z);
                EXPECT_DOUBLE_EQ(vertex->x, (p.x() - camera.cx) * z / camera.fx);
                EXPECT_DOUBLE_EQ(vertex->y, (p.y() - camera.cy) * z / camera.fy);
                ++vertex;
            }
            ++element;
        }
    }

    // Loading the file back gives the closed zones at their pixels, and
    // saving them again gives the same file.
    answers.shown.clear();
    // No prompt about unsaved work is answered here, because the last save left nothing unsaved.
    // Loading replaces the zone list, so the open zone is gone afterwards.
    answers.file(folder.path("zones.xml")).ok();
    action("Open &context file")->trigger();
    EXPECT_EQ(titles(), std::vector<QString>{"Context file loaded"});
    EXPECT_EQ(listed(), QStringList({"hall", "bed"}));
    ASSERT_EQ(window->getZones().size(), 2);
    EXPECT_EQ(window->getZones()[0].points, hall);
    EXPECT_EQ(window->getZones()[1].points, bed);
    EXPECT_TRUE(window->getZones()[1].closed);

    // With every zone closed, the question about open zones is not asked and two answers are
    // enough.
    answers.file(folder.path("again.xml")).ok();
    action("&Save context file")->trigger();
    // Byte equality also shows that the zone left out of the first save left no trace in the file.
    EXPECT_EQ(contents(folder.path("again.xml")), contents(folder.path("zones.xml")));
}

TEST_F(EditorTest, ASaveThatCannotBeMadeSaysWhy)
{
    openImage();
    newZone("hall");
    clickAll(hall);
    answers.ok();
    click({10, 10}, Qt::MiddleButton);
    newZone("door");
    clickAll({{20, 20}, {40, 40}, {60, 20}});

    // Declining to save without the zone not closed writes nothing.
    answers.shown.clear();
    // The file name is already chosen when the question comes, so answering No must still leave no
    // file behind.
    answers.file(folder.path("declined.xml")).button(QMessageBox::No);
    action("&Save context file")->trigger();
    EXPECT_EQ(titles(), std::vector<QString>{"Zones not closed"});
    EXPECT_FALSE(QFileInfo::exists(folder.path("declined.xml")));
    EXPECT_FALSE(window->isContextSaved());

    // Without the camera file beside the image: the message names it, says
    // what it holds and how to make one, and nothing is written.
    ASSERT_TRUE(QFile::remove(folder.path("calibration.yml")));
    answers.shown.clear();
    // The missing camera file is noticed only after the question about open zones, so both dialogs
    // have to be answered before the error.
    answers.file(folder.path("zones.xml")).button(QMessageBox::Yes).ok();
    action("&Save context file")->trigger();
    ASSERT_EQ(titles(), (std::vector<QString>{"Zones not closed", "Error"}));
    const QString text = answers.shown.back().text;
    EXPECT_TRUE(text.contains(folder.path("calibration.yml"))) << text.toStdString();
    EXPECT_TRUE(text.contains("depth_intrinsics")) << text.toStdString();
    EXPECT_TRUE(text.contains("vyr-scenegen")) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.path("zones.xml")));
    EXPECT_FALSE(window->isContextSaved());
}

TEST_F(EditorTest, LoadingAFileThatFailsKeepsTheZones)
{
    openImage();
    newZone("hall");
    clickAll(hall);
    answers.shown.clear();

    // Unsaved work: the prompt comes first, and Cancel stops the command.
    answers.button(QMessageBox::Cancel);
    action("Open &context file")->trigger();
    EXPECT_EQ(titles(), std::vector<QString>{"Save context file"});

    // Cut off inside the list, so parsing fails. It is closed here so that the bytes are on disk
    // before the window reads them.
    QFile broken(folder.path("broken.xml"));
    broken.open(QIODevice::WriteOnly);
    broken.write("<opencv_storage><contextList>");
    broken.close();
    answers.shown.clear();
    // Discard only allows the command to go on. The zones may be replaced once the new file has
    // been read, and since this one fails, the checks below still find hall.
    answers.button(QMessageBox::Discard).file(folder.path("broken.xml")).ok();
    action("Open &context file")->trigger();
    EXPECT_EQ(titles(), (std::vector<QString>{"Save context file", "Error occured while opening file"}));
    ASSERT_EQ(window->getZones().size(), 1);
    EXPECT_EQ(window->getZones()[0].points, hall);
    EXPECT_EQ(listed(), QStringList({"hall"}));
}

TEST_F(EditorTest, NamingRules)
{
    openImage();
    // box is the title of the refusal, or null when the name is accepted. after is the complete
    // list once the entry has been handled.
    struct Case { const char* entry; const char* box; QStringList after; };
    // The rows build on each other: the first creates "hall", and the later ones are judged
    // against it. Duplicates are found after trimming, so "  hall\t" is refused too.
    const Case creations[] = {
        {" hall ", nullptr, {"hall"}},
        {"hall", "Zone already set", {"hall"}},
        {"  hall\t", "Zone already set", {"hall"}},
        {"", "Zone name empty", {"hall"}},
        {"   ", "Zone name empty", {"hall"}},
        {"bed", nullptr, {"hall", "bed"}},
    };
    for (const Case& c : creations) {
        answers.shown.clear();
        answers.text(c.entry);
        if (c.box)
            answers.ok();
        QTest::mouseClick(button("New zone"), Qt::LeftButton);
        EXPECT_EQ(listed(), c.after) << c.entry;
        // "String" is the title of the input dialog itself, so a refused name shows exactly one
        // more box.
        const std::vector<QString> expected = c.box ? std::vector<QString>{"String", c.box}
                                                    : std::vector<QString>{"String"};
        EXPECT_EQ(titles(), expected) << c.entry;
    }
    EXPECT_EQ(window->getZoneList()->currentItem()->text(), "bed");

    // These act on the current zone, "bed". Unlike a new name, a changed one keeps its outer
    // blanks, but a name of blanks alone still counts as empty.
    const Case renames[] = {
        {"bed", "Zone already set", {"hall", "bed"}},    // the unchanged name
        {"hall", "Zone already set", {"hall", "bed"}},
        {" ", "Zone name empty", {"hall", "bed"}},
        {" sofa ", nullptr, {"hall", " sofa "}},         // kept as typed
    };
    for (const Case& c : renames) {
        answers.shown.clear();
        if (c.box)
            answers.text(c.entry).ok();
        else
            answers.text(c.entry);
        QTest::mouseClick(button("Modify zone"), Qt::LeftButton);
        EXPECT_EQ(listed(), c.after) << c.entry;
    }
    // The rename dialog offers the current name. The last one opened while the zone was still
    // "bed", before it became " sofa ".
    EXPECT_EQ(answers.defaults.back(), "bed");
    EXPECT_EQ(window->getZoneList()->currentItem()->text(), " sofa ");

    answers.button(QMessageBox::No);
    QTest::mouseClick(button("Delete all zones"), Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"hall", " sofa "}));
    answers.button(QMessageBox::Yes);
    QTest::mouseClick(button("Delete all zones"), Qt::LeftButton);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(window->getZones().isEmpty());
    // With no zone left, the commands that act on zones are disabled.
    EXPECT_FALSE(button("Delete all zones")->isEnabled());
    EXPECT_FALSE(button("Delete zone")->isEnabled());
    EXPECT_FALSE(button("Modify zone")->isEnabled());
}

TEST_F(EditorTest, CanvasMouseRules)
{
    // Before any image or zone exists, a click on the canvas only explains that a zone has to be
    // selected.
    answers.ok();
    click({50, 50});
    EXPECT_EQ(titles(), std::vector<QString>{"No zone selected"});

    openImage();
    newZone("hall");
    answers.shown.clear();
    answers.ok();
    click({610, 50});                       // no depth in that column
    answers.ok();
    click({900, 50});                       // outside the image
    EXPECT_EQ(titles(), (std::vector<QString>{"No depth here", "No depth here"}));
    EXPECT_TRUE(window->getCurrentZone()->points.isEmpty());

    clickAll({{100, 100}, {200, 100}});
    // No answer is queued, so a box here would make TearDown fail: with two vertices the middle
    // click must do nothing, silently.
    click({150, 150}, Qt::MiddleButton);    // two vertices: cannot close
    EXPECT_FALSE(window->getCurrentZone()->closed);

    // Right click: a vertex less than 15 pixels away can be deleted.
    struct Near { QPoint at; bool deletable; };
    // Measured from the vertex at (100, 100): (110, 111) is about 14.9 pixels away, while (109,
    // 112) and (100, 85) are exactly 15 away and so already too far.
    const Near clicks[] = {{{110, 111}, true}, {{109, 112}, false}, {{100, 85}, false}};
    for (const Near& n : clicks) {
        // An empty choice matches no entry, so the menu is only recorded and closed again.
        answers.menu("");
        click(n.at, Qt::RightButton);
        EXPECT_EQ(answers.menuEntries["Delete"], n.deletable) << n.at.x() << "," << n.at.y();
        EXPECT_FALSE(answers.menuEntries["Close zone"]);
    }

    // A closed triangle: left click offers to reopen; deleting a vertex reopens.
    click({150, 200});
    answers.ok();
    click({0, 0}, Qt::MiddleButton);
    ASSERT_TRUE(window->getCurrentZone()->closed);
    // The click that brings up this question adds no vertex itself: the zone has three points
    // before and after.
    answers.buttonText("Re-open zone");
    click({300, 300});
    EXPECT_FALSE(window->getCurrentZone()->closed);
    EXPECT_EQ(window->getCurrentZone()->points.size(), 3);
    answers.ok();
    click({0, 0}, Qt::MiddleButton);
    answers.menu("Delete");
    // About 2.8 pixels from the vertex at (150, 200), so that one is deleted. The two remaining
    // vertices can no longer form a closed zone.
    click({148, 198}, Qt::RightButton);
    EXPECT_FALSE(window->getCurrentZone()->closed);
    EXPECT_EQ(window->getCurrentZone()->points, QList<QPoint>({{100, 100}, {200, 100}}));
    // The window's zone list and the current zone must agree after an edit made on the canvas.
    EXPECT_EQ(window->getZones()[0].points, window->getCurrentZone()->points);

    click({150, 200});
    answers.ok();
    click({0, 0}, Qt::MiddleButton);
    // Clears all vertices and reopens the zone. The clicked point does not become the first vertex
    // of the new outline.
    answers.buttonText("Delete and restart");
    click({300, 300});
    EXPECT_TRUE(window->getCurrentZone()->points.isEmpty());
    EXPECT_FALSE(window->getCurrentZone()->closed);
}

TEST_F(EditorTest, UnsavedWorkIsOfferedForSavingBeforeItIsLost)
{
    openImage();
    newZone("hall");
    // A zone without a single vertex already counts as unsaved work.
    answers.button(QMessageBox::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());

    // Save from the prompt, dialog cancelled: the window stays open.
    answers.button(QMessageBox::Save).file("").ok();
    // Cancelling the file dialog means nothing was saved, so closing has to be refused as well, or
    // the work would be lost.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(answers.shown.back().title, "Empty name");

    answers.button(QMessageBox::Cancel);
    action("&New")->trigger();
    EXPECT_EQ(listed(), QStringList({"hall"}));

    // Discard lets the reset go through. It drops the image along with the zones, so the commands
    // that need an image are disabled again.
    answers.button(QMessageBox::Discard);
    action("&New")->trigger();
    EXPECT_TRUE(window->getZones().isEmpty());
    EXPECT_TRUE(window->isContextSaved());
    EXPECT_FALSE(action("Open &context file")->isEnabled());
    EXPECT_FALSE(button("New zone")->isEnabled());
    EXPECT_TRUE(window->getImageFolder().isEmpty());

    // Nothing is unsaved any more, so the window closes without a prompt and no answer is queued.
    EXPECT_TRUE(window->close());
}

TEST_F(EditorTest, ProposedContextFileIsNeverAtTheRoot)
{
    // The current directory belongs to the whole process, so it is put back before the first
    // assertion that could end the test early.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent("/"));
    // The empty path cancels the dialog, but the proposed name has been recorded by then. The
    // "Empty name" box follows.
    answers.file("").ok();
    action("&Save context file")->trigger();
    QDir::setCurrent(before);
    ASSERT_EQ(answers.proposed.size(), 1u);
    EXPECT_NE(QFileInfo(answers.proposed[0]).absolutePath(), "/");
    EXPECT_EQ(QFileInfo(answers.proposed[0]).fileName(), "vyr_context.xml");
    EXPECT_EQ(answers.shown.back().title, "Empty name");

    openImage();
    // Once an image is open, its folder takes over as the proposed place.
    answers.file("").ok();
    action("&Save context file")->trigger();
    EXPECT_EQ(answers.proposed.back(), folder.path("vyr_context.xml"));
}

TEST_F(EditorTest, CanvasPictureIsSavedAndPrinted)
{
    openImage();
    newZone("hall");
    clickAll(hall);
    answers.ok();
    click({0, 0}, Qt::MiddleButton);

    const QString before = QDir::currentPath();
    // The picture dialog proposes its file in the current directory, so that is moved into the
    // temporary folder for this one command.
    QDir::setCurrent(folder.dir.path());
    answers.file(folder.path("picture.png"));
    action("PNG...")->trigger();
    QDir::setCurrent(before);
    EXPECT_EQ(answers.proposed.back(), folder.path("untitled.png"));
    EXPECT_TRUE(answers.fileDialogs.back().text.startsWith("PNG Files (*.png)"));
    const QImage picture(folder.path("picture.png"));
    ASSERT_EQ(picture.size(), QSize(640, 480));
    // Four pixels above the vertex (100, 100), on the circle drawn around it in the point colour.
    EXPECT_EQ(picture.pixelColor(100, 100 - 4), QColor(Qt::yellow)) << "vertex circle";
    // The midpoint of the edge from (100, 100) to (300, 120), drawn in the line colour.
    EXPECT_EQ(picture.pixelColor(200, 110), QColor(Qt::blue)) << "edge";
    // Column 620 lies in the strip without depth, where the grey of 128 must be covered by
    // something much darker.
    EXPECT_LT(qGray(picture.pixel(620, 400)), 60) << "no depth: dark dots";
    // A pixel with depth, away from the zone, keeps the image's own colour.
    EXPECT_EQ(picture.pixelColor(500, 450), QColor(128, 128, 128));

    answers.printTo(folder.path("print.pdf"));
    action("&Print...")->trigger();
    const QByteArray pdf = contents(folder.path("print.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(20).toStdString();
    // A header alone would pass the check above, so the size shows that a page was written too.
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(EditorTest, DrawingOptionsLastUntilNew)
{
    openImage();
    answers.color(Qt::green);
    action("&Line Color...")->trigger();
    answers.color(Qt::red);
    action("&Point Color...")->trigger();
    answers.integer(7);
    action("Pen &Width...")->trigger();
    EXPECT_EQ(answers.shown.back().title, "Scribble");
    EXPECT_EQ(window->getCanvas()->lineColor, QColor(Qt::green));
    EXPECT_EQ(window->getCanvas()->pointColor, QColor(Qt::red));
    EXPECT_EQ(window->getCanvas()->penWidth, 7);

    // No prompt is answered here: changed drawing options do not count as unsaved work. The values
    // expected below are the canvas's initial ones.
    action("&New")->trigger();
    EXPECT_EQ(window->getCanvas()->lineColor, QColor(Qt::blue));
    EXPECT_EQ(window->getCanvas()->pointColor, QColor(Qt::yellow));
    EXPECT_EQ(window->getCanvas()->penWidth, 2);
    EXPECT_FALSE(window->getCanvas()->isImageLoaded());

    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    // The bar starts with an entry of 21 blanks, which is disabled and only takes up room before
    // the real menus.
    EXPECT_EQ(menus, QStringList({QString(21, ' '), "&File", "&Draw", "&Options", "&Help"}));
    EXPECT_FALSE(window->menuBar()->actions().first()->isEnabled());
    EXPECT_FALSE(action("New &Object")->isEnabled());

    answers.ok();
    action("&About Zone-tool")->trigger();
    EXPECT_EQ(answers.shown.back().title, "About Zone-tool");
    EXPECT_TRUE(answers.shown.back().text.startsWith("<p><b>Zone-tool Version 2.1</b></p>"));
}

TEST_F(EditorTest, AnotherImageKeepsTheZonesButNotTheOtherDepth)
{
    openImage();
    newZone("hall");
    clickAll(hall);

    // A second image whose depth file has another size: the zones stay at
    // their pixels, but no vertex can be added on depth that is not its own.
    EditorFolder other;
    // Replaces the depth file with one of 240 rows by 320 columns beside an image of 640 by 480.
    // The image must still open, but with an empty depth map.
    writeDepthFile(other.path("depth.raw"), 240, 320, sceneDepth);
    answers.button(QMessageBox::Discard).file(other.path("image.png"));
    action("Open &image")->trigger();
    EXPECT_EQ(window->getImageFolder(), other.folder());
    EXPECT_TRUE(window->getDepthMap().isEmpty());
    EXPECT_EQ(window->getZones()[0].points, hall);

    answers.shown.clear();
    // Makes hall current, so that the click gets as far as the depth check and does not stop at
    // "No zone selected".
    detailSelect("hall");
    answers.ok();
    // The first folder has a depth of about 1.585 m at this pixel, so the refusal proves that the
    // earlier map is no longer used.
    click({50, 50});
    EXPECT_EQ(answers.shown.back().title, "No depth here");
    EXPECT_EQ(window->getZones()[0].points, hall);

    // An image that cannot be read changes nothing.
    answers.button(QMessageBox::Discard).file(folder.path("depth.raw"));
    // Called directly for its return value. A raw depth file is not an image, so the call fails
    // without a message box and the folder stays the same.
    EXPECT_FALSE(window->openImage());
    EXPECT_EQ(window->getImageFolder(), other.folder());
}

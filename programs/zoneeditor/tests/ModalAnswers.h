#pragma once

// Answers the modal dialogs and popup menus that a command opens, one after
// the other, as a user would: each answer looks at the dialog on top, notes
// what it showed and closes it. A dialog that comes when no answer is left
// is noted as unexpected and dismissed, so a test never hangs.

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>

namespace zoneTest {

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    // Qt's file dialogs keep their history in the user's settings file,
    // behind a lock: each test process gets a settings folder of its own, so
    // that runs side by side never wait on one another or read one another's
    // history.
    static QTemporaryDir settings;
    if (settings.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    static int argc = 1;
    static char name[] = "zoneeditor_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// What a dialog showed: title and text (label for input dialogs).
struct Shown
{
    QString title;
    QString text;
};

class ModalAnswers
{
public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswers()
    {
        ensureApplication();
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    ModalAnswers& then(Answer answer)
    {
        answers_.push_back(std::move(answer));
        return *this;
    }

    // Message boxes: the standard button or the button of that text.
    ModalAnswers& button(QMessageBox::StandardButton which)
    {
        return then([this, which](QWidget* w) {
            QMessageBox* box = note(w);
            if (box && box->button(which))
                box->button(which)->click();
            else
                dismiss(w);
        });
    }
    ModalAnswers& ok() { return button(QMessageBox::Ok); }
    ModalAnswers& buttonText(const QString& text)
    {
        return then([this, text](QWidget* w) {
            QMessageBox* box = note(w);
            if (box) {
                for (QAbstractButton* b : box->buttons()) {
                    if (b->text() == text) {
                        b->click();
                        return;
                    }
                }
            }
            dismiss(w);
        });
    }

    // Input dialogs.
    ModalAnswers& text(const QString& value)
    {
        return then([this, value](QWidget* w) {
            QInputDialog* dialog = qobject_cast<QInputDialog*>(w);
            if (!dialog)
                return dismiss(w);
            shown.push_back({dialog->windowTitle(), dialog->labelText()});
            defaults.push_back(dialog->textValue());
            dialog->setTextValue(value);
            dialog->accept();
        });
    }
    ModalAnswers& integer(int value)
    {
        return then([this, value](QWidget* w) {
            QInputDialog* dialog = qobject_cast<QInputDialog*>(w);
            if (!dialog)
                return dismiss(w);
            shown.push_back({dialog->windowTitle(), dialog->labelText()});
            dialog->setIntValue(value);
            dialog->accept();
        });
    }
    ModalAnswers& color(const QColor& value)
    {
        return then([this, value](QWidget* w) {
            QColorDialog* dialog = qobject_cast<QColorDialog*>(w);
            if (!dialog)
                return dismiss(w);
            dialog->setCurrentColor(value);
            dialog->accept();
        });
    }

    // File dialogs: the file chosen; an empty path cancels. The name the
    // dialog proposed is kept in proposed.
    ModalAnswers& file(const QString& path)
    {
        return then([this, path](QWidget* w) {
            QFileDialog* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return dismiss(w);
            fileDialogs.push_back({dialog->windowTitle(), dialog->nameFilters().join(";;")});
            proposed.push_back(dialog->selectedFiles().value(0));
            if (path.isEmpty())
                return dialog->reject();
            // The dialog writes the chosen name into its file name field
            // only while that field has no keyboard focus; whether it has
            // focus yet when the answer comes depends on timing.
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept(); // the dialog's own checks run
        });
    }

    // Print dialog: accepted, printing to the PDF file path.
    ModalAnswers& printTo(const QString& path)
    {
        return then([this, path](QWidget* w) {
            QPrintDialog* dialog = qobject_cast<QPrintDialog*>(w);
            if (!dialog)
                return dismiss(w);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(path);
            dialog->done(QDialog::Accepted);
        });
    }

    // Popup menus: notes whether each entry was enabled, then chooses the
    // entry of that text (none when empty or disabled).
    ModalAnswers& menu(const QString& choice)
    {
        return then([this, choice](QWidget* w) {
            QMenu* popup = qobject_cast<QMenu*>(w);
            if (!popup)
                return dismiss(w);
            menuEntries.clear();
            QAction* chosen = nullptr;
            for (QAction* a : popup->actions()) {
                menuEntries[a->text()] = a->isEnabled();
                if (a->text() == choice && a->isEnabled())
                    chosen = a;
            }
            if (!chosen) {
                popup->close();
                return;
            }
            popup->setActiveAction(chosen);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(popup, &press);
        });
    }

    bool done() const { return answers_.empty(); }

    std::vector<Shown> shown;
    std::vector<Shown> fileDialogs; // title and filters
    std::vector<QString> proposed;
    std::vector<QString> defaults;
    std::map<QString, bool> menuEntries;
    std::vector<Shown> unexpected;

private:
    QMessageBox* note(QWidget* w)
    {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        if (box)
            shown.push_back({box->windowTitle(), box->text()});
        return box;
    }

    void dismiss(QWidget* w)
    {
        unexpected.push_back({w->windowTitle(), w->metaObject()->className()});
        if (QDialog* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }

    void poll()
    {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (answers_.empty()) {
            if (QMessageBox* box = qobject_cast<QMessageBox*>(w))
                unexpected.push_back({box->windowTitle(), box->text()});
            else
                unexpected.push_back({w->windowTitle(), w->metaObject()->className()});
            if (QDialog* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(w);
    }

    QTimer timer_;
    std::deque<Answer> answers_;
};

} // namespace zoneTest

// A Qt plug-in of another interface: loading it would run its static
// initialiser, which leaves a mark in the environment.

#include <QObject>
#include <QtPlugin>

#include <cstdlib>

class CSForeignInterface
{
public:
    virtual ~CSForeignInterface() = default;
};

#define CSForeignInterface_iid "orvek.quvar.kiv.test.CSForeignInterface/1.0"
Q_DECLARE_INTERFACE(CSForeignInterface, CSForeignInterface_iid)

class CSForeignTestPlugin : public QObject, public CSForeignInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSForeignInterface_iid)
    Q_INTERFACES(CSForeignInterface)
};

namespace {
struct Mark
{
    Mark() { setenv("VYR_FOREIGN_PLUGIN_RAN", "1", 1); }
} mark;
} // namespace

#include "CSForeignTestPlugin.moc"

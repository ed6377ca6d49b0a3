/*
 * Builds the composer's node tables by copying those of the toolkit factory and appending this
 * system's own rows, then creates node objects on request. Titles and type keys play different
 * roles: the list holds titles, the hashes are keyed by title, and the types hash leads from a
 * title to the key that create() compares. The tables are filled in the constructor, and the const
 * getters return them unchanged afterwards.
 */
#include "vyrComposerFactory.h"

#include "mroAbstractViewFactory.h"
#include "vyrComposerNodeDataStream.h"
#include "vyrComposerNodeProcessAcquisition.h"
#include "vyrComposerNodeProcessBlobsGeneration.h"
#include "vyrComposerNodeProcessSegmentation.h"
#include "vyrComposerNodeView.h"
#include "vyrView.h"

class vyrComposerFactoryPrivate
{
public:
    // The only ordered container here; the hashes do not keep insertion order, so the sequence of
    // the nodes rests on this list.
    QStringList nodes;
    QHash<QString, QString> descriptions;
    QHash<QString, QStringList> tags;
    QHash<QString, QString> types;
};

namespace {

struct NodeEntry
{
    // Key into the description, tag and type hashes: two rows with one title would overwrite each
    // other there, while the title list kept both.
    const char* title;
    // Has to equal a string tested in create(); otherwise the node would be listed, but its key
    // would go to the toolkit factory.
    const char* type;
    QStringList tags;
    QString description;
};

// Two pieces of HTML joined by a run of blanks.
QString spaced(const char* first, int blanks, const char* second)
{
    return QLatin1String(first) + QString(blanks, QLatin1Char(' ')) + QLatin1String(second);
}

QList<NodeEntry> nodeTable()
{
    return {
        {"Stream node", "vyrDataStream", {"vyr", "stream", "camera", "folder"},
         spaced("<p><strong>Stream abstraction:</strong><br/>", 41, "It can represent a camera or a folder.</p>")},
        {"Acquisition node", "vyrProcessAcquisition", {"vyr", "acquisition", "stream", "image"},
         spaced("<p><strong>Acquisition abstraction:</strong><br />", 45,
                "Choose the implementation you want to use to generate images from the stream.</p>")},
        {"Segmentation node", "vyrProcessSegmentation", {"vyr", "segmentation", "acquired image", "segmented image"},
         spaced("<p><strong>Segmentation abstraction:</strong><br />", 45,
                "Choose the implementation you want to segment the acquired images.</p>")},
        {"Blobs generation node", "vyrProcessBlobsGeneration", {"vyr", "blobs generation", "segmented image", "blobs"},
         spaced("<p><strong>Blobs generation abstraction:</strong><br />", 49,
                "Choose the implementation you want to use to generate the blobs.</p>")},
        {"Application display node", "vyrView", {"vyr", "view"},
         QStringLiteral("<p>This is the only <strong>VYR application display</strong>.</p>")},
    };
}

} // namespace

vyrComposerFactory::vyrComposerFactory() : d(new vyrComposerFactoryPrivate)
{
    mroAbstractViewFactory::instance()->registerViewType(QStringLiteral("vyrView"), createVyrView);

    // The explicit qualification matters: a plain nodes() would call this class's own override and
    // return the still empty d->nodes. Copying before the loop puts the toolkit's titles first.
    d->nodes = mroComposerFactory::nodes();
    d->descriptions = mroComposerFactory::descriptions();
    d->tags = mroComposerFactory::tags();
    d->types = mroComposerFactory::types();

    for (const NodeEntry& node : nodeTable()) {
        const QString title = QLatin1String(node.title);
        d->nodes.append(title);
        d->descriptions.insert(title, node.description);
        d->tags.insert(title, node.tags);
        d->types.insert(title, QLatin1String(node.type));
    }
}

vyrComposerFactory::~vyrComposerFactory()
{
    delete d;
}

mroComposerNode* vyrComposerFactory::create(const QString& type)
{
    if (type == QLatin1String("vyrDataStream"))
        return new vyrComposerNodeDataStream;
    if (type == QLatin1String("vyrProcessAcquisition"))
        return new vyrComposerNodeProcessAcquisition;
    if (type == QLatin1String("vyrProcessSegmentation"))
        return new vyrComposerNodeProcessSegmentation;
    if (type == QLatin1String("vyrProcessBlobsGeneration"))
        return new vyrComposerNodeProcessBlobsGeneration;
    if (type == QLatin1String("vyrView"))
        return new vyrComposerNodeView;
    // Toolkit titles were copied into the tables too, so their keys arrive here as well.
    return mroComposerFactory::create(type);
}

QStringList vyrComposerFactory::nodes() const
{
    return d->nodes;
}

QHash<QString, QString> vyrComposerFactory::descriptions() const
{
    return d->descriptions;
}

QHash<QString, QStringList> vyrComposerFactory::tags() const
{
    return d->tags;
}

QHash<QString, QString> vyrComposerFactory::types() const
{
    return d->types;
}

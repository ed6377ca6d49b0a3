/*
 * Owns the private part shared with subclasses, and implements copying, comparison and lookup on
 * the metadata table kept in it.
 */
#include "mroAbstractObject.h"

mroAbstractObject::mroAbstractObject(QObject* parent)
    : QObject(parent), d_ptr(new mroAbstractObjectPrivate)
{
}

mroAbstractObject::mroAbstractObject(mroAbstractObjectPrivate* dd, QObject* parent)
    : QObject(parent), d_ptr(dd)
{
}

mroAbstractObject::~mroAbstractObject()
{
    // The private part's virtual destructor lets this base pointer free an extended part;
    // subclasses must not delete it themselves.
    delete d_ptr;
}

void mroAbstractObject::copy(const mroAbstractObject& other)
{
    // The object name and parent stay as they were.
    if (this != &other)
        d_ptr->metaData = other.d_ptr->metaData;
}

bool mroAbstractObject::isEqual(const mroAbstractObject& other) const
{
    // Objects with different names but equal metadata compare equal; a subclass with state of its
    // own must compare that too.
    return identifier() == other.identifier() && d_ptr->metaData == other.d_ptr->metaData;
}

QString mroAbstractObject::description() const
{
    return QString();
}

QString mroAbstractObject::identifier() const
{
    // Resolves to the most derived class that declares Q_OBJECT; a subclass without the macro
    // reports its parent's name.
    return QString::fromLatin1(metaObject()->className());
}

QString mroAbstractObject::name() const
{
    return objectName();
}

QVariant mroAbstractObject::metaData(const QString& key) const
{
    return d_ptr->metaData.value(key);
}

void mroAbstractObject::setMetaData(const QString& key, const QVariant& value)
{
    d_ptr->metaData.insert(key, value);
}

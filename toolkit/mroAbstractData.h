/*
 * Declares the common base of the data types, which adds file access to the toolkit object and
 * requires each concrete type to supply its own clone.
 */
#pragma once

#include "mroAbstractObject.h"

#include <QStringList>

class mroAbstractDataPrivate : public mroAbstractObjectPrivate
{
public:
    mroAbstractDataPrivate() = default;
    mroAbstractDataPrivate(const mroAbstractDataPrivate&) = default;
    mroAbstractDataPrivate& operator=(const mroAbstractDataPrivate&) = default;
    ~mroAbstractDataPrivate() override = default;
};

// Base of the data types.
class mroAbstractData : public mroAbstractObject
{
    Q_OBJECT
public:
    explicit mroAbstractData(QObject* parent = nullptr);
    ~mroAbstractData() override;

    // The narrower return type lets callers holding a data pointer clone it without a cast.
    mroAbstractData* clone() const override = 0;

    // File operations: the toolkit itself reads and writes nothing.
    virtual bool read(const QString& file);
    // A subclass that overrides just one overload hides the other by name, unless it adds a using
    // declaration.
    virtual bool read(const QStringList& files);
    virtual bool write(const QString& file);
    virtual bool write(const QStringList& files);

protected:
    // Takes ownership of dd, since the base object's destructor deletes it.
    mroAbstractData(mroAbstractDataPrivate* dd, QObject* parent);
};

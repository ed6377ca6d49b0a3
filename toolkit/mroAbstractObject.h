#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// Private part of every toolkit object: the per-object tables the toolkit
// itself keeps. Derived classes extend it through their own private parts.
class mroAbstractObjectPrivate
{
public:
    mroAbstractObjectPrivate() = default;
    mroAbstractObjectPrivate(const mroAbstractObjectPrivate&) = default;
    mroAbstractObjectPrivate& operator=(const mroAbstractObjectPrivate&) = default;
    virtual ~mroAbstractObjectPrivate() = default;

    QVariantMap metaData;
};

// Base of every data, process and view object. It owns one private part,
// created by the most derived constructor and released here.
class mroAbstractObject : public QObject
{
    Q_OBJECT
public:
    explicit mroAbstractObject(QObject* parent = nullptr);
    ~mroAbstractObject() override;

    virtual mroAbstractObject* clone() const = 0;
    virtual void copy(const mroAbstractObject& other);
    virtual bool isEqual(const mroAbstractObject& other) const;
    virtual QString description() const;
    // The class name; two objects of one class give the same text.
    virtual QString identifier() const;
    virtual QString name() const;

    QVariant metaData(const QString& key) const;
    void setMetaData(const QString& key, const QVariant& value);

protected:
    mroAbstractObject(mroAbstractObjectPrivate* dd, QObject* parent);

    mroAbstractObjectPrivate* d_ptr;

private:
    Q_DISABLE_COPY(mroAbstractObject)
};

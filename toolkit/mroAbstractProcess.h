#pragma once

#include "mroAbstractObject.h"

#include <QStringList>

class mroAbstractProcessPrivate : public mroAbstractObjectPrivate
{
public:
    mroAbstractProcessPrivate() = default;
    mroAbstractProcessPrivate(const mroAbstractProcessPrivate&) = default;
    mroAbstractProcessPrivate& operator=(const mroAbstractProcessPrivate&) = default;
    ~mroAbstractProcessPrivate() override = default;

    QVariantMap parameters;
};

// Base of the process families. The system's programs call the families'
// own operations; the generic ones here only keep a parameter table.
class mroAbstractProcess : public mroAbstractObject
{
    Q_OBJECT
public:
    explicit mroAbstractProcess(QObject* parent = nullptr);
    ~mroAbstractProcess() override;

    // Processes are not cloned unless a family says how.
    mroAbstractProcess* clone() const override;
    // Copies the toolkit's part: meta-data and the generic parameter table.
    void copy(const mroAbstractObject& other) override;

    virtual int update();
    virtual void onCanceled();
    virtual bool read(const QString& file);
    virtual bool read(const QStringList& files);
    virtual bool write(const QString& file);
    virtual bool write(const QStringList& files);
    virtual void setParameter(const QString& key, const QVariant& value);
    virtual QVariant parameter(const QString& key) const;

protected:
    mroAbstractProcess(mroAbstractProcessPrivate* dd, QObject* parent);
};

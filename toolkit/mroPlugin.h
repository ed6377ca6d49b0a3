#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class mroPluginPrivate
{
public:
    virtual ~mroPluginPrivate() = default;
};

// Base of every process plug-in: a plug-in registers its process types with
// the process factory in initialize().
class mroPlugin : public QObject
{
    Q_OBJECT
public:
    explicit mroPlugin(QObject* parent = nullptr);
    ~mroPlugin() override;

    virtual QString name() const = 0;
    virtual QString description() const;
    virtual QStringList tags() const;
    virtual QStringList types() const;
    virtual bool initialize() = 0;
    virtual bool uninitialize();

protected:
    mroPlugin(mroPluginPrivate* dd, QObject* parent);

    mroPluginPrivate* d_ptr;
};

#define mroPlugin_iid "vyr.toolkit.mroPlugin/1.0"
Q_DECLARE_INTERFACE(mroPlugin, mroPlugin_iid)

#pragma once

#include "ContextElement.h"
#include "vyrAbstractData.h"

#include <list>
#include <string>

class vyrDataContextPrivate : public vyrAbstractDataPrivate
{
public:
    vyrDataContextPrivate() = default;
    vyrDataContextPrivate(const vyrDataContextPrivate&) = default;
    ~vyrDataContextPrivate() override = default;

    std::list<ContextElement> context;
    std::string referentialName = "Default";
};

// The scene context: the named zones, objects and walls of the watched room,
// read from the scene-context file (an OpenCV storage file whose sequence
// "contextList" holds one map per element).
class vyrDataContext : public vyrAbstractData
{
    Q_OBJECT
public:
    vyrDataContext();
    vyrDataContext(const vyrDataContext& other);
    ~vyrDataContext() override;

    vyrDataContext& operator=(const vyrDataContext& other);

    vyrDataContext* clone() const override;
    void copy(const mroAbstractObject& other) override;
    QString identifier() const override;

    using vyrAbstractData::read;
    // Appends the elements of the file to the list. False when the file
    // cannot be opened or parsed; the list is then unchanged.
    bool read(const QString& fileName) override;

    std::list<ContextElement> getContext() const;
    std::string getReferentialName() const;

private:
    vyrDataContextPrivate* d() { return static_cast<vyrDataContextPrivate*>(d_ptr); }
    const vyrDataContextPrivate* d() const
    {
        return static_cast<const vyrDataContextPrivate*>(d_ptr);
    }
};

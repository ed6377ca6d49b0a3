#pragma once

#include <algorithm>
#include <list>

namespace mebo
{

template <typename Message>
class Observer
{
public:
    virtual ~Observer() = default;
    virtual void notify(const Message& message) = 0;
};

// Keeps references to observers it does not own and notifies them in the
// order they were added.
template <typename Message>
class Observable
{
public:
    virtual ~Observable() = default;

    void addObserver(Observer<Message>* observer)
    {
        if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
            observers.push_back(observer);
    }
    void removeObserver(Observer<Message>* observer) { observers.remove(observer); }

protected:
    void notifyObservers(const Message& message)
    {
        for (Observer<Message>* o : observers)
            o->notify(message);
    }

    std::list<Observer<Message>*> observers;
};

} // namespace mebo

#ifndef CSSHAREDPTR_H
#define CSSHAREDPTR_H

#include <memory>

// Engine values, agents, models and instances are all owned through this
// one pointer type. It is std::shared_ptr itself, so both spellings mix.
template <class T>
using CSSharedPtr = std::shared_ptr<T>;

#endif
